/*
 * Checks how a character behaves once it stands in a world: its setup, its per-frame steps,
 * movement, buffs, interrupts and animation events. A test either starts a battle with Battle,
 * which gives a player character and on request an enemy, or takes a lone CountingCharacter from
 * Bare. It then changes state or calls a method and lets Frames advance the world, at sixty frames
 * to the second. Nothing timed happens between those calls, so the order of the lines within a
 * test matters. Results are read from public fields, from counters on probe components and from
 * listeners.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "combat/GamePlay/Data/SkillData.h"
#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimatorKey.h"
#include "combat/GamePlay/Scripts/Character/CharacterMapping.h"
#include "combat/GamePlay/Scripts/Character/RuntimeDataCalculator.h"
#include "combat/GamePlay/Scripts/Character/Skill/BaseSkill.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/ui/Canvas.h"
#include "tests/combat/CharacterFixture.h"

using namespace CharacterTesting;
using TriggerType = Ravik::InputSystem::TriggerType;

namespace {

// Battle and CreateEnemy must leave both characters fully prepared, because everything down to the
// first Frames call is read before a single frame has run. The update gate is closed straight
// after creation, so the born callback can be shown to depend on neither the gate nor an earlier
// update.
TEST_F(CharacterTest, KaedeAndAHuskFromTheSampleContentAreSetUpInOrder) {
  GamePlaySystem* s = Battle({1001});
  ASSERT_TRUE(s);
  CharacterBase* kaede = s->character.get();
  ASSERT_TRUE(kaede);
  EXPECT_TRUE(dynamic_cast<CharacterControl*>(kaede)) << "the default player control";
  CharacterBase* husk = s->CreateEnemy(1011, false);
  ASSERT_TRUE(dynamic_cast<NPCControl*>(husk));
  GamePlaySystem::SetShouldUpdate(false);

  // Rig events bound to the character with no skill.
  auto* probe = kaede->transform()->Find("BornProbe")->gameObject()->GetComponent<CountingActionEvent>();
  // ASSERT rather than EXPECT wherever the following lines dereference the pointer: a missing
  // probe then ends the test with a failure instead of a crash.
  ASSERT_TRUE(probe);
  EXPECT_EQ(probe->owner.get(), kaede);
  EXPECT_EQ(probe->boundSkillID, -1);

  // Animator events off, MP gauges from the records.
  ASSERT_TRUE(kaede->AnimControl() && kaede->AnimControl()->animator);
  EXPECT_FALSE(kaede->AnimControl()->animator->fireEvents);
  EXPECT_EQ(kaede->MaxMPValue(), 100);
  EXPECT_EQ(husk->MaxMPValue(), 0);
  EXPECT_EQ(kaede->CurrentMPValue(), 0);
  EXPECT_EQ(kaede->currentMovementSpeed, 4.0f);
  EXPECT_EQ(husk->NavMeshAgent()->speed, 2.5f) << "the NPC walks at its record's speed";

  // Skills collected in child order and prepared by trigger type.
  EXPECT_EQ(kaede->skillControlOrder, (std::vector<int>{22, 11001, 11002, 11003, 11101, 11102, 11103, 11104}));
  // Each trigger type resolves to one skill although eight are loaded, so these lines fix which of
  // them is chosen, for example 11001 for Tap and 11102 for Hold.
  EXPECT_EQ(kaede->GetActiveTypeSkillID(TriggerType::Tap), 11001);
  EXPECT_EQ(kaede->GetActiveTypeSkillID(TriggerType::Down), 11002);
  EXPECT_EQ(kaede->GetActiveTypeSkillID(TriggerType::Hold), 11102);
  EXPECT_EQ(kaede->GetActiveTypeSkillID(TriggerType::Swipe), 11101);
  EXPECT_EQ(kaede->GetActiveTypeSkillID(TriggerType::NONE), 11104) << "the deflect; the entrance skill is not loaded";
  for (SkillControlBase* control : kaede->GetAllSkillControl()) {
    EXPECT_EQ(control->character.get(), kaede);
    ASSERT_TRUE(control->skillData);
    EXPECT_EQ(control->skillData->id, control->skillID);
  }
  EXPECT_EQ(husk->GetActiveTypeSkillID(TriggerType::NONE), 21001);

  // World-space UI.
  for (CharacterBase* c : {kaede, husk}) {
    ASSERT_TRUE(c->uiRoot && c->canvas);
    EXPECT_EQ(c->uiRoot->gameObject()->name(), "UIRoot");
    EXPECT_EQ(c->uiRoot->parent(), c->transform());
    EXPECT_EQ(Engine::LayerMask::LayerToName(c->uiRoot->gameObject()->layer()), "GamePlayUI");
    EXPECT_EQ(c->canvas->renderMode, Engine::RenderMode::WorldSpace);
  }

  // The born callback waits for the late step and runs with the gate off, once.
  EXPECT_EQ(probe->fired, 0);
  Frames(1);
  EXPECT_EQ(probe->fired, 1);
  // Two more frames with the gate still closed: the count staying at 1 shows that the callback was
  // used up, not merely delayed.
  Frames(2);
  EXPECT_EQ(probe->fired, 1);

  // The rig's parts know their character; Husk's centre falls back to its map.
  EXPECT_EQ(kaede->GetAnimationEventReceiver()->character.get(), kaede);
  EXPECT_EQ(dynamic_cast<RootMotionTransfer_Character*>(kaede->RootMotionTransfer())->transferTarget.get(), kaede);
  EXPECT_EQ(kaede->CenterRoot()->gameObject()->name(), "Center");
  EXPECT_EQ(husk->CenterRoot()->gameObject()->name(), "Model");
  for (const auto& hb : husk->rig->hitBoxList) EXPECT_EQ(hb->OwnerCharacter(), husk);
  EXPECT_EQ(kaede->rig->GetAllCollider().size(), 3u) << "own, weapon, hurt box";
}

// Runs a table of small scenarios, each a lambda that captures the fixture to reach Bare, Battle
// and Frames. Time limits are tested from both sides in whole frames: one frame before the limit
// nothing may have happened, and one frame after it the effect must be there. The spare frame
// absorbs rounding, since 1/60 has no exact float value.
TEST_F(CharacterTest, PerFrameSteps) {
  struct Case {
    const char* name;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"the first update already ticks the aim, then every 0.3 s",
       [this] {
         CountingCharacter* c = Bare();
         // One tick comes on the very first frame, without waiting for the interval. The next is
         // due 0.3 s later, which is 18 frames of 1/60 s, so the count reaches 2 by frame 19.
         Frames(1);
         EXPECT_EQ(c->aimTicks, 1);
         EXPECT_EQ(c->inBattleUpdates, 1);
         Frames(18);  // 0.3 s
         EXPECT_EQ(c->aimTicks, 2);
       }},
      {"the update callback fires when 1 s is reached and restarts from 1 s",
       [this] {
         CountingCharacter* c = Bare();
         auto* probe = c->gameObject()->AddComponent<CountingActionEvent>();
         c->rig->OnUpdateCallback.Add(probe, "Fire");
         int first = 0, second = 0;
         // 130 frames leave room for two intervals of up to 61 frames each, 122 in all. If the
         // callback fails to fire, the loop still ends and first stays 0, which the check below
         // rejects.
         for (int frame = 1; frame <= 130 && !second; ++frame) {
           Frames(1);
           // The counter stays at 1 for many frames after the first firing, so the !first guard is
           // needed to keep the frame on which it happened.
           if (probe->fired == 1 && !first) first = frame;
           if (probe->fired == 2) second = frame;
         }
         // Sixty float steps of 1/60 may add up to slightly less than 1, in which case the limit
         // is reached on frame 61. Both are accepted, but the second interval must then be just as
         // long, for example 61 and 122.
         EXPECT_TRUE(first == 60 || first == 61) << first;
         EXPECT_EQ(second - first, first) << "no overshoot carried";
         EXPECT_EQ(probe->lastArgument.get(), c) << "raised with the character";
       }},
      {"a gap of 0 never fires",
       [this] {
         CountingCharacter* c = Bare();
         c->rig->onUpdateCallbackTimeGap = 0;
         c->SetupRigEvent();
         auto* probe = c->gameObject()->AddComponent<CountingActionEvent>();
         c->rig->OnUpdateCallback.Add(probe, "Fire");
         // Two seconds, twice the interval at which the previous case fired, so a gap of 0 is
         // shown to mean off and not every frame.
         Frames(120);
         EXPECT_EQ(probe->fired, 0);
       }},
      {"hurt boxes come back after the timer; a later disable without time keeps them off",
       [this] {
         CountingCharacter* c = Bare();
         HurtBox* box = c->rig->hurtBoxList.front().get();
         c->DisableAllHurtBox(2);
         // 2 s are 120 frames: the box is still off after 119 and back on after 121.
         Frames(119);
         EXPECT_FALSE(box->IsDamageColliderEnabled());
         Frames(2);
         EXPECT_TRUE(box->IsDamageColliderEnabled());
         EXPECT_FALSE(c->temporaryDisableHurtBoxTimeCount);
         c->DisableAllHurtBox(2);
         Frames(60);
         // The second call comes halfway through the 2 s and has to cancel the running timer.
         // Otherwise the box would come back about 60 frames later, well inside the 120 frames
         // that follow.
         c->DisableAllHurtBox(0);
         Frames(120);
         EXPECT_FALSE(box->IsDamageColliderEnabled());
       }},
      {"a dead character with corpse time 3 is collected after 3 s of updates, not reset by revival",
       [this] {
         CountingCharacter* c = Bare(3);
         c->runtimeState->isDied = true;
         // 179 frames are about 2.98 s and 181 about 3.02 s, so the corpse step falls between the
         // two checks.
         Frames(179);
         EXPECT_TRUE(c->enabled());
         Frames(2);
         EXPECT_FALSE(c->enabled());
         EXPECT_EQ(c->corpses, 1);
         Frames(10);
         EXPECT_EQ(c->corpses, 1) << "a disabled character is not stepped";
         EXPECT_GE(c->dieTimeCount, 3.0f);
       }},
      {"a dead Husk is collected after its record's 3 s and its body removed a second later",
       [this] {
         GamePlaySystem* s = Battle({1001});
         CharacterBase* husk = s->CreateEnemy(1011, false);
         // The body is destroyed later in this case, so its end is read through the Ref, which
         // tests false once the object is gone. The raw pointer must not be used after that.
         const Engine::Ref<CharacterBase> ref(husk);
         husk->runtimeState->isDied = true;
         s->DieReport(husk, nullptr);
         EXPECT_EQ(s->corpseList.size(), 1u);
         Frames(179);
         EXPECT_TRUE(husk->enabled());
         Frames(2);
         EXPECT_FALSE(husk->enabled());
         // Collection disables the character first; removal follows about a second later. 62
         // frames are 1.03 s, just past that delay.
         Frames(62);
         EXPECT_FALSE(ref) << "removed after the rig's corpse handle delay";
         EXPECT_TRUE(s->corpseList.empty());
       }},
      {"corpse time 0: never collected",
       [this] {
         CountingCharacter* c = Bare(0);
         c->runtimeState->isDied = true;
         // Five seconds, longer than the 3 s after which the cases above collect a corpse, so 0
         // means no collection rather than an immediate one.
         Frames(300);
         EXPECT_TRUE(c->enabled());
         EXPECT_EQ(c->corpses, 0);
       }},
      {"with the gate off the late one-shots run and the update ones wait",
       [this] {
         GamePlaySystem* s = Battle({1001});
         CharacterBase* c = s->character.get();
         int late = 0, update = 0;
         GamePlaySystem::SetShouldUpdate(false);
         c->disposableLateUpdateActionList.push_back([&late] { ++late; });
         c->disposableUpdateActionList.push_back([&update] { ++update; });
         Frames(1);
         // Compared as a pair so that one failure prints both counters. In the second frame the
         // late count must remain 1, because a one-shot leaves its list when it has run.
         EXPECT_EQ(std::make_pair(late, update), std::make_pair(1, 0));
         GamePlaySystem::SetShouldUpdate(true);
         Frames(1);
         EXPECT_EQ(std::make_pair(late, update), std::make_pair(1, 1));
       }},
      {"an action queued by a one-shot runs on the next step",
       [this] {
         CountingCharacter* c = Bare();
         std::vector<int> order;
         // This action pushes onto the very list that is being run. The addition has to be held
         // over: order is {1} after the first frame and {1, 2} after the second. Running it at
         // once would let an action that requeues itself hold up the frame forever.
         c->disposableUpdateActionList.push_back([&] {
           order.push_back(1);
           c->disposableUpdateActionList.push_back([&] { order.push_back(2); });
         });
         Frames(1);
         EXPECT_EQ(order, std::vector<int>{1});
         Frames(1);
         EXPECT_EQ(order, (std::vector<int>{1, 2}));
       }},
  };
  // Each case makes its own character in the one world.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    k.run();
  }
}

// Measures the dash against a replay of its own timing. Without rounding, 0.3 s are 18 frames and
// the last one samples progress with 1/60 s left: p = 1 - (1/60)/0.3, about 0.944. The ease-out
// gives 1 - 0.056 squared, about 0.997, and six times that is about 5.98.
TEST_F(CharacterTest, KaedesForwardDashEndsOneFramesShareShortOfSix) {
  BuildFloor();
  GamePlaySystem* s = Battle({1001});
  CharacterBase* kaede = s->character.get();
  kaede->WarpTo({0, 0, 0});
  Frames(1);
  // Read back from the transform instead of being taken as the warp target, so a small correction
  // of the position on arrival does not count as distance travelled.
  const Engine::Vector3 start = kaede->transform()->position();
  kaede->ForwardDash();
  Frames(1);
  EXPECT_NEAR(Engine::Vector3::Distance(kaede->transform()->position(), start), 0, 1e-5) << "frame one moves nothing";
  // The same steps in the same arithmetic: the last progress is sampled before the time runs out.
  const float dt = 1.0f / 60.0f;
  // Float on purpose, and counted down by subtraction: rounding decides whether a tiny remainder
  // is left for one more sample, which would change the expected distance.
  float time = 0.3f, p = 0;
  while (time > 0) {
    p = 1 - time / 0.3f;
    time = std::max(0.0f, time - dt);
  }
  const float expected = 6 * Engine::Easing::EaseOutQuad(0, 1, p);
  // Half a second, comfortably longer than the 0.3 s dash, so the character has come to rest when
  // it is measured.
  Frames(30);
  const float travelled = Engine::Vector3::Distance(kaede->transform()->position(), start);
  EXPECT_NEAR(travelled, expected, 5e-3) << "the mesh keeps positions to its cell size";
  EXPECT_LT(travelled, 6.0f);
  EXPECT_GT(travelled, 5.9f);
}

// Covers the ways a character is moved from outside. The last argument of ApplyExternalForce is
// the handler: two pushes with handler 3 leave one entry, the later one with its direction scaled
// by 2, while two pushes with -1 leave two.
TEST_F(CharacterTest, PushesTurningAndTheJumpRoot) {
  CountingCharacter* c = Bare();
  // Handler pushes replace; pushes without a handler add up; a 0 s push stays and never moves.
  c->ApplyExternalForce({1, 0, 0}, 1, 1, 3);
  c->ApplyExternalForce({0, 0, 1}, 2, 1, 3);
  ASSERT_EQ(c->externalForceList.size(), 1u);
  EXPECT_EQ(c->externalForceList[0].extraForce, Engine::Vector3(0, 0, 2));
  c->ClearAllExternalForce();
  c->ApplyExternalForce({1, 0, 0}, 1, 1, -1);
  c->ApplyExternalForce({1, 0, 0}, 1, 1, -1);
  EXPECT_EQ(c->externalForceList.size(), 2u);
  c->ClearAllExternalForce();
  c->ApplyExternalForce({1, 0, 0}, 5, 0, -1);
  Frames(10);
  EXPECT_EQ(c->externalForceList.size(), 1u);
  EXPECT_EQ(c->transform()->position(), Engine::Vector3(0, 0, 0));
  c->ClearAllExternalForce();

  // Non-finite input is refused.
  {
    // NaN has to be stopped at each entry point, because any later sum with it is NaN too and the
    // position could not recover. The exact comparisons below would catch a leak, as NaN equals
    // nothing.
    Engine::LogCapture log;
    c->ApplyExtraForce({1, 0, 0}, NAN, 1, Engine::Ease::Linear);
    c->ApplyExternalForce({INFINITY, 0, 0}, 1, 1, -1);
    c->Move({1, 0, 0}, NAN, true, -1);
    c->_Move({NAN, 0, 0});
    EXPECT_TRUE(c->externalForceList.empty());
    EXPECT_EQ(c->ExtraForce(), Engine::Vector3::zero());
    EXPECT_EQ(c->transform()->position(), Engine::Vector3(0, 0, 0));
  }

  // disableMovement: the character turns but does not move, and counts as not moved.
  c->currentControlCondition.disableMovement = true;
  Frames(1);
  c->Move({1, 0, 0}, 1, true, 3600);
  EXPECT_EQ(c->transform()->position(), Engine::Vector3(0, 0, 0));
  EXPECT_FALSE(c->isMovedInFrame);
  EXPECT_GT(Engine::Quaternion::Angle(c->transform()->rotation(), Engine::Quaternion::identity()), 1.0f);
  c->currentControlCondition.disableMovement = false;

  // The jump root leaves the ground once and lands once.
  auto* leave = c->gameObject()->AddComponent<CountingActionEvent>();
  auto* reach = c->gameObject()->AddComponent<CountingActionEvent>();
  c->rig->OnLeaveGroundCallback.Add(leave, "Fire");
  c->rig->OnReachGroundCallback.Add(reach, "Fire");
  c->_Move({0, 0.6f, 0});
  EXPECT_TRUE(c->runtimeState->isInAir);
  // A second rise while already in the air: the leave callback belongs to the change from ground
  // to air, so its count stays at 1.
  c->_Move({0, 0.1f, 0});
  EXPECT_EQ(leave->fired, 1);
  Frames(30);
  EXPECT_EQ(c->JumpRoot()->localPosition().y, 0.0f);
  EXPECT_FALSE(c->runtimeState->isInAir);
  EXPECT_EQ(reach->fired, 1);
  // Standing on the ground for further frames must not count as landing again.
  Frames(5);
  EXPECT_EQ(reach->fired, 1);
}

// Follows buffs from AddBuff to the values they end in: agent speed, animator, hit points,
// cooldown and formula stats. Slow and Vigor are removed again before the next part, so later
// numbers start from the base values, such as a speed multiplier of 1.
TEST_F(CharacterTest, BuffsDriveSpeedHpAndCooldowns) {
  GamePlaySystem* s = Battle({1001});
  CharacterBase* kaede = s->character.get();
  auto* buffs = kaede->BuffControl();
  ASSERT_TRUE(buffs);
  Engine::Animator* animator = kaede->AnimControl()->animator.get();

  // Slow halves the agent speed and sets the animator's movement speed once.
  ASSERT_EQ(buffs->AddBuff("Slow", nullptr, 1).size(), 1u);
  EXPECT_EQ(kaede->NavMeshAgent()->speed, 2.0f);
  EXPECT_EQ(kaede->currentMovementSpeed, 2.0f);
  EXPECT_FLOAT_EQ(animator->GetFloat("MovementAnimSpeed"), 0.5f);
  // A marker value: if the repeated tick raised the change again, it would overwrite 0.9 with 0.5.
  animator->SetFloat("MovementAnimSpeed", 0.9f);
  kaede->OnMovementSpeedUpdateTick();  // the same multiplier again: no change raised
  EXPECT_FLOAT_EQ(animator->GetFloat("MovementAnimSpeed"), 0.9f);
  buffs->RemoveBuff("Slow");
  EXPECT_EQ(kaede->NavMeshAgent()->speed, 4.0f);

  // Vigor: 15 % of the base HP as extra HP, added to the current HP.
  const int hp = kaede->characterData->currentHP;
  buffs->AddBuff("Vigor", nullptr, 1);
  // 15 % of 1200 is 180, which raises the maximum to 1380. The current HP grows by the same
  // amount, so removal has to lower it to the maximum again.
  EXPECT_EQ(kaede->characterData->extraHP, 180);
  EXPECT_EQ(kaede->characterData->MaxHP(), 1380);
  EXPECT_EQ(kaede->characterData->currentHP, hp + 180);
  buffs->RemoveBuff("Vigor");
  EXPECT_EQ(kaede->characterData->extraHP, 0);
  EXPECT_EQ(kaede->characterData->currentHP, 1200) << "cut back to the maximum";

  // Quickcast: 8 s become 6.4 s, on the cooldown a forced skill starts.
  buffs->AddBuff("Quickcast", nullptr, 1);
  auto* rising = dynamic_cast<SkillControl*>(kaede->GetSkillControl(11002));
  ASSERT_TRUE(rising);
  // An output parameter, started at 0 so that the 0.8 read below must have been written by the
  // call; 8 s times 0.8 is 6.4 s.
  float scaler = 0;
  EXPECT_FLOAT_EQ(RuntimeDataCalculator::GetModifiedSkillCD(rising, scaler), 6.4f);
  EXPECT_FLOAT_EQ(scaler, 0.8f);
  kaede->mpBar->currentAccumulatedValue = 100;  // a forced player skill still needs its MP
  kaede->ForceSkillAttack(11002);
  EXPECT_FLOAT_EQ(rising->maxAttackCD, 6.4f);
  EXPECT_EQ(kaede->lastSkillID, 11002);

  // Stat entries the formulas name.
  EXPECT_EQ(buffs->StatOf("ATK"), 120);
  EXPECT_EQ(buffs->StatOf("DEF"), 60);
  EXPECT_EQ(buffs->StatOf("baseHP"), 1200);
  buffs->AddBuff("AtkUp", nullptr, 1);
  // 120 raised by a fifth is 144. BuffStack takes the buff's key as its argument and gives 1 for
  // the buff just added and 0 for one the character does not have.
  EXPECT_FLOAT_EQ(buffs->StatOf("ATK"), 144);
  EXPECT_EQ(buffs->StatOf("MoveSpeedMultiplier"), 1);
  EXPECT_EQ(buffs->GetFormulaEntry("BuffStack")->GetValue({"AtkUp"}), 1);
  EXPECT_EQ(buffs->GetFormulaEntry("BuffStack")->GetValue({"Frenzy"}), 0);
}

// Feeds extreme formulas to single stats through hand-built entries, with no row of the buff table
// involved. Negative results stop at 0, and whole-number stats lose their fraction: 1000 times
// 0.1234 is 123.4 and gives 123, while 3.7 gives 3 and not 4.
TEST_F(CharacterTest, StatsFromBuffsAtTheEdges) {
  CountingCharacter* c = Bare();
  auto* buffs = c->gameObject()->AddComponent<BuffSystem::CharacterBuffControl>();
  c->rig->buffControl = buffs;
  c->characterData->baseHP = 1000;
  c->characterData->moveSpeedPerSecond = 3;
  buffs->Setup(c);
  // Stands in for AddBuff. The entry goes into the list before OnBuffAdded is called, so whatever
  // is recalculated on that notification already finds it.
  auto add = [&](const char* key, const char* entry, const char* formula) {
    auto e = std::make_shared<BuffSystem::BuffEntry>(key);
    e->associateFormulaEntry = entry;
    e->formula = formula;
    e->buffControl = buffs;
    buffs->buffEntryDict.push_back(e);
    buffs->OnBuffAdded(e.get());
  };
  struct Case {
    const char* entry;
    const char* formula;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"ExtraHP", "0.1234", [&] { EXPECT_EQ(c->ExtraHP(), 123); }},
      {"SkillCD", "-1.5", [&] {
         SkillControl con;
         con.character = c;
         auto row = std::make_shared<Data::SkillData>();
         row->skillCD = 8;
         con.skillData = row;
         float scaler = 1;
         EXPECT_EQ(RuntimeDataCalculator::GetModifiedSkillCD(&con, scaler), 0);
       }},
      {"MoveSpeedMultiplier", "-2", [&] { EXPECT_EQ(c->currentMovementSpeed, 0); }},
      // A formula that reads its own stat is taken as 0, not a loop.
      {"ATK", "ATK*0.5", [&] { EXPECT_EQ(buffs->StatOf("ATK"), 0); }},
      {"ImmunityLevel", "3.7", [&] { EXPECT_EQ(buffs->StatOf("ImmunityLevel"), 3); }},
      {"BlowThresholdModifier", "1/0", [&] {
         EXPECT_EQ(c->BlowThreshold(), 0) << "a non-finite entry counts as none";
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.entry);
    // The character and its control are shared by all cases, so the previous entry has to go
    // first, or its formula would still be in force.
    buffs->buffEntryDict.clear();
    add("Edge", k.entry, k.formula);
    k.check();
  }
}

// Checks which interrupts replace each other, what they do to the control condition, and the
// limits of the MP gauge. An interrupt's parameters are passed by position: the first one of
// Stagger is its duration and the second one of BlowOff its blowing time, as the fields read back
// here show.
TEST_F(CharacterTest, InterruptsAndControl) {
  GamePlaySystem* s = Battle({1001});
  CharacterBase* kaede = s->character.get();
  CharacterBase* husk = s->CreateEnemy(1011, false);

  struct Listener : IInterruptControlEventListener {
    std::vector<std::string> heard;
    void OnCharacterInterruptControlTrigger(CharacterBase*, InterruptControlBase* i) override {
      heard.push_back("trigger " + i->key);
    }
    void OnCharacterInterruptControlReset(CharacterBase*, InterruptControlBase* i) override {
      heard.push_back("reset " + i->key);
    }
  } listener;
  // Registered for the key Stagger before any interrupt is added, so the very first trigger is
  // heard too.
  kaede->RegisterInterruptControlEvent("Stagger", &listener);

  // Stagger replaces Stagger: reset, then trigger.
  kaede->AddInterrupt("Stagger", {1.0f});
  InterruptControlBase* first = kaede->GetInterrupt("Stagger");
  kaede->AddInterrupt("Stagger", {2.0f});
  ASSERT_TRUE(first);
  EXPECT_EQ(dynamic_cast<Character::Interrupt::Stagger*>(kaede->GetInterrupt("Stagger"))->staggerLastTime, 2.0f);
  EXPECT_EQ(listener.heard, (std::vector<std::string>{"trigger Stagger", "reset Stagger", "trigger Stagger"}));
  EXPECT_TRUE(kaede->currentControlCondition.disableControl);
  kaede->RemoveInterrupt("Stagger");
  EXPECT_EQ(kaede->currentControlCondition, kaede->defaultControlCondition);

  // An immune rig refuses a second blow-off; Husk's replaces its own.
  const ObjectParams blow{3.0f, 0.5f, Engine::Vector3(0, 0, 1)};
  kaede->AddInterrupt("BlowOff", blow);
  InterruptControlBase* blowOff = kaede->GetInterrupt("BlowOff");
  EXPECT_TRUE(kaede->runtimeState->isFallDown);
  // The same pointer afterwards means that the running blow-off was kept and not replaced by an
  // equal one.
  kaede->AddInterrupt("BlowOff", blow);
  EXPECT_EQ(kaede->GetInterrupt("BlowOff"), blowOff);
  husk->AddInterrupt("BlowOff", blow);
  husk->AddInterrupt("BlowOff", {3.0f, 0.8f, Engine::Vector3(1, 0, 0)});
  EXPECT_EQ(dynamic_cast<Character::Interrupt::BlowOff*>(husk->GetInterrupt("BlowOff"))->blowingLastTime, 0.8f)
      << "restarted with the new parameters";
  // The same kind of blow sets isFallDown on Kaede but not on Husk, so the fall depends on the
  // character hit and not on the parameters alone.
  EXPECT_FALSE(husk->runtimeState->isFallDown);
  EXPECT_TRUE(husk->ShouldStickToGround());

  // An unknown key adds nothing, with a warning.
  {
    Engine::LogCapture log;
    husk->AddInterrupt("Nothing");
    EXPECT_FALSE(husk->GetInterrupt("Nothing"));
    EXPECT_TRUE(log.Contains("Nothing"));
  }

  // MP spends and fills; it ends at its maximum and never drains.
  kaede->IncreaseAccumulateStatus("MP", 150);
  // 150 is cut to the maximum of 100 and counts as one trigger. Spending 30 leaves 70, two seconds
  // of frames change nothing, and spending 500 stops at 0.
  EXPECT_EQ(kaede->CurrentMPValue(), 100);
  EXPECT_EQ(kaede->mpBar->triggerCount, 1);
  kaede->DecreaseAccumulateStatus("MP", 30);
  EXPECT_EQ(kaede->CurrentMPValue(), 70);
  Frames(120);
  EXPECT_EQ(kaede->CurrentMPValue(), 70);
  kaede->DecreaseAccumulateStatus("MP", 500);
  EXPECT_EQ(kaede->CurrentMPValue(), 0);
  kaede->IncreaseAccumulateStatus("MP", NAN);
  EXPECT_EQ(kaede->CurrentMPValue(), 0);
  kaede->DecreaseAccumulateStatus("Posture", 10);  // no such gauge: nothing
}

// Counts the hook calls. Any change made while something still disables control calls the
// disabling hook again: Stagger, Die and the removal of Stagger make 3. Removing Die calls the
// enabling hook, and RemoveAllInterrupt calls it once more with nothing left to remove.
TEST_F(CharacterTest, ControlHooksAndSelfEndingInterrupts) {
  CountingCharacter* c = Bare();
  // Every change ends in the control hooks, enabling also when nothing was disabled.
  c->AddInterrupt("Nothing");
  EXPECT_EQ(c->enableControl, 0) << "an unknown key raises no hook";
  c->AddInterrupt("Stagger", {-1.0f});
  EXPECT_EQ(std::make_pair(c->disableControl, c->enableControl), std::make_pair(1, 0));
  c->AddInterrupt("Die");
  c->RemoveInterrupt("Stagger");
  EXPECT_EQ(c->disableControl, 3) << "still disabled by Die";
  c->RemoveInterrupt("Die");
  EXPECT_EQ(c->enableControl, 1);
  c->RemoveAllInterrupt();
  EXPECT_EQ(c->enableControl, 2);

  // A stagger of 0 s ends on its first update, at the end of that update.
  c->AddInterrupt("Stagger", {0.0f});
  bool presentAtStep10 = false;
  // Runs inside the update and looks for the stagger there. It must still be present, although its
  // 0 s are over, because finished interrupts are taken out only when the update ends; code in the
  // same step can therefore rely on it.
  c->ExtraUpdateEvent += [&](CharacterBase* self) { presentAtStep10 = self->GetInterrupt("Stagger") != nullptr; };
  Frames(1);
  EXPECT_TRUE(presentAtStep10);
  EXPECT_FALSE(c->GetInterrupt("Stagger"));
  EXPECT_EQ(c->currentControlCondition, c->defaultControlCondition);
}

// Shows how the type held in the AnimatorValue chooses what Play does, and then which listeners an
// animation event reaches. The routing half depends on lastSkillID: it names the skill whose
// module hears the event.
TEST_F(CharacterTest, PlayKindsAndEventRouting) {
  GamePlaySystem* s = Battle({1001});
  CharacterBase* kaede = s->character.get();
  CharacterAnimationControl* anim = kaede->AnimControl();
  Engine::Animator* a = anim->animator.get();
  struct Case {
    const char* name;
    std::string key;
    AnimatorValue value;
    std::function<bool()> effect;
  };
  const Case cases[] = {
      {"bool", "IsInBattle", true, [&] { return a->GetBool("IsInBattle"); }},
      {"float", "MovementSpeed", 0.5f, [&] { return a->GetFloat("MovementSpeed") == 0.5f; }},
      {"none is a trigger", "Attack", std::monostate{}, [&] { return a->GetBool("Attack"); }},
      {"a double does nothing", "AimMove", 0.7, [&] { return a->GetFloat("AimMove") == 0; }},
      {"a text does nothing", "AimMove", std::string("0.7"), [&] { return a->GetFloat("AimMove") == 0; }},
  };
  for (const Case& k : cases) {
    anim->Play(k.key, k.value);
    EXPECT_TRUE(k.effect()) << k.name;
  }
  {
    Engine::LogCapture log;
    anim->Play("IsInBattle", 1);  // an int parameter of that name is asked for
    EXPECT_TRUE(a->GetBool("IsInBattle"));
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1);
  }
  // Text is parsed on this path because the parameter type is given explicitly, whereas Play with
  // a text left the value alone above.
  anim->ResolveKeyHashInfo(anim->GetKeyToHash("AimMove"), Engine::AnimatorControllerParameterType::Float,
                           std::string("0.5"));
  EXPECT_EQ(a->GetFloat("AimMove"), 0.5f);
  // AimMove has been hashed by now, so asking again must give the same hash without adding an
  // entry to the cache.
  const size_t cached = anim->runtimeKeyToHashCache().size();
  EXPECT_EQ(anim->GetKeyToHash("AimMove"), Engine::Animator::StringToHash("AimMove"));
  EXPECT_EQ(anim->runtimeKeyToHashCache().size(), cached);

  // "blowRise" reaches only the blow-off; other keys the skill module, then the receiver.
  std::vector<std::string> heard;
  struct Module : BaseSkill {
    std::vector<std::string>* heard = nullptr;
    void OnAnimationEventTrigger(const AnimationTriggerEvent& ev) override { heard->push_back("module " + ev.animationEventKey); }
  };
  auto* module = kaede->GetSkillControl(11001)->gameObject()->AddComponent<Module>();
  module->heard = &heard;
  kaede->GetSkillControl(11001)->skillModule = module;
  auto* callback = kaede->AnimCallback();
  AnimationTriggerEvent rise;
  rise.animationEventKey = "blowRise";
  AnimationTriggerEvent hit;
  hit.animationEventKey = "Hit";
  kaede->lastSkillID = 11001;
  kaede->GetAnimationEventReceiver()->Receive(rise);
  EXPECT_TRUE(heard.empty()) << "no blow-off: nothing, and not passed on";
  kaede->AddInterrupt("BlowOff", {2.0f, 0.1f, Engine::Vector3(1, 0, 0)});
  auto* blowOff = dynamic_cast<Character::Interrupt::BlowOff*>(kaede->GetInterrupt("BlowOff"));
  ASSERT_TRUE(blowOff);
  kaede->GetAnimationEventReceiver()->Receive(rise);
  EXPECT_TRUE(kaede->GetInterrupt("BlowOff")) << "before the rise the event is ignored";
  // The blow lasts 0.1 s, which is 6 frames; 8 take it safely into the rise, where the same event
  // now ends the interrupt.
  Frames(8);
  EXPECT_TRUE(blowOff->isRisingUp);
  kaede->GetAnimationEventReceiver()->Receive(rise);
  EXPECT_FALSE(kaede->GetInterrupt("BlowOff"));
  EXPECT_TRUE(heard.empty());
  // This listener may have heard events before, so only the difference is checked. The other one
  // is compared with 1 outright, which also proves that none of the three blowRise events reached
  // it.
  const int heardBefore = callback->commonAnimationEventListener->heardCount;
  kaede->GetAnimationEventReceiver()->Receive(hit);
  EXPECT_EQ(heard, std::vector<std::string>{"module Hit"});
  EXPECT_EQ(callback->commonAnimationEventListener->heardCount, heardBefore + 1);
  EXPECT_EQ(callback->animationEventListener->heardCount, 1);
}

}  // namespace
