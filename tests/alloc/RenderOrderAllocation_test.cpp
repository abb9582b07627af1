// What the window asks of the engine every frame (the cameras' order, each camera's visible
// renderers, the canvases with draw lists) reuses the caller's storage: nothing allocated.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UISystem.h"
#include "tests/alloc/AllocationCounter.h"
#include "tests/support/TestWorld.h"

namespace {

using namespace Engine;
using Korvane::Testing::CountAllocations;
using RenderOrderAllocationTest = Korvane::Testing::WorldTest;

// Builds a fixed scene of four cameras, forty boxes and three canvases, then asks for the drawing
// lists sixty times into the same three vectors. One call before the count lets the vectors grow.
// The contents are checked afterwards, so the lists must be both free of allocations and correctly
// ordered. Ties in depth and sorting order are there on purpose, because they show whether
// creation order is kept.
TEST_F(RenderOrderAllocationTest, TheFramesDrawingListsAllocateNothingAndKeepEqualsInCreationOrder) {
  RegisterUIClasses();
  Screen::SetSize(640, 360);
  auto camera = [&](const std::string& name, float depth) {
    auto* c = world().CreateGameObject(name)->AddComponent<Camera>();
    c->depth = depth;
    return c;
  };
  // Two bases at one depth keep their creation order; each is followed by its stack.
  Camera* battle = camera("Battle", 0);
  Camera* second = camera("Second", 0);
  Camera* first = camera("First", -1);
  Camera* ui = camera("UI", 5);
  ui->renderType = CameraRenderType::Overlay;
  // The overlay camera is drawn through the stack of its base, so it comes right after that camera
  // in the expected order and its own depth of 5 does not place it.
  second->cameraStack().Add(ui);

  auto mesh = std::make_shared<Mesh>("cube");
  // Two opposite corners are enough to give the mesh the extent of a unit cube.
  mesh->SetVertices({{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}});
  std::vector<Renderer*> made;
  for (int i = 0; i < 40; ++i) {
    GameObject* go = world().CreateGameObject("Box" + std::to_string(i));
    // The boxes spread over x -2 to 2 and z 10 to 49, box 7 for example at x 0 and z 17. All forty
    // are expected in the battle camera's list.
    go->transform()->SetPosition({static_cast<float>(i % 5) - 2.0f, 0, 10.0f + i});
    go->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
    auto* r = go->AddComponent<MeshRenderer>();
    r->sortingOrder = i % 3 == 0 ? -1 : 0;  // many ties
    made.push_back(r);
  }
  world().CreateGameObject("Behind")->transform()->SetPosition({0, 0, -10});
  for (int i = 0; i < 3; ++i) {
    GameObject* root = world().CreateGameObject("Canvas" + std::to_string(i), nullptr, std::make_unique<RectTransform>());
    root->AddComponent<Canvas>();
    world().CreateGameObject("Image", root->transform(), std::make_unique<RectTransform>())->AddComponent<Image>();
  }
  // The world is not ticked again after this, so every later call to frame asks about the same
  // scene.
  world().Tick(1.0f / 60.0f);

  std::vector<Camera*> cameras;
  std::vector<Renderer*> visible;
  std::vector<Canvas*> canvases;
  UISystem* uiSystem = UISystem::Current();
  ASSERT_TRUE(uiSystem);
  auto frame = [&] {
    Camera::RenderOrder(cameras);
    for (Camera* c : cameras) c->VisibleRenderers(visible);
    // Each camera's call replaces what the vector held. Asking the battle camera last leaves its
    // list there for the comparison at the end.
    battle->VisibleRenderers(visible);
    uiSystem->SortingCanvases(canvases);
  };
  frame();  // the lists take their size once
  long allocations = 0;
  {
    CountAllocations counter;
    for (int i = 0; i < 60; ++i) frame();
    allocations = counter.count();
  }
  EXPECT_EQ(allocations, 0);

  EXPECT_EQ(cameras, (std::vector<Camera*>{first, battle, second, ui}));
  // Sorting order first (-1: boxes 0, 3, 6 ...), then creation.
  std::vector<Renderer*> expected;
  // Boxes 0, 3 up to 39 make fourteen entries with order -1, and the other twenty-six follow with
  // order 0.
  for (int i = 0; i < 40; i += 3) expected.push_back(made[static_cast<size_t>(i)]);
  for (int i = 0; i < 40; ++i)
    if (i % 3 != 0) expected.push_back(made[static_cast<size_t>(i)]);
  EXPECT_EQ(visible, expected);
  EXPECT_EQ(canvases.size(), 3u);
}

}  // namespace
