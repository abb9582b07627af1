/*
 * Tests the rendering side of the engine as recorded state, with no picture drawn: camera
 * projection and stacks, mesh and renderer bounds, materials, textures, particles, trails and
 * screen settings. Objects are made in the fixture's world, given settings, and then read back
 * directly or after the world has been advanced by a known time. Time matters for particles and
 * trails, and the expected moments follow from their durations and lifetimes. Screen, Time,
 * ClassRegistry and TextureRegistry are reached through static calls, so registry counts are
 * compared with values taken at the start.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/json/JSONNode.h"
#include "engine/render/Render.h"
#include "engine/render/TextureRegistry.h"
#include "engine/templates/Fields.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Korvane::Testing::WorldTest;

namespace {

// Compares each component with an absolute tolerance, 0.001 by default, because projections and
// rotations leave small rounding errors.
void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// ---------------------------------------------------------------------------
class CameraTest : public WorldTest {
 protected:
  Camera* MakeCamera(const std::string& name, float depth = 0.0f) {
    auto* cam = world().CreateGameObject(name)->AddComponent<Camera>();
    cam->depth = depth;
    return cam;
  }
};

TEST_F(CameraTest, PerspectiveProjectionAtConfiguredScreenSize) {
  Screen::SetSize(800, 600);
  Camera* cam = MakeCamera("Cam");
  cam->transform()->SetPosition({0, 1, -10});

  // Straight ahead lands in the middle, z the distance along forward.
  ExpectNear(cam->WorldToScreenPoint({0, 1, 0}), {400, 300, 10});
  // Half the vertical field of view up reaches the top edge; +X is to the right.
  const float up = 10.0f * std::tan(30.0f * Mathf::Deg2Rad);
  // Here up = 10 * tan(30°), about 5.774: the half height of a 60 degree view at distance 10. The
  // point therefore lands on the top edge, y = 600.
  ExpectNear(cam->WorldToScreenPoint({0, 1 + up, 0}), {400, 600, 10});
  // The half width is the half height times the aspect ratio, 5.774 * 800 / 600, or about 7.698,
  // which reaches the right edge at x = 800.
  ExpectNear(cam->WorldToScreenPoint({up * 800.0f / 600.0f, 1, 0}), {800, 300, 10});
  // Viewport coordinates run from 0 at the bottom to 1 at the top, whatever the pixel size, and z
  // stays a distance.
  ExpectNear(cam->WorldToViewportPoint({0, 1 - up, 0}), {0.5f, 0.0f, 10});

  // Screen size changes move the same point in pixels.
  Screen::SetSize(1600, 1200);
  // The aspect ratio is still 4:3, so the point stays on the middle of the top edge, which is now
  // (800, 1200).
  ExpectNear(cam->WorldToScreenPoint({0, 1 + up, 0}), {800, 1200, 10});
}

TEST_F(CameraTest, ScreenAndWorldRoundTripAndRays) {
  Screen::SetSize(1280, 720);
  Camera* cam = MakeCamera("Cam");
  cam->transform()->SetPosition({3, 8, -6});
  // Turning the camera on two axes and moving it off the origin keeps a mistake in one axis from
  // cancelling out.
  cam->transform()->SetEulerAngles({40, 25, 0});

  const Vector3 points[] = {{0, 0, 0}, {5, 1, 4}, {-4, 2, 10}, {3, 0, 20}};
  for (bool ortho : {false, true}) {
    SCOPED_TRACE(ortho ? "orthographic" : "perspective");
    cam->orthographic = ortho;
    // The z from WorldToScreenPoint is the depth, and the way back needs it: a pixel alone names a
    // whole line of points.
    for (Vector3 p : points) {
      Vector3 screen = cam->WorldToScreenPoint(p);
      ExpectNear(cam->ScreenToWorldPoint(screen), p);
      ExpectNear(cam->ViewportToWorldPoint(cam->WorldToViewportPoint(p)), p);
      // The ray through the point's pixel passes through the point.
      Ray ray = cam->ScreenPointToRay(screen);
      // The dot product gives how far along the ray the point lies. GetPoint at that distance is
      // the nearest spot on the ray, so it equals p only if the ray really passes through p.
      Vector3 toPoint = p - ray.origin;
      ExpectNear(ray.GetPoint(Vector3::Dot(toPoint, ray.direction)), p);
      // It starts on the near plane.
      EXPECT_NEAR(cam->WorldToScreenPoint(ray.origin).z, cam->nearClipPlane, 1e-3f);
    }
  }
  cam->orthographic = false;
  // (640, 360) is the middle of a 1280 by 720 screen, so this ray must run along the camera's
  // forward axis.
  Ray centre = cam->ScreenPointToRay({640, 360, 0});
  ExpectNear(centre.direction, cam->transform()->forward());
}

TEST_F(CameraTest, OrthographicSizeAndViewportRect) {
  Screen::SetSize(1000, 500);
  Camera* cam = MakeCamera("Cam");
  cam->orthographic = true;
  cam->orthographicSize = 5;
  // An orthographic size of 5 is half the height, so 10 units fill 500 pixels, or 50 pixels a
  // unit. The point (10, 5) is then 500 and 250 pixels from the centre, which is the top right
  // corner.
  ExpectNear(cam->WorldToScreenPoint({10, 5, 7}), {1000, 500, 7});
  // A right-half viewport maps the same view into the right half of the screen.
  cam->rect = Rect(0.5f, 0, 0.5f, 1);
  // The width is 0.5 * 1000. The centre of the view moves to 500 + 250 = 750, and the way back
  // must take off the same offset.
  EXPECT_EQ(cam->pixelWidth(), 500);
  ExpectNear(cam->WorldToScreenPoint({0, 0, 1}), {750, 250, 1});
  ExpectNear(cam->ScreenToWorldPoint({750, 250, 1}), {0, 0, 1});
}

TEST_F(CameraTest, StackInsertOrderRemoveAndDestroyedCameras) {
  Camera* base = MakeCamera("Base");
  Camera* existing = MakeCamera("Existing", 5);
  Camera* battle = MakeCamera("Battle");
  Camera* overlay = MakeCamera("Overlay");
  CameraStack& stack = base->cameraStack();
  stack.Add(existing);

  // The battle rig's set-up: below the first stacked camera, inserted in front of it.
  battle->depth = stack[0]->depth - 2;
  // With the existing camera at depth 5, battle gets 3 and overlay 4, so depth and stack order
  // agree here.
  overlay->depth = battle->depth + 1;
  stack.Insert(0, battle);
  // Index 1 is counted after the first insertion, which puts overlay between battle and existing.
  stack.Insert(1, overlay);
  EXPECT_EQ(stack.ToVector(), (std::vector<Camera*>{battle, overlay, existing}));
  EXPECT_FLOAT_EQ(battle->depth, 3);
  EXPECT_FLOAT_EQ(overlay->depth, 4);
  EXPECT_TRUE(stack.Contains(overlay));
  EXPECT_EQ(stack.IndexOf(existing), 2);

  // A camera is on the stack once: inserting it again moves it.
  stack.Insert(0, existing);
  EXPECT_EQ(stack.ToVector(), (std::vector<Camera*>{existing, battle, overlay}));

  // Remove reports whether the camera was on the stack, so the second call answers false and
  // changes nothing.
  EXPECT_TRUE(stack.Remove(battle));
  EXPECT_FALSE(stack.Remove(battle));
  EXPECT_FALSE(stack.Contains(battle));
  EXPECT_EQ(stack.Count(), 2);

  {
    // The three calls log one warning each, but the first still takes effect: index 9 on a stack
    // of two puts battle at the end.
    LogCapture log;
    stack.Insert(9, battle);  // past the end: appended, with a warning
    stack.Add(base);          // itself: refused
    stack.Add(nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning), 3);
  }
  EXPECT_EQ(stack.ToVector(), (std::vector<Camera*>{existing, overlay, battle}));

  // The stack is read one frame after Destroy, when the destroyed camera must have dropped out
  // without a call to Remove.
  Destroy(overlay->gameObject());
  Frames(1);
  EXPECT_EQ(stack.ToVector(), (std::vector<Camera*>{existing, battle}));
  // An index past the end gives null instead of reading outside the list.
  EXPECT_EQ(stack[5], nullptr);
}

TEST_F(CameraTest, MainAllCamerasAndRenderOrder) {
  Camera* ui = MakeCamera("UI", 10);
  Camera* world3d = MakeCamera("World", -1);
  Camera* overlayA = MakeCamera("OverlayA", 50);
  Camera* overlayB = MakeCamera("OverlayB", 60);
  Camera* loose = MakeCamera("Loose");
  // The two cameras left out, ui and world3d, keep the default type and are the base cameras in
  // the order below.
  for (Camera* c : {overlayA, overlayB, loose}) c->renderType = CameraRenderType::Overlay;
  // B is added before A although its depth is greater (60 against 50), so that stack order and
  // depth order differ and the test can tell which is used.
  world3d->cameraStack().Add(overlayB);
  world3d->cameraStack().Add(overlayA);

  EXPECT_EQ(Camera::main(), nullptr);
  ui->gameObject()->SetTag("MainCamera");
  world3d->gameObject()->SetTag("MainCamera");
  // Both carry the tag, and ui answers although world3d has the lower depth. Once ui is disabled
  // it is passed over and the other one answers.
  EXPECT_EQ(Camera::main(), ui);
  ui->SetEnabled(false);
  EXPECT_EQ(Camera::main(), world3d);

  // This list goes by depth, -1, 0, 50, 60, and includes overlays, even the one on no stack. The
  // disabled ui is left out.
  EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{world3d, loose, overlayA, overlayB}));
  ui->SetEnabled(true);
  // Base cameras by depth, each followed by its stack in stack order; a stray overlay and a
  // disabled overlay draw nothing.
  EXPECT_EQ(Camera::RenderOrder(), (std::vector<Camera*>{world3d, overlayB, overlayA, ui}));
  // An inactive object takes its camera out of the drawing order while it stays on the stack.
  overlayB->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::RenderOrder(), (std::vector<Camera*>{world3d, overlayA, ui}));
}

TEST_F(CameraTest, VisibleRenderersRespectFrustumAndCullingMask) {
  Camera* cam = MakeCamera("Cam");
  auto mesh = std::make_shared<Mesh>("cube");
  // Two opposite corners are enough to give the bounds of a unit cube; culling needs no triangles.
  mesh->SetVertices({{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}});
  // Each object gets its own filter and renderer but shares the one mesh, so the objects differ
  // only in place and layer.
  auto makeRenderer = [&](const std::string& name, Vector3 at, int layer) {
    GameObject* go = world().CreateGameObject(name);
    go->transform()->SetPosition(at);
    go->SetLayer(layer);
    go->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
    return go->AddComponent<MeshRenderer>();
  };
  MeshRenderer* front = makeRenderer("Front", {0, 0, 10}, 0);
  MeshRenderer* frontLate = makeRenderer("FrontLate", {1, 0, 12}, 0);
  makeRenderer("Behind", {0, 0, -10}, 0);
  makeRenderer("BeyondFar", {0, 0, 2000}, 0);
  MeshRenderer* ui = makeRenderer("Ui", {0, 0, 5}, 5);
  // FrontLate is farther away and created later, so only its lower sorting order can bring it to
  // the front of the list.
  frontLate->sortingOrder = -1;

  // The mask has one bit for each layer. Inverting 1 << 5 keeps every layer but 5, which hides Ui;
  // the plain value below keeps that layer alone. Behind and BeyondFar are on layer 0 and drop out
  // through the frustum.
  cam->cullingMask = ~(1 << 5);
  EXPECT_EQ(cam->VisibleRenderers(), (std::vector<Renderer*>{frontLate, front}));
  cam->cullingMask = 1 << 5;
  EXPECT_EQ(cam->VisibleRenderers(), (std::vector<Renderer*>{ui}));
  ui->SetEnabled(false);
  EXPECT_TRUE(cam->VisibleRenderers().empty());
}

// ---------------------------------------------------------------------------
class RenderBoundsTest : public WorldTest {};

TEST_F(RenderBoundsTest, WorldBoundsFollowTransformAndOverrides) {
  GameObject* go = world().CreateGameObject("Pie");
  auto mesh = std::make_shared<Mesh>("m");
  // The third vertex lies inside the box of the first two and does not change the bounds.
  mesh->SetVertices({{-1, 0, -0.5f}, {1, 2, 0.5f}, {0, 1, 0}});
  mesh->SetTriangles({0, 1, 2});
  go->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
  auto* r = go->AddComponent<MeshRenderer>();
  go->transform()->SetPosition({10, 0, 0});
  go->transform()->SetLocalScale({2, 2, 2});
  go->transform()->SetEulerAngles({0, 90, 0});

  // Local box: centre (0,1,0), extents (1,1,0.5); scaled by 2, then X and Z swapped.
  Bounds b = r->bounds();
  // The centre (0, 1, 0) doubles to (0, 2, 0), lies on the turning axis, and moves by 10 in x.
  ExpectNear(b.center, {10, 2, 0});
  ExpectNear(b.extents, {1, 2, 2});

  // A local override moves with the object; a world override is taken as it is.
  r->SetLocalBounds(Bounds({0, 0, 3}, {2, 2, 2}));
  // The centre (0, 0, 3) is scaled to (0, 0, 6), turned to (6, 0, 0) and moved by 10, giving 16.
  // The size of 2 means extents of 1, doubled by the scale.
  ExpectNear(r->bounds().center, {16, 0, 0});
  ExpectNear(r->bounds().extents, {2, 2, 2});
  r->SetBoundsOverride(Bounds({1, 2, 3}, {4, 4, 4}));
  // Neither the current transform nor the later move to x = -50 affects the world override, so
  // both comparisons can be exact.
  EXPECT_EQ(r->bounds(), Bounds({1, 2, 3}, {4, 4, 4}));
  go->transform()->SetPosition({-50, 0, 0});
  EXPECT_EQ(r->bounds(), Bounds({1, 2, 3}, {4, 4, 4}));
  r->ResetBounds();
  // ResetBounds removes the world override alone. The local one was still set beneath it and
  // applies again: -50 + 6 = -44.
  ExpectNear(r->bounds().center, {-44, 0, 0});
  r->ResetLocalBounds();
  // With both overrides gone the bounds come from the mesh again, whose centre is 2 above the
  // object.
  ExpectNear(r->bounds().center, {-50, 2, 0});

  // Rebuilding the mesh changes what the renderer reports.
  mesh->Clear();
  // The renderer is told nothing of this change; it shares the mesh and must report its current
  // box.
  mesh->SetVertices({{0, 0, 0}, {0, 0, 4}});
  ExpectNear(r->localBounds().center, {0, 0, 2});
}

TEST_F(RenderBoundsTest, MeshRefusesBadStreamsAndTriangles) {
  Mesh mesh("fill");
  mesh.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
  LogCapture log;
  // Three vertices allow the indices 0 to 2. Each of these four calls logs one error and leaves
  // the mesh without the data it was given.
  mesh.SetTriangles({0, 1, 3});  // past the vertices
  mesh.SetTriangles({0, 1});     // not whole triangles
  mesh.SetUV({{0, 0}});          // wrong length
  mesh.SetColors({Color::red(), Color::red()});
  EXPECT_EQ(log.Count(LogLevel::Error), 4);
  EXPECT_TRUE(mesh.triangles().empty());
  EXPECT_TRUE(mesh.uv().empty());

  mesh.SetTriangles({0, 1, 2});
  mesh.SetColors({Color::red(), Color::red(), Color::red()});
  // The triangles still use index 2, so one vertex cannot serve them. The call is refused whole
  // and the count stays at 3.
  mesh.SetVertices({{0, 0, 0}});  // fewer vertices than the triangles use
  EXPECT_EQ(mesh.vertexCount(), 3);
  EXPECT_EQ(log.Count(LogLevel::Error), 5);
  // A new vertex count drops streams that no longer fit.
  mesh.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}});
  // Three colours cannot cover four vertices, so they are dropped, while the triangles stay
  // because the indices 0 to 2 are still valid.
  EXPECT_TRUE(mesh.colors().empty());
  EXPECT_EQ(mesh.triangles(), (std::vector<int>{0, 1, 2}));
  // Clear removes vertices and triangles together, so no triangle is left pointing at a missing
  // vertex.
  mesh.Clear();
  EXPECT_EQ(mesh.vertexCount(), 0);
  EXPECT_TRUE(mesh.triangles().empty());
}

TEST_F(RenderBoundsTest, SkinnedBlendShapesAndBake) {
  auto* smr = world().CreateGameObject("Body")->AddComponent<SkinnedMeshRenderer>();
  auto mesh = std::make_shared<Mesh>("body");
  mesh->SetVertices({{0, 0, 0}, {0, 2, 0}, {1, 0, 0}});
  mesh->SetTriangles({0, 1, 2});
  mesh->AddBlendShape("Blink");
  mesh->AddBlendShape("Smile");
  smr->SetSharedMesh(mesh);

  // Shapes are numbered in the order they were added, so "Smile" is 1 and "Blink", at 0, keeps its
  // weight of 0.
  smr->SetBlendShapeWeight(mesh->GetBlendShapeIndex("Smile"), 75);
  EXPECT_FLOAT_EQ(smr->GetBlendShapeWeight(1), 75);
  EXPECT_FLOAT_EQ(smr->GetBlendShapeWeight(0), 0);
  LogCapture log;
  // Two shapes make 0 and 1 the valid indices. Setting outside them logs an error and stores
  // nothing, and reading there gives 0.
  smr->SetBlendShapeWeight(2, 10);
  smr->SetBlendShapeWeight(-1, 10);
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
  EXPECT_FLOAT_EQ(smr->GetBlendShapeWeight(2), 0);

  // Baking fills the mesh it is given with vertices and triangles but leaves its name alone.
  Mesh baked("afterimage");
  smr->BakeMesh(baked);
  EXPECT_EQ(baked.name, "afterimage");
  EXPECT_EQ(baked.vertexCount(), 3);
  EXPECT_EQ(baked.triangles(), (std::vector<int>{0, 1, 2}));
  // The vertices span (0, 0, 0) to (1, 2, 0), and the object sits at the origin without scaling.
  ExpectNear(smr->bounds().center, {0.5f, 1, 0});
}

// ---------------------------------------------------------------------------
class MaterialTest : public WorldTest {};

TEST_F(MaterialTest, InstanceOnFirstAccessLeavesSharedAlone) {
  auto shared = std::make_shared<Material>("Unlit/Color");
  shared->name = "Glow";
  shared->SetColor(Color::red());
  shared->EnableKeyword("_EMISSION");
  auto* a = world().CreateGameObject("A")->AddComponent<MeshRenderer>();
  auto* b = world().CreateGameObject("B")->AddComponent<MeshRenderer>();
  a->SetSharedMaterial(shared);
  b->SetSharedMaterial(shared);

  // The first call to material() makes the copy and puts it in the renderer's slot, so code that
  // only wants to read should use sharedMaterial().
  MaterialPtr own = a->material();
  ASSERT_NE(own, shared);
  EXPECT_EQ(a->material(), own);        // made once
  EXPECT_EQ(a->sharedMaterial(), own);  // the renderer now points at its copy
  EXPECT_EQ(own->name, "Glow (Instance)");
  EXPECT_EQ(own->shader(), "Unlit/Color");
  EXPECT_TRUE(own->IsKeywordEnabled("_EMISSION"));
  EXPECT_EQ(own->color(), Color::red());

  // The copy took over the colour and keyword above; from here on, changes to either one must not
  // appear in the other.
  own->SetColor(Color::blue());
  own->DisableKeyword("_EMISSION");
  EXPECT_EQ(shared->color(), Color::red());
  EXPECT_TRUE(shared->IsKeywordEnabled("_EMISSION"));
  EXPECT_EQ(b->sharedMaterial(), shared);

  // Changing the shared one reaches every renderer still sharing it.
  shared->SetFloat("_Alpha", 0.5f);
  EXPECT_FLOAT_EQ(b->sharedMaterial()->GetFloat("_Alpha"), 0.5f);
  // The float was set on the shared material after the copy was made, so the copy does not have
  // it.
  EXPECT_FALSE(own->HasProperty("_Alpha"));

  // Assigning a shared material again drops the instance.
  a->SetSharedMaterial(shared);
  EXPECT_FALSE(a->HasMaterialInstance());
  // Asking again makes a fresh copy of the shared material, so the renderer is back on an instance
  // after this line.
  EXPECT_NE(a->material(), shared);

  // Every slot is copied by materials(); a renderer without materials answers null.
  b->SetSharedMaterials({shared, shared});
  // Both slots hold the same shared material, yet each gets its own copy, so changing one slot
  // does not change the other.
  auto mats = b->materials();
  ASSERT_EQ(mats.size(), 2u);
  EXPECT_NE(mats[0], mats[1]);
  EXPECT_NE(mats[0], shared);
  auto* none = world().CreateGameObject("C")->AddComponent<MeshRenderer>();
  // With no material there is nothing to copy, and none is made up.
  EXPECT_EQ(none->material(), nullptr);
}

TEST_F(MaterialTest, PropertyBagTypesIdsAndKeywords) {
  Material m;
  // The id stands for the name, so the same name must give the same number on every call. Below,
  // values are set by id and read by name.
  const int id = Shader::PropertyToID("_Fill");
  EXPECT_EQ(Shader::PropertyToID("_Fill"), id);
  EXPECT_NE(Shader::PropertyToID("_Other"), id);
  EXPECT_EQ(Shader::PropertyName(id), "_Fill");

  EXPECT_FALSE(m.HasProperty(id));
  // Reading a missing property gives zero or the clear colour and does not throw; HasProperty
  // tells a stored zero from a missing one.
  EXPECT_FLOAT_EQ(m.GetFloat(id), 0.0f);
  EXPECT_EQ(m.GetColor("_Tint"), Color::clear());
  m.SetFloat(id, 0.25f);
  EXPECT_TRUE(m.HasProperty("_Fill"));
  EXPECT_FLOAT_EQ(m.GetFloat("_Fill"), 0.25f);
  m.SetInt("_Stencil", 3);
  EXPECT_FLOAT_EQ(m.GetFloat("_Stencil"), 3.0f);
  m.SetVector("_Offset", {1, 2, 3, 4});
  // Vectors and colours can be read as one another, with x, y, z, w as r, g, b, a.
  EXPECT_EQ(m.GetColor("_Offset"), Color(1, 2, 3, 4));
  auto tex = std::make_shared<Texture2D>(64, 32);
  m.SetMainTexture(tex);
  EXPECT_EQ(m.mainTexture(), tex);

  // Keywords are a set and not a counter: A is enabled twice, and one Disable removes it.
  m.EnableKeyword("A");
  m.EnableKeyword("A");
  m.EnableKeyword("B");
  m.DisableKeyword("A");
  EXPECT_EQ(m.shaderKeywords(), (std::vector<std::string>{"B"}));

  // The copy owns its values, so raising its float to 1 leaves the original at 0.25.
  Material copy(m);
  copy.SetFloat(id, 1.0f);
  EXPECT_FLOAT_EQ(m.GetFloat(id), 0.25f);
  Material other("Other");
  // This call brings over properties and keywords but keeps the target's own shader.
  other.CopyPropertiesFromMaterial(copy);
  EXPECT_EQ(other.shader(), "Other");
  EXPECT_FLOAT_EQ(other.GetFloat(id), 1.0f);
  EXPECT_TRUE(other.IsKeywordEnabled("B"));
}

// A renderer authors its shared materials, a material its float properties: read, written
// back, and an unnamed entry skipped. An authored float read as an int stays in int's range.
TEST_F(MaterialTest, TemplatesAuthorSharedMaterialsAndFloatProperties) {
  auto* r = world().CreateGameObject("Body")->AddComponent<SkinnedMeshRenderer>();
  std::vector<std::string> problems;
  // The null entry is part of the test: it stands for an empty slot and must keep its place, so
  // two materials are counted.
  Fields::FromJson(*r, JSONNode::Parse(R"({"sharedMaterials": [
      {"name": "Toon", "shader": "Toon", "keywords": ["_RIMLIGHTING_ON"],
       "floats": [{"name": "_RimPower", "value": 0.8}, {"name": "", "value": 3}, {"name": "_UseRim", "value": 1e30}]},
      null]})"),
                   nullptr, &problems);
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(problems.empty()) << problems.front();
  ASSERT_EQ(r->materialCount(), 2);
  const MaterialPtr m = r->sharedMaterial();
  ASSERT_TRUE(m);
  EXPECT_FALSE(r->HasMaterialInstance()) << "authored materials are shared ones";
  EXPECT_FLOAT_EQ(m->GetFloat("_RimPower"), 0.8f);
  EXPECT_TRUE(m->IsKeywordEnabled("_RIMLIGHTING_ON"));
  EXPECT_EQ(m->floatProperties().size(), 2u) << "the unnamed entry is skipped";
  // 1e30 is far above the largest int. Converting it directly would be undefined in C++, so the
  // result is held at the limit, and NaN becomes 0.
  EXPECT_EQ(m->GetInt("_UseRim"), std::numeric_limits<int>::max());
  m->SetFloat("_Nan", std::nanf(""));
  EXPECT_EQ(m->GetInt("_Nan"), 0);
  m->SetInt("_Count", 4);  // ints are not floats: not written among them

  const JSONNode written = Fields::ToJson(*r);
  const JSONNode floats = written["sharedMaterials"][0]["floats"];
  // The three are _RimPower, _UseRim and _Nan, in the order they were set. _Count was stored as an
  // int and is left out.
  ASSERT_EQ(floats.Count(), 3);
  EXPECT_EQ(floats[0]["name"].AsString(), "_RimPower");
  EXPECT_FLOAT_EQ(floats[0]["value"].AsFloat(), 0.8f);
  // The empty slot is written as null, so the slots after it would keep their numbers when read
  // back.
  EXPECT_TRUE(written["sharedMaterials"][1].IsNull());
  // Writing takes nothing from the renderer: its material instance stays.
  const MaterialPtr own = r->material();
  Fields::ToJson(*r);
  EXPECT_EQ(r->material(), own);
}

TEST_F(MaterialTest, TextureRecordsAndExternalWrapper) {
  Texture2D src(256, 128, TextureFormat::RGBA32, true, true);
  // The larger side is halved down to 1: 256, 128, 64, 32, 16, 8, 4, 2, 1, which makes nine
  // levels.
  EXPECT_EQ(src.mipmapCount(), 9);
  auto wrapped =
      Texture2D::CreateExternalTexture(src.width, src.height, TextureFormat::RGB24, false, false, src.GetNativeTexturePtr());
  // The wrapper shares the native texture but keeps its own record: the format, mip setting and
  // colour space passed in, not those of the source.
  EXPECT_EQ(wrapped->GetNativeTexturePtr(), src.GetNativeTexturePtr());
  EXPECT_EQ(wrapped->width, 256);
  EXPECT_EQ(wrapped->format(), TextureFormat::RGB24);
  EXPECT_EQ(wrapped->mipmapCount(), 1);
  EXPECT_FALSE(wrapped->isLinear());
  RenderTexture rt(64, 64);
  EXPECT_NE(rt.GetNativeTexturePtr(), src.GetNativeTexturePtr());
}

// ---------------------------------------------------------------------------
class StopReceiver : public Component, public IParticleSystemStoppedReceiver {
 public:
  // Counts the stop messages, so a test can tell one call from none or from several.
  int calls = 0;
  void OnParticleSystemStopped() override { ++calls; }
};

class ParticleSystemTest : public WorldTest {
 protected:
  // The settings are applied after AddComponent has returned; the system reads them when it first
  // runs, so tests may go on changing main until then.
  ParticleSystem* MakeSystem(const std::string& name, float duration, float lifetime, bool loop = false,
                             Transform* parent = nullptr) {
    GameObject* go = world().CreateGameObject(name, parent);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->main.duration = duration;
    ps->main.startLifetime = lifetime;
    ps->main.loop = loop;
    return ps;
  }
};

TEST_F(ParticleSystemTest, NonLoopingStopsAfterDurationPlusLifetimeWithStopAction) {
  struct Case {
    ParticleSystemStopAction action;
    int callbacks;
    bool activeAfter;
    bool destroyed;
  };
  // Every action ends the system at the same time and raises onStopped once; they differ in what
  // else happens to the object and its receiver.
  const Case cases[] = {{ParticleSystemStopAction::None, 0, true, false},
                        {ParticleSystemStopAction::Callback, 1, true, false},
                        {ParticleSystemStopAction::Disable, 0, false, false},
                        {ParticleSystemStopAction::Destroy, 0, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(EnumName(c.action)));
    ParticleSystem* ps = MakeSystem("Fx", 1.0f, 0.5f);
    ps->main.stopAction = c.action;
    auto* receiver = ps->gameObject()->AddComponent<StopReceiver>();
    int stoppedEvents = 0;
    ps->onStopped += [&](ParticleSystem&) { ++stoppedEvents; };
    // Notices when the object is destroyed. In the Destroy case ps and receiver then point to
    // nothing, so they are read only inside the check on go below.
    Ref<GameObject> go(ps->gameObject());

    ASSERT_TRUE(ps->isPlaying());  // play on awake
    // At 1.4 s emission has ended at 1.0, but particles born shortly before live until about 1.5,
    // so the system still plays. Its time stays at the duration.
    world().Advance(1.4f);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_GT(ps->particleCount(), 0);
    EXPECT_FLOAT_EQ(ps->time(), 1.0f);
    // The total is now 1.55 s, past duration plus lifetime (1.5).
    world().Advance(0.15f);
    ASSERT_EQ(go.get() != nullptr, !c.destroyed);
    if (go) {
      EXPECT_TRUE(ps->isStopped());
      EXPECT_EQ(ps->particleCount(), 0);
      EXPECT_EQ(receiver->calls, c.callbacks);
      // Destroy is the one case that does not get here; Disable is the one that leaves the object
      // inactive.
      EXPECT_EQ(go->activeSelf(), c.activeAfter);
      world().Advance(1.0f);
      EXPECT_EQ(receiver->calls, c.callbacks);  // once
      // Removes the object, so the next case starts without it.
      Destroy(go.get());
      Frames(1);
    }
    EXPECT_EQ(stoppedEvents, 1);
  }
}

TEST_F(ParticleSystemTest, StopBehavioursPauseAndLooping) {
  ParticleSystem* ps = MakeSystem("Loop", 0.5f, 1.0f, true);
  ps->main.stopAction = ParticleSystemStopAction::Callback;
  auto* receiver = ps->gameObject()->AddComponent<StopReceiver>();
  world().Advance(2.2f);
  EXPECT_TRUE(ps->isEmitting());  // loops on
  // 2.2 s are four rounds of 0.5 s and 0.2 s of the fifth. The tolerance allows for the length of
  // a step.
  EXPECT_NEAR(ps->time(), 0.2f, 0.02f);

  ps->Pause();
  EXPECT_TRUE(ps->isPaused());
  EXPECT_FALSE(ps->isPlaying());
  // Playback time must not move during the pause, even though the world runs on for a second.
  float held = ps->time();
  world().Advance(1.0f);
  EXPECT_FLOAT_EQ(ps->time(), held);
  ps->Play();
  EXPECT_TRUE(ps->isEmitting());

  // Stop emitting: the live particles run out their lifetime first.
  ps->Stop();
  EXPECT_TRUE(ps->isPlaying());
  // Particles live for 1 s, so some remain after 0.9 s and none after 1.05 s. The callback waits
  // for the last one, not for the call to Stop.
  world().Advance(0.9f);
  EXPECT_TRUE(ps->IsAlive());
  EXPECT_EQ(receiver->calls, 0);
  world().Advance(0.15f);
  EXPECT_TRUE(ps->isStopped());
  EXPECT_EQ(receiver->calls, 1);

  // Stop and clear: stopped at once, the callback on the next step.
  ps->Play();
  world().Advance(0.1f);
  ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
  EXPECT_TRUE(ps->isStopped());
  EXPECT_EQ(ps->particleCount(), 0);
  // The state changes inside Stop, but the count is still 1 until the next frame, so code that
  // waits for the callback must let a frame pass.
  EXPECT_EQ(receiver->calls, 1);
  Frames(1);
  EXPECT_EQ(receiver->calls, 2);
}

TEST_F(ParticleSystemTest, ChildrenFollowTheParent) {
  ParticleSystem* parent = MakeSystem("Parent", 1.0f, 0.5f);
  ParticleSystem* child = MakeSystem("Child", 3.0f, 0.5f, false, parent->transform());
  ParticleSystem* grandChild = MakeSystem("Grand", 3.0f, 0.5f, false, child->transform());
  ParticleSystem* hidden = MakeSystem("Hidden", 3.0f, 0.5f, false, parent->transform());
  // Turned off before the first frame, so that no system starts by itself and each start below
  // comes from a call.
  for (ParticleSystem* ps : {parent, child, grandChild, hidden}) ps->main.playOnAwake = false;
  Frames(1);
  for (ParticleSystem* ps : {parent, child, grandChild, hidden}) EXPECT_TRUE(ps->isStopped());
  hidden->gameObject()->SetActive(false);

  // The argument false leaves the children out. Without it, Play, Pause and Stop go down the whole
  // tree, the grandchild included.
  parent->Play(false);
  EXPECT_TRUE(parent->isPlaying());
  EXPECT_TRUE(child->isStopped());
  parent->Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);

  parent->Play();
  EXPECT_TRUE(child->isPlaying());
  EXPECT_TRUE(grandChild->isPlaying());
  EXPECT_TRUE(hidden->isStopped());  // inactive objects take no part
  parent->Pause();
  EXPECT_TRUE(grandChild->isPaused());
  parent->Play();
  EXPECT_TRUE(grandChild->isPlaying());

  // Each runs its own duration: the parent stops first, the children later.
  world().Advance(1.6f);
  EXPECT_TRUE(parent->isStopped());
  // The parent ended at 1.5 s, while its children run until about 3.5 s. IsAlive(true) counts them
  // and IsAlive(false) asks about the parent alone.
  EXPECT_TRUE(parent->IsAlive(true));
  EXPECT_FALSE(parent->IsAlive(false));
  // Although the parent has already stopped, the call must still reach the running children.
  parent->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
  EXPECT_TRUE(child->isStopped());
  EXPECT_TRUE(grandChild->isStopped());
  EXPECT_FALSE(parent->IsAlive(true));
}

TEST_F(ParticleSystemTest, TimeScaleZeroHoldsAndUnscaledRunsOn) {
  ParticleSystem* scaled = MakeSystem("Scaled", 1.0f, 0.5f);
  ParticleSystem* unscaled = MakeSystem("Unscaled", 1.0f, 0.5f);
  unscaled->main.useUnscaledTime = true;
  ParticleSystem* fast = MakeSystem("Fast", 1.0f, 0.5f);
  fast->main.simulationSpeed = 2.0f;
  // Gets all three systems going, so there is a time and a particle count to hold.
  world().Advance(0.2f);
  const float held = scaled->time();
  const int count = scaled->particleCount();

  Time::SetTimeScale(0.0f);
  // Five seconds at time scale 0 pass only for the unscaled system, which needs 1.5 s to finish.
  // The other two stay where they were.
  world().Advance(5.0f);
  EXPECT_TRUE(scaled->isPlaying());
  EXPECT_FLOAT_EQ(scaled->time(), held);
  EXPECT_EQ(scaled->particleCount(), count);
  EXPECT_TRUE(unscaled->isStopped());
  EXPECT_TRUE(fast->isPlaying());

  Time::SetTimeScale(1.0f);
  world().Advance(0.6f);
  EXPECT_TRUE(fast->isStopped());  // 0.8 s at double speed is past 1 + 0.5
  // The scaled system has run 0.2 + 0.6 = 0.8 s. Another 0.8 s makes 1.6 s, past its end at 1.5 s.
  EXPECT_TRUE(scaled->isPlaying());
  world().Advance(0.8f);
  EXPECT_TRUE(scaled->isStopped());
}

TEST_F(ParticleSystemTest, PlayOnAwakeDelayAndReactivation) {
  // Settings made right after adding the component still count.
  ParticleSystem* manual = MakeSystem("Manual", 1.0f, 0.5f);
  manual->main.playOnAwake = false;
  ParticleSystem* delayed = MakeSystem("Delayed", 1.0f, 0.5f);
  delayed->main.startDelay = 0.5f;
  delayed->emission.rateOverTime = 0.0f;  // nothing to outlive the duration
  Frames(1);
  EXPECT_TRUE(manual->isStopped());
  EXPECT_TRUE(delayed->isPlaying());

  // The delay is 0.5 s: the system counts as playing while it waits, but its time stays at 0.
  world().Advance(0.45f);
  EXPECT_FLOAT_EQ(delayed->time(), 0.0f);
  world().Advance(1.0f);
  // About 1.45 s have passed. Delay plus duration is 1.5 s, and with no particles nothing extends
  // it, so the next 0.1 s ends it.
  EXPECT_TRUE(delayed->isPlaying());
  world().Advance(0.1f);
  EXPECT_TRUE(delayed->isStopped());

  // Deactivation stops quietly; activation plays again from the start.
  int stops = 0;
  // Subscribed after the normal end above, so the counter sees only what the deactivations raise,
  // which must be nothing.
  delayed->onStopped += [&](ParticleSystem&) { ++stops; };
  delayed->gameObject()->SetActive(false);
  delayed->gameObject()->SetActive(true);
  EXPECT_TRUE(delayed->isPlaying());
  delayed->gameObject()->SetActive(false);
  EXPECT_TRUE(delayed->isStopped());
  Frames(2);
  EXPECT_EQ(stops, 0);

  // Emit works on a stopped system and brings it to life. With a lifetime of 0.5 s the particles
  // are gone after 0.6 s, and it stops again.
  manual->Emit(3);
  EXPECT_EQ(manual->particleCount(), 3);
  EXPECT_TRUE(manual->IsAlive());
  world().Advance(0.6f);
  EXPECT_TRUE(manual->isStopped());

  // Simulate moves the system to the given time and leaves it paused there, so it does not run on
  // with the world.
  manual->Simulate(0.5f);
  EXPECT_TRUE(manual->isPaused());
  EXPECT_NEAR(manual->time(), 0.5f, 1e-4f);
}

// ---------------------------------------------------------------------------
class RenderRegistryTest : public WorldTest {};

TEST_F(RenderRegistryTest, ComponentsByNameWithBases) {
  RegisterRenderClasses();
  // The second call checks that registering twice does no harm.
  RegisterRenderClasses();
  GameObject* go = world().CreateGameObject("Text");
  auto* cam = dynamic_cast<Camera*>(go->AddComponent("Engine.Camera"));
  ASSERT_NE(cam, nullptr);
  EXPECT_NE(dynamic_cast<TextMesh*>(go->AddComponent("Engine.TextMesh")), nullptr);
  EXPECT_NE(dynamic_cast<ParticleSystem*>(go->AddComponent("Engine.ParticleSystem")), nullptr);
  EXPECT_NE(ClassRegistry::Create<Renderer>("Engine.SkinnedMeshRenderer"), nullptr);
  EXPECT_NE(ClassRegistry::Create<Component>("Engine.Volume"), nullptr);
  EXPECT_EQ(ClassRegistry::NameOf(*cam), "Engine.Camera");
  auto derived = ClassRegistry::DerivedFrom<Renderer>();
  EXPECT_GE(derived.size(), 4u);

  // Authored fields are walked by name.
  std::vector<std::string> names;
  // The generic lambda accepts a field of any type and keeps just its name.
  auto visit = [&](const char* name, auto&) { names.emplace_back(name); };
  cam->VisitFields(visit);
  EXPECT_EQ(names.front(), "fieldOfView");
  // The count is exact, so a field added to or taken from Camera's VisitFields has to be matched
  // here.
  EXPECT_EQ(names.size(), 10u);
}

TEST_F(RenderRegistryTest, LightTrailAndVolumeRecordState) {
  GameObject* go = world().CreateGameObject("Runner");
  auto* trail = go->AddComponent<TrailRenderer>();
  // Points live for half a second and lie at least 0.5 m apart.
  trail->time = 0.5f;
  trail->minVertexDistance = 0.5f;
  for (int i = 0; i < 30; ++i) {
    // Steps of 0.1 m every 0.05 s make 2 m/s and end at x = 2.9, so a new point is due about every
    // fifth frame.
    go->transform()->SetPosition({0.1f * static_cast<float>(i), 0, 0});
    Frames(1, 0.05f);
  }
  // A point every 0.5 m over the last half second (0.5 s at 2 m/s is about 1 m).
  EXPECT_GE(trail->positionCount(), 2);
  EXPECT_LE(trail->positionCount(), 3);
  // The newest point may trail the object by up to the minimum distance, hence a wide tolerance:
  // anything from about 2.0 to 3.0 passes.
  EXPECT_NEAR(trail->GetPosition(trail->positionCount() - 1).x, 2.5f, 0.51f);
  trail->Clear();
  EXPECT_EQ(trail->positionCount(), 0);
  // With emitting off, the following frame must not start the trail again.
  trail->emitting = false;
  Frames(1);
  EXPECT_EQ(trail->positionCount(), 0);

  auto* volume = go->AddComponent<Volume>();
  auto desert = std::make_shared<VolumeProfile>("Desert");
  volume->SetProfile(desert);
  EXPECT_EQ(volume->profile()->name, "Desert");
  volume->SetProfile(std::make_shared<VolumeProfile>("Snow"));
  EXPECT_EQ(volume->sharedProfile()->name, "Snow");

  auto* light = go->AddComponent<Light>();
  light->type = LightType::Directional;
  light->intensity = 2;
  EXPECT_EQ(EnumName(light->type), "Directional");
}

class RenderScreenTest : public WorldTest {};

TEST_F(RenderScreenTest, SafeAreaFollowsScreenUntilSet) {
  Screen::SetSize(1080, 1920);
  EXPECT_EQ(Screen::safeArea(), Rect(0, 0, 1080, 1920));
  // Once set by hand, the safe area stays as it is when the screen is resized.
  Screen::SetSafeArea(Rect(0, 100, 1080, 1700));
  Screen::SetSize(1080, 2000);
  EXPECT_EQ(Screen::safeArea(), Rect(0, 100, 1080, 1700));
  LogCapture log;
  // One bad side refuses the whole size: the width stays 1080, and the last check shows that the
  // height is still 2000.
  Screen::SetSize(0, 10);
  EXPECT_EQ(Screen::width(), 1080);
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  Screen::ResetSafeArea();
  EXPECT_EQ(Screen::safeArea(), Rect(0, 0, 1080, 2000));
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
class RenderTextureTest : public WorldTest {};

// A render texture enters the texture registry when created, under its name, with its size;
// a camera drawing into it takes the texture's size; release and the texture's end take the
// entry's target away, and the live count follows the objects.
TEST_F(RenderTextureTest, CreateRegistersAndReleaseOrEndTakesItOut) {
  // Both counts are shared by the whole process, so the test compares with their values at the
  // start and not with zero.
  const int live = RenderTexture::liveCount();
  const int targets = TextureRegistry::renderTargetCount();
  int handle = -1;
  {
    auto rt = std::make_shared<RenderTexture>(320, 180, 24);
    // The name is the key in the registry, so it is set before Create.
    rt->name = "Test/Preview";
    EXPECT_EQ(RenderTexture::liveCount(), live + 1);
    EXPECT_FALSE(rt->IsCreated());
    EXPECT_EQ(TextureRegistry::Find("Test/Preview"), -1) << "not registered before Create";
    ASSERT_TRUE(rt->Create());
    handle = TextureRegistry::Find("Test/Preview");
    ASSERT_GT(handle, 0);
    const TextureRegistry::Entry* e = TextureRegistry::Get(handle);
    EXPECT_TRUE(e->renderTarget);
    EXPECT_EQ(e->width, 320);
    EXPECT_EQ(e->height, 180);
    EXPECT_EQ(TextureRegistry::renderTargetCount(), targets + 1);

    auto* cam = world().CreateGameObject("Cam")->AddComponent<Camera>();
    cam->targetTexture = rt;
    // The size comes from the target and not from the screen, and the viewport rectangle then
    // applies to it: 0.5 * 320 = 160.
    EXPECT_EQ(cam->pixelWidth(), 320);
    EXPECT_EQ(cam->pixelHeight(), 180);
    EXPECT_FLOAT_EQ(cam->aspect(), 320.0f / 180.0f);
    cam->rect = Rect(0.5f, 0.0f, 0.5f, 1.0f);
    EXPECT_EQ(cam->pixelWidth(), 160);

    rt->Release();
    EXPECT_FALSE(rt->IsCreated());
    // Release keeps the entry and its handle and only takes the target away, so a handle stored
    // elsewhere is good again after the next Create.
    EXPECT_FALSE(TextureRegistry::Get(handle)->renderTarget);
    EXPECT_EQ(TextureRegistry::renderTargetCount(), targets);
    ASSERT_TRUE(rt->Create());
    EXPECT_EQ(TextureRegistry::Find("Test/Preview"), handle) << "the name keeps its handle";
    EXPECT_TRUE(TextureRegistry::Get(handle)->renderTarget);
    // The camera stays in the world after this block and shares ownership of the texture. Without
    // this line the texture would outlive the block, and the live count below would be one too
    // high.
    cam->targetTexture.reset();
  }
  EXPECT_EQ(RenderTexture::liveCount(), live);
  EXPECT_FALSE(TextureRegistry::Get(handle)->renderTarget) << "the end of the texture releases it";
  EXPECT_EQ(TextureRegistry::renderTargetCount(), targets);

  // A texture that outlives its successor of the same name (a camera still held it) leaves the
  // successor's entry alone when it goes.
  {
    auto old = std::make_shared<RenderTexture>(64, 64);
    old->name = "Test/Shared";
    ASSERT_TRUE(old->Create());
    old->Release();
    RenderTexture successor(32, 32);
    successor.name = "Test/Shared";
    ASSERT_TRUE(successor.Create());
    // Drops the last owner of the old texture while the successor holds the entry. The old one was
    // already released and must not clear a target under its name that is no longer its own.
    old.reset();
    const TextureRegistry::Entry* e = TextureRegistry::Get(TextureRegistry::Find("Test/Shared"));
    EXPECT_TRUE(e->renderTarget);
    EXPECT_EQ(e->width, 32);
  }
  // The successor ended with the block, and this time the entry does lose its target.
  EXPECT_FALSE(TextureRegistry::Get(TextureRegistry::Find("Test/Shared"))->renderTarget);

  // Unnamed ones get names of their own.
  RenderTexture a(8, 8), b(8, 8);
  // Create gives an unnamed texture a name, and the names must differ: with one shared name, both
  // would use the same registry entry.
  ASSERT_TRUE(a.Create() && b.Create());
  EXPECT_FALSE(a.name.empty());
  EXPECT_NE(a.name, b.name);
  EXPECT_NE(TextureRegistry::Find(a.name), TextureRegistry::Find(b.name));
}

// Sizes nothing can draw into are refused with a log line and count as no target.
TEST_F(RenderTextureTest, SizesThatCannotBeDrawnAreRefused) {
  // Covers a zero on either side, a negative size, and a side that is too large in either
  // direction.
  struct Case {
    int w, h;
  } cases[] = {{0, 64}, {64, 0}, {-5, 64}, {20000, 16}, {16, 20000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    LogCapture log;
    const int targets = TextureRegistry::renderTargetCount();
    RenderTexture rt(c.w, c.h);
    // The object can be constructed with any of these sizes; the refusal comes from Create, which
    // must leave the target count unchanged.
    EXPECT_FALSE(rt.Create());
    EXPECT_FALSE(rt.IsCreated());
    EXPECT_GE(log.Count(LogLevel::Error), 1);
    EXPECT_EQ(TextureRegistry::renderTargetCount(), targets);
  }
}

// ---------------------------------------------------------------------------
class MeshPrimitiveTest : public WorldTest {};

// Templates give a mesh filter a built-in shape: its size, outward unit normals, one shared
// mesh per shape that mesh() copies before a change; an unknown name is reported.
TEST_F(MeshPrimitiveTest, TemplatesPickBuiltInShapes) {
  // The extents are half sizes, so the capsule is 2 high and 1 wide.
  struct Case {
    const char* name;
    Vector3 extents;
  } cases[] = {{"Cube", {0.5f, 0.5f, 0.5f}}, {"Sphere", {0.5f, 0.5f, 0.5f}}, {"Capsule", {0.5f, 1.0f, 0.5f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* go = world().CreateGameObject(c.name);
    auto* filter = go->AddComponent<MeshFilter>();
    auto* renderer = go->AddComponent<MeshRenderer>();
    std::vector<std::string> problems;
    Fields::FromJson(*filter, JSONNode::Parse(std::string(R"({"primitive": ")") + c.name + "\"}"), nullptr, &problems);
    EXPECT_TRUE(problems.empty());
    MeshPtr mesh = filter->sharedMesh();
    ASSERT_TRUE(mesh);
    ExpectNear(mesh->bounds().center, Vector3::zero());
    ExpectNear(mesh->bounds().extents, c.extents);
    ASSERT_EQ(mesh->normals().size(), mesh->vertices().size());
    for (size_t i = 0; i < mesh->vertices().size(); ++i) {
      EXPECT_NEAR(mesh->normals()[i].magnitude(), 1.0f, 1e-3f);
      // Each shape is centred on the origin and convex, so a normal that points outward makes an
      // angle under 90 degrees with its vertex position, and the dot product is positive.
      EXPECT_GT(Vector3::Dot(mesh->normals()[i], mesh->vertices()[i]), 0.0f) << "normals point out";
    }
    EXPECT_EQ(mesh->triangles().size() % 3, 0u);
    go->transform()->SetLocalScale({2.0f, 3.0f, 4.0f});
    go->transform()->SetPosition({0.0f, 10.0f, 0.0f});
    // Without rotation each axis is scaled on its own: the cube's 0.5 becomes 1, 1.5 and 2.
    ExpectNear(renderer->bounds().extents, {c.extents.x * 2.0f, c.extents.y * 3.0f, c.extents.z * 4.0f});
    ExpectNear(renderer->bounds().center, {0.0f, 10.0f, 0.0f});

    auto* twin = world().CreateGameObject("Twin")->AddComponent<MeshFilter>();
    twin->SetPrimitive(filter->primitive());
    // The shared mesh is compared first, because mesh() on the next line gives twin a copy of its
    // own.
    EXPECT_EQ(twin->sharedMesh(), mesh) << "one mesh per shape";
    EXPECT_NE(twin->mesh(), mesh) << "changing one copies it";
    // The built-in shape must still be the same object after that copy was made.
    EXPECT_EQ(Mesh::Primitive(filter->primitive()), mesh);
  }
  auto* none = world().CreateGameObject("None")->AddComponent<MeshFilter>();
  std::vector<std::string> problems;
  // An unknown shape name is reported in problems and leaves the filter without a mesh, not with
  // some other shape.
  Fields::FromJson(*none, JSONNode::Parse(R"({"primitive": "Teapot"})"), nullptr, &problems);
  EXPECT_FALSE(problems.empty());
  EXPECT_FALSE(none->sharedMesh());
  EXPECT_EQ(Mesh::Primitive(PrimitiveType::None), nullptr);
}

// A material authors its main colour; one without keeps none.
TEST_F(MeshPrimitiveTest, MaterialsAuthorTheirColour) {
  auto* r = world().CreateGameObject("Body")->AddComponent<MeshRenderer>();
  Fields::FromJson(*r, JSONNode::Parse(R"({"sharedMaterials": [{"name": "Coat", "color": [0.2, 0.4, 0.6, 1]},
                                                                {"name": "Plain"}]})"));
  ASSERT_EQ(r->materialCount(), 2);
  const Color coat = r->sharedMaterials()[0]->color();
  EXPECT_FLOAT_EQ(coat.r, 0.2f);
  EXPECT_FLOAT_EQ(coat.g, 0.4f);
  EXPECT_FLOAT_EQ(coat.b, 0.6f);
  // A material without an authored colour must not get a default one stored, so the property is
  // absent and not just white or clear.
  EXPECT_FALSE(r->sharedMaterials()[1]->HasProperty("_Color"));
  const JSONNode written = Fields::ToJson(*r);
  // Colours are written as an array in r, g, b, a order, so index 1 is the green value.
  EXPECT_FLOAT_EQ(written["sharedMaterials"][0]["color"][1].AsFloat(), 0.4f);
}

}  // namespace
