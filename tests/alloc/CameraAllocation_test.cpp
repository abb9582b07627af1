// The battle camera's frame: the orbit step and the virtual cameras allocate nothing.
#include <gtest/gtest.h>

#include "Programme/GamePlay/Scripts/CameraController/OrbitCameraController.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/VirtualCamera.h"
#include "tests/alloc/AllocationCounter.h"
#include "tests/support/TestWorld.h"

namespace {

using namespace Engine;
using Korvane::Testing::CountAllocations;
using CameraAllocationTest = Korvane::Testing::WorldTest;

// After three whole world ticks as warm-up, the counted loop calls the orbit step and the camera
// system by hand, so the count holds just these two and the target's move.
TEST_F(CameraAllocationTest, AnOrbitingRigWithAShakeAllocatesNothingPerFrame) {
  GameObject* out = world().CreateGameObject("Output");
  out->AddComponent<Camera>();
  out->AddComponent<VirtualCameraBrain>();
  Transform* target = world().CreateGameObject("Target")->transform();
  GameObject* groupObject = world().CreateGameObject("Group");
  auto* group = groupObject->AddComponent<CameraTargetGroup>();
  group->AddMember(target, 1, 0);
  auto* lock = world().CreateGameObject("Lock")->AddComponent<VirtualCamera>();
  // Follows the target through the group, while the free camera follows it directly, so both ways
  // of following are exercised.
  lock->follow = groupObject->transform();
  lock->lookAt = target;
  auto* free = world().CreateGameObject("Free")->AddComponent<VirtualCamera>();
  free->body = VirtualCamera::BodyType::OrbitalTransposer;
  free->follow = target;
  free->lookAt = target;
  auto* orbit = world().CreateGameObject("Orbit")->AddComponent<Ravik::GamePlay::OrbitCameraController>();
  orbit->freeVCam = free;
  VirtualCameraSystem& system = VirtualCameraSystem::Of(world());
  system.GenerateImpulse({0, 0.2f, 0}, 100);
  // A total of 3600 over 100 is far more than the roughly one second of frames below uses up, so
  // the orbit is still turning when the count ends.
  orbit->EnableFreeCamLastingOrbit_TotalAngleInTime(3600, 100);
  for (int i = 0; i < 3; ++i) world().Tick(1.0f / 60.0f);

  long allocations = 0;
  {
    CountAllocations counter;
    for (int i = 0; i < 60; ++i) {
      // Moves from 0 to 5.9 along x, giving the cameras a new position to work out in each frame.
      target->SetPosition({0.1f * i, 0, 0});
      orbit->Update();
      system.Step(1.0f / 60.0f);
    }
    allocations = counter.count();
  }
  EXPECT_EQ(allocations, 0);
  // Shows that the orbit did turn the free camera; an idle rig would also allocate nothing.
  EXPECT_GT(free->heading, 0.0f);
}

}  // namespace
