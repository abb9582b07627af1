#pragma once
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EnumNames.h"
#include "engine/core/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"

namespace Engine {

class Camera;
class RectTransform;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

template <>
struct EnumNames<RenderMode> {
  static constexpr std::pair<RenderMode, std::string_view> entries[] = {
      {RenderMode::ScreenSpaceOverlay, "ScreenSpaceOverlay"},
      {RenderMode::ScreenSpaceCamera, "ScreenSpaceCamera"},
      {RenderMode::WorldSpace, "WorldSpace"}};
};

// The root of a UI tree and of its draw list. Headless: the canvas builds, at the end of each
// frame, the ordered meshes of its graphics (draw list) that tests read and a window draws.
//
// A root canvas in a screen space fills the screen (divided by its scaler's factor) and maps
// world units to screen pixels. A nested canvas draws in its parent's list unless it overrides
// sorting; then it has a list of its own with its own sorting order.
class Canvas : public Component {
 public:
  using Extends = Engine::Extends<Canvas, Component>;
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  // Screen space (camera): the camera the canvas faces, filling its view `planeDistance` in
  // front of it (without one it behaves as an overlay). World space: the camera pointer rays
  // come from (none: the main camera).
  Ref<Camera> worldCamera;
  float planeDistance = 100.0f;
  int sortingOrder = 0;
  bool overrideSorting = false;

  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("renderMode", renderMode);
    v("worldCamera", worldCamera);
    v("planeDistance", planeDistance);
    v("sortingOrder", sortingOrder);
    v("overrideSorting", overrideSorting);
  }

  bool isRootCanvas() const;
  Canvas* rootCanvas() const;
  // The canvas whose draw list holds this one's graphics (itself when root or overriding).
  Canvas* sortingCanvas() const;
  bool ownsDrawList() const { return isRootCanvas() || overrideSorting; }
  int effectiveSortingOrder() const;
  float scaleFactor() const { return scaleFactor_; }
  // Pixels of the screen the canvas fills (root screen-space canvases).
  Vector2 screenSize() const { return screenSize_; }

  const DrawList& drawList() const { return drawList_; }
  // Fits a root screen-space canvas to the screen (size, position, scale factor); a camera
  // canvas also stands in its camera's view.
  void PlaceOnScreen();
  // The camera pointer events reach this canvas through; null for an overlay (screen pixels
  // are its world units).
  Camera* eventCamera() const;
  // Rebuilds what changed in the draw list (canvases that own one).
  void UpdateCanvas();
  // How many graphic meshes the last updates built (benchmarks and tests).
  int meshBuilds() const { return meshBuilds_; }
  // Lays out a root canvas when anything its layout reads changed since its last pass (or when
  // marked); an unchanged canvas only checks its inputs (see LayoutInputs). True when it laid out.
  bool UpdateLayout();
  void MarkLayoutDirty() { layoutValid_ = false; }
  int layoutRebuilds() const { return layoutRebuilds_; }

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  friend class CanvasRebuild;
  struct Cached {
    int version = -1;
    Vector2 size{-1, -1};
    VertexHelper mesh;  // local space
    Matrix4x4 matrix;
    float alpha = -1;
    Rect clip;
    bool clipped = false;
    std::vector<Ref<Graphic>> masks;
    unsigned seenPass = 0;  // the last pass that collected it
    bool moved = false;  // mesh, matrix, alpha, clip, masks or place in the list changed this pass
  };
  void Collect(Transform* t, const Matrix4x4& parentMatrix, float groupAlpha, bool clipped, Rect clip, bool& changed,
               int& index);
  std::vector<Graphic*> masks_;  // the mask graphics above the object being collected
  // The collect's chain of matrix products is the one the transforms keep (see UpdateCanvas):
  // it reads their kept world matrices.
  bool keptMatrices_ = false;

