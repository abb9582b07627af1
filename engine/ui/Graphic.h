#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/templates/FieldType.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

class Canvas;
class Graphic;

struct UIVertex {
  Vector3 position;
  Color color = Color::white();
  Vector2 uv;
};

// A part of a mesh drawn with another texture than the graphic's own (a text's inline
// sprites): its vertices and indices are runs after the main part's.
struct SubMesh {
  std::string texture, sprite;
  int firstVertex = 0, vertexCount = 0;
  int firstIndex = 0, indexCount = 0;
};

// A graphic's mesh in its own rect space while it is built.
class VertexHelper {
 public:
  std::vector<UIVertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<SubMesh> subMeshes;  // in mesh order, after the main part

  void Clear() {
    vertices.clear();
    indices.clear();
    subMeshes.clear();
  }
  int vertexCount() const { return static_cast<int>(vertices.size()); }
  void AddVert(Vector3 position, Color color, Vector2 uv) { vertices.push_back({position, color, uv}); }
  void AddTriangle(int a, int b, int c);
  // Two triangles over a rectangle with its uv rectangle.
  void AddQuad(const Rect& rect, const Rect& uv, Color color);
  // A quad from four corners (bottom left, top left, top right, bottom right).
  void AddQuad(const Vector3 (&corners)[4], const Vector2 (&uvs)[4], Color color);
};

// One graphic as drawn: its mesh in world space (screen pixels for screen-space canvases),
// texture, clip and colour. Draw lists are ordered back to front. A graphic whose mesh has
// sub-meshes draws as several commands in a row, its main part first (`part` 0).
struct DrawCommand {
  Ref<Graphic> graphic;
  int part = 0;
  std::string name;     // the graphic's object name
  std::string texture;  // empty: plain white
  std::string sprite;   // the sprite's full name, when any
  std::vector<UIVertex> vertices;
  std::vector<std::uint32_t> indices;
  Color color = Color::white();  // the graphic's colour with the inherited alpha
  bool clipped = false;
  Rect clipRect;  // world-space clip when clipped
  std::vector<Ref<Graphic>> masks;  // graphics whose shapes cut this one (outermost first)
  Rect bounds;    // world-space bounds of the graphic's rectangle
};

struct DrawList {
  std::vector<DrawCommand> commands;
  int sortingOrder = 0;
  int rebuilds = 0;  // times the list was rebuilt because something changed

  const DrawCommand* Find(std::string_view objectName) const;
  int IndexOf(std::string_view objectName) const;  // -1 when absent
};

// Base of everything a canvas draws. A graphic builds its mesh in OnPopulateMesh; the canvas
// collects the meshes of its graphics into its draw list at the end of the frame, rebuilding
// only what changed.
class Graphic : public Component {
 public:
  using Extends = Engine::Extends<Graphic, Component>;
  Color color() const { return color_; }
  void SetColor(Color c);
  float alpha() const { return color_.a; }
  void SetAlpha(float a);
  bool raycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool v) { raycastTarget_ = v; }

  RectTransform* rectTransform() const;
  Canvas* canvas() const;  // nearest canvas up the parents

  // The mesh changes: rebuilt at the next canvas update.
  void SetVerticesDirty() { ++version_; }
  // Layout inputs change: the layout groups above read it again.
  virtual void SetLayoutDirty() {}
  int version() const { return version_; }
  int populateCount() const { return populateCount_; }

  // The texture and sprite drawn; empty for plain colour.
  // Names the canvas copies into its draw list at each rebuild (references: no copies made).
  virtual const std::string& mainTexture() const;
  virtual const std::string& spriteName() const;

  // Whether a screen point (world space) hits this graphic, given that it is inside the rect.
  virtual bool IsRaycastLocationValid(Vector2 worldPoint) const { return true; }

  // Builds the mesh now in `vh` (the canvas calls this).
  void Populate(VertexHelper& vh);

  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("color", color_);
    v("raycastTarget", raycastTarget_);
  }

 protected:
  virtual void OnPopulateMesh(VertexHelper& vh);
  void OnEnable() override { SetVerticesDirty(); }
  bool ReceivesUpdates() const override { return false; }

  Color color_ = Color::white();
  bool raycastTarget_ = true;

 private:
  int version_ = 1;
  int populateCount_ = 0;
};

// What the canvas's per-frame walks need of a component's class, worked out once per class
// (the walks visit every object of every canvas each frame, so they avoid casts and lookups).
struct UIClassTraits {
  enum : unsigned { kCanvas = 1, kCanvasGroup = 2, kRectMask = 4, kMask = 8, kGraphic = 16, kLayout = 32 };
  unsigned kinds = 0;
  void (*visitFields)(void* object, FieldSink& sink) = nullptr;  // the registered field list
  static const UIClassTraits& Of(const Component& c);
};

// A mesh modifier on a graphic's object (gradients and the like): runs after the graphic built
// its mesh.
class MeshEffect : public Component {
 public:
  using Extends = Engine::Extends<MeshEffect, Component>;
  virtual void ModifyMesh(VertexHelper& vh, const Rect& rect) = 0;

 protected:
  bool ReceivesUpdates() const override { return false; }
};

}  // namespace Engine
