/*
 * Times physics steps and queries in small generated worlds: trigger spheres circling over a grid
 * of boxes, a denser field with many ignored pairs, and casts down rows of walls. The two step
 * benchmarks share one driver, which has a callable reposition the movers before each tick and
 * runs one untimed step first. Each callable advances its own frame number, so the motion depends
 * on the step count and not on the machine's speed. Scene building stays outside the timed loops.
 */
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
  // Enters and exits add to one total, so a sphere that enters and then leaves a box counts two.
  // The pointer must be set before the first step.
  void OnTriggerEnter(Engine::Collider*) override { ++*count; }
  void OnTriggerExit(Engine::Collider*) override { ++*count; }
};

// One step to settle, then one measured step per iteration, each after `place` moves the movers.
template <class Place>
void StepWhileMoving(benchmark::State& state, Engine::World& world, Place& place) {
  place();
  world.Tick(0.02f);
  for (auto _ : state) {
    place();
    world.Tick(0.02f);
  }
}

// One frame with one fixed step: 60 trigger volumes moving among 200 static boxes.
void BM_PhysicsStep(benchmark::State& state) {
  Engine::World world;
  const int statics = 200, movers = 60;
  for (int i = 0; i < statics; ++i) {
    auto* go = world.CreateGameObject("wall");
    // Integer division picks the row: wall 47 is column 7 of row 2, at (35, 0, 10).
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
      // Each mover runs 0.37 rad ahead of the one before, so they don't all cross box edges in the
      // same step.
      const float phase = frame * 0.02f + i * 0.37f;
      const float cx = (i % 10) * 10.0f, cz = (i / 10) * 8.0f;
      moving[static_cast<size_t>(i)]->SetPosition({cx + 4.0f * std::cos(phase), 0.0f, cz + 4.0f * std::sin(phase)});
    }
    ++frame;
  };
  StepWhileMoving(state, world, place);
  state.counters["contacts"] = Engine::PhysicsWorld::Of(world).contactCount();
  // The frame number includes the settling step, whose events are in the total too: 1000
  // iterations divide by 1001.
  state.counters["events/frame"] = static_cast<double>(events) / static_cast<double>(frame);
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

// Hit boxes among hurt boxes, as in a battle: 100 trigger spheres circling among 40 resting
// boxes, each sphere ignoring the boxes it has touched, so the ignored pairs number thousands
// and most broadphase pairs are ignored ones.
void BM_PhysicsStepIgnoredPairs(benchmark::State& state) {
  Engine::World world;
  std::vector<Engine::Collider*> boxes;
  for (int i = 0; i < 40; ++i) {
    auto* go = world.CreateGameObject("hurt");
    go->transform()->SetPosition({(i % 8) * 3.0f, 0.0f, (i / 8) * 3.0f});
    auto* c = go->AddComponent<Engine::BoxCollider>();
    c->SetSize({1.5f, 2, 1.5f});
    boxes.push_back(c);
  }
  std::vector<Engine::Transform*> moving;
  for (int i = 0; i < 100; ++i) {
    auto* go = world.CreateGameObject("hit");
    auto* c = go->AddComponent<Engine::SphereCollider>();
    c->SetIsTrigger(true);
    c->SetRadius(0.5f);
    // The stride is 1, 2 or 3 by sphere index, so a sphere ignores 40, 20 or 14 boxes; over 100
    // spheres that makes 1360 + 660 + 462 = 2482 pairs, fixed before the first step.
    for (size_t b = 0; b < boxes.size(); b += 1 + static_cast<size_t>(i % 3)) Engine::Physics::IgnoreCollision(c, boxes[b]);
    moving.push_back(go->transform());
  }
  int frame = 0;
  auto place = [&] {
    for (int i = 0; i < 100; ++i) {
      const float phase = frame * 0.03f + i * 0.61f;
      // The path is centred on the box grid, which spans 0 to 21 by 0 to 12, and its reach of 9
      // and 5 keeps every sphere centre inside it.
      moving[static_cast<size_t>(i)]->SetPosition({10.5f + 9.0f * std::cos(phase), 0.0f, 6.0f + 5.0f * std::sin(phase * 1.3f)});
    }
    ++frame;
  };
  StepWhileMoving(state, world, place);
  state.counters["contacts"] = Engine::PhysicsWorld::Of(world).contactCount();
}
BENCHMARK(BM_PhysicsStepIgnoredPairs)->Unit(benchmark::kMicrosecond);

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
    // Cycles through 0 to 99, so some casts run down a wall column (x = 5) and others start beyond
    // the last one at 95.
    const float x = static_cast<float>(i++ % 100);
    benchmark::DoNotOptimize(Engine::Physics::Raycast({x, 0.5f, -5}, {0, 0, 1}, hit));
    benchmark::DoNotOptimize(Engine::Physics::SphereCast({x, 0.5f, -5}, 0.5f, {0, 0, 1}, hit));
  }
}
BENCHMARK(BM_PhysicsQueries)->Unit(benchmark::kMicrosecond);

}  // namespace
