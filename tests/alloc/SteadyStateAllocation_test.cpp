// Per-frame paths that must allocate nothing once warmed up.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "combat/GamePlay/Data/SpotData.h"
#include "combat/GamePlay/Scripts/Battlefield/BattleSpot.h"
#include "combat/GamePlay/Scripts/Camera/CameraSystem.h"
#include "combat/GamePlay/Scripts/Utils/CompoundCollider/CompoundColliderTrigger.h"
#include "engine/anim/Animator.h"
#include "engine/core/BlockPool.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/tween/Tween.h"
#include "tests/alloc/AllocationCounter.h"
#include "tests/support/TestWorld.h"

namespace {

using namespace Engine;
using namespace Ravik::GamePlay::CompoundCollider;
using Korvane::Testing::WorldTest;

using Korvane::Testing::CountAllocations;

using SteadyStateAllocationTest = WorldTest;

// Runs small pieces of the engine and the game to a steady state, then counts allocations while
// they repeat: compound trigger reports, a wave timer with the camera follow, a playing animator,
// and tweens with routines. Each of these tests also checks that its subject did its work, since
// an idle one would allocate nothing either. The last test covers the block pool directly, by
// taking, writing and returning memory.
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
  // Only the stay callback is given; the other two slots are left empty.
  compound->Setup({}, {}, [&stays](Collider*) { ++stays; });
  compound->fireOnTriggerStayEvent = true;
  // The probe at 0.75 spans x 0.35 to 1.15, midway between the two children, while the other two
  // sit right on a child.
  for (float x : {0.75f, 0.0f, 1.5f}) {
    auto* probe = world().CreateGameObject("Probe")->AddComponent<BoxCollider>();
    probe->SetSize({0.8f, 0.8f, 0.8f});
    probe->transform()->SetPosition({x, 0, 0});
  }
  // These ticks let physics find the contacts. The counted part then calls FixedUpdate directly,
  // so the physics step is not part of the measurement.
  for (int i = 0; i < 3; ++i) world().Tick(0.02f);
  ASSERT_GT(stays, 0);

  stays = 0;
  long allocations = 0;
  {
    CountAllocations counter;
    for (int i = 0; i < 10; ++i) compound->FixedUpdate();
    allocations = counter.count();
  }
  // Ten calls with three probes give 30, one report per probe and call, however many children a
  // probe touches.
  EXPECT_EQ(stays, 30);
  EXPECT_EQ(allocations, 0);
}

TEST_F(SteadyStateAllocationTest, ARunningWaveTimerAndTheCameraFollowAllocateNothing) {
  auto data = std::make_shared<Data::SpotData>();
  data->waveList.resize(2);
  data->waveList[0].autoEndTime = 1000;
  auto* spot = world().CreateGameObject("Spot")->AddComponent<Ravik::GamePlay::BattleSpot>();
  spot->SetupRuntimeData(0, data);
  // Sixty frames are about one second, so a limit of 1000 keeps the wave from ending inside the
  // count.
  spot->waveEndTimeCount = 1000.0f;
  auto* cs = world().CreateGameObject("Cameras")->AddComponent<Ravik::GamePlay::CameraSystem>();
  cs->gamePlayBaseCamera = world().CreateGameObject("Base")->AddComponent<Camera>();
  cs->gamePlayUICamera = world().CreateGameObject("UI")->AddComponent<Camera>();
  world().Tick(1.0f / 60.0f);  // the timer's line is written once per wave
  long allocations = 0;
  {
    CountAllocations counter;
    for (int i = 0; i < 60; ++i) {
      // The field of view cycles through 40 to 44, so LateUpdate meets a changed value in every
      // frame instead of an unchanged one.
      cs->gamePlayBaseCamera->fieldOfView = 40.0f + static_cast<float>(i % 5);
      spot->Update();
      cs->LateUpdate();
    }
    allocations = counter.count();
  }
  EXPECT_GT(spot->waveTimer, 0.0f);
  EXPECT_EQ(allocations, 0);
}

// Counts its state updates, which lets the test prove that the animator advanced in each counted
// frame.
class CountingBehaviour : public StateMachineBehaviour {
 public:
  using Extends = Engine::Extends<CountingBehaviour, StateMachineBehaviour>;
  int updates = 0;
  void OnStateUpdate(Animator&, const AnimatorStateInfo&, int) override { ++updates; }
};

