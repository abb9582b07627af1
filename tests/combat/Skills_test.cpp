// The sample skills on the shipped templates and controller: input to animation to action
// events to hits, MP and cooldown, hold events and root motion.
#include <gtest/gtest.h>

#include "combat/GamePlay/Data/SkillData.h"
#include "combat/GamePlay/Scripts/Character/AccumulateStatus/AccumulateStatusBase.h"
#include "combat/GamePlay/Scripts/Character/HitBox/HitBox.h"
#include "combat/GamePlay/Scripts/Character/RuntimeDataCalculator.h"
#include "combat/GamePlay/Scripts/Character/Skill/BaseSkill.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "engine/anim/Animator.h"
#include "engine/core/Transform.h"
#include "tests/combat/BattlefieldFixture.h"

namespace {

using namespace CharacterTesting;
using BattlefieldTesting::HoldStill;

// On the shipped battlefield (its navigation baked), away from its spots.
class SkillsTest : public BattlefieldTesting::BattlefieldTest {
 protected:
  GamePlaySystem* Field() { return BakedCourtyard(); }
  // A Husk standing in reach of the character's weapon, born and idle.
  CharacterBase* HuskInFront(GamePlaySystem* s, CharacterBase* of, float distance) {
    CharacterBase* husk = s->CreateEnemy(1011, false);
    HoldStill(husk);
    if (!husk) return nullptr;
    HoldStill(husk);
    husk->WarpTo(of->transform()->position() + of->transform()->forward() * distance);
    Frames(40);
    return husk;
  }
  static SkillControl* Control(CharacterBase* c, int id) { return dynamic_cast<SkillControl*>(c->GetSkillControl(id)); }
  static HitBox* Weapon(CharacterBase* c) { return c->rig->hitBoxList.front().get(); }
  static Engine::Animator* Anim(CharacterBase* c) {
    return c->rig->animControl ? c->rig->animControl->gameObject()->GetComponent<Engine::Animator>() : nullptr;
  }
  static bool InState(CharacterBase* c, const char* state) {
    Engine::Animator* a = Anim(c);
    return a && a->GetCurrentAnimatorStateInfo(0).IsName(state);
  }
};

TEST_F(SkillsTest, KaedesComboFromTapToHit) {
  GamePlaySystem* s = Field();
  ASSERT_TRUE(s);
  CharacterBase* kaede = s->character.get();
  CharacterBase* husk = HuskInFront(s, kaede, 1.0f);
  ASSERT_TRUE(husk);
  SkillControl* combo = Control(kaede, 11001);
  ASSERT_TRUE(combo);
  ASSERT_TRUE(dynamic_cast<TapSkill*>(combo->skillModule.get()));
  int started = 0;
  combo->skillModule->onStartEvent.callbackList.AddListener([&] { ++started; });
  HitBox* weapon = Weapon(kaede);
  const int hp = husk->characterData->currentHP;

  ASSERT_TRUE(combo->CanAttack());
  combo->Tap();
  EXPECT_TRUE(combo->skillOn);
  EXPECT_EQ(kaede->lastSkillID, 11001);
  EXPECT_FLOAT_EQ(combo->attackCD, 0) << "the combo has no cooldown";
  EXPECT_TRUE(combo->CanAttack());
  EXPECT_EQ(started, 0) << "the start event waits a frame";
  Frames(1);
  EXPECT_EQ(started, 1);
  EXPECT_TRUE(InState(kaede, "Attack")) << "the Attack trigger played";
  EXPECT_FALSE(weapon->IsAttacking());

  // "hit" at 0.4 of the 0.9 s clip opens the attack.
  int frames = 1;
  while (!weapon->IsAttacking() && frames < 60) {
    Frames(1);
    ++frames;
  }
  ASSERT_TRUE(weapon->IsAttacking(11001));
  EXPECT_NEAR(frames / 60.0f, 0.36f, 1.5f / 60.0f);
  Frames(2);
  EXPECT_LT(husk->characterData->currentHP, hp) << "the Husk in reach took the hit";
  ASSERT_TRUE(weapon->IsAttacking()) << "the row's 0.3 s has not run out";

  // The attack ends with the skill.
  combo->OnSkillEnd();
  EXPECT_FALSE(combo->skillOn);
  // Closed at the next physics step, which the hit's slow motion delays; the clip's combo window
  // would open the second swing later on.
  for (int i = 0; i < 10 && weapon->IsAttacking(); ++i) Frames(1);
  EXPECT_FALSE(weapon->IsAttacking());
}

TEST_F(SkillsTest, RisingBladeMpOverdriveHoldAndRootMotion) {
  GamePlaySystem* s = Field();
  ASSERT_TRUE(s);
  CharacterBase* kaede = s->character.get();
  ASSERT_TRUE(kaede->mpBar);
  SkillControl* rising = Control(kaede, 11002);
  SkillControl* overdrive = Control(kaede, 11003);
  ASSERT_TRUE(rising && overdrive);

  // 20 MP of 30: refused, and the listener hears it one frame later.
  int insufficient = 0;
  rising->OnMPInsufficient.AddListener([&] { ++insufficient; });
  kaede->mpBar->currentAccumulatedValue = 20;
  EXPECT_FALSE(rising->CanAttack());
  EXPECT_EQ(insufficient, 0);
  Frames(1);
  EXPECT_EQ(insufficient, 1);
  Frames(3);
  EXPECT_EQ(insufficient, 1);
  EXPECT_FALSE(rising->skillOn);

  // With MP: the press starts it, pays 30 and starts the cooldown.
  kaede->mpBar->currentAccumulatedValue = 100;
  ASSERT_TRUE(rising->CanAttack());
  rising->MouseDown();
  EXPECT_TRUE(rising->skillOn);
  EXPECT_FLOAT_EQ(kaede->CurrentMPValue(), 70);
  float scaler = 0;
  EXPECT_FLOAT_EQ(rising->attackCD, RuntimeDataCalculator::GetModifiedSkillCD(rising, scaler));
  EXPECT_GT(rising->attackCD, 0);
  EXPECT_FALSE(rising->CanAttack()) << "cooling down";

  // The RisingBlade clip's root motion carries Kaede 1.5 forward through her movement, not her model.
  // The field stands 50000 out along z, where world floats step by 1/256 (each frame's 0.025
  // would land on 6/256, 1.40625 in all): measured in the field's own space it is exact.
  Engine::Transform* model = kaede->rig->animControl->transform();
  const Engine::Vector3 modelLocal = model->localPosition();
  ASSERT_EQ(kaede->transform()->parent(), s->battleField()->transform());
  ASSERT_GT(s->battleField()->transform()->position().z, 32768.0f) << "where world floats are coarse";
  const Engine::Vector3 from = kaede->transform()->localPosition();
  const Engine::Vector3 forward = kaede->transform()->forward();
  Frames(80);
  const Engine::Vector3 moved = kaede->transform()->localPosition() - from;
  EXPECT_NEAR(Engine::Vector3::Dot(moved, forward), 1.5f, 1e-3f);
  EXPECT_NEAR(Engine::Vector3::Cross(moved, forward).magnitude(), 0.0f, 1e-3f) << "straight ahead";
  EXPECT_EQ(model->localPosition(), modelLocal);
  rising->OnSkillEnd();
  const float cd = rising->attackCD;
  kaede->RefreshAllSkillCD();
  EXPECT_LT(rising->attackCD, cd) << "the cooldown runs down each refresh";

  // Cast again at a Husk in reach: its "hit" opens the row's attack, which blows the Husk off.
  CharacterBase* husk = HuskInFront(s, kaede, 1.0f);
  ASSERT_TRUE(husk);
  rising->attackCD = 0;
  kaede->mpBar->currentAccumulatedValue = 100;
  ASSERT_TRUE(rising->CanAttack());
  rising->MouseDown();
  ASSERT_TRUE(FramesUntil([&] { return husk->GetInterrupt("BlowOff") != nullptr; }, 60));
  EXPECT_NEAR(husk->extraForceEndPoint.magnitude(), 3.0f, 1e-3f);
  rising->OnSkillEnd();

  // Overdrive (Down): its press swallows the next tap; the hold event fires once at 0.5 s.
  kaede->mpBar->currentAccumulatedValue = 100;
  int taps = 0, holds = 0;
  overdrive->skillModule->onTapEvent.callbackList.AddListener([&] { ++taps; });
  overdrive->skillModule->onHoldEventList.at(0).callbackList.AddListener([&] { ++holds; });
  ASSERT_TRUE(overdrive->CanAttack());
  overdrive->MouseDown();
  ASSERT_TRUE(overdrive->skillOn);
  overdrive->Tap();
  EXPECT_EQ(taps, 0) << "swallowed";
  overdrive->Tap();
  EXPECT_EQ(taps, 1);
  float firedAt = -1;
  bool opened = false;
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    overdrive->MouseStationary(0, false);
    if (holds == 1 && firedAt < 0) {
      firedAt = overdrive->skillHeldTime;
      opened = Weapon(kaede)->IsAttacking(11003);
    }
  }
  EXPECT_EQ(holds, 1);
  EXPECT_GE(firedAt, 0.5f - 1e-4f);
  EXPECT_LT(firedAt, 0.5f + 1.0f / 60.0f);
  EXPECT_TRUE(opened) << "the hold event opened the Overdrive attack";
  overdrive->Release({});
  EXPECT_FLOAT_EQ(overdrive->skillHeldTime, 0);
}

