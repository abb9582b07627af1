/*
 * Sets up a MissionTaskUnit cell with sample tasks and hand-made records, then compares its
 * status, bar, button, panels and labels with a table of expected values. The tasks come from the
 * mission table loaded by the MissionsTest fixture, while the records are built in the tests and
 * passed straight to Setup. Both tests reuse one cell for their whole table, so Setup must also
 * undo what the previous case left on it.
 */
#include <gtest/gtest.h>

#include "Programme/UI/Items/ItemIcons.h"
#include "Programme/UI/Mission/MissionTaskUnit.h"
#include "tests/ui/missions/MissionsFixture.h"

using namespace Game;
using Status = MissionTaskUnit::Status;

namespace {

class MissionTaskCellTest : public Korvane::Testing::MissionsTest {
 protected:
  // EXPECT_TRUE records a failure but carries on, so null can come back; callers stop with
  // ASSERT_TRUE before they touch the cell.
  MissionTaskUnit* NewCell() {
    MissionTaskUnit* cell = MissionTaskUnit::CreateInstance(PopUpLayer());
    EXPECT_TRUE(cell);
    return cell;
  }
  // Looks a task up by mission and task id. A missing mission or task records a failure naming the
  // id and yields null instead of being dereferenced.
  Data::TaskDataPtr Task(const std::string& mission, const std::string& id) {
    const auto missions = Missions();  // Find points into this copy
    const Data::MissionDataPtr* m = missions.Find(mission);
    EXPECT_TRUE(m) << mission;
    const Data::TaskDataPtr* t = m ? (*m)->taskDict.Find(id) : nullptr;
    EXPECT_TRUE(t) << id;
    return t ? *t : nullptr;
  }
  // A null component reads as not shown, so a lost reference fails where the part should be
  // visible but passes where it should be hidden.
  static bool Active(Engine::Component* c) { return c && c->gameObject()->activeSelf(); }
};

// The look and the claim action of every record state.
TEST_F(MissionTaskCellTest, TheRecordDecidesTheStateTheBarAndTheClaim) {
  struct Case {
    const char* what;
    bool hasRecord, canClaim, claimed;
    int progress;
    Status status;
    bool buttonOn, doneShown;
  } cases[] = {
      {"no record: nothing started", false, false, false, 0, Status::WIP, false, false},
      {"under way", true, false, false, 2, Status::WIP, false, false},
      {"done, waiting", true, true, false, 3, Status::CanClaim, true, false},
      {"claimed", true, true, true, 3, Status::Claimed, false, true},
      {"claimed without canClaim reads as under way", true, false, true, 1, Status::WIP, false, false},
  };
  MissionTaskUnit* cell = NewCell();
  ASSERT_TRUE(cell);
  const Data::TaskDataPtr task = Task("Daily", "t_battle");  // count 3, score 40, no items
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Stays null in the first case, which Setup has to accept and show as progress 0 of 3.
    Data::TaskRecordDataPtr record;
    if (c.hasRecord) {
      record = std::make_shared<Data::TaskRecordData>();
      record->canClaim = c.canClaim;
      record->claimed = c.claimed;
      record->progress = c.progress;
    }
    // The callback captures this list by reference, so the click must come before the iteration
    // ends.
    std::vector<std::string> claims;
    cell->Setup("Daily", "t_battle", task, record, [&](const std::string& m, const std::string& t) { claims.push_back(m + "/" + t); });
    EXPECT_EQ(cell->status(), c.status);
    EXPECT_EQ(cell->progressBar->MaxValue(), 3.0f);
    EXPECT_EQ(cell->progressBar->CurrentValue(), static_cast<float>(c.progress));
    EXPECT_EQ(cell->claimButton->enabled(), c.buttonOn);
    EXPECT_EQ(Active(cell->missionDonePanel.get()), c.doneShown);
    // The button's object stays visible while the task is under way, merely disabled; the claimed
    // state is what hides it.
    EXPECT_EQ(Active(cell->claimBtnObject.get()), !c.doneShown);
    EXPECT_EQ(cell->scoreLabel->text(), "40");
    EXPECT_TRUE(Active(cell->scoreRoot.get()));
    EXPECT_FALSE(Active(cell->itemRoot.get()));
    // There are two colours for three states: Claimed keeps the canClaim colour.
    EXPECT_EQ(cell->claimButton->targetGraphic->color(), c.status == Status::WIP ? cell->wipColor : cell->canClaimColor);
    // Clicked in each state on purpose: under way and claimed must report nothing, while CanClaim
    // must report "Daily/t_battle" exactly once.
    cell->claimButton->InvokeClick();
    EXPECT_EQ(claims, c.status == Status::CanClaim ? std::vector<std::string>{"Daily/t_battle"} : std::vector<std::string>{});
  }
}

