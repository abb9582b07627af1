#pragma once
#include <array>

#include "engine/core/Transform.h"
#include "engine/math/Math.h"

namespace Engine {

// A transform laid out in its parent rectangle by anchors, pivot and size difference.
//
// The anchored position is what is kept: when the parent's rectangle changes, the next layout
// pass (ApplyAnchors, run by the UI system each frame and on demand) moves the local position
// so the element stays anchored. A local position changed from outside (a tween, SetPosition)
// is taken as the new anchored position at that pass.
class RectTransform : public Transform {
 public:
  enum class Axis { Horizontal = 0, Vertical = 1 };
  enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

  bool IsRectTransform() const override { return true; }

  Vector2 anchorMin() const { return anchorMin_; }
  void SetAnchorMin(Vector2 v) { KeepAnchored([&] { anchorMin_ = Finite(v); }); }
  Vector2 anchorMax() const { return anchorMax_; }
  void SetAnchorMax(Vector2 v) { KeepAnchored([&] { anchorMax_ = Finite(v); }); }
  Vector2 pivot() const { return pivot_; }
  void SetPivot(Vector2 v) { KeepAnchored([&] { pivot_ = Finite(v); }); }
  Vector2 sizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(Vector2 v) { KeepAnchored([&] { sizeDelta_ = Finite(v); }); }

  // Position of the pivot relative to the anchors' reference point.
  Vector2 anchoredPosition() const;
  void SetAnchoredPosition(Vector2 p);
  Vector3 anchoredPosition3D() const;
  void SetAnchoredPosition3D(const Vector3& p);

  // Edges relative to the anchors: lower left and upper right corners.
  Vector2 offsetMin() const;
  void SetOffsetMin(Vector2 v);
  Vector2 offsetMax() const;
  void SetOffsetMax(Vector2 v);

  // The rectangle in local space (pivot at the origin).
  Rect rect() const;
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  // Places the element `inset` from a parent edge with `size` along that axis (layout groups).
  void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

  // Corners in world space: bottom left, top left, top right, bottom right.
  std::array<Vector3, 4> GetWorldCorners() const;
  // True when the world point lies inside the rectangle (seen along the local z axis).
  bool ContainsWorldPoint(const Vector3& world) const;
  // A world point in the rect's local x-y plane, from its world x and y axes, so that a rect
  // scaled flat in z (scale (s, s, 0): no inverse matrix) still has one; false when the rect
  // has no area in the world.
  bool LocalPlanePoint(const Vector3& world, Vector2& local) const;

  // Moves this element and its rect children to their anchors (see above).
  void ApplyAnchors();

  // Moves whenever any rect transform's anchors, pivot or size change (in any world).
  static unsigned inputsVersion() { return rectInputs_; }

 private:
  static Vector2 Finite(Vector2 v);
  static bool Same(Vector2 a, Vector2 b) { return a.x == b.x && a.y == b.y; }  // exactly
  Vector2 ParentSize() const;
  Vector2 ParentMin() const;
  Vector2 AnchorReference() const;
  void Sync();
  template <class F>
  void KeepAnchored(F change) {
    Vector2 p = anchoredPosition();
    const Vector2 was[4] = {anchorMin_, anchorMax_, pivot_, sizeDelta_};
    change();
    if (!Same(was[0], anchorMin_) || !Same(was[1], anchorMax_) || !Same(was[2], pivot_) || !Same(was[3], sizeDelta_))
      ++rectInputs_;
    SetAnchoredPosition(p);
  }

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 sizeDelta_{100.0f, 100.0f};
  Vector2 anchored_{0.0f, 0.0f};
  Vector2 appliedLocal_{0.0f, 0.0f};  // the local x, y the anchored position was last applied as
  Vector2 appliedRef_{0.0f, 0.0f};    // the anchor reference it was applied against
  // rect() as last worked out, good while no rect transform's anchors, pivot or size changed
  // and no object changed its parent since (a rectangle reads its parents' rectangles).
  mutable Rect rect_;
  mutable unsigned rectInputsSeen_ = 0;
  mutable unsigned rectHierarchySeen_ = 0;
  inline static unsigned rectInputs_ = 1;
};

}  // namespace Engine
