// Firing a bound event list of 20 action events with three conditions each allocates nothing
// after the first time.
#include <gtest/gtest.h>

#include "tests/alloc/AllocationCounter.h"
#include "tests/combat/ActionEventFixture.h"

namespace {

using namespace ActionEventTesting;
using Korvane::Testing::CountAllocations;

class ActionEventAllocationTest : public ActionEventTest {};

TEST_F(ActionEventAllocationTest, FiringABoundListOfTwentyGatedEvents) {
  CharacterBase* husk = system_->CreateEnemy(1011, false);
  ASSERT_TRUE(husk);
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
  ASSERT_EQ(ActionEventUtil::InitActionEvent(list, kaede_, -1).size(), 20u);
  list.Invoke();  // the first firing sets the conditions up
  for (auto* ev : events) ASSERT_TRUE(ev->isActivated) << "every condition held";
  long allocations = 0;
  {
    CountAllocations counter;
    for (int i = 0; i < 200; ++i) list.Invoke();
    allocations = counter.count();
  }
  EXPECT_EQ(allocations, 0);
}

}  // namespace
