/*
 * Drives the client's Home page against the local server, from sign-in through chapter choice,
 * reward claims, tabs, events and battle start. A test first writes records into the account
 * database, then signs in, because the page picks its chapter and its claims from those records.
 * From there it pumps frames until a condition holds and checks views, labels, sent paths and the
 * stored account. The page's followUps list serves as a trace of the order in which its steps
 * after set-up ran. A separate test at the end loads the server's content with different event
 * tables and needs no client.
 */
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/RuntimeAccountSource.h"
#include "Programme/Core/Scripts/Common_Project.h"
#include "Programme/UI/BackgroundController.h"
#include "Programme/UI/Event/EventNaviIcon.h"
#include "Programme/UI/Event/EventStageBackground.h"
#include "Programme/Data/TheaterClearRecordData.h"
#include "Programme/UI/Items/CharacterIcons.h"
#include "Programme/ViewController/Home/EventStoryline_View.h"
#include "Programme/ViewController/Stage/StageCatalog_View.h"
#include "Programme/ViewController/Shop/Shop_View_Korvane.h"
#include "Programme/UI/ScreenCovers.h"
#include "Programme/ViewController/Home/AskForRating_View.h"
#include "Programme/ViewController/Home/Home_View.h"
#include "Programme/ViewController/Home/NavigationBar_View.h"
#include "Programme/ViewController/Home/PlayerInfo_View.h"
#include "Programme/ViewController/Popup/GetItemResult_View.h"
#include "Programme/ViewController/ViewPopUpPresenter.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/io/PlayerPrefs.h"
#include "tests/server/ClientFixture.h"
#include "tests/server/Rows.h"
#include "server/Api.h"

