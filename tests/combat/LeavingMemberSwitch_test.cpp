// The switch after a death when the member to come on stage is still leaving it: Kaede and Rowan
// on the shipped Courtyard.
#include <gtest/gtest.h>

#include "combat/GamePlay/Scripts/Character/Control/CharacterControl.h"
#include "combat/GamePlay/Scripts/Character/Control/CharacterControlStates.h"
#include "tests/combat/BattlefieldFixture.h"

namespace {

using namespace BattlefieldTesting;

// Both tests begin from the same state: Rowan is the current character but dead, Kaede is alive
// but has not finished leaving, and the automatic change is pending. One lets the change go
// through, the other revives Rowan before it can.
class LeavingMemberSwitchTest : public BattlefieldTest {
 protected:
  // Kaede attacking when Rowan is switched in, and Rowan dead at once: Kaede still leaves.
  void RowanDiesWhileKaedeLeaves() {
    Engine::LogCapture log;
    ASSERT_TRUE(Start({Stage(101)}));
    ASSERT_TRUE(FramesUntil([&] { return BakeDone(log); }, 240));
    kaede_ = Member(1001);
    rowan_ = Member(1002);
    ASSERT_TRUE(kaede_ && rowan_);
    Seconds(1.6f);  // past Kaede's entrance pause
    kaede_->Tap();
    // The change has to be requested in the middle of this attack, because the attack's remaining
    // time is part of how long Kaede takes to leave.
    ASSERT_TRUE(dynamic_cast<AttackState*>(kaede_->stateMachine->currentState));
    system_->ChangePlayerCharacter(rowan_->instanceID);
    ASSERT_EQ(system_->character.get(), rowan_);
    KillCharacter(rowan_);
    ASSERT_TRUE(system_->isAutoChangeCharacterPending);
  }
  CharacterControl* Member(int id) const {
    // Skips empty entries and gives null when no member has the id, so the caller checks both
    // pointers before using them.
    for (const auto& [instanceID, c] : system_->playerDict)
      if (c && c->characterData->id == id) return dynamic_cast<CharacterControl*>(c.get());
    return nullptr;
  }

  CharacterControl* kaede_ = nullptr;
  CharacterControl* rowan_ = nullptr;
};

TEST_F(LeavingMemberSwitchTest, TheSwitchAfterADeathWaitsForTheLeaveToEnd) {
  RowanDiesWhileKaedeLeaves();
  // The waits after the attack add up to 1 s + 0.3 s = 1.3 s, so Kaede is still leaving at 1.55 s
  // only if the attack had more than 0.25 s left.
  Seconds(1.55f);
  ASSERT_TRUE(kaede_->IsOffStagePending()) << "her attack's end, 1 s, then the off-stage effect's 0.3 s";
  EXPECT_EQ(system_->character.get(), rowan_);
  EXPECT_TRUE(system_->isAutoChangeCharacterPending) << "still waiting, not dropped";
  system_->ChangePlayerCharacter(kaede_->instanceID);
  EXPECT_EQ(system_->character.get(), rowan_) << "a request meanwhile is ignored";

  ASSERT_TRUE(FramesUntil([&] { return system_->character.get() == kaede_; }, 120)) << "on stage once she has left";
  EXPECT_FALSE(kaede_->IsOffStagePending());
  EXPECT_TRUE(kaede_->gameObject()->activeSelf());
  EXPECT_FALSE(system_->isAutoChangeCharacterPending);
  EXPECT_EQ(reports_.Count("Defeated"), 0);
}

TEST_F(LeavingMemberSwitchTest, ARevivalDuringTheWaitKeepsTheRevivedMemberOnStage) {
  RowanDiesWhileKaedeLeaves();
  Seconds(1.55f);
  ASSERT_TRUE(kaede_->IsOffStagePending());
  system_->ReviveAll();
  ASSERT_FALSE(rowan_->IsDead());
  // Long enough for the leave to end, the moment at which the other test sees Kaede come on stage.
  Seconds(1.5f);
  EXPECT_FALSE(kaede_->IsOffStagePending());
  EXPECT_EQ(system_->character.get(), rowan_);
  EXPECT_FALSE(system_->isAutoChangeCharacterPending);
}

}  // namespace
