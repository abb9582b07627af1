#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"

namespace {

using namespace Engine;

void AddBox(World& w, Transform* parent, Vector3 center, Vector3 size) {
  GameObject* go = w.CreateGameObject("Box", parent);
  go->transform()->SetPosition(center);
  go->AddComponent<BoxCollider>()->SetSize(size);
}

// The sample arena: a 20 x 20 floor, a wall, a raised platform and two pillars.
NavMeshSurface* MakeArena(World& w) {
  GameObject* root = w.CreateGameObject("Arena");
  auto* surface = root->AddComponent<NavMeshSurface>();
  AddBox(w, root->transform(), {0, -0.5f, 0}, {20, 1, 20});
  AddBox(w, root->transform(), {0, 1, 0}, {10, 2, 1});
  AddBox(w, root->transform(), {6, 0.75f, 5}, {4, 1.5f, 4});
  AddBox(w, root->transform(), {-6, 1, 5}, {1.5f, 2, 1.5f});
  AddBox(w, root->transform(), {-3, 1, -6}, {1.5f, 2, 1.5f});
  return surface;
}

// Run-time bake of the arena, collection of its colliders included.
void BM_NavMeshBakeArena(benchmark::State& state) {
  World world;
  NavMeshSurface* surface = MakeArena(world);
  for (auto _ : state) {
    if (!surface->BuildNavMesh()) state.SkipWithError("bake failed");
  }
  state.counters["polygons"] = static_cast<double>(surface->navMeshData()->polygonCount());
}
BENCHMARK(BM_NavMeshBakeArena)->Unit(benchmark::kMillisecond);

// One frame of N agents walking across the arena, avoiding each other.
void BM_NavAgentsStep(benchmark::State& state) {
  World world;
  MakeArena(world)->BuildNavMesh();
  const int n = static_cast<int>(state.range(0));
  std::vector<NavMeshAgent*> agents;
  for (int i = 0; i < n; ++i) {
    GameObject* go = world.CreateGameObject("Agent");
    go->transform()->SetPosition({-8.0f + static_cast<float>(i % 8) * 2.0f, 0, -8.0f + static_cast<float>(i / 8) * 1.2f});
    agents.push_back(go->AddComponent<NavMeshAgent>());
  }
  int frame = 0;
  for (auto _ : state) {
    // New crossing destinations every two seconds, so the agents keep walking.
    if (frame++ % 120 == 0)
      for (int i = 0; i < n; ++i) {
        const float side = (frame / 120) % 2 == 0 ? 8.0f : -8.0f;
        agents[static_cast<size_t>(i)]->SetDestination({-side, 0, -8.0f + static_cast<float>(i % 6) * 1.5f});
      }
    world.Tick(1.0f / 60.0f);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_NavAgentsStep)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

// One navigation step that carves a gate switched on or off just before it (the tiles it
// touches are rebuilt), with 10 agents walking.
void BM_NavObstacleSwitchStep(benchmark::State& state) {
  World world;
  MakeArena(world)->BuildNavMesh();
  GameObject* gate = world.CreateGameObject("Gate");
  gate->transform()->SetPosition({7.5f, 1, 0});
  gate->AddComponent<NavMeshObstacle>()->size = {5, 2, 1};
  std::vector<NavMeshAgent*> agents;
  for (int i = 0; i < 10; ++i) {
    GameObject* go = world.CreateGameObject("Agent");
    go->transform()->SetPosition({-8.0f + static_cast<float>(i % 8) * 2.0f, 0, -8.0f + static_cast<float>(i / 8) * 1.2f});
    agents.push_back(go->AddComponent<NavMeshAgent>());
    agents.back()->SetDestination({8.0f - static_cast<float>(i % 8) * 2.0f, 0, 8});
  }
  bool on = true;
  for (auto _ : state) {
    on = !on;
    gate->SetActive(on);
    world.Tick(1.0f / 60.0f);
  }
}
BENCHMARK(BM_NavObstacleSwitchStep)->Unit(benchmark::kMicrosecond);

}  // namespace
