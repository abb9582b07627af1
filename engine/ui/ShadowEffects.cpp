/*
 * Rewrites a graphic's mesh so that shifted, tinted copies of its main part come before the
 * original geometry. Both ModifyMesh overrides only choose the offsets; AddCopies builds new
 * vertex and index arrays from the old ones and moves them in at the end. Refresh does not touch
 * the mesh itself, it marks the object's graphic dirty.
 */
#include "engine/ui/ShadowEffects.h"

#include <cmath>

#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"

namespace Engine {

void Shadow::AddCopies(VertexHelper& vh, const Vector2* offsets, int count) const {
  // The main part is what precedes the first sub-mesh, or the whole mesh when there are none. Text
  // appends its inline sprites as sub-meshes, so they fall outside the copied range.
  const bool split = !vh.subMeshes.empty();
  const size_t mainVerts = split ? static_cast<size_t>(vh.subMeshes.front().firstVertex) : vh.vertices.size();
  const size_t mainIdx = split ? static_cast<size_t>(vh.subMeshes.front().firstIndex) : vh.indices.size();
  if (mainVerts == 0 || count <= 0 || mainVerts > vh.vertices.size() || mainIdx > vh.indices.size()) return;
  const float ox = std::isfinite(effectDistance.x) ? 1.0f : 0.0f, oy = std::isfinite(effectDistance.y) ? 1.0f : 0.0f;

  std::vector<UIVertex> vertices;
  std::vector<std::uint32_t> indices;
  vertices.reserve(mainVerts * static_cast<size_t>(count) + vh.vertices.size());
  indices.reserve(mainIdx * static_cast<size_t>(count) + vh.indices.size());
  for (int c = 0; c < count; ++c) {
    // Indices are relative to the whole vertex array, so each copy adds its own start: with a
    // 4-vertex main part the second copy has base 4, and index 2 becomes 6.
    const std::uint32_t base = static_cast<std::uint32_t>(vertices.size());
    for (size_t i = 0; i < mainVerts; ++i) {
      UIVertex v = vh.vertices[i];
      v.position.x += offsets[c].x * ox;
      v.position.y += offsets[c].y * oy;
      const float a = useGraphicAlpha ? effectColor.a * v.color.a : effectColor.a;
      v.color = Color(effectColor.r, effectColor.g, effectColor.b, a);
      vertices.push_back(v);
    }
    for (size_t i = 0; i < mainIdx; ++i) indices.push_back(vh.indices[i] + base);
  }
  // The original moves behind the copies, so its indices and sub-mesh starts must move too or they
  // would point into the copies. For an Outline on one quad (4 vertices, 6 indices) the shifts are
  // 16 and 24.
  const std::uint32_t shiftV = static_cast<std::uint32_t>(vertices.size());
  const int shiftI = static_cast<int>(indices.size());
  vertices.insert(vertices.end(), vh.vertices.begin(), vh.vertices.end());
  for (std::uint32_t index : vh.indices) indices.push_back(index + shiftV);
  for (SubMesh& s : vh.subMeshes) {
    s.firstVertex += static_cast<int>(shiftV);
    s.firstIndex += shiftI;
  }
  vh.vertices = std::move(vertices);
  vh.indices = std::move(indices);
}

void Shadow::ModifyMesh(VertexHelper& vh, const Rect&) {
  const Vector2 offset = effectDistance;
  AddCopies(vh, &offset, 1);
}

void Shadow::Refresh() {
  if (auto* g = gameObject()->GetComponent<Graphic>()) g->SetVerticesDirty();
}

void Outline::ModifyMesh(VertexHelper& vh, const Rect&) {
  const float x = effectDistance.x, y = effectDistance.y;
  const Vector2 offsets[4] = {{x, y}, {x, -y}, {-x, y}, {-x, -y}};
  AddCopies(vh, offsets, 4);
}

void RegisterShadowEffectClasses() {
  ClassRegistry::Register<Shadow>("Engine.Shadow");
  ClassRegistry::Register<Outline>("Engine.Outline");
}

}  // namespace Engine
