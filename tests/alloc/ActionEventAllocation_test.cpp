// Firing a bound event list of 20 action events with three conditions each allocates nothing
// after the first time.
#include <gtest/gtest.h>

#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_Character.h"
#include "engine/core/Log.h"
#include "tests/alloc/AllocationCounter.h"
#include "tests/combat/ActionEventFixture.h"

namespace {

using namespace ActionEventTesting;
using Korvane::Testing::CountAllocations;

class ActionEventAllocationTest : public ActionEventTest {};

TEST_F(ActionEventAllocationTest, FiringABoundListOfTwentyGatedEvents) {
  CharacterBase* husk = system_->CreateEnemy(1011, false);
  ASSERT_TRUE(husk);
  // The target, the buff and the wide distance below make all three conditions hold, so each
  // firing runs the whole path.
  kaede_->aimingTarget = husk;
  kaede_->BuffControl()->AddBuff("Focus", nullptr, 1);
  Engine::EventList list;
  std::vector<ActionEvent_InvokePerDistance*> events;
  for (int i = 0; i < 20; ++i) {
    Engine::GameObject* go = world().CreateGameObject("Gated");
    auto* ev = go->AddComponent<ActionEvent_InvokePerDistance>();
    auto* has = go->AddComponent<IsHasBuff>();
    has->targetbuffName = "Focus";
    auto* near = go->AddComponent<IsDistanceUnder>();
    near->distanceUnder = 1000;
    ev->conditionList = {go->AddComponent<IsHasTarget>(), near, has};
    list.Add(ev, "RunAction");
    events.push_back(ev);
  }
  // A size of 20 shows that every event in the list was bound to the character.
  ASSERT_EQ(ActionEventUtil::InitActionEvent(list, kaede_, -1).size(), 20u);
  list.Invoke();  // the first firing sets the conditions up
  // Without this check a list whose conditions refuse would pass with less work done.
  for (auto* ev : events) ASSERT_TRUE(ev->isActivated) << "every condition held";
  long allocations = 0;
  {
    CountAllocations counter;
    // 200 rounds of 20 events make 4000 firings, so even a rare allocation shows up.
    for (int i = 0; i < 200; ++i) list.Invoke();
    allocations = counter.count();
  }
  EXPECT_EQ(allocations, 0);
}

// A turn toward the target running on the battle update: its frames allocate nothing.
TEST_F(ActionEventAllocationTest, ARunningTurnTowardTheTarget) {
  CharacterBase* husk = system_->CreateEnemy(1011, false);
  ASSERT_TRUE(husk);
  // With its behaviour tree off, the husk does nothing of its own that could disturb the turn or
  // add to the count.
  if (auto* npc = dynamic_cast<NPCControl*>(husk)) {
    npc->DisableBehaviourTree();
    npc->behaviorTree = {};
  }
  husk->AimSpecifyTarget(kaede_);
  auto* turn = world().CreateGameObject("Turn")->AddComponent<ActionEvent_RotateToTarget>();
  turn->InitWithOwner(husk, -1, std::make_shared<ActionEventList>());
  turn->RunAction();
  ASSERT_TRUE(turn->IsAutoRunning());
  // Lets the turn settle for 180 frames before counting starts.
  Frames(180);
  // Diagnostics stay off just for the counted frames and come back on before the checks, so a
  // failed check cannot leave them off.
  Engine::Log::SetDiagnosticsEnabled(false);
  long allocations = 0;
  {
    CountAllocations counter;
    Frames(60);
    allocations = counter.count();
  }
  Engine::Log::SetDiagnosticsEnabled(true);
  // Still running at the end, so the 60 counted frames did contain the turn.
  EXPECT_TRUE(turn->IsAutoRunning());
  EXPECT_EQ(allocations, 0);
}

}  // namespace
