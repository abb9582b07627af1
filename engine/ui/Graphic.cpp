/*
 * Builds the mesh of a UI graphic and gives name lookup over finished draw commands. Populate
 * empties the helper, lets the graphic's own OnPopulateMesh fill it, then hands the result to the
 * enabled mesh effects on the same object. Colour changes do not touch the mesh; they raise the
 * version counter through SetVerticesDirty.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace Engine {

void VertexHelper::AddTriangle(int a, int b, int c) {
  indices.push_back(static_cast<std::uint32_t>(a));
  indices.push_back(static_cast<std::uint32_t>(b));
  indices.push_back(static_cast<std::uint32_t>(c));
}

void VertexHelper::AddQuad(const Rect& r, const Rect& uv, Color color) {
  // Read before the vertices are appended, so the indices hold when the helper already has
  // geometry: with 4 vertices present the triangles are 4,5,6 and 6,7,4.
  int i = vertexCount();
  AddVert({r.xMin(), r.yMin(), 0}, color, {uv.xMin(), uv.yMin()});
  AddVert({r.xMin(), r.yMax(), 0}, color, {uv.xMin(), uv.yMax()});
  AddVert({r.xMax(), r.yMax(), 0}, color, {uv.xMax(), uv.yMax()});
  AddVert({r.xMax(), r.yMin(), 0}, color, {uv.xMax(), uv.yMin()});
  AddTriangle(i, i + 1, i + 2);
  AddTriangle(i + 2, i + 3, i);
}

void VertexHelper::AddQuad(const Vector3 (&corners)[4], const Vector2 (&uvs)[4], Color color) {
  int i = vertexCount();
  for (int k = 0; k < 4; ++k) AddVert(corners[k], color, uvs[k]);
  AddTriangle(i, i + 1, i + 2);
  AddTriangle(i + 2, i + 3, i);
}

const DrawCommand* DrawList::Find(std::string_view objectName) const {
  for (const auto& c : commands)
    if (c.name == objectName) return &c;
  return nullptr;
}

int DrawList::IndexOf(std::string_view objectName) const {
  for (size_t i = 0; i < commands.size(); ++i)
    if (commands[i].name == objectName) return static_cast<int>(i);
  return -1;
}

const std::string& Graphic::mainTexture() const {
  // Static because a reference is returned; a local string would be gone by the time the caller
  // read it.
  static const std::string none;
  return none;
}

const std::string& Graphic::spriteName() const {
  static const std::string none;
  return none;
}

void Graphic::SetColor(Color c) {
  if (c == color_) return;
  color_ = c;
  SetVerticesDirty();
}

void Graphic::SetAlpha(float a) {
  Color c = color_;
  c.a = a;
  SetColor(c);
}

RectTransform* Graphic::rectTransform() const {
  Transform* t = transform();
  return t && t->IsRectTransform() ? static_cast<RectTransform*>(t) : nullptr;
}

Canvas* Graphic::canvas() const { return gameObject()->GetComponentInParent<Canvas>(true); }

void Graphic::Populate(VertexHelper& vh) {
  vh.Clear();
  ++populateCount_;
  OnPopulateMesh(vh);
  RectTransform* rt = rectTransform();
  Rect r = rt ? rt->rect() : Rect();
  // Each effect works on the output of the one before, so their order matters. Without a rect
  // transform they get a default Rect.
  for (MeshEffect* e : gameObject()->GetComponents<MeshEffect>())
    if (e->enabled()) e->ModifyMesh(vh, r);
}

void Graphic::OnPopulateMesh(VertexHelper& vh) {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  vh.AddQuad(rt->rect(), Rect(0, 0, 1, 1), color_);
}

}  // namespace Engine
