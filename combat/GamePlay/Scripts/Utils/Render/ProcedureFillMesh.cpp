/*
 * Builds a flat quad in the XZ plane that is filled by an angle, like a radial progress bar, as a
 * triangle fan around the centre. UpdateMesh clamps the angle, derives the vertex count, passes
 * points of a unit square through ToMeshSize for direction, mirroring and size, and copies the
 * results into the filter's mesh. Vertex colours are written separately, sized to the mesh that
 * exists. A second component overrides a renderer's local bounds.
 */
#include "combat/GamePlay/Scripts/Utils/Render/ProcedureFillMesh.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <span>
#include <string>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "engine/core/GameObject.h"

namespace Ravik::GamePlay {

namespace {
constexpr float kDeg2Rad = std::numbers::pi_v<float> / 180.0f;
}

Engine::MeshFilter* ProcedureFillMesh::MeshFilter() {
  if (!_meshFilter) _meshFilter = GetComponent<Engine::MeshFilter>();
  return _meshFilter.get();
}

Engine::MeshRenderer* ProcedureFillMesh::MeshRenderer() {
  if (!_meshRenderer) _meshRenderer = GetComponent<Engine::MeshRenderer>();
  return _meshRenderer.get();
}

float ProcedureFillMesh::ClampAngle(float value, bool warn) {
  // Tested first, since NaN fails both range comparisons below and would be returned unchanged.
  if (std::isnan(value)) {
    if (warn) RavikCommon::EditorDebug::LogWarning("ProcedureFillMesh: angle is NaN; using 0");
    return 0.0f;
  }
  if (value < 0.0f || value > 360.0f) {
    const float clamped = std::clamp(value, 0.0f, 360.0f);
    if (warn)
      RavikCommon::EditorDebug::LogWarning("ProcedureFillMesh: angle " + std::to_string(value) +
                                           " is outside 0 to 360; using " + std::to_string(clamped));
    return clamped;
  }
  return value;
}

int ProcedureFillMesh::GetTotalVerticesCount(float value) {
  value = ClampAngle(value, false);
  if (value == 0.0f) return 0;
  if (value == 360.0f) return 4;
  // One vertex for each 45 degrees begun, plus the centre and the start point: 100 degrees gives 3
  // + 2 = 5, and just under 360 gives 10.
  return static_cast<int>(std::ceil(value / 45.0f)) + 2;
}

float ProcedureFillMesh::GetNormalizedTriangleOpposite(float value) {
  // The fraction of half an edge swept within one 45 degree step: 0 before the step starts, 1 once
  // it is complete.
  return std::tan(std::clamp(value, 0.0f, 45.0f) * kDeg2Rad);
}

Engine::Vector2 ProcedureFillMesh::RotateV2(const Engine::Vector2& v, float deltaAngle) {
  const float c = std::cos(deltaAngle * kDeg2Rad), s = std::sin(deltaAngle * kDeg2Rad);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

Engine::Vector3 ProcedureFillMesh::ToMeshSize(float x, float y, const Engine::Vector2& size, Engine::Vector2& uv,
                                              bool skipClockwiseAdjust) const {
  uv = {x, y};
  float b = x - 0.5f, c = y - 0.5f;
  const float h = 0.0f;
  if (angleOffset > 0.0f) {
    // About the vertical axis: +Z turns towards +X.
    const float cs = std::cos(angleOffset * kDeg2Rad), sn = std::sin(angleOffset * kDeg2Rad);
    const float nb = b * cs + c * sn;
    const float nc = -b * sn + c * cs;
    b = nb;
    c = nc;
    uv = {b + 0.5f, c + 0.5f};
  }
  // Mirrors across the axis the start point lies on, so the start stays put and the fill runs the
  // other way. The uv is mirrored with the position and still matches it.
  if (!skipClockwiseAdjust && !clockwise) {
    if (startDirection == StartDirection::Left || startDirection == StartDirection::Right) {
      uv.y = 1.0f - uv.y;
      c = -c;
    } else {
      uv.x = 1.0f - uv.x;
      b = -b;
    }
  }
  // Size is applied after the turn, so the quad keeps its sides: with size (4, 2) the start point
  // lies at x = -2, and one quarter turn puts it at z = 1.
  return {size.x * b, h, size.y * c};
}

void ProcedureFillMesh::Awake() {
  if (!mesh) UpdateMesh();
}

void ProcedureFillMesh::OnDestroy() {
  mesh.reset();
  if (Engine::MeshFilter* filter = _meshFilter.get()) filter->SetSharedMesh(nullptr);
}

void ProcedureFillMesh::UpdateMesh() {
  Engine::MeshFilter* filter = MeshFilter();
  if (!filter) {
    RavikCommon::EditorDebug::LogWarning("ProcedureFillMesh on \"" + gameObject()->name() + "\" has no MeshFilter");
    return;
  }
  angle = ClampAngle(angle, true);

  if (!filter->sharedMesh()) filter->SetSharedMesh(std::make_shared<Engine::Mesh>("ProcedureFillMesh"));
  mesh = filter->sharedMesh();

  vCount = GetTotalVerticesCount(angle);
  if (vCount == 0) {
    mesh.reset();
    filter->SetSharedMesh(nullptr);
    return;
  }
  // Old triangles could point past a shorter vertex list, so a change of count empties the mesh
  // first.
  if (vCount != mesh->vertexCount()) mesh->Clear();
  angleOffset = static_cast<float>(static_cast<int>(startDirection)) * 90.0f;

  int triangleCount = 0;
  if (angle != 360.0f) {
    const auto T = [](float a) { return GetNormalizedTriangleOpposite(a); };
    // Centre, start point, then the rim in 45 degree steps. At 100 degrees the first five are
    // used: the last three are the corner (0, 1), the edge middle (0.5, 1) and, with tan 10 about
    // 0.176, the end point (0.588, 1).
    const Engine::Vector2 points[kMaxVertices] = {
        {0.5f, 0.5f},
        {0.0f, 0.5f},
        {0.0f, 0.5f + 0.5f * T(angle)},
        {0.5f * T(angle - 45.0f), 1.0f},
        {0.5f + 0.5f * T(angle - 90.0f), 1.0f},
        {1.0f, 1.0f - 0.5f * T(angle - 135.0f)},
        {1.0f, 0.5f - 0.5f * T(angle - 180.0f)},
        {1.0f - 0.5f * T(angle - 225.0f), 0.0f},
        {0.5f - 0.5f * T(angle - 270.0f), 0.0f},
        {0.0f, 0.5f * T(angle - 315.0f)},
    };
    for (int i = 0; i < vCount; ++i)
      vertices_[static_cast<size_t>(i)] = ToMeshSize(points[i].x, points[i].y, meshSize, uvs_[static_cast<size_t>(i)], false);
    for (int k = 1; k <= vCount - 2; ++k) {
      int* t = &triangles_[static_cast<size_t>(3 * (k - 1))];
      if (clockwise) {
        t[0] = 0, t[1] = k, t[2] = k + 1;
      } else {
        // Mirrored points run the other way round, so the order is reversed to keep the triangles
        // facing the same side.
        t[0] = k + 1, t[1] = k, t[2] = 0;
      }
    }
    triangleCount = vCount - 2;
  } else {
    // Not mirrored, so one triangle order serves both directions; the two triangles share the
    // diagonal between vertices 1 and 2.
    const Engine::Vector2 points[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    for (int i = 0; i < 4; ++i)
      vertices_[static_cast<size_t>(i)] = ToMeshSize(points[i].x, points[i].y, meshSize, uvs_[static_cast<size_t>(i)], true);
    const int full[6] = {0, 1, 2, 2, 1, 3};
    std::copy(std::begin(full), std::end(full), triangles_.begin());
    triangleCount = 2;
  }

  const size_t n = static_cast<size_t>(vCount);
  mesh->CopyVertices(std::span<const Engine::Vector3>(vertices_.data(), n));
  mesh->CopyTriangles(std::span<const int>(triangles_.data(), static_cast<size_t>(3 * triangleCount)), 0);
  mesh->CopyUVs(0, std::span<const Engine::Vector2>(uvs_.data(), n));

  lastMeshSize = meshSize;
  lastAngle = angle;
  lastStartDirection = startDirection;
  lastClockwise = clockwise;
}

void ProcedureFillMesh::SetVertexColor(const Engine::Color& color) {
  if (!mesh) return;
  colors_.assign(static_cast<size_t>(mesh->vertexCount()), color);
  mesh->CopyColors(colors_);
  lastVertexColor = color;
}

void ProcedureFillMesh::UpdateVertexColor() {
  const float dr = vertexColor.r - lastVertexColor.r, dg = vertexColor.g - lastVertexColor.g;
  const float db = vertexColor.b - lastVertexColor.b, da = vertexColor.a - lastVertexColor.a;
  // A squared difference of 1e-10 is a distance of 0.00001 over the four channels; smaller changes
  // are skipped.
  if (dr * dr + dg * dg + db * db + da * da < 1e-10f) return;
  SetVertexColor(vertexColor);
}

// ------------------------------------------------------------------ renderer bounds

Engine::Renderer* RendererBoundsAdjust::Target() {
  if (!myRenderer) myRenderer = GetComponent<Engine::Renderer>();
  return myRenderer.get();
}

void RendererBoundsAdjust::ModifyBounds() {
  if (!overrideDistance && !overrideSize) return;
  Engine::Renderer* renderer = Target();
  if (!renderer) return;
  // Starts from the current bounds, so the part that is not overridden keeps its value.
  Engine::Bounds bounds = renderer->localBounds();
  if (overrideDistance) bounds.center = Engine::Vector3(0, 0, centerDistance);
  if (overrideSize) bounds.SetSize(overrideSizeValue);
  renderer->SetLocalBounds(bounds);
}

void RendererBoundsAdjust::ResetBounds() {
  if (Engine::Renderer* renderer = Target()) renderer->ResetLocalBounds();
}

}  // namespace Ravik::GamePlay
