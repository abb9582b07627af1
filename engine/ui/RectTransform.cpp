#include "engine/ui/RectTransform.h"

namespace Engine {

namespace {
const RectTransform* ParentRect(const Transform* t) {
  Transform* p = t->parent();
  return p && p->IsRectTransform() ? static_cast<const RectTransform*>(p) : nullptr;
}
}  // namespace

Vector2 RectTransform::ParentSize() const {
  const RectTransform* p = ParentRect(this);
  return p ? p->rect().size() : Vector2::zero();
}

Vector2 RectTransform::ParentMin() const {
  const RectTransform* p = ParentRect(this);
  return p ? p->rect().min() : Vector2::zero();
}

Vector2 RectTransform::AnchorReference() const {
  Vector2 size = ParentSize();
  Vector2 anchor = anchorMin_ + Vector2::Scale(anchorMax_ - anchorMin_, pivot_);
  return ParentMin() + Vector2::Scale(size, anchor);
}

Vector2 RectTransform::anchoredPosition() const {
  Vector3 lp = localPosition();
  return Vector2(lp.x, lp.y) - AnchorReference();
}

void RectTransform::SetAnchoredPosition(Vector2 p) {
  Vector2 ref = AnchorReference();
  Vector3 lp = localPosition();
  SetLocalPosition({ref.x + p.x, ref.y + p.y, lp.z});
}

Vector3 RectTransform::anchoredPosition3D() const {
  Vector2 p = anchoredPosition();
  return {p.x, p.y, localPosition().z};
}

void RectTransform::SetAnchoredPosition3D(const Vector3& p) {
  Vector2 ref = AnchorReference();
  SetLocalPosition({ref.x + p.x, ref.y + p.y, p.z});
}

Rect RectTransform::rect() const {
  Vector2 size = Vector2::Scale(ParentSize(), anchorMax_ - anchorMin_) + sizeDelta_;
  return Rect(-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  int i = static_cast<int>(axis);
  Vector2 parent = ParentSize();
  Vector2 delta = sizeDelta_;
  delta[i] = size - parent[i] * (anchorMax_[i] - anchorMin_[i]);
  SetSizeDelta(delta);
}

}  // namespace Engine
