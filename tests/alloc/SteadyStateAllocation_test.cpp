// Per-frame paths that must allocate nothing once warmed up.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

#include "combat/GamePlay/Data/SpotData.h"
#include "combat/GamePlay/Scripts/Battlefield/BattleSpot.h"
#include "combat/GamePlay/Scripts/Camera/CameraSystem.h"
#include "combat/GamePlay/Scripts/Utils/CompoundCollider/CompoundColliderTrigger.h"
#include "engine/anim/Animator.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "tests/alloc/AllocationCounter.h"
#include "tests/support/TestWorld.h"

namespace {

using namespace Engine;
using namespace Ravik::GamePlay::CompoundCollider;
using Korvane::Testing::WorldTest;

using Korvane::Testing::CountAllocations;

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

TEST_F(SteadyStateAllocationTest, ARunningWaveTimerAndTheCameraFollowAllocateNothing) {
  auto data = std::make_shared<Data::SpotData>();
  data->waveList.resize(2);
  data->waveList[0].autoEndTime = 1000;
  auto* spot = world().CreateGameObject("Spot")->AddComponent<Ravik::GamePlay::BattleSpot>();
  spot->SetupRuntimeData(0, data);
  spot->waveEndTimeCount = 1000.0f;
  auto* cs = world().CreateGameObject("Cameras")->AddComponent<Ravik::GamePlay::CameraSystem>();
  cs->gamePlayBaseCamera = world().CreateGameObject("Base")->AddComponent<Camera>();
  cs->gamePlayUICamera = world().CreateGameObject("UI")->AddComponent<Camera>();
  world().Tick(1.0f / 60.0f);  // the timer's line is written once per wave
  long allocations = 0;
  {
    CountAllocations counter;
    for (int i = 0; i < 60; ++i) {
      cs->gamePlayBaseCamera->fieldOfView = 40.0f + static_cast<float>(i % 5);
      spot->Update();
      cs->LateUpdate();
    }
    allocations = counter.count();
  }
  EXPECT_GT(spot->waveTimer, 0.0f);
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