TEST_F(SteadyStateAllocationTest, FramesOfAPlayingAnimatorAllocateNothing) {
  RegisterAnimClasses();
  // The name must match the behaviour type in the JSON below, because the controller refers to the
  // class by that string.
  ClassRegistry::Register<CountingBehaviour>("Test.Alloc.CountingBehaviour");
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
      // Speed rises from 1 to 1.59, so the second of ticks plays about 1.3 seconds of the
      // half-second clip. The loop therefore wraps inside the count, root motion included.
      animator->SetFloat("Speed", 1.0f + 0.01f * static_cast<float>(i));
      world().Tick(1.0f / 60.0f);
    }
    allocations = counter.count();
  }
  EXPECT_EQ(behaviour->updates - before, 60);
  EXPECT_EQ(allocations, 0);
}

// A tween and a short routine started again every frame (a target pie pulsing at each enemy
// attack, a hit box waiting for the physics step) run on pooled blocks.
class Waiter : public Component {
 public:
  int ended = 0;
  // The number rises only after both waits have passed, so it counts finished routines and not
  // started ones.
  Routine WaitAStep() {
    co_await NextFixedStep{};
    co_await EndOfFrame{};
    ++ended;
  }
};

TEST_F(SteadyStateAllocationTest, TweensAndRoutinesRestartedEveryFrameAllocateNothing) {
  GameObject* go = world().CreateGameObject("Pie");
  auto* waiter = go->AddComponent<Waiter>();
  Tweener pulse;
  auto frame = [&](int i) {
    // The previous tween lasts a second but is replaced each frame. Without the kill, tweens on
    // the same transform would pile up and the pool would keep growing.
    pulse.Kill();
    pulse = Tween::Scale(go->transform(), Vector3{1.4f, 1, 1.4f}, 1).SetEase(Ease::EaseOutElastic).SetTarget(waiter);
    if (i % 3 == 0) waiter->StartCoroutine(waiter->WaitAStep());
    world().Tick(1.0f / 60.0f);
  };
  for (int i = 0; i < 30; ++i) frame(i);
  const int ended = waiter->ended;
  long allocations = 0;
  {
    CountAllocations counter;
    for (int i = 0; i < 60; ++i) frame(i);
    allocations = counter.count();
  }
  // Frames 0, 3 up to 57 start twenty routines. One fewer is accepted because the last may still
  // be waiting for a physics step when the loop ends.
  EXPECT_GE(waiter->ended - ended, 19);
  EXPECT_GT(go->transform()->localScale().x, 1.0f) << "the pulse plays";
  EXPECT_EQ(allocations, 0);
}

// Blocks of every size class, beyond the largest and over-aligned ones come back whole.
TEST(BlockPoolTest, BlocksOfAnySizeAndAlignmentRoundTrip) {
  struct alignas(64) Wide {
    unsigned char bytes[200];
  };
  // The sizes straddle 64 and 4096 by one byte, to catch rounding errors at those bounds.
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{64}, std::size_t{65}, std::size_t{4096},
                           std::size_t{4097}, std::size_t{100000}}) {
    void* a = BlockPool::Take(size);
    ASSERT_TRUE(a);
    // The last byte is written to show that the whole block is usable. Size zero is skipped, since
    // size - 1 would wrap around.
    if (size) static_cast<unsigned char*>(a)[size - 1] = 7;
    // The block goes back with the same size it was taken with, as the pool is told the size on
    // both calls.
    BlockPool::Give(a, size);
  }
  PoolAllocator<Wide> wide;
  Wide* w = wide.allocate(3);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(w) % 64, 0u);
  // Alignment pads each Wide from 200 to 256 bytes, so this writes at offset 711 of the 768 taken.
  w[2].bytes[199] = 1;
  wide.deallocate(w, 3);
  // A dropped shared object's block serves the next one of its size.
  auto first = MakePooledShared<std::string>("first");
  // The address is kept for comparison only; after the reset it must not be read through.
  const void* block = first.get();
  first.reset();
  auto second = MakePooledShared<std::string>("second");
  EXPECT_EQ(static_cast<const void*>(second.get()), block);
  EXPECT_EQ(*second, "second");
}

}  // namespace
