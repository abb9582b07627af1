// The skill and character action events on the shipped characters: every shipped skill ends
// from its own content, and the events' table of edge cases.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "combat/GamePlay/Data/SkillData.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_Character.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_Skill.h"
#include "combat/GamePlay/Scripts/Character/AccumulateStatus/AccumulateStatusBase.h"
#include "combat/GamePlay/Scripts/Character/Control/CharacterControlStates.h"
#include "combat/GamePlay/Scripts/Character/Skill/BaseSkill.h"
#include "combat/GamePlay/Scripts/Character/HitBox/HitBox.h"
#include "combat/GamePlay/Scripts/Character/Skill/ProjectileBase.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "combat/GamePlay/Scripts/Projectile/ProjectileEmitter.h"
#include "engine/anim/Animator.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/MessageArg.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "tests/combat/BattlefieldFixture.h"

namespace {

using namespace BattlefieldTesting;
using CharacterTesting::CountingActionEvent;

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
  // An event object under `parent`, bound to `owner` and `skillID` as a list binds it.
  template <class T>
  T* Bound(const std::string& name, CharacterBase* owner, int skillID) {
    T* e = world().CreateGameObject(name, owner->transform())->AddComponent<T>();
    if (auto* owned = dynamic_cast<ISkillControlActionEvent*>(static_cast<ActionEventBase*>(e)))
      owned->InitWithOwner(owner, skillID, std::make_shared<ActionEventList>());
    return e;
  }
  CountingActionEvent* Probe(const std::string& name) {
    return world().CreateGameObject(name)->AddComponent<CountingActionEvent>();
  }
  // A Husk standing still at `offset` from the player, born.
  CharacterBase* Husk(Engine::Vector3 offset) {
    CharacterBase* husk = system_->CreateEnemy(1011, false);
    if (!husk) return nullptr;
    HoldStill(husk);
    husk->WarpTo(system_->character->transform()->position() + offset);
    return husk;
  }
  static float YawTo(CharacterBase* c, CharacterBase* target) {
    Engine::Vector3 to = target->transform()->position() - c->transform()->position();
    Engine::Vector3 forward = c->transform()->forward();
    to.y = forward.y = 0;
    return Engine::Vector3::Angle(forward, to);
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

// Paying MP: exactly the cost pays; a tenth short pays nothing and fires the list, which the
// binding took into its result list with the same owner.
TEST_F(SkillEventsTest, CostMPPaysAtTheCostAndFiresTheListBelowIt) {
  CharacterControl* kaede = StartWith(1001);
  ASSERT_TRUE(kaede && kaede->mpBar);
  SkillControlBase* rising = kaede->GetSkillControl(11002);
  auto row = std::make_shared<Data::SkillData>(*rising->skillData);
  row->mpCost = 10;
  rising->skillData = row;
  CountingActionEvent* shortOfMP = Probe("Short");
  auto* cost = world().CreateGameObject("Cost", kaede->transform())->AddComponent<ActionEvent_CostMP>();
  cost->OnMPInsufficient.Add(shortOfMP, "Fire");
  auto bound = std::make_shared<ActionEventList>();
  cost->InitWithOwner(kaede, 11002, bound);
  EXPECT_EQ(shortOfMP->owner.get(), kaede);
  EXPECT_EQ(shortOfMP->boundSkillID, 11002);
  ASSERT_EQ(bound->size(), 1u);
  EXPECT_EQ((*bound)[0].get(), shortOfMP);

  struct Case {
    float mp, after;
    int fired;
  } cases[] = {{10, 0, 0}, {9.9f, 9.9f, 1}, {25, 15, 0}, {0, 0, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mp);
    kaede->mpBar->currentAccumulatedValue = k.mp;
    shortOfMP->fired = 0;
    cost->RunAction();
    EXPECT_FLOAT_EQ(kaede->CurrentMPValue(), k.after);
    EXPECT_EQ(shortOfMP->fired, k.fired);
  }

  // Outside a skill there is nothing to pay for: nothing happens, with a warning.
  Engine::LogCapture log;
  auto* loose = Bound<ActionEvent_CostMP>("Loose", kaede, -1);
  kaede->mpBar->currentAccumulatedValue = 50;
  loose->RunAction();
  EXPECT_FLOAT_EQ(kaede->CurrentMPValue(), 50);
  EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1);
}

// PlaySkill without an id finds it by animator key on its first run and keeps it; an id the
// skill table lacks plays nothing.
TEST_F(SkillEventsTest, PlaySkillResolvesItsTriggerOnce) {
  CharacterControl* kaede = StartWith(1001);
  ASSERT_TRUE(kaede);
  kaede->mpBar->currentAccumulatedValue = 100;
  auto* play = Bound<ActionEvent_PlaySkill>("Play", kaede, -1);
  play->skillTrigger = "risingblade";
  play->RunAction();
  EXPECT_EQ(play->skillID, 11002);
  EXPECT_TRUE(kaede->GetSkillControl(11002)->skillOn);
  EXPECT_EQ(State(kaede), "attack");
  RunOut(kaede->GetSkillControl(11002), 3);
  Seconds(0.3f);

  play->skillTrigger = "Ultimate";  // not looked up again
  kaede->GetSkillControl(11002)->skillOn = false;
  dynamic_cast<SkillControl*>(kaede->GetSkillControl(11002))->attackCD = 0;
  play->RunAction();
  EXPECT_EQ(play->skillID, 11002);
  EXPECT_FALSE(kaede->GetSkillControl(11003)->skillOn);

  RunOut(kaede->GetSkillControl(11002), 3);
  Seconds(0.3f);
  auto* unknown = Bound<ActionEvent_PlaySkill>("Unknown", kaede, -1);
  unknown->skillID = 99999;
  unknown->RunAction();
  EXPECT_EQ(State(kaede), "idle");
  auto* nothing = Bound<ActionEvent_PlaySkill>("NoTrigger", kaede, -1);
  nothing->skillTrigger = "NoSuchKey";
  nothing->RunAction();
  EXPECT_EQ(nothing->skillID, -1);
  EXPECT_EQ(State(kaede), "idle");
}

// Damage to itself: a share of the maximum HP rounded up, or a plain amount; out-of-range
// amounts deal nothing.
TEST_F(SkillEventsTest, SelfDamageRoundsUp) {
  CharacterControl* kaede = StartWith(1001);
  ASSERT_TRUE(kaede);
  struct Case {
    bool percent;
    float damage;
    int dealt;
  } cases[] = {{true, 0.1f, 101}, {true, 0.2f, 201}, {false, 7.2f, 8}, {false, 0, 0},
               {false, std::numeric_limits<float>::quiet_NaN(), 0}, {true, 1e12f, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.damage);
    kaede->characterData->baseHP = 1005;
    kaede->characterData->extraHP = 0;
    kaede->characterData->currentHP = 1005;
    auto* self = Bound<ActionEvent_DealSelfDamage>("Self", kaede, -1);
    self->isPercentDamage = k.percent;
    self->damage = k.damage;
    self->RunAction();
    EXPECT_EQ(1005 - kaede->characterData->currentHP, k.dealt);
  }
}

// The turn toward the target runs every battle update from the first run: with an automatic
// stop of 2 s it stops by itself, without one it runs until the reset, and a destroyed event
// leaves the battle's updates.
TEST_F(SkillEventsTest, RotateToTargetTurnsEachUpdateUntilItStops) {
  CharacterControl* kaede = StartWith(1001);
  ASSERT_TRUE(kaede);
  CharacterBase* husk = Husk({0, 0, 6});
  ASSERT_TRUE(husk);
  Seconds(2);
  auto face = [&](float yaw) {  // the Husk turned `yaw` degrees away from Kaede
    const Engine::Vector3 to = kaede->transform()->position() - husk->transform()->position();
    husk->transform()->SetRotation(Engine::Quaternion::LookRotation({to.x, 0, to.z}) *
                                   Engine::Quaternion::Euler(0, yaw, 0));
  };
  husk->AimSpecifyTarget(kaede);
  ASSERT_EQ(husk->aimingTarget.get(), kaede);
  const size_t updates = system_->OnGamePlayUpdate.Count();

  face(150);
  auto* timed = Bound<ActionEvent_RotateToTarget>("Timed", husk, -1);
  timed->autoStopTime = 2;
  timed->RunAction();
  EXPECT_TRUE(timed->IsAutoRunning());
  EXPECT_EQ(system_->OnGamePlayUpdate.Count(), updates + 1);
  Seconds(1);
  EXPECT_NEAR(YawTo(husk, kaede), 120, 2) << "30 degrees a second";
  Seconds(1.2f);
  EXPECT_FALSE(timed->IsAutoRunning());
  const float stoppedAt = YawTo(husk, kaede);
  EXPECT_NEAR(stoppedAt, 90, 2);
  Seconds(1);
  EXPECT_FLOAT_EQ(YawTo(husk, kaede), stoppedAt) << "stopped by itself";
  EXPECT_EQ(system_->OnGamePlayUpdate.Count(), updates);

  face(150);
  auto* endless = Bound<ActionEvent_RotateToTarget>("Endless", husk, -1);
  endless->lerpAnglePerSec = 60;
  endless->RunAction();
  Seconds(2);
  EXPECT_NEAR(YawTo(husk, kaede), 30, 2);
  EXPECT_TRUE(endless->IsAutoRunning());
  endless->ResetAction();
  EXPECT_FALSE(endless->IsAutoRunning());
  EXPECT_FALSE(endless->isInited);
  EXPECT_EQ(system_->OnGamePlayUpdate.Count(), updates);

  // Run again after the reset, then destroyed: its run leaves the updates.
  endless->RunAction();
  EXPECT_EQ(system_->OnGamePlayUpdate.Count(), updates + 1);
  Engine::Destroy(endless->gameObject());
  Frames(2);
  EXPECT_EQ(system_->OnGamePlayUpdate.Count(), updates);
}

// The owner's reset (a skill's forced stop) undoes the events that have a reset: hurt boxes on
// again, gravity back unless autoResetToDefault is off, the turn override and the forced aim
// move cleared.
TEST_F(SkillEventsTest, TheSkillsResetUndoesGravityHurtBoxesAndTurning) {
  CharacterControl* kaede = StartWith(1001);
  ASSERT_TRUE(kaede);
  SkillControlBase* combo = kaede->GetSkillControl(11001);
  BaseSkill* module = combo->skillModule.get();
  ASSERT_TRUE(module);
  auto add = [&](auto* e) {
    e->gameObject()->transform()->SetParent(combo->transform(), false);
    module->onStartEvent.callbackList.Add(e, "RunAction");
    return e;
  };
  auto* hurt = add(world().CreateGameObject("Hurt")->AddComponent<ActionEvent_DisableAllHurtBox>());
  auto* gravity = add(world().CreateGameObject("Gravity")->AddComponent<ActionEvent_SetForceSkipGravity>());
  auto* turn = add(world().CreateGameObject("Turn")->AddComponent<ActionEvent_SetMoveMaxAnglePerSecondOverride>());
  turn->overrideLerpAnglePerSecond = 90;
  add(world().CreateGameObject("AimMove")->AddComponent<ActionEvent_SetForceMoveLookAtTarget>());
  combo->SetSkill(combo->skillData);  // binds the lists again, with the new events
  EXPECT_EQ(hurt->character.get(), kaede);

  Engine::Animator* animator = kaede->AnimControl()->animator.get();
  for (bool autoReset : {true, false}) {
    SCOPED_TRACE(autoReset);
    gravity->autoResetToDefault = autoReset;
    kaede->ForceSkipGravity = false;
    kaede->ForceSkillAttack(11001);
    Frames(2);  // the start event waits a frame
    EXPECT_FALSE(kaede->rig->hurtBoxList[0]->IsDamageColliderEnabled());
    EXPECT_TRUE(kaede->ForceSkipGravity);
    EXPECT_EQ(kaede->characterData->moveMaxAngleDeltaOverride, std::optional<float>(90));
    EXPECT_TRUE(kaede->currentControlCondition.forceMoveLookAtTarget);
    EXPECT_FLOAT_EQ(animator->GetFloat("AimMove"), 1);

    combo->ForceStopSkill();
    EXPECT_TRUE(kaede->rig->hurtBoxList[0]->IsDamageColliderEnabled());
    EXPECT_EQ(kaede->ForceSkipGravity, !autoReset);
    EXPECT_FALSE(kaede->characterData->moveMaxAngleDeltaOverride);
    EXPECT_FALSE(kaede->currentControlCondition.forceMoveLookAtTarget);
    EXPECT_FLOAT_EQ(animator->GetFloat("AimMove"), 0);
    kaede->OnAttackEnd(11001);
    Seconds(1);
  }
}

// The small calls, each on its own: aiming, the target's aim, hurt boxes and control, forces,
// the aiming pause, and the straight dash of a character that is not the player's.
TEST_F(SkillEventsTest, CharacterCallsTable) {
  CharacterControl* kaede = StartWith(1001);
  ASSERT_TRUE(kaede);
  CharacterBase* near = Husk({0, 0, 3});
  CharacterBase* far = Husk({0, 0, 9});
  ASSERT_TRUE(near && far);
  Seconds(2);

  // Aim: without isForce an existing target stays; with it the closest is taken.
  kaede->AimSpecifyTarget(far);
  auto* aim = Bound<ActionEvent_AimClosestTarget>("Aim", kaede, -1);
  aim->RunAction();
  EXPECT_EQ(kaede->aimingTarget.get(), far);
  aim->isForce = true;
  aim->RunAction();
  EXPECT_EQ(kaede->aimingTarget.get(), near);

  // The target aims at its next target; a target that is not a character changes nothing.
  auto* targetAim = Bound<ActionEvent_TargetAimClosestTarget>("TargetAim", kaede, -1);
  targetAim->RunAction();
  EXPECT_EQ(near->aimingTarget.get(), kaede);
  kaede->AimSpecifyTarget(nullptr);
  targetAim->RunAction();

  // Hurt boxes and control.
  Bound<ActionEvent_DisableAllHurtBox>("Off", kaede, -1)->RunAction();
  EXPECT_FALSE(kaede->rig->hurtBoxList[0]->IsDamageColliderEnabled());
  Seconds(1);
  EXPECT_FALSE(kaede->rig->hurtBoxList[0]->IsDamageColliderEnabled()) << "no automatic return";
  Bound<ActionEvent_EnableAllHurtBox>("On", kaede, -1)->RunAction();
  EXPECT_TRUE(kaede->rig->hurtBoxList[0]->IsDamageColliderEnabled());
  Bound<ActionEvent_DisableControl>("NoControl", kaede, -1)->RunAction();
  EXPECT_FALSE(kaede->isReceivingInput);
  Bound<ActionEvent_EnableControl>("Control", kaede, -1)->RunAction();
  EXPECT_TRUE(kaede->isReceivingInput);

  // Facing and forces.
  kaede->AimSpecifyTarget(far);
  kaede->transform()->SetRotation(Engine::Quaternion::Euler(0, 180, 0));
  Bound<ActionEvent_ForceLookAtTarget>("Face", kaede, -1)->RunAction();
  EXPECT_LT(YawTo(kaede, far), 1);
  kaede->Dash(kaede->transform()->forward(), 10, 1);
  Bound<ActionEvent_ClearExtraForce>("Clear", kaede, -1)->RunAction();
  EXPECT_FLOAT_EQ(kaede->ExtraForce().magnitude(), 0);
  auto* override = Bound<ActionEvent_SetMoveMaxAnglePerSecondOverride>("Override", kaede, -1);
  override->RunAction();
  EXPECT_TRUE(kaede->characterData->moveMaxAngleDeltaOverride);
  Bound<ActionEvent_ResetMoveMaxAnglePerSecondOverride>("Reset", kaede, -1)->RunAction();
  EXPECT_FALSE(kaede->characterData->moveMaxAngleDeltaOverride);

  // The aiming pause: the earlier clearing comes first and cuts the later pause short.
  auto* pause = Bound<ActionEvent_DisableMoveAimingInTime>("Pause", kaede, -1);
  pause->RunAction();
  EXPECT_TRUE(kaede->disableMoveAiming);
  Seconds(0.5f);
  pause->RunAction();
  Seconds(0.6f);
  EXPECT_FALSE(kaede->disableMoveAiming) << "the first pause's clearing";
  Seconds(0.6f);
  EXPECT_FALSE(kaede->disableMoveAiming);
  Bound<ActionEvent_DisableMoveAimingInTime>("NotAPlayer", near, -1)->RunAction();

  // Not the player's character, or no bound skill: a straight dash ahead.
  for (CharacterBase* c : {static_cast<CharacterBase*>(near), static_cast<CharacterBase*>(kaede)}) {
    const Engine::Vector3 from = c->transform()->position();
    const Engine::Vector3 ahead = c->transform()->forward();
    Bound<ActionEvent_Dash>("Straight", c, -1)->RunAction();
    Seconds(0.5f);
    const Engine::Vector3 moved = c->transform()->position() - from;
    EXPECT_GT(Engine::Vector3::Dot(moved, ahead), 3.0f);
  }
}

// Ending projectiles: the bound skill's only, or all of the character's.
TEST_F(SkillEventsTest, EndingTheSkillsOrAllOfTheCharactersProjectiles) {
  CharacterControl* rowan = StartWith(1002);
  ASSERT_TRUE(rowan);
  SkillControlBase* lance = rowan->GetSkillControl(12002);
  SkillControlBase* thrust = rowan->GetSkillControl(12001);
  ASSERT_TRUE(lance && thrust);
  auto volley = [&](SkillControlBase* from) {
    ProjectileEmitter* e =
        from->CreateProjectileEmitter(ProjectileEmitter::GetEmitterData(1), {130001}, rowan->transform(), nullptr);
    ASSERT_TRUE(e);
    e->Fire();
  };
  auto live = [&](SkillControlBase* of) {
    int n = 0;
    for (const auto& p : rowan->projectileList)
      if (p && !p->isEndTriggered && (!of || p->skillControl.get() == of)) ++n;
    return n;
  };
  volley(lance);
  volley(thrust);
  Frames(1);
  ASSERT_GT(live(lance), 0);
  ASSERT_GT(live(thrust), 0);
  Bound<ActionEvent_EndCurrentSkillProjectile>("EndLance", rowan, 12002)->RunAction();
  EXPECT_EQ(live(lance), 0);
  EXPECT_GT(live(thrust), 0) << "another skill's projectiles fly on";
  Bound<ActionEvent_EndCharacterProjectile>("EndAll", rowan, -1)->RunAction();
  EXPECT_EQ(live(nullptr), 0);

}

TEST_F(SkillEventsTest, EndSkillHitBoxEndsOnlyItsSkillsAttack) {
  CharacterControl* kaede = StartWith(1001);
  ASSERT_TRUE(kaede);
  HitBox* weapon = kaede->rig->hitBoxList.front().get();
  kaede->ForceSkillAttack(11001);
  ASSERT_TRUE(FramesUntil([&] { return weapon->IsAttacking(11001); }, 60)) << "the combo's hit";
  Bound<ActionEvent_EndSkillHitBox>("OtherSkill", kaede, 11002)->RunAction();
  Frames(2);
  EXPECT_TRUE(weapon->IsAttacking(11001));
  Bound<ActionEvent_EndSkillHitBox>("EndCombo", kaede, 11001)->RunAction();
  Frames(2);
  EXPECT_FALSE(weapon->IsAttacking(11001));
}

TEST_F(SkillEventsTest, UnequipTakesASkillOffItsTrigger) {
  CharacterControl* kaede = StartWith(1001);
  ASSERT_TRUE(kaede);
  ASSERT_EQ(kaede->GetActiveTypeSkillID(CharacterBase::TriggerType::Swipe), 11101);
  Bound<ActionEvent_UnequipSkill>("Other", kaede, -1)->RunAction();  // id 0: no such skill
  EXPECT_EQ(kaede->GetActiveTypeSkillID(CharacterBase::TriggerType::Swipe), 11101);
  auto* unequip = Bound<ActionEvent_UnequipSkill>("Unequip", kaede, -1);
  unequip->skillID = 11101;
  unequip->RunAction();
  EXPECT_EQ(kaede->GetActiveTypeSkillID(CharacterBase::TriggerType::Swipe), -1);
}

// A head look-at as the rig's look-at component takes its amount.
class LookAtProbe : public Engine::Component {
 public:
  using Extends = Engine::Extends<LookAtProbe, Engine::Component>;
  float amount = 100;
};

// The look-at goes off with the event and back on with its reset; a component without the
// amount call is left alone with a warning.
TEST_F(SkillEventsTest, HeadLookAtOffAndBackOnWithTheReset) {
  Engine::ClassRegistry::Register<LookAtProbe>("Tests.LookAtProbe");
  Engine::ClassRegistry::RegisterMethod<LookAtProbe>("SetLookAmount",
                                                     [](LookAtProbe& p, std::span<const Engine::MessageArg> args) {
                                                       if (!args.empty())
                                                         if (auto* v = std::get_if<float>(&args[0])) p.amount = *v;
                                                     });
  Engine::GameObject* head = world().CreateGameObject("Head");
  auto* look = head->AddComponent<LookAtProbe>();
  auto* onOff = head->AddComponent<ActionEvent_HeadLookAtOnOff>();
  onOff->headLookAt = look;
  onOff->RunAction();
  EXPECT_FLOAT_EQ(look->amount, 0);
  onOff->ResetAction();
  EXPECT_FLOAT_EQ(look->amount, 100);

  Engine::LogCapture log;
  onOff->headLookAt = head->AddComponent<CountingActionEvent>();
  onOff->RunAction();
  EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1);
}

// Moving an attached object to a bone of the rig's mapping: it keeps its world placement at
// the bone and follows it.
TEST_F(SkillEventsTest, MoveTransformToMappingParentsToTheBone) {
  CharacterControl* kaede = StartWith(1001);
  ASSERT_TRUE(kaede);
  GeneralCharacterMapping* mapping = nullptr;
  ASSERT_TRUE(kaede->rig->TryGetMapping(mapping));
  auto* move = world().CreateGameObject("Mover")->AddComponent<ActionEvent_MoveTransformToMapping>();
  Engine::Transform* sword = world().CreateGameObject("Sword")->transform();
  move->target = sword;
  move->characterSetup = kaede->rig.get();
  struct Case {
    const char* call;
    Engine::Transform* bone;
  } cases[] = {{"MoveToHead", mapping->HeadOrFallback()},
               {"MoveToHandR", mapping->Hand_ROrFallback()},
               {"MoveToHandL", mapping->Hand_LOrFallback()}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.call);
    Engine::EventList list;
    list.Add(move, k.call);
    list.Invoke();
    EXPECT_EQ(sword->parent(), k.bone);
    EXPECT_LT((sword->position() - k.bone->position()).magnitude(), 1e-3f);
  }
}

}  // namespace
