#pragma once
#include "engine/core/Transform.h"
#include "engine/math/Math.h"

namespace Engine {

// A transform laid out in its parent rectangle by anchors, pivot and size difference.
class RectTransform : public Transform {
 public:
  enum class Axis { Horizontal = 0, Vertical = 1 };

  bool IsRectTransform() const override { return true; }

  Vector2 anchorMin() const { return anchorMin_; }
  void SetAnchorMin(Vector2 v) { KeepAnchored([&] { anchorMin_ = v; }); }
  Vector2 anchorMax() const { return anchorMax_; }
  void SetAnchorMax(Vector2 v) { KeepAnchored([&] { anchorMax_ = v; }); }
  Vector2 pivot() const { return pivot_; }
  void SetPivot(Vector2 v) { KeepAnchored([&] { pivot_ = v; }); }
  Vector2 sizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(Vector2 v) { KeepAnchored([&] { sizeDelta_ = v; }); }

  // Position of the pivot relative to the anchors' reference point.
  Vector2 anchoredPosition() const;
  void SetAnchoredPosition(Vector2 p);
  Vector3 anchoredPosition3D() const;
  void SetAnchoredPosition3D(const Vector3& p);

  // The rectangle in local space (pivot at the origin).
  Rect rect() const;
  void SetSizeWithCurrentAnchors(Axis axis, float size);

 private:
  Vector2 ParentSize() const;
  Vector2 ParentMin() const;
  Vector2 AnchorReference() const;
  template <class F>
  void KeepAnchored(F change) {
    Vector2 p = anchoredPosition();
    change();
    SetAnchoredPosition(p);
  }

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 sizeDelta_{100.0f, 100.0f};
};

}  // namespace Engine
