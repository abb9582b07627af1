// The occlusion probes' frame: the camera probe, the dither raycaster and the overlap test
// allocate nothing once their lists are at size.
#include <gtest/gtest.h>

#include <memory>

#include "Programme/GamePlay/Scripts/CameraController/CameraHelpers.h"
#include "Programme/GamePlay/Scripts/OpaqueDither/OpaqueDither.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "tests/alloc/AllocationCounter.h"
#include "tests/support/TestWorld.h"

namespace {

using namespace Engine;
using namespace Ravik::GamePlay;
using Korvane::Testing::CountAllocations;
using PresentationProbeAllocationTest = Korvane::Testing::WorldTest;

// Three dithered boxes stand between a target at the origin and a camera at z 12. Forty warm-up
// rounds run the raycaster, the overlap checker and a world tick, then sixty rounds of the two
// probes alone are counted. The tick stays out of the counted part, so the zero speaks for Raycast
// and OnUpdate only.
TEST_F(PresentationProbeAllocationTest, ProbesAndTheOverlapTestAllocateNothingPerFrame) {
  Screen::SetSize(1000, 1000);
  auto* camera = world().CreateGameObject("Cam")->AddComponent<Camera>();
  camera->transform()->SetPosition({0, 0, 12});
  Transform* target = world().CreateGameObject("Target")->transform();
  for (float z : {4.0f, 6.0f, 8.0f}) {
    GameObject* go = world().CreateGameObject("Scenery");
    go->transform()->SetPosition({0, 0, z});
    go->AddComponent<BoxCollider>()->SetSize({4, 4, 0.2f});
    auto* filter = go->AddComponent<MeshFilter>();
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    filter->SetSharedMesh(mesh);
    auto* o = go->AddComponent<OpaqueDitherObject>();
    o->renderer = go->AddComponent<MeshRenderer>();
    o->meshFilter = filter;
  }
  auto* probe = world().CreateGameObject("Probe")->AddComponent<OpaqueDitherRaycaster>();
  probe->cam = camera;
  probe->target = target;
  auto* checker = world().CreateGameObject("Checker")->AddComponent<ScreenOverlapChecker>();
  checker->autoUpdate = false;
  checker->cam = camera;
  checker->target = target;
  checker->renderer = world().CreateGameObject("Box")->AddComponent<MeshRenderer>();
  // Warm up: the fades start, the lists reach their size.
  for (int i = 0; i < 40; ++i) {
    probe->Raycast();
    checker->OnUpdate();
    world().Tick(1.0f / 60.0f);
  }
  // The total lives outside the block because the expectations run after the counter has gone,
  // which keeps their own work out of the count.
  long allocations = 0;
  {
    CountAllocations counter;
    for (int i = 0; i < 60; ++i) {
      // The target creeps sideways, 0.059 at the last round, so each round works on a new position
      // yet stays behind boxes that are 4 wide.
      target->SetPosition({0.001f * i, 0, 0});
      probe->Raycast();
      checker->OnUpdate();
    }
    allocations = counter.count();
  }
  EXPECT_EQ(allocations, 0);
  // All three boxes must still be listed, otherwise a probe that hits nothing would pass with zero
  // allocations too.
  EXPECT_EQ(probe->opaqueDitherObjectList.size(), 3u);
}

}  // namespace
