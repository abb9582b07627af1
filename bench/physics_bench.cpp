#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"

namespace {

class ContactCounter : public Engine::Component {
 public:
  long long* count = nullptr;
  void OnTriggerEnter(Engine::Collider*) override { ++*count; }
  void OnTriggerExit(Engine::Collider*) override { ++*count; }
};

// One frame with one fixed step: 60 trigger volumes moving among 200 static boxes.
void BM_PhysicsStep(benchmark::State& state) {
  Engine::World world;
  const int statics = 200, movers = 60;
  for (int i = 0; i < statics; ++i) {
    auto* go = world.CreateGameObject("wall");
    go->transform()->SetPosition({(i % 20) * 5.0f, 0.0f, (i / 20) * 5.0f});
    go->AddComponent<Engine::BoxCollider>()->SetSize({2, 2, 2});
  }
  long long events = 0;
  std::vector<Engine::Transform*> moving;
  for (int i = 0; i < movers; ++i) {
    auto* go = world.CreateGameObject("hit");
    auto* c = go->AddComponent<Engine::SphereCollider>();
    c->SetIsTrigger(true);
    c->SetRadius(1.0f);
    go->AddComponent<ContactCounter>()->count = &events;
    moving.push_back(go->transform());
  }
  int frame = 0;
  auto place = [&] {
    for (int i = 0; i < movers; ++i) {
      const float phase = frame * 0.02f + i * 0.37f;
      const float cx = (i % 10) * 10.0f, cz = (i / 10) * 8.0f;
      moving[static_cast<size_t>(i)]->SetPosition({cx + 4.0f * std::cos(phase), 0.0f, cz + 4.0f * std::sin(phase)});
    }
    ++frame;
  };
  place();
  world.Tick(0.02f);
  for (auto _ : state) {
    place();
    world.Tick(0.02f);
  }
  state.counters["contacts"] = Engine::PhysicsWorld::Of(world).contactCount();
  state.counters["events/frame"] = static_cast<double>(events) / static_cast<double>(frame);
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

// A ray and a sphere cast across the same field.
void BM_PhysicsQueries(benchmark::State& state) {
  Engine::World world;
  for (int i = 0; i < 200; ++i) {
    auto* go = world.CreateGameObject("wall");
    go->transform()->SetPosition({(i % 20) * 5.0f, 0.0f, (i / 20) * 5.0f});
    go->AddComponent<Engine::BoxCollider>()->SetSize({2, 2, 2});
  }
  world.Tick(0.02f);
  int i = 0;
  for (auto _ : state) {
    Engine::RaycastHit hit;
    const float x = static_cast<float>(i++ % 100);
    benchmark::DoNotOptimize(Engine::Physics::Raycast({x, 0.5f, -5}, {0, 0, 1}, hit));
    benchmark::DoNotOptimize(Engine::Physics::SphereCast({x, 0.5f, -5}, 0.5f, {0, 0, 1}, hit));
  }
}
BENCHMARK(BM_PhysicsQueries)->Unit(benchmark::kMicrosecond);

}  // namespace
