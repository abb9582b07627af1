/*
 * Exercises the home screen's widgets on a sample account: the chapter reward bar, the rating
 * prompt, the rank-up banner, the navigation and info bars, the event icon and the hint panel. A
 * test typically writes records into the shared RuntimeData user or into PlayerPrefs, calls a
 * set-up or refresh method on a view, and reads back its labels, sprites and flags. Where a table
 * of cases shares one view, the order matters, because what one case leaves behind is what the
 * next must replace. Waits are counted in Frames, 60 to a second.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/GameController.h"
#include "Programme/Core/Scripts/Common_Project.h"
#include "Programme/Data/MissionData.h"
#include "Programme/Data/MissionRecordData.h"
#include "Programme/Data/TheaterClearRecordData.h"
#include "Programme/UI/Event/EventNaviIcon.h"
#include "Programme/UI/Mission/HomeRewardPanel.h"
#include "Programme/Core/Controller/TutorialManager.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/ViewController/Home/AskForRating_View.h"
#include "Programme/ViewController/Home/HomeHintPanel.h"
#include "Programme/ViewController/ViewPopUpPresenter.h"
#include "Programme/ViewController/Home/Home_View.h"
#include "Programme/ViewController/Home/NavigationBar_View.h"
#include "Programme/ViewController/Home/PlayerInfo_View.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "tests/ui/items/ItemsFixture.h"

using namespace Game;
using RavikCommon::ViewController;
using Status = HomeRewardIcon::Status;

namespace {

// The shipped "Home" mission of the local server's tables.
Data::MissionDataPtr HomeMission() {
  // The table is read and parsed anew on each call, and a missing "Home" entry gives null, so the
  // caller asserts on the result before using it.
  Engine::JSONNode missions = Engine::JSONNode::Parse(Korvane::Testing::ReadContentText("server/missions.json"));
  for (const Engine::JSONNode& m : missions.AsArray().Children())
    if (m["id"].Value() == "Home") return Data::MissionData::DecodeFromJson(m);
  return nullptr;
}

// A "Home" record with the given task entries: task id -> (canClaim, claimed).
Data::MissionRecordDataPtr HomeRecord(const std::map<std::string, std::pair<bool, bool>>& entries) {
  // Each task carries its id twice, as the key in the "task" object and as its own "id" field.
  // With no entries the record still has a "task" object, just an empty one, which is how the
  // cases express tasks not started.
  Engine::JSONNode tasks = Engine::JSONNode::Object();
  for (const auto& [id, state] : entries) {
    Engine::JSONNode t = Engine::JSONNode::Object();
    t["id"] = id;
    t["canClaim"] = state.first;
    t["claimed"] = state.second;
    tasks[id] = t;
  }
  Engine::JSONNode record = Engine::JSONNode::Object();
  record["task"] = tasks;
  return Data::MissionRecordData::DecodeFromJson(record);
}

// Fixture that adds a lazily created home page to the sample account, and helpers that write clear
// records and flatten the reward bar's icons into plain vectors for comparison.
class HomeWidgets : public Korvane::Testing::SampleAccountTest {
 protected:
  void SetUp() override {
    SampleAccountTest::SetUp();
    // The stored rating level and the static win flag do not belong to the fixture object, so both
    // are reset here; otherwise a test could start with the answer or the win of an earlier one.
    Engine::PlayerPrefs::DeleteKey(AskForRating_View::ASK_FOR_RATING_LEVEL_KEY);
    AskForRating_View::isLastBattleWin = false;
  }
  void TearDown() override {
    AskForRating_View::isLastBattleWin = false;
    SampleAccountTest::TearDown();
  }
  // Puts the theater into exactly one of the two dictionaries. Both old entries are erased first,
  // so a theater moved from uncleared to cleared is never listed in both. A completed count of 0
  // files the run as uncleared, and its best progress still counts for the bar.
  static void Clear(const std::string& theater, int completed, int best) {
    auto user = RuntimeData::UserData();
    auto record = std::make_shared<Data::TheaterClearRecordData>();
    record->completedCount = completed;
    record->bestProgress = best;
    user->theaterClearRecordDict.erase(theater);
    user->theaterUnClearRecordDict.erase(theater);
    (completed > 0 ? user->theaterClearRecordDict : user->theaterUnClearRecordDict)[theater] = record;
  }
  // Creates the page on the first call and returns the same panel afterwards, so successive
  // set-ups in one test act on one set of icons. Returns null when the view or its panel is
  // missing, which callers assert on.
  HomeRewardPanel* Panel() {
    if (!home_) {
      Engine::GameObject* go = RavikCommon::ResourcesController::Create("Home_View", Layer("ViewLayer"));
      // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
      // function that returns a pointer. The null check on the next line carries on from a failure
      // here.
      EXPECT_TRUE(go);
      home_ = go ? go->GetComponent<Home_View>() : nullptr;
      Frames(1);
    }
    return home_ && home_->homeRewardPanel ? home_->homeRewardPanel.get() : nullptr;
  }
  // Covers the small icons only; the chapter's last task is shown by finalRewardIcon, which is
  // kept apart from iconList. A chapter with three tasks therefore gives two entries, and one with
  // a single task gives none.
  static std::vector<Status> Statuses(HomeRewardPanel* p) {
    std::vector<Status> out;
    for (auto& icon : p->iconList) out.push_back(icon->status);
    return out;
  }
  static std::vector<float> Xs(HomeRewardPanel* p) {
    std::vector<float> out;
    for (auto& icon : p->iconList) out.push_back(icon->transform()->localPosition().x);
    return out;
  }
  // Plain pointer to the component on the created page. GoogleTest builds a new fixture object for
  // each test, so it starts out null every time.
  Home_View* home_ = nullptr;
};

// The bar is 760 wide with margins 120 and 125: 515 between the first and the last small icon.
TEST_F(HomeWidgets, RewardBarPlacesTheChaptersTasksAndFillsToTheBestRun) {
  auto mission = HomeMission();
  ASSERT_TRUE(mission);
  // A completed value of -1 means no clear record is written at all, 0 an uncleared run and 1 a
  // cleared one. The xs and statuses lists hold the small icons from left to right, and final is
  // the separate last icon.
  struct Case {
    const char* what;
    std::string theater;
    int completed, best;
    std::map<std::string, std::pair<bool, bool>> entries;
    std::string title;
    std::vector<float> xs;
    std::vector<Status> statuses;
    Status final;
    float fill;
    std::vector<std::string> claimable;
  } cases[] = {
      {"three tasks, reached 2: one claimed, one claimable, the final not reached", "CarPark", 0, 2,
       {{"h_carpark_1", {false, true}}, {"h_carpark_2", {true, false}}, {"h_carpark_3", {false, false}}}, "2/3",
       {120, 635}, {Status::Claimed, Status::CanClaim}, Status::WIP, 635.0f / 760, {"h_carpark_2"}},
      {"a cleared chapter, every task claimed: full both sides", "CarPark", 1, 3,
       {{"h_carpark_1", {false, true}}, {"h_carpark_2", {false, true}}, {"h_carpark_3", {false, true}}}, "3/3",
       {120, 635}, {Status::Claimed, Status::Claimed}, Status::Claimed, 1.0f, {}},
      {"two tasks: the one small icon at the left end, no entries are not started", "Cliff", 0, 2, {}, "2/3",
       {120}, {Status::WIP}, Status::WIP, (515.0f * 0.5f + 120) / 760, {}},
      {"one task, claimable: no small icons, the bar full", "Metro", 1, 3, {{"h_metro_3", {true, false}}}, "3/3",
       {}, {}, Status::CanClaim, 1.0f, {}},
      {"one task, not reached, no run", "Metro", -1, 0, {{"h_metro_3", {false, false}}}, "0/3", {}, {}, Status::WIP, 0.0f, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.completed >= 0) Clear(c.theater, c.completed, c.best);
    HomeRewardPanel* p = Panel();
    ASSERT_TRUE(p);
    p->Setup(mission, HomeRecord(c.entries), c.theater, false);
    EXPECT_EQ(p->titleLabel->text(), c.title);
    // Small icons spread from 120 over the 515 units between the margins, so two of them land at
    // 120 and 120 + 515 = 635. A single small icon stays at 120.
    EXPECT_EQ(Xs(p), c.xs);
    EXPECT_EQ(Statuses(p), c.statuses);
    EXPECT_EQ(p->finalRewardIcon->status, c.final);
    // The fill is a fraction of the full 760, margin included. CarPark at best 2 ends on the
    // second icon, 635 / 760 or about 0.836. Cliff at best 2 ends halfway along the span, (257.5 +
    // 120) / 760 or about 0.497. Reaching the final task fills the bar to 1, and no run leaves it
    // at 0.
    EXPECT_NEAR(p->scoreProgressBarImage->fillAmount(), c.fill, 1e-4);
    std::vector<std::string> claimable;
    // Only claimable small icons are entered here, with their position as a fraction of the bar.
    // The final task is left out, as the claimable Metro case shows with its empty list. One fixed
    // position is enough because the only small claimable icon in the table is the second CarPark
    // one.
    for (const auto& [id, pos] : p->canClaimIconPosInBar) {
      claimable.push_back(id);
      EXPECT_NEAR(pos, 635.0f / 760, 1e-4);
    }
    EXPECT_EQ(claimable, c.claimable);
    auto user = RuntimeData::UserData();
    // Removes this case's record so the next one starts clean. The last Metro case relies on it:
    // it writes no record and expects 0/3, which the cleared run of the case before would spoil.
    user->theaterClearRecordDict.erase(c.theater);
    user->theaterUnClearRecordDict.erase(c.theater);
  }
  // A claimable set-up leaves the bar empty for the claim to fill; a chapter with fewer tasks
  // than the last puts the surplus icons back, hidden, in the pool.
  HomeRewardPanel* p = Panel();
  p->Setup(mission, HomeRecord({{"h_carpark_2", {true, false}}}), "CarPark", true);
  EXPECT_EQ(p->scoreProgressBarImage->fillAmount(), 0.0f);
  ASSERT_EQ(p->iconList.size(), 2u);
  // Holds references to the two icons before the next set-up empties iconList, so their hidden
  // state can still be checked once they have moved to the pool.
  std::vector<Engine::Ref<HomeRewardIcon>> made(p->iconList.begin(), p->iconList.end());
  p->Setup(mission, HomeRecord({}), "Metro", false);
  EXPECT_TRUE(p->iconList.empty());
  ASSERT_EQ(p->iconListPool.size(), 2u);
  for (auto& icon : made) EXPECT_FALSE(icon->gameObject()->activeSelf());
  // CarPark needs two small icons again, exactly the number waiting in the pool, so an empty pool
  // afterwards means both were taken back out.
  p->Setup(mission, HomeRecord({}), "CarPark", false);
  EXPECT_TRUE(p->iconListPool.empty()) << "the pool's icons are used again before new ones are made";
}

TEST_F(HomeWidgets, RatingIsAskedOnceAWonBattleReachesTheNextMilestone) {
  // The level is the stored milestone position: no key asks about CarPark, 1 about Cliff, 3 lies
  // past the end, and -1 marks a prompt already answered.
  struct Case {
    const char* what;
    bool won;
    int level;  // -2: no key
    std::vector<std::string> cleared;
    bool asked;
  } cases[] = {
      {"a win with CarPark cleared and no key", true, -2, {"CarPark"}, true},
      {"no win", false, -2, {"CarPark"}, false},
      {"a win without the milestone cleared", true, -2, {"Cliff"}, false},
      {"the second milestone is Cliff", true, 1, {"Cliff"}, true},
      {"answered before", true, -1, {"CarPark", "Cliff", "Metro"}, false},
      {"past the last milestone", true, 3, {"CarPark", "Cliff", "Metro"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto user = RuntimeData::UserData();
    user->theaterClearRecordDict.clear();
    for (const auto& id : c.cleared) Clear(id, 1, 3);
    // The -2 marker is never stored. It has to become a missing key, since the case is about what
    // happens when nothing was saved.
    if (c.level == -2)
      Engine::PlayerPrefs::DeleteKey(AskForRating_View::ASK_FOR_RATING_LEVEL_KEY);
    else
      Engine::PlayerPrefs::SetInt(AskForRating_View::ASK_FOR_RATING_LEVEL_KEY, c.level);
    AskForRating_View::isLastBattleWin = c.won;
    // The argument decides whether the check uses up the win. Looking with false must leave
    // isLastBattleWin as it was, so that the consuming check right after it still gives the same
    // answer.
    EXPECT_EQ(AskForRating_View::CheckIfAskForRating(false), c.asked) << "a first look";
    EXPECT_EQ(AskForRating_View::isLastBattleWin, c.won) << "a first look leaves the win armed";
    EXPECT_EQ(AskForRating_View::CheckIfAskForRating(true), c.asked);
    EXPECT_FALSE(AskForRating_View::CheckIfAskForRating(true)) << "the last check consumed the win";
  }
  // Any answer ends the prompt for good and runs the close action; stars fill up to the one chosen.
  Clear("CarPark", 1, 3);
  // The table's last case stored level 3, so the key is dropped for the prompt to start from an
  // unanswered state.
  Engine::PlayerPrefs::DeleteKey(AskForRating_View::ASK_FOR_RATING_LEVEL_KEY);
  int closed = 0;
  // The close action counts into a local variable by reference, so the popup has to be closed
  // before this test's scope ends, as it is below.
  auto* view = dynamic_cast<AskForRating_View*>(
      ViewController::ShowPopupView(211, AskForRating_View::Param{[&] { ++closed; }}, false));
  ASSERT_TRUE(view);
  ASSERT_EQ(view->starButtons.size(), 5u);
  // The argument is a zero-based button index while selectedStar counts from one: index 2 selects
  // three stars, which lights buttons 0 to 2 with sprite 1 and leaves the last two on sprite 0.
  view->StarSelected(2);
  EXPECT_EQ(view->selectedStar, 3);
  std::vector<std::string> sprites;
  for (auto& b : view->starButtons) sprites.push_back(b->GetComponent<Engine::Image>()->sprite());
  EXPECT_EQ(sprites, (std::vector<std::string>{view->starSprites[1], view->starSprites[1], view->starSprites[1],
                                               view->starSprites[0], view->starSprites[0]}));
  EXPECT_TRUE(view->confirmButton->interactable);
  view->LaterButtonOnClick();
  // Half a second for the popup to finish closing before its absence is checked.
  Frames(30);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(ViewController::IsPopupViewExist(211));
  // The fallback of 0 differs from the expected -1, so a key that was never written fails here
  // too.
  EXPECT_EQ(Engine::PlayerPrefs::GetInt(AskForRating_View::ASK_FOR_RATING_LEVEL_KEY, 0), -1);
  // The win is armed again on purpose. With CarPark cleared and a fresh win, only the stored -1
  // can keep the prompt away.
  AskForRating_View::isLastBattleWin = true;
  EXPECT_FALSE(AskForRating_View::CheckIfAskForRating(true));
}

// Game time is frozen for the whole life of the banner, so its entrance, its two-second wait and
// its fade-out can finish only if they run on unscaled time. The two rank pairs cover both stamina
// texts: one where the cap grows and one where it stays the same.
TEST_F(HomeWidgets, RankUpBannerClosesAfterTwoSecondsOfRealTimeWhilePaused) {
  struct Case {
    int from, to;
    std::string stamina;
  } cases[] = {
      {1, 2, "Max stamina 60 → 62"},
      {5, 6, "Stamina fully restored"},  // both past the table's end: the same cap
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    // Set before the banner is shown, so that its entrance too starts under a time scale of zero.
    Engine::Time::SetTimeScale(0);
    auto* view = dynamic_cast<PlayerRankUp_View*>(
        ViewController::ShowPopupViewInDialogLayer(202, GameController::RankUpParam{c.from, c.to}, false));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->label->text(), std::to_string(c.from) + " → " + std::to_string(c.to));
    EXPECT_EQ(view->staminaLabel->text(), c.stamina);
    // Just short of the two seconds: the banner must still be there and fully opaque, which also
    // shows that its entrance has ended.
    Frames(114);  // 1.9 s
    EXPECT_TRUE(ViewController::IsPopupViewExist(202));
    EXPECT_NEAR(view->contentCanvasGroup->alpha, 1.0f, 1e-4) << "the entrance runs on real time";
    Frames(30);  // 2.4 s: closed, faded out
    EXPECT_FALSE(ViewController::IsPopupViewExist(202));
    // The time scale is global, so it goes back to 1 before the next case or test runs.
    Engine::Time::SetTimeScale(1);
  }
}

// A dot stays lit as long as its list of reasons is not empty. The equipment half registers
// reasons by hand; the shop half lets CheckFreeGachaPerSec derive them from the account's refresh
// times and the bundle list.
TEST_F(HomeWidgets, NavigationBarDotsFollowTheirReasonsAndTheFreeChecks) {
  Engine::GameObject* go = RavikCommon::ResourcesController::Create("NavigationBar_View", Layer("StaticLayer"));
  ASSERT_TRUE(go);
  auto* bar = go->GetComponent<NavigationBar_View>();
  ASSERT_TRUE(bar && bar->EquipDot && bar->ShopDot);
  using E = NavigationBar_View::EquipViewNotiType;
  using S = NavigationBar_View::ShopViewNotiType;
  // Starts from a hidden dot, so that seeing it later comes from the registered reasons and not
  // from the state the prefab was made with.
  bar->EquipDot->SetActive(false);
  bar->RegisterEquipViewNoti(E::CharUpgradable);
  bar->RegisterEquipViewNoti(E::CharUpgradable);
  EXPECT_EQ(bar->currEquipViewNoti.size(), 1u) << "a reason is listed once";
  bar->RegisterEquipViewNoti(E::EqAwakable);
  bar->UnRegisterEquipViewNoti(E::NewEq);
  EXPECT_EQ(bar->currEquipViewNoti.size(), 2u) << "removing an unlisted reason changes nothing";
  // EqAwakable is still listed at this point, so the dot must survive the removal of one reason
  // out of two.
  bar->UnRegisterEquipViewNoti(E::CharUpgradable);
  EXPECT_TRUE(bar->EquipDot->activeSelf());
  bar->UnRegisterEquipViewNoti(E::EqAwakable);
  EXPECT_FALSE(bar->EquipDot->activeSelf()) << "the last reason gone hides the dot";

  // The free chest by the "gacha" refresh times; free gold by a bundle named free that is not sold out.
  auto user = RuntimeData::UserData();
  const std::int64_t now = Common::timestamp();
  // Refresh times are seconds since the epoch, given relative to now. The chest counts as free
  // only when no pull is still waiting: one pull 60 seconds ahead is enough to withhold it, while
  // a missing or empty map has nothing waiting and so counts as free.
  struct Case {
    const char* what;
    std::map<std::string, std::map<std::string, int>> refresh;
    bool freeChest;
  } cases[] = {
      {"one pull waiting, one due", {{"gacha", {{"g1", static_cast<int>(now + 60)}, {"g2", static_cast<int>(now - 60)}}}}, false},
      {"no map", {}, true},
      {"an empty map", {{"gacha", {}}}, true},
      {"every pull due", {{"gacha", {{"g1", static_cast<int>(now - 1)}}}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    user->refreshTimeDict = c.refresh;
    bar->CheckFreeGachaPerSec();
    // Looks the reason up in the list instead of reading the dot, because the dot is shared by all
    // shop reasons and could not tell which one lit it.
    const bool listed = std::find(bar->currShopViewNoti.begin(), bar->currShopViewNoti.end(), S::freeChest) !=
                        bar->currShopViewNoti.end();
    EXPECT_EQ(listed, c.freeChest);
    EXPECT_EQ(bar->cachedHaveFreeChest, c.freeChest);
  }
  auto bundle = std::make_shared<Data::BundleData>();
  bundle->id = "Daily FREE Gold";
  bar->bundleList = {bundle};
  bar->CheckFreeGachaPerSec();
  EXPECT_NE(std::find(bar->currShopViewNoti.begin(), bar->currShopViewNoti.end(), S::freeGold), bar->currShopViewNoti.end());
  EXPECT_TRUE(bar->ShopDot->activeSelf());

  // Stamina: the countdown to the next point, empty at the cap (60 at rank 1, 300 s a point).
  user->rank = 1;
  // The input is the total of recovered seconds, at 300 a point. 59 * 300 + 241 gives 59 whole
  // points and 241 seconds into the next, leaving 59 seconds, shown as 00:59. At 90 * 300 the
  // count stays at 90, above the cap of 60, and the countdown is empty.
  struct Stamina {
    int seconds;
    std::string current, countdown;
  } staminas[] = {{0, "0", "05:00"}, {59 * 300 + 241, "59", "00:59"}, {60 * 300, "60", ""}, {90 * 300, "90", ""}};
  for (const Stamina& s : staminas) {
    bar->RefreshStamina(s.seconds);
    EXPECT_EQ(bar->staminaLabel->text(), s.current) << s.seconds;
    EXPECT_EQ(bar->maxStaminaLabel->text(), "60");
    EXPECT_EQ(bar->staminaRecoverLabel->text(), s.countdown) << s.seconds;
  }
}

// Every corner of home's battle button takes a finger first with the navigation bar laid over
// the page, as the menus lay them: nothing of the bar floats over the page's controls.
TEST_F(HomeWidgets, NavigationBarLeavesHomesBattleButtonUncovered) {
  Engine::GameObject* page = RavikCommon::ResourcesController::Create("Home_View", Layer("ViewLayer"));
  Engine::GameObject* barObject = RavikCommon::ResourcesController::Create("NavigationBar_View", Layer("StaticLayer"));
  ASSERT_TRUE(page && barObject);
  auto* home = page->GetComponent<Home_View>();
  ASSERT_TRUE(home && home->battleButton);
  Frames(2);
  auto* rect = dynamic_cast<Engine::RectTransform*>(home->battleButton->transform());
  ASSERT_TRUE(rect);
  const auto corners = rect->GetWorldCorners();  // the menus' canvases are screen overlays
  // Corners 0 and 2 are diagonally opposite, so they give the lowest and highest x and y of the
  // button.
  const Engine::Vector2 lo{corners[0].x, corners[0].y}, hi{corners[2].x, corners[2].y};
  // The probe points sit 6 units in from each side. A width above 20 keeps the left and right ones
  // apart, and guards against a button that has not been laid out.
  ASSERT_GT(hi.x - lo.x, 20.0f);
  Engine::EventSystem* events = Engine::UISystem::Current() ? Engine::UISystem::Current()->eventSystem() : nullptr;
  ASSERT_TRUE(events);
  for (Engine::Vector2 at : {Engine::Vector2{lo.x + 6, lo.y + 6}, Engine::Vector2{hi.x - 6, lo.y + 6},
                             Engine::Vector2{lo.x + 6, hi.y - 6}, Engine::Vector2{hi.x - 6, hi.y - 6}}) {
    const auto hits = events->RaycastAll(at);
    ASSERT_FALSE(hits.empty()) << at.x << "," << at.y;
    // Only the first hit matters, as it is the one that receives the touch. It may be the button's
    // own graphic or something inside it; anything else there means another element lies on top.
    EXPECT_TRUE(hits.front()->transform()->IsChildOf(rect))
        << "at " << at.x << "," << at.y << " the first hit is " << hits.front()->gameObject()->name();
  }
}

// Gold is shown in full up to 99999999; one more gives the same digits with a plus sign. The mode
// switch must start a tween only on a real change, so asking for the current mode again is a no-op
// in either direction.
TEST_F(HomeWidgets, InfoBarCapsGoldAndSwitchesModeOnlyWhenItMoves) {
  Engine::GameObject* go = RavikCommon::ResourcesController::Create("PlayerInfo_View", Layer("StaticLayer"));
  ASSERT_TRUE(go);
  auto* info = go->GetComponent<PlayerInfo_View>();
  ASSERT_TRUE(info && info->goldLabel);
  info->OnGoldUpdate(0, 99999999);
  EXPECT_EQ(info->goldLabel->text(), std::string("99999999") + PlayerInfo_View::GoldTag);
  info->OnGoldUpdate(0, 100000000);
  EXPECT_EQ(info->goldLabel->text(), std::string("99999999+") + PlayerInfo_View::GoldTag);
  info->SwitchSimpleMode(false);
  EXPECT_FALSE(info->ModeTweening()) << "already in full mode";
  info->SwitchSimpleMode(true);
  EXPECT_TRUE(info->ModeTweening());
  // A third of a second, enough for the slide to end, so the position can be compared with its
  // final value and the repeated call below finds no tween running.
  Frames(20);
  EXPECT_FLOAT_EQ(info->rightRoot->anchoredPosition().x, PlayerInfo_View::SimpleModeX);
  info->SwitchSimpleMode(true);
  EXPECT_FALSE(info->ModeTweening());
}

// The icon is blocked while the player's rank is below the lowest rankRequire among the theaters
// of its own event.
TEST_F(HomeWidgets, EventIconLocksBelowTheEasiestTheatersRank) {
  auto icon = world().CreateGameObject("EventIcon")->AddComponent<EventNaviIcon>();
  auto event = std::make_shared<Data::EventData>();
  event->id = "Harvest";
  event->theaterPath = "Event/Harvest";
  icon->Setup(event);
  auto theater = [](const std::string& eventID, int rank) {
    auto t = std::make_shared<Data::TheaterData>();
    t->eventID = eventID;
    t->rankRequire = rank;
    return t;
  };
  // The lowest requirement for Harvest is 10, placed last so that taking the first match, 15,
  // would fail. The rank 2 theater belongs to another event and must not lower the limit.
  std::vector<Data::TheaterDataPtr> theaters = {theater("Harvest", 15), theater("Other", 2), theater("Harvest", 10)};
  auto user = RuntimeData::UserData();
  struct Case {
    int rank;
    std::vector<Data::TheaterDataPtr> theaters;
    bool blocked;
  } cases[] = {{9, theaters, true}, {10, theaters, false}, {1, {theater("Other", 50)}, false}};
  for (const Case& c : cases) {
    user->rank = c.rank;
    icon->CheckStageRankRequirement(c.theaters);
    EXPECT_EQ(icon->Blocked(), c.blocked) << c.rank;
    // The message names the required rank only while blocked. The icon is reused, so this also
    // checks that the text from the first case does not linger.
    EXPECT_EQ(icon->blockMessage.find("10") != std::string::npos, c.blocked) << c.rank;
  }
  EXPECT_EQ(EventNaviIcon::FolderPath("Event/Harvest"), "Event/Harvest/");
  EXPECT_EQ(EventNaviIcon::FolderPath("Event/Harvest/"), "Event/Harvest/");
}

// Hint texts follow the order of hintKeyPairs, whatever order the theaters were cleared in. The
// thank-you popup is tied to the length of that list, stored in PlayerPrefs, so a list that has
// grown can earn it again.
TEST_F(HomeWidgets, HintTakesTheFirstUnclearedGoalInListOrderAndThanksOncePerListLength) {
  InstallViewPopUpPresenter();
  Engine::GameObject* go = RavikCommon::ResourcesController::Create("UI/HomeHintPanel", Layer("ViewLayer"));
  ASSERT_TRUE(go);
  auto* hint = go->GetComponent<HomeHintPanel>();
  ASSERT_TRUE(hint && hint->label && hint->button && hint->animControl);
  ASSERT_EQ(hint->hintKeyPairs.size(), 3u);
  EXPECT_GT(hint->animControl->Length(HomeHintPanel::EntranceAnimation), 0.0f);
  auto user = RuntimeData::UserData();
  // Replaces the whole set of cleared theaters, so each case states everything that is cleared.
  // The entry alone counts as a clear here; the records are left at their defaults.
  auto clear = [&](std::initializer_list<const char*> ids) {
    user->theaterClearRecordDict.clear();
    for (const char* id : ids) user->theaterClearRecordDict[id] = std::make_shared<Data::TheaterClearRecordData>();
  };

  TutorialManager::StartTutorial();
  hint->UpdateNewContent();
  EXPECT_FALSE(go->activeSelf()) << "hidden during the tutorial";
  TutorialRecord done;
  done.isCompleted = true;
  TutorialManager::ReplaceTutorialRecord(done);
  // Stands for a newly opened theater waiting to be announced. Updating the content must consume
  // the key, so the same news is not shown twice.
  Engine::PlayerPrefs::SetString(HomeHintPanel::NEW_THEATER_ID_PLAYERPREF, "Sewer_1");
  hint->UpdateNewContent();
  EXPECT_TRUE(go->activeSelf());
  EXPECT_FALSE(Engine::PlayerPrefs::HasKey(HomeHintPanel::NEW_THEATER_ID_PLAYERPREF));

  struct Case {
    const char* what;
    std::initializer_list<const char*> cleared;
    std::string term;
  } cases[] = {
      {"nothing cleared", {}, "Hint/ClearChapter1"},
      {"a later goal cleared first: the list's order holds", {"Sewer_1"}, "Hint/ClearChapter1"},
      {"the first goal cleared", {"Sample_1"}, "Hint/ClearSewerage"},
      {"every goal cleared: the default hint", {"Sample_1", "Sewer_1", "Factory_1"}, "Hint/AllClear"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear(c.cleared);
    hint->UpdateLabel();
    EXPECT_EQ(hint->label->text(), Translate::T(c.term));
  }

  // Thanks once per length of the list: not again at the same length, again once it grows and
  // is cleared anew.
  struct Thanks {
    const char* what;
    int stored;
    bool extraHint;
    bool queued;
    int storedAfter;
  } thanks[] = {
      {"never thanked", -1, false, true, 3},
      {"thanked at this length", 3, false, false, 3},
      {"a fourth goal added and cleared", 3, true, true, 4},
      {"thanked at four", 4, true, false, 4},
  };
  for (const Thanks& t : thanks) {
    SCOPED_TRACE(t.what);
    if (t.stored < 0)
      Engine::PlayerPrefs::DeleteKey(ThankYouMessage_View::THANK_YOU_MESSAGE_KEY);
    else
      Engine::PlayerPrefs::SetInt(ThankYouMessage_View::THANK_YOU_MESSAGE_KEY, t.stored);
    // The size check keeps the goal from being added twice, since the fourth case asks for it as
    // well. The theater is marked cleared at once, as an uncleared goal would rule out the thanks.
    if (t.extraHint && hint->hintKeyPairs.size() == 3) {
      hint->hintKeyPairs.push_back({"Metro", "Hint/ClearFactory", "Main/"});
      user->theaterClearRecordDict["Metro"] = std::make_shared<Data::TheaterClearRecordData>();
    }
    hint->CheckShowThankYouMessage();
    // The popup is queued rather than opened on the spot, so the presenter installed at the start
    // needs a few frames to bring it up.
    Frames(3);
    EXPECT_EQ(ViewController::IsPopupViewExist(212), t.queued);
    EXPECT_EQ(Engine::PlayerPrefs::GetInt(ThankYouMessage_View::THANK_YOU_MESSAGE_KEY, 0), t.storedAfter);
    // A shown popup has to be closed before the next case, which may expect none to exist.
    if (auto* popUp = ViewController::GetPopupView<ThankYouMessage_View>(212)) {
      ASSERT_TRUE(popUp->closeButton);
      popUp->closeButton->InvokeClick();
      Frames(30);
      EXPECT_FALSE(ViewController::IsPopupViewExist(212));
    }
  }
  TutorialManager::Clear();  // the record lives in memory past this test
}

}  // namespace
