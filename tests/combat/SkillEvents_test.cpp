// The skill and character action events on the shipped characters: every shipped skill ends
// from its own content, and the events' table of edge cases.
#include <gtest/gtest.h>

#include <string>

#include "combat/GamePlay/Scripts/Character/AccumulateStatus/AccumulateStatusBase.h"
#include "combat/GamePlay/Scripts/Character/Control/CharacterControlStates.h"
#include "combat/GamePlay/Scripts/Character/Skill/BaseSkill.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "tests/combat/BattlefieldFixture.h"

namespace {

using namespace BattlefieldTesting;

// Stage 101 with its navigation baked; the party on stage is past its entrance.
class SkillEventsTest : public BattlefieldTest {
 protected:
  CharacterControl* StartWith(int member) {
    Engine::LogCapture log;
    if (!Start({Stage(101)}, {member}) || !FramesUntil([&] { return BakeDone(log); }, 240)) return nullptr;
    Seconds(1.6f);  // the rig's entrance pause
    return dynamic_cast<CharacterControl*>(system_->character.get());
  }
  static std::string State(CharacterControl* c) {
    return c->stateMachine && c->stateMachine->currentState ? c->stateMachine->currentState->StateName() : "";
  }
  // Frames until the skill is off, at most `limit` seconds; the seconds it ran.
  float RunOut(SkillControlBase* skill, float limit) {
    int frames = 0;
    while (skill->skillOn && frames < static_cast<int>(limit * 60)) {
      Frames(1);
      ++frames;
    }
    return frames / 60.0f;
  }
  // Each of the player's skills in turn, started as its trigger starts it, ends by itself and
  // leaves the player idle.
  void EverySkillEnds(CharacterControl* player) {
    Engine::LogCapture log;
    ASSERT_TRUE(player && player->mpBar);
    ASSERT_FALSE(player->skillControlOrder.empty());
    for (int id : player->skillControlOrder) {
      SCOPED_TRACE("skill " + std::to_string(id));
      SkillControlBase* skill = player->GetSkillControl(id);
      ASSERT_TRUE(skill);
      player->mpBar->currentAccumulatedValue = player->MaxMPValue();
      ASSERT_EQ(State(player), "idle");
      player->ForceSkillAttack(id);
      ASSERT_TRUE(skill->skillOn);
      ASSERT_EQ(State(player), "attack");
      const float ran = RunOut(skill, 4);
      EXPECT_FALSE(skill->skillOn) << "still running after " << ran << " s";
      EXPECT_GT(ran, 0.2f) << "ended by its clip, not at once";
      EXPECT_EQ(State(player), "idle");
      Seconds(0.3f);  // back through the animator's transition
    }
    for (const auto& line : log.Lines()) EXPECT_NE(line.level, Engine::LogLevel::Error) << line.text;
  }
};

TEST_F(SkillEventsTest, EveryShippedPlayerSkillEndsFromItsContent) {
  EverySkillEnds(StartWith(1001));
}

TEST_F(SkillEventsTest, EveryShippedRowanSkillEndsFromItsContent) {
  EverySkillEnds(StartWith(1002));
}

// The enemies' attacks end by their clips too, and the enemy leaves its attack.
TEST_F(SkillEventsTest, EveryShippedEnemySkillEndsFromItsContent) {
  ASSERT_TRUE(StartWith(1001));
  for (int enemyID : {1011, 1021}) {
    SCOPED_TRACE("enemy " + std::to_string(enemyID));
    CharacterBase* enemy = system_->CreateEnemy(enemyID, false);
    ASSERT_TRUE(enemy);
    HoldStill(enemy);
    enemy->WarpTo(system_->character->transform()->position() + Engine::Vector3(0, 0, 8));
    Seconds(2);  // born
    ASSERT_FALSE(enemy->skillControlOrder.empty());
    for (int id : enemy->skillControlOrder) {
      SkillControlBase* skill = enemy->GetSkillControl(id);
      enemy->ForceSkillAttack(id, true);
      ASSERT_TRUE(skill->skillOn);
      EXPECT_LT(RunOut(skill, 4), 4.0f);
      EXPECT_FALSE(skill->skillOn);
      EXPECT_FALSE(enemy->runtimeState->isAttacking);
    }
  }
}

// Kaede's swipe skill dashes toward the swiped direction as seen from the camera, then ends.
TEST_F(SkillEventsTest, ASwipedDashUsesTheSwipeAngle) {
  CharacterControl* kaede = StartWith(1001);
  ASSERT_TRUE(kaede);
  SkillControlBase* dash = kaede->GetSkillControl(11101);
  ASSERT_TRUE(dash);
  system_->MainCam()->transform()->SetRotation(Engine::Quaternion::Euler(20, 180, 0));  // looking along -z
  const Engine::Vector3 from = kaede->transform()->position();
  kaede->Swipe(90);
  ASSERT_TRUE(dash->skillOn);
  EXPECT_FLOAT_EQ(dash->skillModule->runtimeInfo.swipeAngle, 90);
  RunOut(dash, 2);
  EXPECT_FALSE(dash->skillOn);
  EXPECT_EQ(State(kaede), "idle");
  const Engine::Vector3 moved = kaede->transform()->position() - from;
  EXPECT_LT(moved.x, -3.0f) << "to the camera's right: 20 u/s for 0.3 s";
  EXPECT_NEAR(moved.z, 0, 0.2f);
}

}  // namespace
