#include <sqlite3.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/RuntimeAccountSource.h"
#include "Programme/Core/Scripts/Common_Project.h"
#include "Programme/UI/BackgroundController.h"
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
    ASSERT_EQ(Authed("/updateTutorialRecord", acc_.jwt, {{"tutorialRecord", {{"step", 12}, {"isCompleted", true}}}}).code(), 0);
    StoreGuest(acc_);
    Game::AskForRating_View::isLastBattleWin = false;
  }
  void TearDown() override {
    Game::AskForRating_View::isLastBattleWin = false;
    ClientTest::TearDown();
  }
  void Exec(const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(accountFile().c_str(), &db);
    sqlite3_busy_timeout(db, 5000);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  // A theater run as the battle report stores it, and the Home tasks it counts for.
  void Played(const std::string& theater, int completed, int best) {
    Exec("INSERT INTO theater_records(account_id, theater_id, ratings, completed_count, best_progress) VALUES('" + acc_.id +
         "', '" + theater + "', '[]', " + std::to_string(completed) + ", " + std::to_string(best) + ")");
  }
  void TaskProgress(const std::string& task, int progress, bool claimed = false) {
    Exec("INSERT INTO mission_tasks(account_id, mission_id, period_start, task_id, progress, claimed) VALUES('" + acc_.id +
         "', 'Home', 0, '" + task + "', " + std::to_string(progress) + ", " + (claimed ? "1" : "0") + ")");
  }
  bool Covered() const { return root_->korvaneLoadingCover->blocking(); }
  static Home_View* Home() { return ViewController::GetCurrentView<Home_View>(); }
  bool Ready() const {
    Home_View* h = Home();
    return h && h->SetupComplete() && !Covered();
  }
  void SignIn() {
    Game::LoginManager::StartLogin();
    const bool ready = Pump([this] { return Ready(); }, 30);
    if (!ready) Diagnose();
    ASSERT_TRUE(ready);
  }
  void Diagnose() {
    std::string steps;
    if (Home_View* h = Home())
      for (auto s : h->completedLoadSteps) steps += std::to_string(static_cast<int>(s)) + " ";
    ADD_FAILURE() << "home " << (Home() ? "open" : "absent") << ", steps " << steps << ", covered " << Covered() << ", view "
                  << ViewController::CurrentViewId();
    for (size_t i = log_.size() > 40 ? log_.size() - 40 : 0; i < log_.size(); ++i) std::cerr << log_[i] << "\n";
  }
  static std::string Text(const Engine::Ref<Engine::Text>& t) { return t ? t->text() : "<none>"; }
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
  TaskProgress("h_cliff_1", 3);
  TaskProgress("h_cliff_3", 3);
  const int goldBefore = [&] {
    Rows rows(accountFile());
    return std::stoi(rows.Query("SELECT gold FROM accounts WHERE id = ?", acc_.id).at(0).at(0));
  }();
  Game::LoginManager::StartLogin();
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
  result->Close();  // its close button
  const bool moved = Pump([&] { return home->currentChapter == 0 && GameFlow::LandmarkScene() == "Landmark_CarPark" && !Covered(); });
  if (!moved) {
    Diagnose();
    ADD_FAILURE() << "chapter " << home->currentChapter << " landmark " << GameFlow::LandmarkScene();
  }
  ASSERT_TRUE(moved);
  Pump([&] { return home->followUps.size() >= 3; });
  EXPECT_EQ(home->followUps, (std::vector<std::string>{"cover", "claim", "enterHome"}));
  Rows rows(accountFile());
  EXPECT_EQ(rows.Query("SELECT COUNT(*) FROM mission_tasks WHERE account_id = ? AND claimed = 1", acc_.id).at(0).at(0), "2");
  EXPECT_EQ(std::stoi(rows.Query("SELECT gold FROM accounts WHERE id = ?", acc_.id).at(0).at(0)), goldBefore + 300);
  EXPECT_EQ(Game::RuntimeData::UserData()->gold, goldBefore + 300);
}

TEST_F(ClientHome, TheBarrierEndsReadyWhateverOrderTheStepsFinishIn) {
  SignIn();
  std::mt19937 rng(4711);
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Each answer late by its own delay: the steps finish in a new order every round.
    for (const char* path : {"/theaterList", "/getMissionRecord", "/getIAPProductList"})
      server_->AddFault(path, Fault{.kind = Fault::Kind::Delay, .times = 1, .delayMs = static_cast<int>(rng() % 300)});
    Game::RuntimeData::GetInstance().theaterDict = {};
    const Home_View* before = Home();
    root_->FadeInLoadingCover();
    ViewController::Show(2, Home_View::Param{}, true, true, true);
    ASSERT_TRUE(Pump([&] { return Home() != before && Ready(); }, 30));
    EXPECT_EQ(static_cast<int>(Home()->completedLoadSteps.size()), Home_View::kLoadStepCount);
    EXPECT_EQ(Home()->followUps, (std::vector<std::string>{"cover", "enterHome"}));
  }
}

TEST_F(ClientHome, AFailedStepShowsItsErrorAndRetryRunsItAgain) {
  SignIn();
  for (const char* path : {"/theaterList", "/getMissionRecord"}) {
    SCOPED_TRACE(path);
    server_->AddFault(path, Fault{.kind = Fault::Kind::Code, .times = 1, .code = 2, .data = "HomeStepFailed"});
    Game::RuntimeData::GetInstance().theaterDict = {};
    const Home_View* before = Home();
    root_->FadeInLoadingCover();
    bool afterSetup = false;
    ViewController::Show(2, Home_View::Param{[&] { afterSetup = true; }}, true, true, true);
    ASSERT_TRUE(Pump([&] { return !OpenDialogs().empty(); }));
    EXPECT_TRUE(Covered());
    auto dialogs = OpenDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(Buttons(dialogs[0]), (std::vector<std::string>{T("Dialog/Retry")}));
    Press(dialogs[0], 0);
    ASSERT_TRUE(Pump([&] { return Home() != before && Ready(); }, 30));
    EXPECT_TRUE(afterSetup);
    EXPECT_EQ(Home()->followUps, (std::vector<std::string>{"cover", "afterSetup", "enterHome"}));
  }
}

TEST_F(ClientHome, TheBattleButtonStartsTheChapterOncePerBurstOfTaps) {
  SignIn();
  Home_View* home = Home();
  ASSERT_TRUE(home && home->battleButton);
  server_->AddFault("/theaterList", Fault{.kind = Fault::Kind::Delay, .times = 1, .delayMs = 200});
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
  user->lastStaminaTime = Game::Common::timestamp();
  home->DirectStartStage();
  Frames(5);
  EXPECT_EQ(Count("/enterBattle"), 0);
  EXPECT_TRUE(ViewController::IsStaticViewExist(101));
  EXPECT_TRUE(ViewController::IsStaticViewExist(102));
  EXPECT_FALSE(Covered());
  EXPECT_FALSE(OpenDialogs().empty()) << "the stamina recovery dialog";
}

}  // namespace
