// A member's death in the game's run over the shipped Sample_1 stages: the next member comes on
// stage, also when it was switched out in the middle of an attack that the battlefield's change cut
// short.
#include <gtest/gtest.h>

#include "combat/GamePlay/Scripts/Character/Control/CharacterControl.h"
#include "combat/GamePlay/Scripts/Core/BattleSystem.h"
#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "engine/core/GameObject.h"
#include "Programme/GamePlay/Scripts/BattleObjectControl/BattlePortal.h"
#include "tests/gameplay/GamePlayFixture.h"

using namespace GamePlayTesting;

namespace {

class MemberDeathTest : public GamePlayTest {
 protected:
  CharacterControl* Member(int id) const {
    for (const auto& [instanceID, c] : project_->playerDict)
      if (c && c->characterData->id == id) return dynamic_cast<CharacterControl*>(c.get());
    return nullptr;
  }
  static std::string State(CharacterControl* c) {
    return c->stateMachine && c->stateMachine->currentState ? c->stateMachine->currentState->StateName() : "";
  }
  // A real hit through the battle system that takes every hit point.
  void Kill(CharacterBase* c) {
    project_->battleSystem->SimpleResolveBattle(nullptr, c, c->characterData->MaxHP() + 1, true);
  }
};

TEST_F(MemberDeathTest, AMemberSwitchedOutMidAttackAcrossABattlefieldChangeTakesOverWhenTheOtherDies) {
  ASSERT_TRUE(ReadyRun({101, 102}));
  CharacterControl* kaede = Member(1001);
  CharacterControl* rowan = Member(1002);
  ASSERT_TRUE(kaede && rowan);
  ASSERT_EQ(project_->character.get(), kaede);
  Seconds(1.6f);  // past the entrance pause

  // The first stage cleared: its portal, open once its delay has run.
  project_->GoNextBattleField();
  ASSERT_TRUE(FramesUntil([&] { return !project_->portalList.empty() && project_->portalList.front()->IsColliderEnabled(); }, 600));

  kaede->Tap();
  ASSERT_EQ(State(kaede), "attack");
  project_->ChangePlayerCharacter(rowan->instanceID);
  ASSERT_EQ(project_->character.get(), rowan);
  ASSERT_TRUE(kaede->IsOffStagePending()) << "on stage until her attack ends";

  // Rowan walks into the portal while her attack still runs: the battlefield's reset ends it
  // without its end event.
  Engine::LogCapture log;
  project_->portalList.front()->PlayerEnter(rowan);
  ASSERT_TRUE(FramesUntil([&] { return BakeDone(log); }, 240));
  ASSERT_EQ(project_->battleField()->gameObject()->name(), "Gatehouse");
  Seconds(1.5f);
  EXPECT_FALSE(kaede->IsOffStagePending()) << "her leave ended with the old battlefield";
  EXPECT_FALSE(kaede->gameObject()->activeSelf());

  Kill(rowan);
  ASSERT_TRUE(rowan->IsDead());
  EXPECT_EQ(reports_.Count("Defeated"), 0) << "Kaede lives";
  Seconds(1.4f);
  EXPECT_EQ(project_->character.get(), rowan) << "the switch waits 1.5 s";
  Seconds(0.2f);
  EXPECT_EQ(project_->character.get(), kaede);
  EXPECT_TRUE(kaede->gameObject()->activeSelf());
  EXPECT_FALSE(project_->isAutoChangeCharacterPending);

  // The last member's death: the defeat at once.
  Kill(kaede);
  EXPECT_EQ(reports_.Count("Defeated"), 1);
}

}  // namespace
