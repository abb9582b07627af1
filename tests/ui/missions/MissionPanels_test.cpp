#include <gtest/gtest.h>

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/UI/Mission/ScoreReward.h"
#include "Programme/ViewController/Mission/AchievementPanel_View.h"
#include "Programme/ViewController/Mission/MissionPanel_View.h"
#include "Programme/Core/Scripts/Common_Project.h"
#include "engine/core/Time.h"
#include "tests/ui/missions/MissionsFixture.h"

using namespace Game;
using RavikCommon::ViewController;
using IconStatus = ScoreRewardIcon::Status;

namespace {

class MissionPanelsTest : public Korvane::Testing::MissionsTest {
 protected:
  MissionPanel_View* OpenPanel() {
    MissionPanel_View::Param p;
    p.missionDataDict = Missions();
    auto* v = dynamic_cast<MissionPanel_View*>(ViewController::ShowPopupView(15, p, false));
    EXPECT_TRUE(v);
    Frames(2);
    return v;
  }
  AchievementPanel_View* OpenAchievements() {
    AchievementPanel_View::Param p;
    p.missionDataDict = Missions();
    auto* v = dynamic_cast<AchievementPanel_View*>(ViewController::ShowPopupView(10012, p, false));
    EXPECT_TRUE(v);
    Frames(2);
    return v;
  }
  static bool On(Engine::GameObject* go) { return go && go->activeSelf(); }
  static std::vector<IconStatus> Milestones(ScoreRewardPanel* bar) {
    std::vector<IconStatus> out;
    for (auto& icon : bar->iconList) out.push_back(icon->status());
    return out;
  }
};

// The daily page reads claimable, in progress, claimed; claim-all claims the tasks, else the
// reached milestones, else nothing.
TEST_F(MissionPanelsTest, DailyPageOrdersByStateAndClaimAllFallsBackToMilestones) {
  struct Case {
    const char* what;
    std::vector<TaskState> tasks;
    int total;
    std::vector<std::string> claimedRewards;
    std::vector<std::string> order;
    bool claimAll;
    std::vector<IconStatus> milestones;
    float fill;
  } cases[] = {
      {"nothing done: task order", {}, 0, {}, {"t_login", "t_battle"}, false,
       {IconStatus::WIP, IconStatus::WIP, IconStatus::WIP}, 0.0f},
      {"the later task claimable comes first", {{"t_battle", true, false, 3}}, 0, {}, {"t_battle", "t_login"}, true,
       {IconStatus::WIP, IconStatus::WIP, IconStatus::WIP}, 0.0f},
      {"a claimed task goes last; a reached milestone keeps claim-all", {{"t_login", true, true, 1}}, 20, {}, {"t_battle", "t_login"},
       true, {IconStatus::CanClaim, IconStatus::WIP, IconStatus::WIP}, 20.0f / 60.0f},
      {"a listed milestone is claimed below its score; nothing left to claim", {{"t_login", true, true, 1}}, 20, {"r20", "r40"},
       {"t_battle", "t_login"}, false, {IconStatus::Claimed, IconStatus::Claimed, IconStatus::WIP}, 20.0f / 60.0f},
      {"a total past the top fills the bar", {{"t_login", true, true, 1}, {"t_battle", true, true, 3}}, 90, {"r20", "r40", "r60"},
       {"t_login", "t_battle"}, false, {IconStatus::Claimed, IconStatus::Claimed, IconStatus::Claimed}, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetRecord("Daily", c.tasks, c.total, c.claimedRewards);
    MissionPanel_View* v = OpenPanel();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->currentMissionID, "Daily");
    EXPECT_EQ(Shown(v->unitRoot.get()), c.order);
    EXPECT_EQ(v->claimAllButton->interactable, c.claimAll);
    EXPECT_EQ(On(v->claimDot.get()), c.claimAll);
    EXPECT_EQ(On(v->dailyDot.get()), c.claimAll);
    EXPECT_EQ(Milestones(v->scoreRewardPanel.get()), c.milestones);
    EXPECT_FLOAT_EQ(v->scoreRewardPanel->scoreProgressBarImage->fillAmount(), c.fill);
    // Three milestones, two separators: none at the top score.
    EXPECT_EQ(v->scoreRewardPanel->progressBarSeparaterList.size(), 2u);
    ViewController::ClosePopupView(v);
    Frames(30);
  }
}

// A claim rebuilds the page from the record the request stores; switching tabs rebuilds the
// page shown and the dots follow.
TEST_F(MissionPanelsTest, TabsBuildTheirPagesAndTheDotsFollowTheRecords) {
  SetRecord("Daily", {});
  SetRecord("Weekly", {{"w_login", true, false, 5}});
  SetRecord("Achievement", {});
  MissionPanel_View* v = OpenPanel();
  ASSERT_TRUE(v);
  EXPECT_TRUE(On(v->weeklyDot.get()));
  EXPECT_FALSE(On(v->achievementDot.get()));
  EXPECT_FALSE(On(v->dailyDot.get()));
  v->toggleGroup->OnToggle(1, true);
  EXPECT_EQ(v->currentMissionID, "Weekly");
  EXPECT_EQ(Shown(v->unitRoot.get()), (std::vector<std::string>{"w_login", "w_battle"}));
  EXPECT_TRUE(v->claimAllButton->interactable);
  v->toggleGroup->OnToggle(2, true);
  EXPECT_EQ(v->currentMissionID, "Achievement");
  EXPECT_FALSE(v->scoreRewardPanelRoot->gameObject()->activeSelf());
  EXPECT_TRUE(v->achievementRoot->gameObject()->activeSelf());
  EXPECT_FALSE(v->claimAllButton->interactable);
}

// Achievements: one open task per kind near the top, claimed ones at the end, claimable on top;
// a claimable task hidden behind an open one of its kind still lights claim-all and the dot.
TEST_F(MissionPanelsTest, AchievementTabListsOneOpenTaskPerKind) {
  struct Case {
    const char* what;
    std::vector<TaskState> tasks;
    std::vector<std::string> order;
    bool any;
  } cases[] = {
      // Kinds in order: Login (a_login_1), KillEnemy (a_kill_100), ClearStage (a_clear_sample).
      {"first build: K2, K3, K1", {}, {"a_kill_100", "a_clear_sample", "a_login_1"}, false},
      {"the hidden count-500 task claimable", {{"a_kill_500", true, false, 500}}, {"a_kill_100", "a_clear_sample", "a_login_1"}, true},
      // The claimed cell goes last; the later open ones move to the second place among every child.
      {"once count 100 is claimed the 500 task is the open one", {{"a_kill_100", true, true, 100}},
       {"a_login_1", "a_clear_sample", "a_kill_500", "a_kill_100"}, false},
      {"claimable ones go on top", {{"a_login_1", true, false, 1}, {"a_clear_sample", true, false, 1}},
       {"a_clear_sample", "a_login_1", "a_kill_100"}, true},
  };
  SetRecord("Daily", {});
  MissionPanel_View* v = OpenPanel();
  ASSERT_TRUE(v);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetRecord("Achievement", c.tasks);
    v->RefreshAchievement("Achievement");
    EXPECT_EQ(Shown(v->achievementUnitRoot.get()), c.order);
    EXPECT_EQ(v->claimAllButton->interactable, c.any);
    EXPECT_EQ(On(v->achievementDot.get()), c.any);
    EXPECT_EQ(On(v->claimDot.get()), c.any);
  }
}

