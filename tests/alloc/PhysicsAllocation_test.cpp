// The physics fixed step allocates nothing once its lists are at size.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "tests/alloc/AllocationCounter.h"
#include "tests/support/TestWorld.h"

namespace {

using namespace Engine;
using Korvane::Testing::CountAllocations;
using Korvane::Testing::WorldTest;

constexpr float kStep = 0.02f;
constexpr int kPeriod = 50;  // steps of one back-and-forth

struct Tally {
  int enters = 0, exits = 0;
};

class TriggerTally : public Component {
 public:
  Tally* tally = nullptr;
  void OnTriggerEnter(Collider*) override { ++tally->enters; }
  void OnTriggerExit(Collider*) override { ++tally->exits; }
};

// Sweeps its object along x and back once per period.
class Sweeper : public Component {
 public:
  Vector3 base;
  float reach = 3;
  int step = 0;
  void FixedUpdate() override {
    ++step;
    const float phase = 6.2831853f * static_cast<float>(step % kPeriod) / kPeriod;
    transform()->SetPosition(base + Vector3(reach * std::sin(phase), 0, 0));
  }
};

using PhysicsAllocationTest = WorldTest;

TEST_F(PhysicsAllocationTest, AFixedStepWithRestingAndMovingTriggersAllocatesNothing) {
  Tally tally;
  auto tallied = [&](const char* name, Vector3 at) {
    GameObject* go = world().CreateGameObject(name);
    go->transform()->SetPosition(at);
    go->AddComponent<TriggerTally>()->tally = &tally;
    return go;
  };
  world().CreateGameObject("Floor")->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
  // Capsule triggers resting on the floor, a row of them.
  for (int i = 0; i < 6; ++i) {
    auto* capsule = tallied("Resting", {-5.0f + 2.0f * i, 1.4f, 0})->AddComponent<CapsuleCollider>();
    capsule->SetIsTrigger(true);
    capsule->SetRadius(0.4f);
  }
  // Box, sphere and capsule triggers sweeping through the row: enters and exits every period.
  for (int i = 0; i < 3; ++i) {
    GameObject* go = tallied("Moving", {-1.0f + i, 1.2f, 0.3f * i});
    Collider* c = i == 0   ? static_cast<Collider*>(go->AddComponent<BoxCollider>())
                  : i == 1 ? static_cast<Collider*>(go->AddComponent<SphereCollider>())
                           : static_cast<Collider*>(go->AddComponent<CapsuleCollider>());
    c->SetIsTrigger(true);
    go->transform()->SetRotation(Quaternion::Euler({0, 30.0f * i, 0}));
    auto* sweeper = go->AddComponent<Sweeper>();
    sweeper->base = go->transform()->position();
    sweeper->reach = 4 + i;
  }
  // A falling body comes to rest on the floor.
  GameObject* body = tallied("Body", {12, 3, 0});
  body->AddComponent<SphereCollider>();
  body->AddComponent<Rigidbody>();

  for (int i = 0; i < 2 * kPeriod; ++i) world().Tick(kStep);
  tally = {};
  long allocations = 0;
  {
    CountAllocations counter;
    for (int i = 0; i < 2 * kPeriod; ++i) world().Tick(kStep);
    allocations = counter.count();
  }
  EXPECT_GT(tally.enters, 10);
  EXPECT_GT(tally.exits, 10);
  EXPECT_EQ(allocations, 0);
}

}  // namespace