// The enemies' skills: a forced attack plays "Attack", its "hit" opens the row's attack on the
// weapon, and the AI's attack end closes it.
TEST_F(SkillsTest, EnemySkillsOpenTheirAttackOnHit) {
  GamePlaySystem* s = Field();
  ASSERT_TRUE(s);
  CharacterBase* kaede = s->character.get();
  const struct {
    int enemyID, skillID;
  } cases[] = {{1011, 21001}, {1021, 22001}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.skillID);
    CharacterBase* enemy = s->CreateEnemy(c.enemyID, false);
    HoldStill(enemy);
    ASSERT_TRUE(enemy);
    enemy->WarpTo(kaede->transform()->position() + Engine::Vector3(3, 0, 0));
    Frames(40);
    HitBox* weapon = Weapon(enemy);
    enemy->ForceSkillAttack(c.skillID);
    SkillControl* control = Control(enemy, c.skillID);
    ASSERT_TRUE(control && control->skillOn);
    ASSERT_TRUE(FramesUntil([&] { return weapon->IsAttacking(c.skillID); }, 60));
    EXPECT_TRUE(InState(enemy, "Attack"));
    enemy->OnAttackEnd(c.skillID);
    EXPECT_FALSE(control->skillOn);
    Frames(2);
    EXPECT_FALSE(weapon->IsAttacking());
  }
}

}  // namespace