// The task's text, the stamp's word and the reward kind, through one reused cell.
TEST_F(MissionTaskCellTest, TextStampAndRewardFollowTheTaskAndTheMission) {
  MissionTaskUnit* cell = NewCell();
  ASSERT_TRUE(cell);
  // A copy, because the table's task is shared and clearing theater on it would also change the
  // first case below.
  auto plainClearStage = std::make_shared<Data::TaskData>(*Task("Achievement", "a_clear_sample"));
  plainClearStage->theater.clear();
  struct Case {
    const char* what;
    // The mission passed to Setup picks the stamp's word, not the task's origin: the same
    // achievement task reads "Completed" under Achievement and "Claimed" under Weekly.
    std::string mission, task;
    Data::TaskDataPtr data;
    std::string text, done;
    bool items;
  } cases[] = {
      {"a stage clear names the stage and the count", "Achievement", "a_clear_sample", Task("Achievement", "a_clear_sample"),
       "Clear Harbor Outskirts 1 time(s)", "Completed", true},
      {"a stage clear without theater is the plain text", "Weekly", "a_clear_sample", plainClearStage, "Clear {0} {1} time(s)",
       "Claimed", true},
      {"any other kind is the kind's text with the count", "Daily", "t_login", Task("Daily", "t_login"), "Log in 1 time(s)", "Claimed",
       true},
      {"a task worth score alone shows the score", "Daily", "t_battle", Task("Daily", "t_battle"), "Join 3 battle(s)", "Claimed", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool claimed = false;
    auto record = std::make_shared<Data::TaskRecordData>();
    // The record is claimable but not claimed, so the stamp's label is read while its panel is
    // hidden; Setup fills the word in either way.
    record->canClaim = true;
    cell->Setup(c.mission, c.task, c.data, record, [&](const std::string&, const std::string&) { claimed = true; });
    EXPECT_EQ(cell->contentLabel->text(), c.text);
    EXPECT_EQ(cell->missionDoneLabel->text(), c.done);
    EXPECT_EQ(Active(cell->itemRoot.get()), c.items);
    EXPECT_EQ(Active(cell->scoreRoot.get()), !c.items);
    if (c.items) {
      ASSERT_TRUE(cell->itemIcon);
      // Checks the parent too, since an icon left elsewhere would not hide together with itemRoot.
      EXPECT_EQ(cell->itemIcon->transform()->parent(), cell->itemRoot.get());
    }
  }
  // Reused for a task in progress: the old claim action is gone.
  bool claimed = false;
  // The last case left the button claimable. With no record the cell goes back to under way, so
  // the click must not reach the new callback either.
  cell->Setup("Daily", "t_login", Task("Daily", "t_login"), nullptr, [&](const std::string&, const std::string&) { claimed = true; });
  cell->claimButton->InvokeClick();
  EXPECT_FALSE(claimed);
  EXPECT_EQ(cell->progressBar->CurrentValue(), 0.0f);
}

}  // namespace