namespace {

using namespace Korvane::Testing;
using Game::GameFlow;
using Game::Home_View;
using Korvane::Server::Fault;
using RavikCommon::ViewController;

// The home page from the game's own scene root against the local server: a device past the
// tutorial signs in and lands on the "Main" chapters with the real bars.
class ClientHome : public ClientTest {
 public:
  bool UseGameRoot() const override { return true; }
  void SetUp() override {
    ClientTest::SetUp();
    Game::InstallRuntimeAccountSource();
    Game::InstallViewPopUpPresenter();
    ASSERT_TRUE(RavikCommon::ResourcesController::Create("UI/BackgroundRoot"));
    root_ = Game::GameBase_Project::Instance();
    ASSERT_TRUE(root_ && root_->korvaneLoadingCover);
    acc_ = NewAccount();
    // Done before any sign-in, so that the login finds the tutorial complete and goes on to Home.
    ASSERT_EQ(Authed("/updateTutorialRecord", acc_.jwt, {{"tutorialRecord", {{"step", 12}, {"isCompleted", true}}}}).code(), 0);
    StoreGuest(acc_);
    // The flag is static and outlives a test, so it is cleared here and again in TearDown to keep
    // one test's battle result out of the next.
    Game::AskForRating_View::isLastBattleWin = false;
  }
  void TearDown() override {
    Game::AskForRating_View::isLastBattleWin = false;
    ClientTest::TearDown();
  }
  void Exec(const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(accountFile().c_str(), &db);
    // The server may hold a lock on the same file; the timeout makes SQLite wait up to 5000 ms for
    // it instead of failing at once with a busy error.
    sqlite3_busy_timeout(db, 5000);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  // A theater run as the battle report stores it, and the Home tasks it counts for.
  void Played(const std::string& theater, int completed, int best) {
    // A completed count above zero makes the chapter cleared, while best is the furthest stage
    // reached. Played("Cliff", 0, 1) is thus a run that got to stage 1 without clearing the
    // chapter.
    Exec("INSERT INTO theater_records(account_id, theater_id, ratings, completed_count, best_progress) VALUES('" + acc_.id +
         "', '" + theater + "', '[]', " + std::to_string(completed) + ", " + std::to_string(best) + ")");
  }
  // A task with enough progress and claimed left false is one that Home claims by itself when it
  // opens; pass true for a reward already taken.
  void TaskProgress(const std::string& task, int progress, bool claimed = false) {
    Exec("INSERT INTO mission_tasks(account_id, mission_id, period_start, task_id, progress, claimed) VALUES('" + acc_.id +
         "', 'Home', 0, '" + task + "', " + std::to_string(progress) + ", " + (claimed ? "1" : "0") + ")");
  }
  bool Covered() const { return root_->korvaneLoadingCover->blocking(); }
  static Home_View* Home() { return ViewController::GetCurrentView<Home_View>(); }
  bool Ready() const {
    Home_View* h = Home();
    // A page that is set up can still sit behind the blocking loading cover, so both conditions
    // are needed before a test touches it.
    return h && h->SetupComplete() && !Covered();
  }
  void SignIn() {
    Game::LoginManager::StartLogin();
    const bool ready = Pump([this] { return Ready(); }, 30);
    // Diagnose comes before the assertion because ASSERT_TRUE returns from this function on
    // failure.
    if (!ready) Diagnose();
    ASSERT_TRUE(ready);
  }
  void Diagnose() {
    std::string steps;
    if (Home_View* h = Home())
      for (auto s : h->completedLoadSteps) steps += std::to_string(static_cast<int>(s)) + " ";
    ADD_FAILURE() << "home " << (Home() ? "open" : "absent") << ", steps " << steps << ", covered " << Covered() << ", view "
                  << ViewController::CurrentViewId();
    // Prints the last 40 log lines at most: with 100 entries it starts at 60, and with 40 or fewer
    // at 0. The size is compared first because the unsigned subtraction would wrap around on a
    // short log.
    for (size_t i = log_.size() > 40 ? log_.size() - 40 : 0; i < log_.size(); ++i) std::cerr << log_[i] << "\n";
  }
  static std::string Text(const Engine::Ref<Engine::Text>& t) { return t ? t->text() : "<none>"; }
  // Null counts as hidden, and an object that is active itself but sits under an inactive parent
  // is hidden too.
  static bool Shown(Engine::GameObject* go) { return go && go->activeInHierarchy(); }
  static bool Shown(Engine::Component* c) { return c && c->gameObject()->activeInHierarchy(); }
  int Count(const std::string& path) const {
    auto paths = SentPaths();
    return static_cast<int>(std::count(paths.begin(), paths.end(), path));
  }

  Game::GameBase_Project* root_ = nullptr;
  Account acc_;
};

TEST_F(ClientHome, SignInLandsOnTheFirstUnclearedChapterWithItsLandmarkAndBars) {
  Played("CarPark", 1, 3);
  // All three tasks are already claimed, so this chapter leaves nothing to claim and the sign-in
  // goes straight from "cover" to "enterHome".
  TaskProgress("h_carpark_1", 3, true);
  TaskProgress("h_carpark_2", 3, true);
  TaskProgress("h_carpark_3", 3, true);
  Played("Cliff", 0, 1);
  SignIn();
  Home_View* home = Home();
  ASSERT_TRUE(home);
  // Chapters by weight although the table lists Cliff first; CarPark is cleared.
  ASSERT_EQ(home->theaterList.size(), 3u);
  EXPECT_EQ(home->theaterList[0]->id, "CarPark");
  EXPECT_EQ(home->theaterList[1]->id, "Cliff");
  EXPECT_EQ(home->theaterList[2]->id, "Metro");
  // The index counts from 0 and the label from 1, so index 1 reads "Chapter 2".
  EXPECT_EQ(home->currentChapter, 1);
  EXPECT_EQ(Text(home->ChapterLabel), "Chapter 2");
  EXPECT_EQ(Text(home->ChapterNameLabel), "Sea Cliff");
  EXPECT_TRUE(Shown(home->PrevStage.get()));
  EXPECT_FALSE(Shown(home->NextStage.get())) << "an uncleared chapter hides the next arrow";
  EXPECT_FALSE(Shown(home->ChapterClearRoot.get()));
  EXPECT_EQ(GameFlow::LandmarkScene(), "Landmark_Cliff");
  EXPECT_EQ(home->followUps, (std::vector<std::string>{"cover", "enterHome"}));
  ASSERT_TRUE(home->battleButton && home->battleButton->costLabel);
  EXPECT_NE(home->battleButton->costLabel->text().find('6'), std::string::npos) << "the chapter's stamina";
  // Cliff: tasks at 1 and 3 (one small icon, the final one), a run that reached stage 1.
  ASSERT_TRUE(home->homeRewardPanel);
  EXPECT_TRUE(Shown(home->homeRewardPanel.get()));
  // The best progress of 1 from the stored run, out of the chapter's 3 stages.
  EXPECT_EQ(Text(home->homeRewardPanel->titleLabel), "1/3");
  EXPECT_EQ(home->homeRewardPanel->iconList.size(), 1u);
  // The bars: the real views, the info bar in full mode.
  auto* info = ViewController::GetStaticView<Game::PlayerInfo_View>(101);
  auto* bar = ViewController::GetStaticView<Game::NavigationBar_View>(102);
  ASSERT_TRUE(info && bar);
  EXPECT_EQ(info->rightRoot->anchoredPosition().x, 0.0f);
  EXPECT_EQ(bar->lastToggleIndex, Game::NavigationBar_View::Home);
  EXPECT_EQ(Text(bar->staminaLabel), "60") << "18000 s of stamina at 300 s a point";

  // The previous chapter: cleared, so its mark and the next arrow show; back on the first the
  // previous arrow hides.
  home->PrevChapter();
  // The landmark scene and the cover are both awaited, since the checks below need the new chapter
  // loaded and visible.
  ASSERT_TRUE(Pump([&] { return GameFlow::LandmarkScene() == "Landmark_CarPark" && !Covered(); }));
  EXPECT_EQ(home->currentChapter, 0);
  EXPECT_TRUE(Shown(home->ChapterClearRoot.get()));
  EXPECT_TRUE(Shown(home->NextStage.get()));
  EXPECT_FALSE(Shown(home->PrevStage.get()));
  EXPECT_EQ(Text(home->homeRewardPanel->titleLabel), "3/3") << "a cleared chapter shows its maximum on both sides";
  EXPECT_FLOAT_EQ(home->homeRewardPanel->scoreProgressBarImage->fillAmount(), 1.0f);
}

TEST_F(ClientHome, AClaimableChapterComesFirstIsClaimedAndHomeMovesToTheFirstUnclearedOne) {
  // Cliff (index 1) is claimable although CarPark (index 0) is uncleared.
  Played("Cliff", 1, 3);
  // Two tasks with progress and no claim. They are expected to go out in a single
  // /claimMultipleMissionTask request and to leave two claimed rows.
  TaskProgress("h_cliff_1", 3);
  TaskProgress("h_cliff_3", 3);
  // Read from the database before the login, because the claim starts without any further action
  // from the test once Home is open.
  const int goldBefore = [&] {
    Rows rows(accountFile());
    return std::stoi(rows.Query("SELECT gold FROM accounts WHERE id = ?", acc_.id).at(0).at(0));
  }();
  Game::LoginManager::StartLogin();
  // SignIn is not used here: the claim starts during the opening of Home, so the test waits for
  // the item pop-up, view 40, instead of a ready page.
  const bool popUp = Pump([] { return ViewController::IsPopupViewExist(40); }, 30);
  if (!popUp) Diagnose();
  ASSERT_TRUE(popUp) << "the item pop-up after the fill";
  Home_View* home = Home();
  ASSERT_TRUE(home);
  EXPECT_EQ(home->currentChapter, 1);
  EXPECT_EQ(home->followUps, (std::vector<std::string>{"cover", "claim"}));
  EXPECT_EQ(Count("/claimMultipleMissionTask"), 1);
  auto* result = ViewController::GetPopupView<Game::GetItemResult_View>(40);
  ASSERT_TRUE(result);
  // The pop-up holds the sequence; closing it is what lets Home go on to the first uncleared
  // chapter, index 0.
  result->Close();  // its close button
  const bool moved = Pump([&] { return home->currentChapter == 0 && GameFlow::LandmarkScene() == "Landmark_CarPark" && !Covered(); });
  if (!moved) {
    Diagnose();
    ADD_FAILURE() << "chapter " << home->currentChapter << " landmark " << GameFlow::LandmarkScene();
  }
  ASSERT_TRUE(moved);
  // The result is not asserted because the comparison that follows fails with the actual list if
  // the third entry never arrives.
  Pump([&] { return home->followUps.size() >= 3; });
  EXPECT_EQ(home->followUps, (std::vector<std::string>{"cover", "claim", "enterHome"}));
  Rows rows(accountFile());
  EXPECT_EQ(rows.Query("SELECT COUNT(*) FROM mission_tasks WHERE account_id = ? AND claimed = 1", acc_.id).at(0).at(0), "2");
  // The 300 gold is the reward of both tasks together, and the client's own total must agree with
  // the stored one.
  EXPECT_EQ(std::stoi(rows.Query("SELECT gold FROM accounts WHERE id = ?", acc_.id).at(0).at(0)), goldBefore + 300);
  EXPECT_EQ(Game::RuntimeData::UserData()->gold, goldBefore + 300);
}

TEST_F(ClientHome, TheBarrierEndsReadyWhateverOrderTheStepsFinishIn) {
  SignIn();
  // A fixed seed gives the same sequence of delays on each run, so a failing round can be
  // repeated.
  std::mt19937 rng(4711);
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Each answer late by its own delay: the steps finish in a new order every round.
    for (const char* path : {"/theaterList", "/getMissionRecord", "/getIAPProductList"})
      server_->AddFault(path, Fault{.kind = Fault::Kind::Delay, .times = 1, .delayMs = static_cast<int>(rng() % 300)});
    // Emptied so that the new Home starts without the theaters loaded in the round before.
    Game::RuntimeData::GetInstance().theaterDict = {};
    // Kept for comparison of addresses: without it the wait below could be satisfied by the old
    // page, which is already ready.
    const Home_View* before = Home();
    root_->FadeInLoadingCover();
    ViewController::Show(2, Home_View::Param{}, true, true, true);
    ASSERT_TRUE(Pump([&] { return Home() != before && Ready(); }, 30));
    // The steps may finish in any order, but the set must be complete before the page counts as
    // ready.
    EXPECT_EQ(static_cast<int>(Home()->completedLoadSteps.size()), Home_View::kLoadStepCount);
    EXPECT_EQ(Home()->followUps, (std::vector<std::string>{"cover", "enterHome"}));
  }
}

TEST_F(ClientHome, AFailedStepShowsItsErrorAndRetryRunsItAgain) {
  SignIn();
  for (const char* path : {"/theaterList", "/getMissionRecord"}) {
    SCOPED_TRACE(path);
    // The failure applies to one answer only, so the retry pressed below reaches a server that
    // answers normally.
    server_->AddFault(path, Fault{.kind = Fault::Kind::Code, .times = 1, .code = 2, .data = "HomeStepFailed"});
    Game::RuntimeData::GetInstance().theaterDict = {};
    const Home_View* before = Home();
    root_->FadeInLoadingCover();
    bool afterSetup = false;
    ViewController::Show(2, Home_View::Param{[&] { afterSetup = true; }}, true, true, true);
    ASSERT_TRUE(Pump([&] { return !OpenDialogs().empty(); }));
    // The cover has to stay up behind the error, as the page underneath is not set up yet.
    EXPECT_TRUE(Covered());
    auto dialogs = OpenDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(Buttons(dialogs[0]), (std::vector<std::string>{T("Dialog/Retry")}));
    Press(dialogs[0], 0);
    ASSERT_TRUE(Pump([&] { return Home() != before && Ready(); }, 30));
    EXPECT_TRUE(afterSetup);
    // The callback passed in Param runs between "cover" and "enterHome", and the failed attempt
    // leaves no extra entry in the list.
    EXPECT_EQ(Home()->followUps, (std::vector<std::string>{"cover", "afterSetup", "enterHome"}));
  }
}

TEST_F(ClientHome, TheBattleButtonStartsTheChapterOncePerBurstOfTaps) {
  SignIn();
  Home_View* home = Home();
  ASSERT_TRUE(home && home->battleButton);
  server_->AddFault("/theaterList", Fault{.kind = Fault::Kind::Delay, .times = 1, .delayMs = 200});
  // Three taps with no frame between them; the later ones arrive before the first start can have
  // finished and must not send a second /enterBattle.
  for (int i = 0; i < 3; ++i) home->DirectStartStage();
  ASSERT_TRUE(Pump([] { return GameFlow::CurrentPlace() == GameFlow::Place::Battle; }, 30));
  EXPECT_EQ(Count("/enterBattle"), 1);
  EXPECT_FALSE(ViewController::IsStaticViewExist(101));
  EXPECT_FALSE(ViewController::IsStaticViewExist(102));
}

TEST_F(ClientHome, TooLittleStaminaAsksForRecoveryAndStartsNothing) {
  Exec("UPDATE accounts SET stamina = 0 WHERE id = '" + acc_.id + "'");
  SignIn();
  Home_View* home = Home();
  ASSERT_TRUE(home);
  auto user = Game::RuntimeData::UserData();
  user->stamina = 0;
  // Stamina comes back with time, 300 s a point, so the clock is set to now; an older time could
  // grant points and let the battle start.
  user->lastStaminaTime = Game::Common::timestamp();
  home->DirectStartStage();
  // Nothing is expected to happen, so there is no condition to wait for; a few frames give a
  // wrongly sent request the chance to show up.
  Frames(5);
  EXPECT_EQ(Count("/enterBattle"), 0);
  EXPECT_TRUE(ViewController::IsStaticViewExist(101));
  EXPECT_TRUE(ViewController::IsStaticViewExist(102));
  EXPECT_FALSE(Covered());
  EXPECT_FALSE(OpenDialogs().empty()) << "the stamina recovery dialog";
}

TEST_F(ClientHome, TheClaimFillsForPointSevenSecondsThenWaitsOneOrTwoStepsOfOnePointFive) {
  struct Case {
    const char* what;
    std::string theater;
    int best;
    std::vector<std::string> claimable;
    // Expected game time of the whole sequence: 0.7 + 1.5 + 1.5 = 3.7 with the final task among
    // the claims, and 0.7 + 1.5 = 2.2 without it.
    float seconds;
  } cases[] = {
      {"the final task claimable: 0.7 + 1.5 + 1.5", "Cliff", 3, {"h_cliff_1", "h_cliff_3"}, 3.7f},
      {"only small icons: 0.7 + 1.5", "CarPark", 2, {"h_carpark_1", "h_carpark_2"}, 2.2f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // sqlite3_exec runs both statements, so the second case does not see the records and claimed
    // tasks of the first.
    Exec("DELETE FROM theater_records; DELETE FROM mission_tasks;");
    Played(c.theater, c.best >= 3 ? 1 : 0, c.best);
    for (const auto& task : c.claimable) TaskProgress(task, 3);
    // Null in the first case, where the login opens Home; in the second a page is already open and
    // is replaced by a new one.
    const Home_View* before = Home();
    if (before) {
      root_->FadeInLoadingCover();
      ViewController::Show(2, Home_View::Param{}, true, true, true);
    } else {
      Game::LoginManager::StartLogin();
    }
    Home_View* home = nullptr;
    ASSERT_TRUE(Pump([&] {
      home = Home();
      // Stops at the first frame in which the new page is claiming, so that the measurement below
      // starts close to the beginning of the sequence.
      return home && home != before && home->homeRewardPanel && home->homeRewardPanel->Claiming();
    }, 30));
    // Fixed steps of game time from the claim's start to the end of its sequence.
    const float dt = 0.02f;
    float elapsed = 0, popUpAt = -1;
    // The world is ticked by hand so that elapsed is exact game time. The bound of 10 ends the
    // loop if the claim never finishes.
    while (home->homeRewardPanel->Claiming() && elapsed < 10) {
      world().Tick(dt);
      elapsed += dt;
      if (popUpAt < 0 && ViewController::IsPopupViewExist(40)) popUpAt = elapsed;
      // Game time advances by dt alone; this short real pause gives the server time to answer the
      // claim request.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Two steps of tolerance, 0.04 s, for a claim that started or ended inside a frame.
    EXPECT_NEAR(elapsed, c.seconds, 2 * dt);
    ASSERT_TRUE(Pump([] { return ViewController::IsPopupViewExist(40); }));
    // popUpAt stays -1 if the pop-up had not appeared by the end of the sequence, and then there
    // is no time to check.
    if (popUpAt >= 0) EXPECT_GE(popUpAt, 0.7f) << "no pop-up while the bar fills";
    ViewController::GetPopupView<Game::GetItemResult_View>(40)->Close();
    ASSERT_TRUE(Pump([&] { return home->followUps.size() >= 3 && !Covered(); }));
  }
}

TEST_F(ClientHome, EachTabOpensItsPageAndTappingTheCurrentTabGoesHome) {
  SignIn();
  auto* bar = ViewController::GetStaticView<Game::NavigationBar_View>(102);
  ASSERT_TRUE(bar);
  struct Case {
    int tab, view;
  } cases[] = {{Game::NavigationBar_View::Team, 4},
               {Game::NavigationBar_View::Shop, 10002},
               {Game::NavigationBar_View::SkillTree, 215},
               {Game::NavigationBar_View::Home, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tab);
    bar->OnTabToggle(c.tab);
    ASSERT_TRUE(Pump([&] { return static_cast<int>(ViewController::CurrentViewId()) == c.view && !Covered(); }, 30));
    // The view id already changes when Home is opened, before its set-up is done, so the test
    // waits for the page itself as well.
    if (c.view == 2) ASSERT_TRUE(Pump([this] { return Ready(); }, 30));
    EXPECT_EQ(bar->lastToggleIndex, c.tab);
  }
  // The shop's tab again: the group refuses to switch it off and the bar goes home; Home again
  // while on Home changes nothing.
  bar->OnTabToggle(Game::NavigationBar_View::Shop);
  ASSERT_TRUE(Pump([] { return static_cast<int>(ViewController::CurrentViewId()) == 10002; }, 30));
  ASSERT_TRUE(bar->toggleGroup && bar->toggleGroup->toggleList.size() == 4u);
  auto& shopTab = bar->toggleGroup->toggleList[Game::NavigationBar_View::Shop];
  ASSERT_TRUE(shopTab && shopTab->button);
  // Clicks the button instead of calling OnTabToggle, so that the tap passes through the toggle
  // group like a real one.
  shopTab->button->InvokeClick();  // a tap on the tab that is on
  ASSERT_TRUE(Pump([this] { return Ready(); }, 30));
  EXPECT_EQ(bar->lastToggleIndex, Game::NavigationBar_View::Home);
  const Home_View* home = Home();
  bar->OnTabToggle(Game::NavigationBar_View::Home);
  // Leaves a few frames in which an unwanted reopening would replace the page and change the
  // pointer compared below.
  Frames(10);
  EXPECT_EQ(Home(), home) << "Home is not opened again";
}

TEST_F(ClientHome, ForceGoHomeRunsItsCallbackAtOnceOnHomeAndAfterTheNewHomesSetUpElsewhere) {
  SignIn();
  auto* bar = ViewController::GetStaticView<Game::NavigationBar_View>(102);
  ASSERT_TRUE(bar);
  int ran = 0;
  // With Home already open the callback runs inside the call, so the count is checked without
  // pumping a frame.
  bar->ForceGoHome([&] { ++ran; });
  EXPECT_EQ(ran, 1) << "already home";
  const Home_View* first = Home();
  bar->OnTabToggle(Game::NavigationBar_View::Shop);
  ASSERT_TRUE(Pump([] { return static_cast<int>(ViewController::CurrentViewId()) == 10002; }, 30));
  bar->ForceGoHome([&] { ++ran; });
  EXPECT_EQ(ran, 1) << "not before the new home is set up";
  // The pointer comparison makes sure that the page is a new one and not the Home the test started
  // from.
  ASSERT_TRUE(Pump([&] { return Home() && Home() != first && Ready(); }, 30));
  EXPECT_EQ(ran, 2);
  EXPECT_EQ(Home()->followUps, (std::vector<std::string>{"cover", "afterSetup", "enterHome"}));
  // The bar keeps the callback until the new Home takes it; if it stayed, a later visit to Home
  // could run it a second time.
  EXPECT_FALSE(bar->lastActionAfterSetup) << "handed on once";
}

TEST_F(ClientHome, TheServersEventGetsTheIconItsFolderHeaderAndItsStory) {
  SignIn();
  // The story's first chapter asks "Frost_Easy" cleared.
  Game::RuntimeData::UserData()->theaterClearRecordDict["Frost_Easy"] = std::make_shared<Data::TheaterClearRecordData>();
  auto& events = Game::RuntimeData::GetInstance().eventDataDict;
  ASSERT_TRUE(events.Find("Frost")) << "the local server's event table";
  Home_View* home = Home();
  ASSERT_EQ(home->eventNaviIconList.size(), 1u);
  Game::EventNaviIcon* icon = home->eventNaviIconList[0].get();
  ASSERT_TRUE(icon && icon->button);
  EXPECT_FALSE(icon->Blocked()) << "its theater asks rank 1";

  // The icon covers the screen and opens the catalog at the event's folder.
  Game::RuntimeData::UserData()->rank = 2;  // rank 1 sees no event theaters
  icon->button->InvokeClick();
  ASSERT_TRUE(Pump([] { return ViewController::IsSubviewOpened(21); }, 30));
  auto* catalog = root_->GetComponentInChildren<Game::StageCatalog_View>();
  ASSERT_TRUE(catalog);
  EXPECT_EQ(catalog->currentSelectedFolder, "Event/Frost/");
  ASSERT_TRUE(Pump([this] { return !Covered(); }));

  // Its folder header from the event's template.
  const auto event = *events.Find("Frost");
  // Created by hand under the catalog so that the header can be checked on its own, with the same
  // event data the icon used.
  Engine::GameObject* made = RavikCommon::ResourcesController::Create("UI/Event/EventStageBackground_Frost", catalog->transform());
  ASSERT_TRUE(made);
  auto* header = made->GetComponent<Game::EventStageBackground>();
  ASSERT_TRUE(header && header->eventNameLabel && header->eventTimeLabel && header->storyButton && header->exchangeCell);
  header->Setup(event);
  EXPECT_EQ(header->eventNameLabel->text(), "Frost Festival");
  EXPECT_EQ(header->eventPathName, "Frost");
  EXPECT_TRUE(Shown(header->exchangeCell.get()));
  EXPECT_EQ(Text(header->exchangeCell->label), "0");
  EXPECT_NE(header->eventTimeLabel->text().find(" d"), std::string::npos) << header->eventTimeLabel->text();
  ASSERT_TRUE(Shown(header->storyButton.get()));

  // The story: chapter 1's theater is cleared, chapter 3's is not.
  header->storyButton->InvokeClick();
  ASSERT_TRUE(Pump([] { return ViewController::GetPopupView<Game::EventStoryline_View>(213) != nullptr; }));
  auto* story = ViewController::GetPopupView<Game::EventStoryline_View>(213);
  ASSERT_EQ(story->param.contents.size(), 4u);
  // Contents are indexed from 0, so index 2 is chapter 3, the same number that OnChapter takes
  // below.
  EXPECT_EQ(story->param.contents[2].requireTheaterID, "Frost_Hard");
  EXPECT_EQ(Text(story->contentLabel), T("Event/Story_Frost_1"));
  EXPECT_FALSE(Shown(story->lockLabel.get()));
  EXPECT_EQ(Text(story->eventNameLabel), "Frost Festival");
  story->OnChapter(2);
  EXPECT_TRUE(Shown(story->lockLabel.get()));
  EXPECT_EQ(Text(story->lockLabel), "Clear Frost Festival: Hard to unlock");
  // A locked chapter must not reveal its text, so the content label is emptied while the lock
  // label names the theater to clear.
  EXPECT_EQ(Text(story->contentLabel), "");
}

TEST_F(ClientHome, TheTeamDotListsALeadThatCanLevelUpAndTheShopDropsFreeGold) {
  SignIn();
  auto* bar = ViewController::GetStaticView<Game::NavigationBar_View>(102);
  ASSERT_TRUE(bar);
  using E = Game::NavigationBar_View::EquipViewNotiType;
  using S = Game::NavigationBar_View::ShopViewNotiType;
  auto listed = [](const auto& list, auto reason) { return std::find(list.begin(), list.end(), reason) != list.end(); };
  // Every card opened once: only a lead that can level up raises the reason.
  for (const auto& [key, c] : Game::RuntimeData::Inventory()->CharacterDict())
    Engine::PlayerPrefs::SetInt("CharacterViewUnit_Opened_" + key, 1);
  // Also covers characters that have a setting but are not in the inventory.
  for (const auto& [id, setting] : Game::RuntimeData::GetInstance().characterSetting)
    if (setting) Engine::PlayerPrefs::SetInt("CharacterViewUnit_Opened_" + std::to_string(setting->id), 1);
  auto user = Game::RuntimeData::UserData();
  struct Case {
    const char* what;
    int rank, gold;
    bool upgradable;
  } cases[] = {
      {"level 1 at rank 1: at the rank's cap", 1, 5000, false},
      {"rank 2 without gold", 2, 0, false},
      {"rank 2 with the new account's gold", 2, 5000, true},
      {"the gold spent again", 2, 0, false},
  };
  // The bar is the same in all cases, so the last one, which repeats "without gold" after a raised
  // reason, shows that the reason is taken out of the list again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    user->rank = c.rank;
    user->gold = c.gold;
    bar->CheckAnyCharacterUpgradable();
    EXPECT_EQ(listed(bar->currEquipViewNoti, E::CharUpgradable), c.upgradable);
  }
  // Rank 2 and zero gold remain from the last case, so no lead can level up and the unopened card
  // alone must raise the reason.
  Engine::PlayerPrefs::DeleteKey("CharacterViewUnit_Opened_11_1002");
  bar->CheckAnyCharacterUpgradable();
  EXPECT_TRUE(listed(bar->currEquipViewNoti, E::CharUpgradable)) << "a card never opened";

  // The server's "FreeBundle" and "CoinFree" raise free gold; the shop drops it when its free
  // gold cell is used up, and only then.
  bar->CheckFreeGachaPerSec();
  ASSERT_TRUE(listed(bar->currShopViewNoti, S::freeGold));
  bar->OnTabToggle(Game::NavigationBar_View::Shop);
  // Waits for the shop to finish loading as well, so that a late answer does not set the dots
  // again between the two calls below.
  ASSERT_TRUE(Pump([] { return ViewController::GetCurrentView<Game::Shop_View_Korvane>() != nullptr && !Game::GameBase_Project::IsApiLoadingShown(); }, 30));
  auto* shop = ViewController::GetCurrentView<Game::Shop_View_Korvane>();
  shop->SetFreeCoinRedDots(true);
  EXPECT_TRUE(listed(bar->currShopViewNoti, S::freeGold));
  shop->SetFreeCoinRedDots(false);
  EXPECT_FALSE(listed(bar->currShopViewNoti, S::freeGold));
}

// The server's event table: optional, and a malformed one stops the content from loading with
// the file named, never a half-read table.
TEST(ServerEvents, AMissingTableIsNoEventAndABadOneNamesItsFile) {
  namespace fs = std::filesystem;
  Korvane::Testing::TempDir dir;
  const fs::path shipped = KORVANE_TEST_CONTENT;
  // The shipped content is linked instead of copied. The "server" directory is left out and made
  // as a real one below, so that events.json can be written there without touching the shipped
  // files.
  for (const auto& entry : fs::directory_iterator(shipped))
    if (entry.path().filename() != "server") fs::create_directory_symlink(entry.path(), dir.path() / entry.path().filename());
  fs::create_directory(dir.path() / "server");
  for (const auto& entry : fs::directory_iterator(shipped / "server"))
    if (entry.path().filename() != "events.json") fs::create_symlink(entry.path(), dir.path() / "server" / entry.path().filename());
  struct Case {
    const char* what;
    const char* text;  // null: no file
    bool loads;
    size_t events;
  } cases[] = {
      {"no table", nullptr, true, 0},
      {"the shipped event", R"([{"id":"Frost","startTime":1,"endTime":2}])", true, 1},
      {"not an array", R"({"id":"Frost"})", false, 0},
      {"an event without its window", R"([{"id":"Frost","startTime":1}])", false, 0},
      {"an event without an id", R"([{"startTime":1,"endTime":2}])", false, 0},
      {"cut off", R"([{"id":"Fro)", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the table of the previous case; fs::remove just returns false when there is none, as
    // in the first case.
    fs::remove(dir.path() / "server" / "events.json");
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before Load reads it.
    if (c.text) std::ofstream(dir.path() / "server" / "events.json") << c.text;
    // A new object for each case, so that events loaded earlier cannot be counted again.
    Korvane::Server::ServerContent content;
    std::string error;
    EXPECT_EQ(content.Load(dir.path().string(), error), c.loads) << error;
    if (c.loads) {
      EXPECT_EQ(content.events.size(), c.events);
    } else {
      EXPECT_NE(error.find("events.json"), std::string::npos) << error;
    }
  }
}

}  // namespace
