// Per-frame paths that must allocate nothing once warmed up. This binary replaces the global
// operator new to count allocations made while a CountAllocations scope is open.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

#include "combat/GamePlay/Scripts/Utils/CompoundCollider/CompoundColliderTrigger.h"
#include "engine/anim/Animator.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "tests/support/TestWorld.h"

namespace {
thread_local bool g_counting = false;
thread_local long g_allocations = 0;
}  // namespace

namespace {
void* Allocate(std::size_t size, std::size_t alignment = 0) noexcept {
  if (g_counting) ++g_allocations;
  if (size == 0) size = 1;
  if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
  return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}
void* AllocateOrThrow(std::size_t size, std::size_t alignment = 0) {
  if (void* p = Allocate(size, alignment)) return p;
  throw std::bad_alloc();
}
}  // namespace

// Every form, so that no allocation bypasses the count and every pair meets its own kind.
void* operator new(std::size_t n) { return AllocateOrThrow(n); }
void* operator new[](std::size_t n) { return AllocateOrThrow(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new(std::size_t n, std::align_val_t a) { return AllocateOrThrow(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return AllocateOrThrow(n, static_cast<std::size_t>(a)); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Allocate(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Allocate(n, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using namespace Engine;
using namespace Ravik::GamePlay::CompoundCollider;
using Korvane::Testing::WorldTest;

class CountAllocations {
 public:
  CountAllocations() {
    g_allocations = 0;
    g_counting = true;
  }
  ~CountAllocations() { g_counting = false; }
  long count() const { return g_allocations; }
};

using SteadyStateAllocationTest = WorldTest;

TEST_F(SteadyStateAllocationTest, CompoundStayReportsReuseTheirSnapshot) {
  GameObject* root = world().CreateGameObject("Compound");
  auto* compound = root->AddComponent<CompoundColliderTrigger>();
  for (float x : {0.0f, 1.5f}) {
    GameObject* go = world().CreateGameObject("Child", root->transform());
    go->transform()->SetLocalPosition({x, 0, 0});
    go->AddComponent<BoxCollider>()->SetIsTrigger(true);
    compound->childColliderList.emplace_back(go->AddComponent<CompoundColliderTriggerChild>());
  }
  int stays = 0;
  compound->Setup({}, {}, [&stays](Collider*) { ++stays; });
  compound->fireOnTriggerStayEvent = true;
  for (float x : {0.75f, 0.0f, 1.5f}) {
    auto* probe = world().CreateGameObject("Probe")->AddComponent<BoxCollider>();
    probe->SetSize({0.8f, 0.8f, 0.8f});
    probe->transform()->SetPosition({x, 0, 0});
  }
  for (int i = 0; i < 3; ++i) world().Tick(0.02f);
  ASSERT_GT(stays, 0);

  stays = 0;
  long allocations = 0;
  {
    CountAllocations counter;
    for (int i = 0; i < 10; ++i) compound->FixedUpdate();
    allocations = counter.count();
  }
  EXPECT_EQ(stays, 30);
  EXPECT_EQ(allocations, 0);
}

class CountingBehaviour : public StateMachineBehaviour {
 public:
  int updates = 0;
  void OnStateUpdate(Animator&, const AnimatorStateInfo&, int) override { ++updates; }
};

TEST_F(SteadyStateAllocationTest, FramesOfAPlayingAnimatorAllocateNothing) {
  RegisterAnimClasses();
  ClassRegistry::Register<CountingBehaviour, StateMachineBehaviour>("Test.Alloc.CountingBehaviour");
  auto controller = AnimatorController::Parse(R"({"name": "Loop",
    "parameters": [{"name": "Speed", "type": "Float", "default": 1}],
    "clips": [{"name": "Walk", "length": 0.5, "loop": true,
               "rootMotion": {"z": {"keys": [[0, 0, 1, 1], [0.5, 0.5, 1, 1]]}}}],
    "layers": [{"name": "Base Layer", "defaultState": "Walk",
      "states": [{"name": "Walk", "clip": "Walk", "speedParameter": "Speed",
                  "behaviours": [{"type": "Test.Alloc.CountingBehaviour"}]}]}]})");
  ASSERT_TRUE(controller);
  auto* animator = world().CreateGameObject("Walker")->AddComponent<Animator>();
  animator->SetRuntimeAnimatorController(controller);
  animator->applyRootMotion = true;
  for (int i = 0; i < 5; ++i) world().Tick(1.0f / 60.0f);
  auto* behaviour = animator->GetBehaviour<CountingBehaviour>();
  ASSERT_TRUE(behaviour);

  const int before = behaviour->updates;
  long allocations = 0;
  {
    CountAllocations counter;
    for (int i = 0; i < 60; ++i) {
      animator->SetFloat("Speed", 1.0f + 0.01f * static_cast<float>(i));
      world().Tick(1.0f / 60.0f);
    }
    allocations = counter.count();
  }
  EXPECT_EQ(behaviour->updates - before, 60);
  EXPECT_EQ(allocations, 0);
}

}  // namespace
