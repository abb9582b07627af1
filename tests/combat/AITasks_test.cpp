/*
 * Runs behaviour-tree tasks on a live husk, mostly as trees of one node, and checks both the
 * status they end with and the state they leave on the NPC. Task writes a node's JSON, TreeOf
 * makes it a tree for the husk, and Once or a Start with Ticks drives it, while Frames lets the
 * engine move on in between. Inside a test the husk, the player and the trees are shared, so later
 * checks rest on the target, cooldown, zone and position left by earlier ones. Other tests cover
 * the weighted selector, the NPC operations for walking and death, and the husk's own tree through
 * birth delay, interrupts and destruction.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "combat/Core/Scripts/Database.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "combat/GamePlay/Scripts/AI/AIActions.h"
#include "combat/GamePlay/Scripts/AI/AIConditionals.h"
#include "combat/GamePlay/Scripts/AI/ProbabilitySelector.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "combat/GamePlay/Scripts/Movement/MovementModuleBase.h"
#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/render/Camera.h"
#include "tests/combat/AIFixture.h"
#include "tests/engine/bt_tasks.h"

using namespace AITesting;
using Engine::Bt::TaskStatus;

namespace {

// Measures from the +z axis towards +x, so sine feeds x and cosine feeds z: 45 degrees at distance
// 3 gives about (2.12, 0, 2.12), and -45 mirrors x. The sums run in double and are cut to float
// only at the end, which keeps the marks near the 45 degree limit exact.
Engine::Vector3 AtAngle(float degrees, float distance) {
  const double r = degrees * 3.14159265358979323846 / 180.0;
  return {float(distance * std::sin(r)), 0, float(distance * std::cos(r))};
}

// Pastes fields in unquoted, so it must itself be the text of a JSON object. Task("AI_IsAlive")
// gives {"type": "Ravik.GamePlay.AI_IsAlive", "fields": {}}.
std::string Task(const std::string& type, const std::string& fields = "{}") {
  return R"({"type": "Ravik.GamePlay.)" + type + R"(", "fields": )" + fields + "}";
}

TEST_F(AITest, ConditionalTables) {
  NPCControl* husk = Husk({0, 0, 0});
  ASSERT_TRUE(husk);
  husk->AimSpecifyTarget(player_);
  // The marks below are laid out around the origin, so the husk is put exactly there before any
  // angle or distance is measured.
  husk->transform()->SetPosition({0, 0, 0});
  Engine::Camera* cam = system_->MainCam();
  ASSERT_TRUE(cam);
  cam->transform()->SetPosition({0, 9, -14});
  cam->transform()->SetRotation(Engine::Quaternion::Euler(32, 0, 0));

  // The aim angle's bounds are inclusive (a plain mark as the target, placed exactly).
  auto* mark = world().CreateGameObject("Mark")->AddComponent<EntityBase>();
  // Written straight into the field. The mark is an EntityBase and no character, which the first
  // immunity check further down depends on.
  husk->aimingTarget = mark;
  auto angle = TreeOf(Task("AI_CheckAimTargetAngle"), husk);
  struct AngleCase {
    float degrees;
    TaskStatus expected;
  };
  for (const AngleCase& c : {AngleCase{0, TaskStatus::Success}, AngleCase{45, TaskStatus::Success},
                             AngleCase{-45, TaskStatus::Success}, AngleCase{45.1f, TaskStatus::Failure},
                             AngleCase{-45.1f, TaskStatus::Failure}, AngleCase{180, TaskStatus::Failure}}) {
    mark->transform()->SetPosition(AtAngle(c.degrees, 3));
    EXPECT_EQ(Once(*angle), c.expected) << c.degrees;
    // The task keeps the angle it measured even when it fails. The angle is signed, so -45 and 45
    // can be told apart here although both succeed.
    EXPECT_NEAR(static_cast<AI_CheckAimTargetAngle*>(angle->root())->angle, c.degrees == 180 ? 180 : c.degrees, 1e-3f);
  }
  // Distance 3 suits the checks to come: under the 4 of near4, yet not too close.
  mark->transform()->SetPosition({0, 0, 3});

  // The same skill three times: success, failure, success.
  husk->currentActiveSkillID = 21001;
  // One instance is run three times because the task remembers the skill between runs. The refusal
  // has to clear that memory, or the third run would fail like the second and the NPC could never
  // use this skill again.
  auto repeated = TreeOf(Task("AI_IsRepeated"), husk);
  EXPECT_EQ(Once(*repeated), TaskStatus::Success);
  EXPECT_EQ(Once(*repeated), TaskStatus::Failure);
  EXPECT_EQ(Once(*repeated), TaskStatus::Success);
  // An exempt skill lets the next pick through.
  auto exempt = TreeOf(Task("AI_IsRepeated", R"({"exceptionList": ["attack"]})"), husk);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Once(*exempt), TaskStatus::Success) << i;
  // The id differs from the one seen before, so a repeat cannot be the reason for this failure;
  // the missing skill is.
  husk->currentActiveSkillID = 999;
  EXPECT_EQ(Once(*repeated), TaskStatus::Failure) << "no such skill";

  // One-shot, distances, presence.
  auto once = TreeOf(Task("AI_CheckOnlyOnce"), husk);
  EXPECT_EQ(Once(*once), TaskStatus::Success);
  EXPECT_EQ(Once(*once), TaskStatus::Failure);
  EXPECT_EQ(Once(*once), TaskStatus::Failure);
  // These trees are built once and run again as the target, the zone and the situation change
  // below, so the checks must read the NPC when they run and not when they are built.
  auto near4 = TreeOf(Task("AI_CheckDistance", R"({"distanceUnder": 4})"), husk);
  auto tooClose = TreeOf(Task("AI_BS_CheckIsTooClose"), husk);
  auto alive = TreeOf(Task("AI_IsAlive"), husk);
  auto sight = TreeOf(Task("AI_IsAnyTargetInSight"), husk);
  auto hot = TreeOf(Task("AI_Template"), husk);
  auto intention = TreeOf(Task("AI_BS_CheckAttackIntention"), husk);
  auto immune = TreeOf(Task("AI_BS_CheckTargetImmune"), husk);
  auto crowd = TreeOf(Task("AI_BS_CheckAllyAttackPhaseCount"), husk);
  auto buff = TreeOf(Task("AI_HasBuff", R"({"buffName": "NoSuchBuff"})"), husk);
  EXPECT_EQ(Once(*near4), TaskStatus::Success);
  // Success means the target is not too close: distance 3 passes here and 0.3 fails below.
  EXPECT_EQ(Once(*tooClose), TaskStatus::Success);
  EXPECT_EQ(Once(*alive), TaskStatus::Success);
  EXPECT_EQ(Once(*sight), TaskStatus::Success);
  EXPECT_EQ(Once(*immune), TaskStatus::Success) << "a target that is no character";
  EXPECT_EQ(Once(*crowd), TaskStatus::Success);
  EXPECT_EQ(Once(*buff), TaskStatus::Failure);
  mark->transform()->SetPosition({0, 0, 4.5f});
  EXPECT_EQ(Once(*near4), TaskStatus::Failure);
  mark->transform()->SetPosition({0, 0, 0.3f});
  EXPECT_EQ(Once(*tooClose), TaskStatus::Failure);
  // Back to a real character, so that the immunity check passes on what the player's state says
  // and not because the target is no character.
  husk->AimSpecifyTarget(player_);
  EXPECT_EQ(Once(*immune), TaskStatus::Success) << "Kaede is not immune";

  // A cold NPC never means to attack; a hot one that the player aims at mostly does.
  ASSERT_EQ(husk->BattleZone(), BattleSituation::BattleZoneType::Cold);
  EXPECT_EQ(Once(*hot), TaskStatus::Failure);
  husk->battleSituation->UpdateAttackIntention();
  // A hundred runs in a row, since a small chance to attack could slip through a single one.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(Once(*intention), TaskStatus::Failure);
  player_->AimSpecifyTarget(husk);
  EXPECT_EQ(Once(*hot), TaskStatus::Success);
  // Updated again after the player's aim has turned the zone hot. The one update serves all
  // thousand runs, which still differ, so the draw is made at each run of the task.
  husk->battleSituation->UpdateAttackIntention();
  int yes = 0;
  for (int i = 0; i < 1000; ++i) yes += Once(*intention) == TaskStatus::Success;
  // A chance of 0.8 gives 800 in 1000 with a standard deviation of about 12.6, so a margin of 50
  // is nearly four deviations wide.
  EXPECT_NEAR(yes, 800, 50);

  // Without a target the target checks fail; without a situation its checks pass.
  husk->aimingTarget = nullptr;
  for (auto* t : {near4.get(), tooClose.get(), sight.get(), immune.get(), angle.get()})
    EXPECT_EQ(Once(*t), TaskStatus::Failure) << t->root()->index();
  husk->battleSituation.reset();
  // The target is still null here. The immunity check failed for that a moment ago and passes now,
  // so a missing situation decides before a missing target does.
  for (auto* t : {hot.get(), intention.get(), immune.get(), crowd.get()}) EXPECT_EQ(Once(*t), TaskStatus::Success);

  // A tree without its npc variable finds no NPC: every task fails.
  auto orphan = Engine::Bt::TreeDefinition::FromJson(Engine::JSONNode::Parse(R"({"root": )" + Task("AI_IsAlive") + "}"),
                                                     "orphan")
                    ->Instantiate(husk->gameObject());
  EXPECT_EQ(Once(*orphan), TaskStatus::Failure);
  // Set only after the orphan tree has run: the husk was alive then, so that failure came from the
  // missing variable and not from its death.
  husk->runtimeState->isDied = true;
  EXPECT_EQ(Once(*alive), TaskStatus::Failure);
}

// The steps form one chain. Picking writes currentActiveSkillID, the attack fires that skill, and
// the cooldown it starts is what the later refusals rely on.
TEST_F(AITest, PickingAndFiringSkills) {
  NPCControl* husk = Husk({0, 0, 0});
  ASSERT_TRUE(husk);
  husk->AimSpecifyTarget(player_);
  player_->WarpTo({0, 0, 1.2f});

  // The temporary tree lives until the end of the full expression, long enough for Once to finish
  // with it.
  EXPECT_EQ(Once(*TreeOf(Task("AI_SimplePickSkill"), husk)), TaskStatus::Failure) << "the claw is no Tap skill";
  // An unknown animator key fails, and is looked up again on the next start.
  auto pick = TreeOf(Task("AI_PickSkill_ByAnimatorKey", R"({"animatorKey": "Slam"})"), husk);
  EXPECT_EQ(Once(*pick), TaskStatus::Failure);
  EXPECT_EQ(husk->currentActiveSkillID, -1);
  // The key is changed on the task of the same tree, so the success below shows that the failed
  // lookup was not kept.
  static_cast<AI_PickSkill_ByAnimatorKey*>(pick->root())->animatorKey = "ATTACK";
  EXPECT_EQ(Once(*pick), TaskStatus::Success);
  EXPECT_EQ(husk->currentActiveSkillID, 21001);

  // Can attack while the cooldown is over; firing starts the cooldown.
  auto canAttack = TreeOf(Task("AI_CanAttack"), husk);
  EXPECT_EQ(Once(*canAttack), TaskStatus::Success);
  // The cast gives null if the skill has another kind of control; the assert stops the test before
  // the cooldown and trigger fields are touched through it.
  auto* claw = dynamic_cast<SkillControl*>(husk->GetSkillControl(21001));
  ASSERT_TRUE(claw);

  // The attack lasts as long as the skill.
  auto attack = TreeOf(Task("AI_Attack"), husk);
  // Started and ticked by hand instead of through Once, because the state between the ticks is
  // what matters here.
  attack->Start();
  EXPECT_EQ(attack->Tick(), TaskStatus::Running);
  EXPECT_TRUE(claw->skillOn);
  EXPECT_TRUE(husk->runtimeState->isAttacking);
  husk->EnterAttackPhase();
  EXPECT_TRUE(husk->IsInAttackPhase());
  EXPECT_EQ(attack->Tick(), TaskStatus::Running);
  // The end is reported directly instead of playing the skill out. It clears isAttacking, and the
  // attack task notices on its next tick.
  husk->OnAttackEnd(21001);
  EXPECT_FALSE(husk->runtimeState->isAttacking);
  EXPECT_FALSE(husk->IsInAttackPhase()) << "the attack's end leaves the phase";
  EXPECT_EQ(attack->Tick(), TaskStatus::Success);

  // On cooldown: cannot attack, and the phase is left.
  husk->EnterAttackPhase();
  EXPECT_EQ(Once(*canAttack), TaskStatus::Failure);
  EXPECT_FALSE(husk->IsInAttackPhase());
  // A skill that ends in the same frame (its cooldown refused it) succeeds on the first tick.
  EXPECT_EQ(Once(*attack), TaskStatus::Success);

  // A skill of a trigger type the NPC cannot start: warned, not marked attacking.
  husk->OnAttackEnd(21001);
  // With the cooldown out of the way, the trigger type is the one thing left that can refuse the
  // skill.
  claw->attackCD = 0;
  claw->triggerType = Ravik::InputSystem::TriggerType::Hold;
  {
    Engine::LogCapture log;
    husk->ForceSkillAttack(21001, true);
    EXPECT_FALSE(husk->runtimeState->isAttacking);
    EXPECT_FALSE(claw->skillOn);
    EXPECT_TRUE(log.Contains("cannot start"));
  }
}

TEST_F(AITest, WalkingTasks) {
  NPCControl* husk = Husk({0, 0, -2.5f});
  ASSERT_TRUE(husk);
  husk->AimSpecifyTarget(player_);

  // At a good distance (favoured 1.5, margin 2): sideways, done on the first tick.
  auto favour = TreeOf(Task("AI_MoveToFavourDistance"), husk);
  EXPECT_EQ(Once(*favour), TaskStatus::Success);
  auto* f = static_cast<AI_MoveToFavourDistance*>(favour->root());
  // The husk looks along +z at the player, so sideways is +x. The direction is still readable
  // after the task has ended.
  EXPECT_NEAR(f->direction().x, 1, 1e-5f);
  EXPECT_NEAR(f->direction().z, 0, 1e-5f);
  EXPECT_FALSE(husk->runtimeState->isMoving) << "its end stops the walk";

  // Too far for the cold-zone distance (2.7 .. 4.2): it closes in on a slope and keeps running.
  husk->WarpTo({0, 0, -8});
  auto cold = TreeOf(Task("AI_MoveToColdZoneDistance", R"({"maxTimeout": 0.5})"), husk);
  cold->Start();
  EXPECT_EQ(cold->Tick(), TaskStatus::Running);
  auto* c = static_cast<AI_MoveToColdZoneDistance*>(cold->root());
  EXPECT_EQ(c->status(), AI_MoveToFavourDistance::TargetDistanceStatus::TooFar);
  // The cosine of 45 degrees is about 0.707, so a z above 0.7 bounds the slope to that angle.
  EXPECT_GT(c->direction().z, 0.7f) << "within 45 degrees of straight ahead";
  EXPECT_TRUE(husk->currentControlCondition.forceMoveLookAtTarget);
  const float before = (husk->transform()->position() - player_->transform()->position()).magnitude();
  // Twenty frames at sixty a second are a third of a second, short of the time-out of 0.5, so the
  // husk is still closing in.
  for (int i = 0; i < 20; ++i) {
    Frames(1);
    cold->Tick();
  }
  EXPECT_LT((husk->transform()->position() - player_->transform()->position()).magnitude(), before);
  // Another twenty frames bring the total to about 0.67 s, past the time-out. The fixed bound
  // keeps a task that never ends from hanging the test.
  for (int i = 0; i < 20 && cold->status() == TaskStatus::Running; ++i) {
    Frames(1);
    cold->Tick();
  }
  EXPECT_EQ(cold->status(), TaskStatus::Failure) << "its time-out fails it";
  // The flag has to go on failure too, or the husk would stay locked on its target after the walk
  // is over.
  EXPECT_FALSE(husk->currentControlCondition.forceMoveLookAtTarget);

  // Walking around: endless with maxTimeout -1; a time-out ends it with success.
  auto walk = TreeOf(Task("AI_WalkAroundTarget", R"({"moveAngle": -90})"), husk);
  walk->Start();
  for (int i = 0; i < 90; ++i) {
    Frames(1);
    ASSERT_EQ(walk->Tick(), TaskStatus::Running);
  }
  // This task would not end by itself, and two running trees would steer the same husk, so it is
  // stopped before the next one starts.
  walk->Stop();
  auto timed = TreeOf(Task("AI_BS_WalkAroundTarget", R"({"moveAngle": 90, "maxTimeout": 0.2})"), husk);
  timed->Start();
  EXPECT_EQ(timed->Tick(), TaskStatus::Running);
  // Either side may be chosen, so the sign is left out and just the size of x is checked.
  const float side = std::fabs(static_cast<AI_BS_WalkAroundTarget*>(timed->root())->moveDirection().x);
  EXPECT_NEAR(side, 1, 1e-5f) << "a side chosen";
  // Fifteen frames are 0.25 s, past the 0.2 s time-out. Here running out of time counts as
  // success, whereas it failed the cold-zone walk.
  Frames(15);
  EXPECT_EQ(timed->Tick(), TaskStatus::Success);

  // Without a battle situation the direction stays zero: it animates but does not move.
  husk->battleSituation.reset();
  const Engine::Vector3 still = husk->transform()->position();
  // The same tree ran before with a side chosen. Starting it again must drop that direction, or
  // the husk would walk on without a situation.
  timed->Start();
  timed->Tick();
  Frames(10);
  EXPECT_LT((husk->transform()->position() - still).magnitude(), 1e-4f);
  timed->Stop();
  husk->aimingTarget = nullptr;
  EXPECT_EQ(Once(*walk), TaskStatus::Failure) << "no target";
}

TEST_F(AITest, TheTraceStopsInRangeAndTurnsUntilTheArcIsReached) {
  NPCControl* husk = Husk({0, 0, 0});
  ASSERT_TRUE(husk);
  husk->AimSpecifyTarget(player_);
  // The range of 1.8 and the arc of 60 used below go with this skill, so it is made active before
  // the trace starts.
  husk->currentActiveSkillID = 21001;
  // In range (1.8) but behind: stands, turns, keeps running until the arc (60) is reached.
  player_->WarpTo({0, 0, -1.2f});
  auto trace = TreeOf(Task("AI_TraceTarget"), husk);
  const Engine::Vector3 stand = husk->transform()->position();
  trace->Start();
  EXPECT_EQ(trace->Tick(), TaskStatus::Running);
  auto* t = static_cast<AI_TraceTarget*>(trace->root());
  EXPECT_TRUE(t->isLerping);
  EXPECT_FALSE(husk->runtimeState->isMoving);
  int ticks = 0;
  // The husk turns 6 degrees a frame. Ten ticks cover at most 60 of the 180 degrees, so needing
  // more than ten rules out a snap, while sixty are enough for a full turn.
  while (trace->status() == TaskStatus::Running && ticks < 60) {
    Frames(1);
    trace->Tick();
    ++ticks;
  }
  EXPECT_EQ(trace->status(), TaskStatus::Success);
  EXPECT_GT(ticks, 10) << "turning at 360 degrees per second";
  EXPECT_LT((husk->transform()->position() - stand).magnitude(), 0.05f) << "it stood";

  // Out of range it walks over the navigation mesh and ends in range.
  player_->WarpTo({0, 0, -8});
  trace->Start();
  ticks = 0;
  // The limit of 600 frames, ten seconds, turns a trace that never arrives into a failed
  // expectation instead of a hang.
  while (trace->Tick() == TaskStatus::Running && ticks < 600) {
    Frames(1);
    ++ticks;
  }
  EXPECT_EQ(trace->status(), TaskStatus::Success);
  EXPECT_LE((husk->transform()->position() - player_->transform()->position()).magnitude(), 1.8f + 1e-3f);
  EXPECT_FALSE(husk->runtimeState->isMoving);

  // No target, or a give-up time passed: failure.
  auto giveUp = TreeOf(Task("AI_TraceTarget", R"({"traceGiveUpTime": 0.1})"), husk);
  player_->WarpTo({0, 0, 15});
  giveUp->Start();
  // The give-up time of 0.1 s is about six frames, and twelve leave room for it. The player is far
  // too distant to be reached in that time, so success cannot get in first.
  for (int i = 0; i < 12 && giveUp->Tick() == TaskStatus::Running; ++i) Frames(1);
  EXPECT_EQ(giveUp->status(), TaskStatus::Failure);
  husk->aimingTarget = nullptr;
  EXPECT_EQ(Once(*trace), TaskStatus::Failure);
}

// A battlefield cleared while its enemies still walk (a stage switch) destroys them mid-trace:
// the agent goes before the tree, whose ending trace then leaves the gone agent alone.
TEST_F(AITest, AnNPCDestroyedMidTraceEndsItsTraceQuietly) {
  NPCControl* husk = Husk({0, 0, 10});
  ASSERT_TRUE(husk && husk->behaviorTree);
  husk->AimSpecifyTarget(player_);
  husk->currentActiveSkillID = 21001;
  // Built by hand because the husk's own behaviour component has to run this tree, so that the
  // tree goes down together with the husk.
  auto def = Engine::Bt::TreeDefinition::FromJson(
      Engine::JSONNode::Parse(R"({"variables": {"npc": {"type": "Ravik.GamePlay.SharedNPCControl"}}, "root": )" +
                              Task("AI_TraceTarget") + "}"),
      "trace");
  ASSERT_TRUE(def);
  husk->behaviorTree->SetExternalTree(def);
  ASSERT_TRUE(husk->behaviorTree->tree());
  // The variable is filled before the behaviour is enabled; a task that starts without it finds no
  // NPC and fails at once.
  husk->behaviorTree->tree()->SetVariableValue<Engine::Ref<NPCControl>>("npc", Engine::Ref<NPCControl>(husk));
  husk->behaviorTree->EnableBehavior();
  Frames(3);
  // Without a trace under way there would be nothing to end, and the log check below would pass
  // for the wrong reason.
  ASSERT_TRUE(static_cast<AI_TraceTarget*>(husk->behaviorTree->tree()->root())->isMoving) << "it traces the player";
  Engine::LogCapture log;
  Engine::Destroy(husk->gameObject());
  // The frames run before the log is read, so that lines written while the husk is being taken
  // down are caught as well.
  Frames(2);
  for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find("needs an active agent"), std::string::npos) << line.text;
}

// A character moved while its agent is switched off (its battlefield going, the next not yet
// placed under it) stays where it is, without a warning; with the agent on it walks again.
TEST_F(AITest, AMoveWithTheAgentSwitchedOffStaysQuiet) {
  Engine::NavMeshAgent* agent = player_->NavMeshAgent();
  // The agent must stand on the mesh first, so that switching it off is the sole difference
  // between the two moves.
  ASSERT_TRUE(agent && agent->isOnNavMesh());
  agent->SetEnabled(false);
  const Engine::Vector3 at = player_->transform()->position();
  {
    Engine::LogCapture log;
    player_->Move({1, 0, 0}, 0.5f, true, -1);
    for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find("needs an active agent"), std::string::npos) << line.text;
  }
  EXPECT_EQ(player_->transform()->position(), at);
  agent->SetEnabled(true);
  // The same call as before now covers its 0.5 units, which shows that the earlier standstill came
  // from the agent and not from the arguments. The check asks for 0.4 to leave some slack.
  player_->Move({1, 0, 0}, 0.5f, true, -1);
  EXPECT_GT(player_->transform()->position().x, at.x + 0.4f);
}

TEST_F(AITest, AnInterruptThatTakesControlStopsTheTreeAndTheLastRemovalStartsItAgain) {
  NPCControl* husk = Husk({0, 0, 6}, false);
  ASSERT_TRUE(husk && husk->behaviorTree && husk->behaviorTree->tree());
  Engine::BehaviorTree& bt = *husk->behaviorTree;
  EXPECT_EQ(bt.status(), TaskStatus::Inactive) << "not before the birth delay";
  EXPECT_FALSE(bt.enabled());
  EXPECT_EQ(bt.tree()->definition().name(), "GamePlay/AI/Husk");
  const Engine::Ref<NPCControl>* npc = bt.GetVariableValue<Engine::Ref<NPCControl>>("npc");
  ASSERT_TRUE(npc);
  EXPECT_EQ(npc->get(), husk);
  // At sixty frames a second, 25 frames are 0.42 s and ten more make 0.58 s, so the two checks
  // enclose the birth delay of 0.5 s.
  Frames(25);
  EXPECT_EQ(bt.status(), TaskStatus::Inactive);
  Frames(10);
  EXPECT_EQ(bt.status(), TaskStatus::Running) << "0.5 s after set-up";

  // The attack state is set by hand to give the interrupt something to clear.
  husk->currentActiveSkillID = 21001;
  husk->EnterAttackPhase();
  husk->runtimeState->isAttacking = true;
  husk->AddInterrupt("Stun");
  ASSERT_TRUE(husk->currentControlCondition.disableControl);
  EXPECT_EQ(bt.status(), TaskStatus::Inactive);
  EXPECT_FALSE(husk->IsInAttackPhase());
  EXPECT_FALSE(husk->runtimeState->isAttacking);
  // The second interrupt arrives before the first one leaves, so control is never free in between.
  // A tree restarted on any removal would show up here.
  husk->AddInterrupt("Fear");
  husk->RemoveInterrupt("Stun");
  EXPECT_EQ(bt.status(), TaskStatus::Inactive) << "another interrupt still takes control";
  husk->RemoveInterrupt("Fear");
  // No frame has passed since the removal: the tree restarts at once, without a second birth
  // delay.
  EXPECT_EQ(bt.status(), TaskStatus::Running);
  EXPECT_TRUE(bt.enabled());
}

// Children a, b, c of a selector weighted 1, 0, 3.
std::string Weighted(const std::string& fields) {
  // The real weights come from fields. A child that runs appears in the trace as its name and a >,
  // the token that Count looks for.
  return BtTest::node("Ravik.GamePlay.ProbabilitySelector",
                      {BtTest::act("a", "S"), BtTest::act("b", "S"), BtTest::act("c", "S")}, "", fields);
}

// Moves on by one character after a match, so overlapping matches count too; the tokens used here,
// such as "a>", cannot overlap.
int Count(const std::string& trace, const std::string& token) {
  int n = 0;
  for (std::size_t at = trace.find(token); at != std::string::npos; at = trace.find(token, at + 1)) ++n;
  return n;
}

TEST_F(AITest, TheProbabilitySelectorDrawsByWeight) {
  // The act nodes of Weighted are test tasks, so they have to be registered before the first tree
  // is built from them.
  BtTest::RegisterTestTasks();
  Engine::Random::InitState(5);
  auto tree = TreeOf(Weighted(R"({"probailities": [1, 0, 3]})"), nullptr);
  // Empties the trace, so that the counts below start from zero.
  BtTest::TakeTrace();
  for (int i = 0; i < 4000; ++i) EXPECT_EQ(Once(*tree), TaskStatus::Success);
  const std::string trace = BtTest::TakeTrace();
  // The sum is 4, so a expects a quarter of 4000 runs. The deviation is about 27, and the fixed
  // seed makes the result the same on every run.
  EXPECT_NEAR(Count(trace, "a>"), 1000, 90);
  EXPECT_EQ(Count(trace, "b>"), 0);
  EXPECT_NEAR(Count(trace, "c>"), 3000, 90);
  EXPECT_EQ(Count(trace, "a>") + Count(trace, "c>"), 4000) << "one child per run";

  // With useSeed two battles choose alike, and every later draw follows.
  auto draws = [&] {
    auto seeded = TreeOf(Weighted(R"({"probailities": [1, 1, 1], "useSeed": true, "seed": 42})"), nullptr);
    BtTest::TakeTrace();
    for (int i = 0; i < 30; ++i) Once(*seeded);
    // The next global random number is added to the picks, so the comparison covers the state the
    // generator is left in as well as the children chosen.
    return BtTest::TakeTrace() + std::to_string(Engine::Random::value());
  };
  const std::string first = draws();
  // A different global seed before the second round, so equal results can come only from the
  // selector's own seed.
  Engine::Random::InitState(999);
  EXPECT_EQ(draws(), first);

  // A draw of exactly the sum (a state whose next value is 1) takes the last child weighted above 0.
  auto edge = TreeOf(Weighted(R"({"probailities": [1, 2, 0]})"), nullptr);
  // Set after the tree is built, so that the next number drawn is the one the selector uses.
  Engine::Random::SetState({0, 1, 2, 0x007FFFF0u});
  BtTest::TakeTrace();
  EXPECT_EQ(Once(*edge), TaskStatus::Success);
  EXPECT_FLOAT_EQ(static_cast<ProbabilitySelector*>(edge->root())->randomedNumber, 3.0f);
  // The value 1 times the sum 3 lands on 3, past a's share (0 to 1) and at the very end of b's (1
  // to 3). The child c has weight 0, so the pick must fall back to b.
  EXPECT_EQ(Count(BtTest::TakeTrace(), "b>"), 1);

  // Nothing to pick fails; bad weights count 0; extra weights are dropped with one line.
  EXPECT_EQ(Once(*TreeOf(Weighted(R"({"probailities": [0, -2]})"), nullptr)), TaskStatus::Failure);
  EXPECT_EQ(Once(*TreeOf(Weighted(R"({"probailities": []})"), nullptr)), TaskStatus::Failure);
  // Opened before both trees are built: two selectors with the same surplus weight share one
  // warning.
  Engine::LogCapture log;
  auto extra = TreeOf(Weighted(R"({"probailities": [-1, 0, 2, 9]})"), nullptr);
  auto again = TreeOf(Weighted(R"({"probailities": [-1, 0, 2, 9]})"), nullptr);
  EXPECT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(log.Contains("extra weights are dropped"));
  BtTest::TakeTrace();
  // With -1 counted as 0, the child c holds the whole sum of 2, so the draw has no other choice.
  for (int i = 0; i < 50; ++i) Once(*extra);
  EXPECT_EQ(Count(BtTest::TakeTrace(), "c>"), 50);
}

}  // namespace

namespace {

// Reads what the animator holds at this moment, so a transition under way shows its halfway value.
float Float(NPCControl* npc, const char* key) { return npc->AnimControl()->animator->GetFloat(key); }

TEST_F(AITest, NPCOperations) {
  NPCControl* husk = Husk({0, 0, 4});
  ASSERT_TRUE(husk);

  // A second transition of a float starts from the value the first one reached.
  husk->TweeningAnimator("MovementSpeed", 1, husk->moveAnimTransitionTweener);
  Frames(15);
  const float reached = Float(husk, "MovementSpeed");
  EXPECT_GT(reached, 0.5f);
  EXPECT_LT(reached, 1.0f);
  // Both calls get the same tweener, which lets the second transition take over instead of two of
  // them writing the float. The checks after one frame show a small step down and no jump to 1 or
  // 0.
  husk->TweeningAnimator("MovementSpeed", 0, husk->moveAnimTransitionTweener);
  Frames(1);
  EXPECT_LT(Float(husk, "MovementSpeed"), reached);
  EXPECT_GT(Float(husk, "MovementSpeed"), reached - 0.2f);
  Frames(30);
  EXPECT_EQ(Float(husk, "MovementSpeed"), 0.0f);

  // Walking around keeps it turned to its target; the animator floats follow.
  husk->AimSpecifyTarget(player_);
  husk->StartMoveAroundTarget();
  EXPECT_TRUE(husk->currentControlCondition.forceMoveLookAtTarget);
  for (int i = 0; i < 30; ++i) {
    // Called before every frame, as a running walk task would do; the direction is judged against
    // the target, not the world.
    husk->UpdateMoveAroundTarget({1, 0, 0}, 2, 360);
    Frames(1);
  }
  EXPECT_NEAR(Float(husk, "MoveDirectionX"), 1, 1e-3f);
  EXPECT_NEAR(Float(husk, "AimMove"), 1, 1e-3f);
  const Engine::Vector3 toPlayer = player_->transform()->position() - husk->transform()->position();
  // A dot product above 0.95 allows about 18 degrees between the facing and the target. The root
  // faces the player while the body below it turns separately.
  EXPECT_GT(Engine::Vector3::Dot(husk->transform()->forward(), toPlayer.normalized()), 0.95f) << "faces the target";
  EXPECT_NE(husk->JumpRoot()->localRotation(), Engine::Quaternion::identity()) << "the body turns into the walk";
  husk->StopMoveAroundTarget();
  Frames(31);
  EXPECT_FALSE(husk->currentControlCondition.forceMoveLookAtTarget);
  EXPECT_EQ(Float(husk, "AimMove"), 0.0f);
  EXPECT_NEAR(Engine::Quaternion::Dot(husk->JumpRoot()->localRotation(), Engine::Quaternion::identity()), 1, 1e-4f);

  // Death: the trace stops, the phase is left, the hit boxes go off.
  husk->currentActiveSkillID = 21001;
  husk->EnterAttackPhase();
  // The phase and the trace are started just before the death, so that OnDie has both to undo.
  husk->StartTrace(player_->transform()->position(), true);
  husk->characterData->currentHP = 0;
  husk->OnDie(nullptr);
  EXPECT_FALSE(husk->runtimeState->isMoving);
  EXPECT_FALSE(husk->IsInAttackPhase());
  EXPECT_TRUE(husk->IsDead());
  EXPECT_FALSE(system_->enemyDict.contains(husk->instanceID)) << "reported to the battle";
}

TEST_F(AITest, AnNPCWithoutATreeStandsIdleAndSaysSoOnce) {
  std::shared_ptr<Data::CharacterDataBase> row;
  ASSERT_TRUE(Game::RuntimeData::GetDatabase()->CharacterDataDict().TryGetValue(1011, row));
  // Changed through the shared row before either husk is made, so both of them ask for the missing
  // tree.
  row->aiResourcePath = "GamePlay/AI/NoSuchTree";
  Engine::LogCapture log;
  NPCControl* a = Husk({2, 0, 4}, false);
  NPCControl* b = Husk({-2, 0, 4}, false);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->behaviorTree->tree(), nullptr);
  int lines = 0;
  for (const auto& line : log.Lines()) lines += line.text.find("stands idle") != std::string::npos;
  EXPECT_EQ(lines, 1);
  // A full second, well past the birth delay, so being inactive cannot be mere waiting.
  Frames(60);
  EXPECT_EQ(a->behaviorTree->status(), TaskStatus::Inactive);
}

}  // namespace

namespace {

TEST_F(AITest, TheMovementModuleTraceHomesInAndFailsOnceMovementIsDisabled) {
  NPCControl* husk = Husk({0, 0, -6});
  ASSERT_TRUE(husk);
  husk->AimSpecifyTarget(player_);
  husk->currentActiveSkillID = 21001;
  auto trace = TreeOf(Task("AI_TraceTarget_MovementModule", R"({"overrideDataMoveAngularSpeed": true, "angularSpeedPerSecond": 360})"),
                      husk);
  const float start = (husk->transform()->position() - player_->transform()->position()).magnitude();
  trace->Start();
  // The trace has to stay running for a whole second, which also gives the husk time to get
  // measurably closer.
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    ASSERT_EQ(trace->Tick(), TaskStatus::Running);
  }
  ASSERT_TRUE(husk->traceTargetMovement);
  EXPECT_TRUE(husk->traceTargetMovement->isRunning);
  EXPECT_TRUE(husk->runtimeState->isMoving);
  EXPECT_LT((husk->transform()->position() - player_->transform()->position()).magnitude(), start) << "homes in";
  // Set directly on the NPC. The very next tick must notice it and stop the module, with no frame
  // in between.
  husk->currentControlCondition.disableMovement = true;
  EXPECT_EQ(trace->Tick(), TaskStatus::Failure);
  EXPECT_FALSE(husk->traceTargetMovement->isRunning);
  EXPECT_FALSE(husk->runtimeState->isMoving);

  // In range and in the arc: done at once, and its end stops the module.
  husk->currentControlCondition.disableMovement = false;
  // At 1.2 the player is inside the skill's range of 1.8. Movement is allowed again first, or the
  // trace would fail before it looked at the distance.
  husk->WarpTo({0, 0, -1.2f});
  EXPECT_EQ(Once(*trace), TaskStatus::Success);
  EXPECT_FALSE(husk->traceTargetMovement->isRunning);
}

}  // namespace