  float scaleFactor_ = 1.0f;
  Vector2 screenSize_;
  DrawList drawList_;
  std::unordered_map<int, Cached> cache_;  // by graphic instance id
  unsigned pass_ = 0;                      // collect passes made
  size_t seenCount_ = 0;                   // cache entries the current pass collected
  int meshBuilds_ = 0;
  LayoutInputs layoutInputs_;
  std::vector<Transform*> layoutRoots_;  // of the last partial pass
  bool layoutValid_ = false;
  int layoutRebuilds_ = 0;
};

enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
template <>
struct EnumNames<ScaleMode> {
  static constexpr std::pair<ScaleMode, std::string_view> entries[] = {
      {ScaleMode::ConstantPixelSize, "ConstantPixelSize"}, {ScaleMode::ScaleWithScreenSize, "ScaleWithScreenSize"}};
};

// Scales a root canvas: a constant factor, or to the screen against a reference resolution,
// matching width (0) or height (1) or between (logarithmic mix).
class CanvasScaler : public Component {
 public:
  using Extends = Engine::Extends<CanvasScaler, Component>;
  ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
  float scaleFactor = 1.0f;
  Vector2 referenceResolution{800, 600};
  float matchWidthOrHeight = 0.0f;

  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("uiScaleMode", uiScaleMode);
    v("scaleFactor", scaleFactor);
    v("referenceResolution", referenceResolution);
    v("matchWidthOrHeight", matchWidthOrHeight);
  }
  // The factor for a screen of this size (a zero or bad reference reads 1).
  float FactorFor(Vector2 screen) const;

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// Fades a subtree and switches its input: alpha multiplies down the children; a group that does
// not block raycasts lets pointers through to what lies below; not interactable disables the
// selectables under it. `ignoreParentGroups` starts afresh from this group.
class CanvasGroup : public Component {
 public:
  using Extends = Engine::Extends<CanvasGroup, Component>;
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("alpha", alpha);
    v("interactable", interactable);
    v("blocksRaycasts", blocksRaycasts);
    v("ignoreParentGroups", ignoreParentGroups);
  }
  // Alpha, interactable and blocking as seen from a transform, through its groups.
  static float AlphaOf(const Transform* t);
  static bool InteractableAt(const Transform* t);
  static bool BlocksRaycastsAt(const Transform* t);

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// Clips the drawing and the hits of its children to its rectangle.
class RectMask2D : public Component {
 public:
  using Extends = Engine::Extends<RectMask2D, Component>;
  Vector4 padding{0, 0, 0, 0};  // left, bottom, right, top
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("padding", padding);
  }
  Rect WorldClipRect() const;
  // Inside the padded rectangle, seen along the mask's own z axis.
  bool ContainsWorldPoint(const Vector3& world) const;

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// Clips children to the shape of its object's graphic: drawing is cut to the graphic's mesh
// where its alpha is above zero (draw commands list their masks; a window draws them into the
// stencil) and only hits on that shape reach the children. Without a graphic it clips to its
// rectangle. The graphic itself is drawn only when `showMaskGraphic`.
class Mask : public Component {
 public:
  using Extends = Engine::Extends<Mask, Component>;
  bool showMaskGraphic = true;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("showMaskGraphic", showMaskGraphic);
  }
  // The bounds of the shape (the clip rectangle a window may scissor to).
  Rect WorldClipRect() const;
  Graphic* graphic() const;
  // The graphic's mesh in its rect space, rebuilt when the graphic changes.
  const VertexHelper& Shape() const;
  bool ContainsWorldPoint(const Vector3& worldPoint) const;

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  mutable VertexHelper shape_;
  mutable int shapeVersion_ = -1;
  mutable int shapeGraphic_ = 0;
  mutable Vector2 shapeSize_{-1, -1};
};

// World-space axis-aligned bounds of a rect transform.
Rect WorldBounds(const RectTransform& rt);

// Registers the UI components with the class registry (idempotent).
void RegisterUIClasses();
void RegisterUIWidgetClasses();  // widgets, text and animation (engine/ui/Widgets.cpp)

}  // namespace Engine
