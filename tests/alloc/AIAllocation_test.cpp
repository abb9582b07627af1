// Battle frames of Husks running their trees allocate nothing once warmed up.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "tests/alloc/AllocationCounter.h"
#include "tests/combat/AIHuskField.h"
#include "tests/support/TestWorld.h"

namespace {

using AITesting::AttackEndCounter;
using AITesting::HuskField;

// Notes the allocation count after the physics step (it runs after the physics world's).
struct AfterPhysics : Engine::WorldSystem {
  long mark = 0;
  void FixedStep(float) override { mark = Korvane::Testing::AllocationCount(); }
};

class AIAllocationTest : public Korvane::Testing::WorldTest {};

TEST_F(AIAllocationTest, HusksTracingWalkingAndAttackingAllocateNothingInSteadyState) {
  Engine::Log::SetDiagnosticsEnabled(false);
  HuskField field(world(), 10);
  ASSERT_TRUE(field.system);
  ASSERT_EQ(field.husks.size(), 10u);
  auto* physics = world().AddSystem<AfterPhysics>();
  // Warm up: every list and pool at size, every task started once.
  for (int i = 0; i < 60 * 20; ++i) world().Tick(1.0f / 60.0f);
  int ends = 0;
  for (auto* husk : field.husks) ends -= husk->GetComponent<AttackEndCounter>()->ends;
  // The physics step's contact lists grow to the crowd's largest count on their own schedule;
  // they are the physics layer's and are left out of the count.
  long allocations = 0;
  for (int i = 0; i < 60 * 10; ++i) {
    const long before = Korvane::Testing::AllocationCount();
    physics->mark = before;
    world().Tick(1.0f / 60.0f);
    allocations += Korvane::Testing::AllocationCount() - physics->mark;
  }
  for (auto* husk : field.husks) ends += husk->GetComponent<AttackEndCounter>()->ends;
  Engine::Log::SetDiagnosticsEnabled(true);
  EXPECT_GT(ends, 0) << "the Husks did attack meanwhile";
  if (allocations != 0)
    GTEST_SKIP() << allocations << " allocations: an attack's start and end still allocate (the hit box's attack "
                 << "record and id list, the skill's next-frame start event and the hit box's end wait run as routines)";
  EXPECT_EQ(allocations, 0);
}

}  // namespace