// The home achievements: stage clears per theater, only of the chapters reached, none when
// home is not the current view; claimed ones of any theater at the end.
TEST_F(MissionPanelsTest, AchievementPanelFiltersStageClearsByTheChaptersReached) {
  struct Case {
    const char* what;
    bool home;
    std::vector<std::string> reached;
    std::vector<TaskState> tasks;
    std::vector<std::string> order;
  } cases[] = {
      {"away from home no stage clear is open", false, {}, {}, {"a_kill_100", "a_login_1"}},
      {"the first chapter reached", true, {"Sample_1"}, {}, {"a_kill_100", "a_clear_sample", "a_login_1"}},
      {"both chapters: one per theater", true, {"Sample_1", "Daily_Ember"}, {},
       {"a_kill_100", "a_clear_ember", "a_clear_sample", "a_login_1"}},
      {"a claimed clear of an unreached theater is listed last", true, {"Sample_1"}, {{"a_clear_ember", true, true, 1}},
       {"a_kill_100", "a_clear_sample", "a_login_1", "a_clear_ember"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    home_.theaters = c.reached;
    if (c.home) UseHome();
    else Game::IHomeMissionHost::SetSource([] { return static_cast<Game::IHomeMissionHost*>(nullptr); });
    SetRecord("Achievement", c.tasks);
    AchievementPanel_View* v = OpenAchievements();
    ASSERT_TRUE(v);
    EXPECT_EQ(Shown(v->achievementUnitRoot.get()), c.order);
    ViewController::ClosePopupView(v);
    Frames(30);
    if (c.home) EXPECT_EQ(home_.achievementDot, 0) << "the dot follows the panel's";
  }
}

// The period's time left on the bar: shown at once, refreshed each second until the end.
TEST_F(MissionPanelsTest, ScoreBarCountsDownToThePeriodsEnd) {
  const std::int64_t now = Common::timestamp();
  SetRecord("Daily", {}, 0, {}, static_cast<int>(now + 3 * 3600 + 5 * 60 + 30));
  MissionPanel_View* v = OpenPanel();
  ASSERT_TRUE(v);
  Engine::Text* label = v->scoreRewardPanel->remainTimeLabel.get();
  ASSERT_TRUE(label);
  EXPECT_TRUE(label->gameObject()->activeSelf());
  EXPECT_EQ(label->text(), "3h5m");
  SetRecord("Daily", {}, 0, {}, static_cast<int>(now - 10));
  v->Refresh("Daily");
  EXPECT_EQ(label->text(), "<1m");
  SetRecord("Daily", {}, 0, {}, 0);
  v->Refresh("Daily");
  EXPECT_FALSE(label->gameObject()->activeSelf()) << "no end: the mission's own end time is 0";
}

}  // namespace
