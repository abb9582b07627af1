/*
 * Checks the flat pie mesh that ProcedureFillMesh builds from an angle, a start side and a sweep
 * direction, and the bounds that RendererBoundsAdjust puts on its renderer. Tests set the fields
 * and then call UpdateMesh, which clamps the angle, builds or reuses the mesh and hands it to the
 * MeshFilter. Colours are a separate step that must follow a rebuild, since a rebuild with another
 * vertex count drops them. The last test loads the shipped pie templates to see both components
 * working together.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "combat/GamePlay/Scripts/Core/BattleCoreClasses.h"
#include "combat/GamePlay/Scripts/Utils/Render/ProcedureFillMesh.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/RenderClasses.h"
#include "engine/render/Renderer.h"
#include "engine/templates/Templates.h"
#include "tests/support/TestWorld.h"

namespace {

using namespace Ravik::GamePlay;
using Engine::Vector2;
using Engine::Vector3;
using Start = ProcedureFillMesh::StartDirection;

// Takes degrees, as the pie's angle does, and converts them to the radians std::tan expects.
float Tan(float degrees) { return std::tan(degrees * std::numbers::pi_v<float> / 180.0f); }

class FillMeshTest : public Korvane::Testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Engine::RegisterRenderClasses();
    RegisterBattleCoreClasses();
  }
  // The filter and renderer are added first, so they are already there when ProcedureFillMesh is
  // created and looks for a place to put its mesh.
  ProcedureFillMesh* Pie() {
    Engine::GameObject* go = world().CreateGameObject("Pie");
    go->AddComponent<Engine::MeshFilter>();
    go->AddComponent<Engine::MeshRenderer>();
    return go->AddComponent<ProcedureFillMesh>();
  }
};

// A partial pie is a triangle fan around the centre that follows the rectangle's outline. It has
// the centre, the start and the end, plus one vertex for each multiple of 45 degrees passed on the
// way. 100 degrees passes 45 and 90 and so has 3 + 2 = 5 vertices; 359 passes seven multiples and
// has 10. The full 360 is a plain quad of four corners, the same for both directions.
TEST_F(FillMeshTest, PieShapesByAngleDirectionAndSweep) {
  struct Case {
    float angle;
    Start start;
    bool clockwise;
    int vertices;
    std::vector<int> triangles;
    // Leading vertices as (x, z) on a 1 x 1 mesh; uvs are their place in the rectangle.
    std::vector<Vector2> leading;
  };
  const float t10 = Tan(10), t30 = Tan(30);
  const std::vector<Case> cases = {
      {30, Start::Left, true, 3, {0, 1, 2}, {{0, 0}, {-0.5f, 0}, {-0.5f, 0.5f * t30}}},
      {100, Start::Left, true, 5, {0, 1, 2, 0, 2, 3, 0, 3, 4},
       {{0, 0}, {-0.5f, 0}, {-0.5f, 0.5f}, {0, 0.5f}, {0.5f * t10, 0.5f}}},
      // Counter-clockwise: mirrored across the start axis, faces wound the other way.
      {30, Start::Left, false, 3, {2, 1, 0}, {{0, 0}, {-0.5f, 0}, {-0.5f, -0.5f * t30}}},
      {360, Start::Left, true, 4, {0, 1, 2, 2, 1, 3}, {{-0.5f, 0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}}},
      {360, Start::Left, false, 4, {0, 1, 2, 2, 1, 3}, {{-0.5f, 0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}}},
      // Top: from the top middle towards +X clockwise, towards -X otherwise.
      {30, Start::Top, true, 3, {0, 1, 2}, {{0, 0}, {0, 0.5f}, {0.5f * t30, 0.5f}}},
      {30, Start::Top, false, 3, {2, 1, 0}, {{0, 0}, {0, 0.5f}, {-0.5f * t30, 0.5f}}},
      {45, Start::Right, true, 3, {0, 1, 2}, {{0, 0}, {0.5f, 0}, {0.5f, -0.5f}}},
      {359, Start::Left, true, 10, {}, {}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE("case " + std::to_string(i));
    ProcedureFillMesh* pie = Pie();
    pie->angle = c.angle;
    pie->startDirection = c.start;
    pie->clockwise = c.clockwise;
    pie->UpdateMesh();
    ASSERT_TRUE(pie->mesh);
    EXPECT_EQ(pie->MeshFilter()->sharedMesh(), pie->mesh);
    EXPECT_EQ(pie->vCount, c.vertices);
    ASSERT_EQ(pie->mesh->vertexCount(), c.vertices);
    // A fan has two triangles fewer than vertices, so 359 degrees gives 8 triangles and 24
    // indices. The quad needs two triangles, which is 6 indices.
    EXPECT_EQ(pie->mesh->GetTriangles(0).size(), c.angle == 360 ? 6u : 3u * (c.vertices - 2));
    // An empty list in the table means the order is not compared; the 359 degree case checks only
    // the counts.
    if (!c.triangles.empty()) EXPECT_EQ(pie->mesh->GetTriangles(0), c.triangles);
    for (size_t v = 0; v < c.leading.size(); ++v) {
      const Vector3 p = pie->mesh->vertices()[v];
      const Vector2 uv = pie->mesh->uv()[v];
      EXPECT_NEAR(p.x, c.leading[v].x, 1e-5f) << "vertex " << v;
      EXPECT_NEAR(p.y, 0.0f, 1e-6f);
      EXPECT_NEAR(p.z, c.leading[v].y, 1e-5f) << "vertex " << v;
      // The mesh is 1 x 1 and centred on the origin, so adding 0.5 turns a position into its 0 to
      // 1 place in the rectangle.
      EXPECT_NEAR(uv.x, p.x + 0.5f, 1e-5f) << "planar uv " << v;
      EXPECT_NEAR(uv.y, p.z + 0.5f, 1e-5f) << "planar uv " << v;
    }
  }
}

// Follows one component through many rebuilds, because the mesh object, its colours and its vertex
// count carry over from one UpdateMesh to the next.
TEST_F(FillMeshTest, RebuildsKeepTheMeshAndEdgeAnglesAreClamped) {
  ProcedureFillMesh* pie = Pie();
  EXPECT_FALSE(pie->mesh) << "angle 0 at creation leaves no mesh";
  pie->angle = 100;
  pie->meshSize = {2, 4};
  pie->UpdateMesh();
  const Engine::MeshPtr first = pie->mesh;
  ASSERT_TRUE(first);
  // Vertex 3 is the middle of the top edge, at half the depth of 4.
  EXPECT_NEAR(first->vertices()[3].z, 2.0f, 1e-5f) << "depth along Z";
  pie->angle = 130;
  pie->UpdateMesh();
  EXPECT_EQ(pie->mesh, first) << "five vertices again: the same mesh";
  EXPECT_EQ(first->vertexCount(), 5);
  // The outline is worked out on a square and then stretched to meshSize. 130 degrees is 40 past
  // the top, so x is 2 * 0.5 * tan 40, about 0.84; a true 40 degree ray would meet the edge 2 deep
  // at about 1.68.
  EXPECT_NEAR(first->vertices()[4].x, 2 * 0.5f * Tan(40), 1e-5f);

  // Colours are set after a rebuild and only when they changed.
  pie->vertexColor = Engine::Color(1, 0, 0, 1);
  pie->UpdateVertexColor();
  ASSERT_EQ(first->colors().size(), 5u);
  EXPECT_EQ(first->colors()[4].r, 1.0f);
  pie->angle = 200;  // seven vertices: cleared and rebuilt, colours gone
  pie->UpdateMesh();
  EXPECT_EQ(first->vertexCount(), 7);
  EXPECT_TRUE(first->colors().empty());

  Engine::LogCapture log;
  struct Edge {
    float angle;
    float clampedTo;
  };
  for (const Edge& e : {Edge{400, 360}, Edge{-20, 0}, Edge{std::numeric_limits<float>::quiet_NaN(), 0},
                        Edge{std::numeric_limits<float>::infinity(), 360}}) {
    // The log is emptied for each edge value, so the count below covers one UpdateMesh only.
    log.Clear();
    pie->angle = e.angle;
    pie->UpdateMesh();
    // The clamped value is written back to the field, and NaN becomes 0, so later rebuilds start
    // from a usable angle.
    EXPECT_EQ(pie->angle, e.clampedTo);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), Engine::IsDevelopmentBuild() ? 1 : 0) << e.angle;
    EXPECT_EQ(pie->vCount, e.clampedTo == 360 ? 4 : 0);
  }
  EXPECT_EQ(ProcedureFillMesh::GetTotalVerticesCount(1000), 4);
  EXPECT_EQ(ProcedureFillMesh::GetTotalVerticesCount(std::numeric_limits<float>::quiet_NaN()), 0);

  // 0: no mesh at all until a later positive angle.
  pie->angle = 0;
  pie->UpdateMesh();
  // At 0 the mesh is dropped from the component and from the filter, so the renderer does not go
  // on showing the last shape.
  EXPECT_FALSE(pie->mesh);
  EXPECT_FALSE(pie->MeshFilter()->sharedMesh());
  pie->SetVertexColor(Engine::Color::white());  // nothing to colour
  pie->angle = 10;
  pie->UpdateMesh();
  ASSERT_TRUE(pie->mesh);
  EXPECT_EQ(pie->mesh->vertexCount(), 3);

  // The filter is held on its own because it can no longer be reached through the pie once that is
  // destroyed.
  const Engine::Ref<Engine::MeshFilter> filter(pie->MeshFilter());
  Engine::Destroy(pie);
  Frames(1);
  EXPECT_FALSE(filter->sharedMesh()) << "the mesh goes with its component";
}

TEST_F(FillMeshTest, BoundsOverridesAndTheShippedPies) {
  ProcedureFillMesh* pie = Pie();
  pie->meshSize = {2, 2};
  pie->angle = 360;
  pie->UpdateMesh();
  auto* renderer = pie->GetComponent<Engine::MeshRenderer>();
  auto* adjust = pie->gameObject()->AddComponent<RendererBoundsAdjust>();
  adjust->centerDistance = 3;
  // Read before the adjustment runs, to compare with the size afterwards.
  const Vector3 size = renderer->localBounds().size();
  EXPECT_NEAR(size.x, 2.0f, 1e-5f);
  Frames(1);  // adjusts at start
  EXPECT_EQ(renderer->localBounds().center, Vector3(0, 0, 3));
  EXPECT_EQ(renderer->localBounds().size(), size) << "centre only: the size stays";
  // With the distance override off, ModifyBounds keeps the centre the renderer already has, here
  // the 3 from the first adjustment, and replaces only the size.
  adjust->overrideDistance = false;
  adjust->overrideSize = true;
  adjust->overrideSizeValue = {4, 1, 6};
  adjust->ModifyBounds();
  EXPECT_EQ(renderer->localBounds().center, Vector3(0, 0, 3));
  EXPECT_EQ(renderer->localBounds().size(), Vector3(4, 1, 6));
  adjust->ResetBounds();
  EXPECT_FALSE(renderer->hasLocalBoundsOverride());

  for (const char* path : {"GamePlay/TargetPie", "GamePlay/MapNavigatePie"}) {
    SCOPED_TRACE(path);
    Engine::LogCapture log;
    auto pieTemplate = Engine::Resources::LoadTemplate(path);
    ASSERT_TRUE(pieTemplate);
    Engine::GameObject* go = Engine::Templates::Instantiate(pieTemplate);
    ASSERT_TRUE(go);
    auto* fill = go->GetComponentInChildren<ProcedureFillMesh>();
    ASSERT_TRUE(fill);
    ASSERT_TRUE(fill->mesh) << "built at creation";
    EXPECT_EQ(fill->startDirection, Start::Top);
    // The mesh was already built by instantiation, so the colours can be applied without calling
    // UpdateMesh first.
    fill->UpdateVertexColor();
    EXPECT_EQ(fill->mesh->colors().size(), static_cast<size_t>(fill->vCount));
    Frames(1);
    auto* r = go->GetComponentInChildren<Engine::MeshRenderer>();
    EXPECT_TRUE(r->hasLocalBoundsOverride());
    EXPECT_GT(r->localBounds().center.z, 0.0f);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning) + log.Count(Engine::LogLevel::Error), 0);
  }
}

}  // namespace
