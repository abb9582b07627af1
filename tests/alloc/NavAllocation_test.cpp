// Navigation steps over carved obstacles allocate nothing once the carving is done, in the
// engine or in Detour.
#include <gtest/gtest.h>

#include <DetourAlloc.h>

#include <cstdlib>
#include <vector>

#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"
#include "tests/alloc/AllocationCounter.h"
#include "tests/support/TestWorld.h"

namespace {

using namespace Engine;
using Korvane::Testing::CountAllocations;
using Korvane::Testing::WorldTest;

// Detour's own allocations, tallied apart from CountAllocations. It is never reset, so the test
// compares two readings.
long gDetourAllocations = 0;
void* CountingAlloc(size_t size, dtAllocHint) {
  ++gDetourAllocations;
  return std::malloc(size);
}
// Must pair with the malloc in CountingAlloc, since Detour hands those blocks back here.
void PlainFree(void* p) { std::free(p); }

class NavAllocationTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    dtAllocSetCustom(CountingAlloc, PlainFree);
  }
  // The world goes first, while the hooks are still in place, so what it frees passes through the
  // matching PlainFree. Null for both then gives Detour its default functions back; the hooks are
  // global and would otherwise reach later tests.
  void TearDown() override {
    WorldTest::TearDown();
    dtAllocSetCustom(nullptr, nullptr);
  }
};

TEST_F(NavAllocationTest, StepsWithCarvedObstaclesAndWalkingAgentsAllocateNothing) {
  GameObject* root = world().CreateGameObject("Level");
  auto* surface = root->AddComponent<NavMeshSurface>();
  GameObject* floor = world().CreateGameObject("Floor", root->transform());
  // Half the box's height of 1 below zero, which puts the walkable top at y = 0, where the agents
  // start.
  floor->transform()->SetPosition({0, -0.5f, 0});
  floor->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
  ASSERT_TRUE(surface->BuildNavMesh());
  std::vector<NavMeshObstacle*> obstacles;
  for (float x : {-6.0f, 0.0f, 6.0f}) {
    GameObject* go = world().CreateGameObject("Block");
    go->transform()->SetPosition({x, 1, 0});
    auto* o = go->AddComponent<NavMeshObstacle>();
    o->size = {3, 2, 1};
    obstacles.push_back(o);
  }
  std::vector<NavMeshAgent*> agents;
  for (int i = 0; i < 6; ++i) {
    GameObject* go = world().CreateGameObject("Agent");
    // Starts at x = -10, -6, -2, 2, 6 and 10. Those at -6 and 6 face a block head on and have to
    // walk round it.
    go->transform()->SetPosition({-10.0f + 4.0f * static_cast<float>(i), 0, -12});
    agents.push_back(go->AddComponent<NavMeshAgent>());
  }
  Frames(5);
  obstacles[1]->SetEnabled(false);  // carved, then taken out again
  for (NavMeshAgent* a : agents) ASSERT_TRUE(a->SetDestination(a->transform()->position() + Vector3(0, 0, 24)));
  // Path requests and the re-carving after the disabled block settle here, before the count.
  Frames(30);

  CountAllocations counter;
  const long detourBefore = gDetourAllocations;
  Frames(120);
  EXPECT_EQ(counter.count(), 0);
  EXPECT_EQ(gDetourAllocations - detourBefore, 0);
  // From z = -12 this asks for more than six units of progress, so the zero counts come from
  // agents that were really moving.
  for (NavMeshAgent* a : agents) EXPECT_GT(a->transform()->position().z, -6.0f) << "they walked";
}

}  // namespace
