/*
 * Turns anchors, pivot and size difference into a local position and a local rectangle. Setters
 * store finite inputs, move a shared counter when a rect input really changes, and end by writing
 * the local position again from the anchored one. Rectangles are worked out on demand up the
 * parent chain and kept until that counter or the world's hierarchy version moves.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace Engine {

namespace {
// Null for a root or under a plain transform. Parent size and minimum then read zero, so the
// anchors have no effect and the size is just the size difference.
const RectTransform* ParentRect(const Transform* t) {
  Transform* p = t->parent();
  return p && p->IsRectTransform() ? static_cast<const RectTransform*>(p) : nullptr;
}
// A stored NaN would never compare equal to itself, so change checks such as the one in Sync would
// fire on each pass.
float FiniteOr0(float v) { return std::isfinite(v) ? v : 0.0f; }
}  // namespace

Vector2 RectTransform::Finite(Vector2 v) { return {FiniteOr0(v.x), FiniteOr0(v.y)}; }

Vector2 RectTransform::ParentSize() const {
  const RectTransform* p = ParentRect(this);
  return p ? p->rect().size() : Vector2::zero();
}

Vector2 RectTransform::ParentMin() const {
  const RectTransform* p = ParentRect(this);
  return p ? p->rect().min() : Vector2::zero();
}

// With a parent 200 wide whose left edge is at -100, anchors 0 and 1 and pivot 0.25 give -100 +
// 200 * 0.25 = -50.
Vector2 RectTransform::AnchorReference() const {
  Vector2 size = ParentSize();
  Vector2 anchor = anchorMin_ + Vector2::Scale(anchorMax_ - anchorMin_, pivot_);
  return ParentMin() + Vector2::Scale(size, anchor);
}

// A local position moved from outside since the last application becomes the anchored one.
void RectTransform::Sync() {
  Vector3 lp = localPosition();
  if (lp.x != appliedLocal_.x || lp.y != appliedLocal_.y) {
    // Subtracts the reference of the last application, not today's, so a parent resized in between
    // does not leak into the move.
    anchored_ = Vector2(lp.x, lp.y) - appliedRef_;
    appliedLocal_ = {lp.x, lp.y};
  }
}

// Answers as Sync would, but stores nothing.
Vector2 RectTransform::anchoredPosition() const {
  Vector3 lp = localPosition();
  if (lp.x != appliedLocal_.x || lp.y != appliedLocal_.y) return Vector2(lp.x, lp.y) - appliedRef_;
  return anchored_;
}

void RectTransform::SetAnchoredPosition(Vector2 p) {
  SetAnchoredPosition3D({p.x, p.y, localPosition().z});
}

Vector3 RectTransform::anchoredPosition3D() const {
  Vector2 p = anchoredPosition();
  return {p.x, p.y, localPosition().z};
}

void RectTransform::SetAnchoredPosition3D(const Vector3& p) {
  anchored_ = Finite({p.x, p.y});
  appliedRef_ = AnchorReference();
  appliedLocal_ = appliedRef_ + anchored_;
  SetLocalPosition({appliedLocal_.x, appliedLocal_.y, FiniteOr0(p.z)});
}

// Descends through rect children only: a plain transform ends the walk, even with rect transforms
// below it.
void RectTransform::ApplyAnchors() {
  Sync();
  Vector2 ref = AnchorReference();
  if (ref.x != appliedRef_.x || ref.y != appliedRef_.y) SetAnchoredPosition3D(anchoredPosition3D());
  for (int i = 0; i < childCount(); ++i) {
    Transform* c = GetChild(i);
    if (c->IsRectTransform()) static_cast<RectTransform*>(c)->ApplyAnchors();
  }
}

Vector2 RectTransform::offsetMin() const { return anchoredPosition() - Vector2::Scale(sizeDelta_, pivot_); }

Vector2 RectTransform::offsetMax() const {
  return anchoredPosition() + Vector2::Scale(sizeDelta_, Vector2::one() - pivot_);
}

// The opposite corner stays put. With anchored 10, size 100 and pivot 0.5 the edges are -40 and
// 60; setting -20 gives size 80 and anchored 20, so the upper edge is still 60.
void RectTransform::SetOffsetMin(Vector2 v) {
  v = Finite(v);
  Vector2 offset = v - offsetMin();
  sizeDelta_ = sizeDelta_ - offset;
  if (offset.x != 0 || offset.y != 0) ++rectInputs_;
  SetAnchoredPosition(anchoredPosition() + Vector2::Scale(offset, Vector2::one() - pivot_));
}

void RectTransform::SetOffsetMax(Vector2 v) {
  v = Finite(v);
  Vector2 offset = v - offsetMax();
  sizeDelta_ = sizeDelta_ + offset;
  if (offset.x != 0 || offset.y != 0) ++rectInputs_;
  SetAnchoredPosition(anchoredPosition() + Vector2::Scale(offset, pivot_));
}

Rect RectTransform::rect() const {
  const unsigned hierarchy = gameObject()->world().hierarchyVersion();
  if (rectInputsSeen_ == rectInputs_ && rectHierarchySeen_ == hierarchy) return rect_;
  // A parent 200 wide, anchors 0 to 1 and a difference of -20 give 180.
  Vector2 size = Vector2::Scale(ParentSize(), anchorMax_ - anchorMin_) + sizeDelta_;
  rect_ = Rect(-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y);
  rectInputsSeen_ = rectInputs_;
  rectHierarchySeen_ = hierarchy;
  return rect_;
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  int i = static_cast<int>(axis);
  Vector2 parent = ParentSize();
  Vector2 delta = sizeDelta_;
  // Solves the size formula of rect() for the difference: 150 wanted in a stretched parent of 200
  // stores -50.
  delta[i] = FiniteOr0(size) - parent[i] * (anchorMax_[i] - anchorMin_[i]);
  SetSizeDelta(delta);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
  int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
  bool end = edge == Edge::Top || edge == Edge::Right;
  float anchor = end ? 1.0f : 0.0f;
  Vector2 pos = anchoredPosition();
  Vector2 amin = anchorMin_, amax = anchorMax_, sd = sizeDelta_;
  amin[axis] = anchor;
  amax[axis] = anchor;
  sd[axis] = FiniteOr0(size);
  // Compared before the fields are overwritten; counting unchanged values would drop the kept
  // rectangles of all rect transforms.
  if (!Same(amin, anchorMin_) || !Same(amax, anchorMax_) || !Same(sd, sizeDelta_)) ++rectInputs_;
  anchorMin_ = amin;
  anchorMax_ = amax;
  sizeDelta_ = sd;
  // From the right edge, inset 10, size 50 and pivot 0.5 give -10 - 25 = -35.
  pos[axis] = end ? -FiniteOr0(inset) - sd[axis] * (1 - pivot_[axis]) : FiniteOr0(inset) + sd[axis] * pivot_[axis];
  SetAnchoredPosition(pos);
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
  Rect r = rect();
  return {TransformPoint({r.xMin(), r.yMin(), 0}), TransformPoint({r.xMin(), r.yMax(), 0}),
          TransformPoint({r.xMax(), r.yMax(), 0}), TransformPoint({r.xMax(), r.yMin(), 0})};
}

bool RectTransform::LocalPlanePoint(const Vector3& world, Vector2& local) const {
  const Vector3 ax = TransformVector({1, 0, 0}), ay = TransformVector({0, 1, 0}), d = world - position();
  const float xx = Vector3::Dot(ax, ax), xy = Vector3::Dot(ax, ay), yy = Vector3::Dot(ay, ay);
  const float det = xx * yy - xy * xy;
  // Written negated so that a NaN determinant is refused too; `local` is then left untouched.
  if (!(std::fabs(det) > 1e-20f)) return false;
  const float dx = Vector3::Dot(ax, d), dy = Vector3::Dot(ay, d);
  // Solves d = x * ax + y * ay by dot products, which drop any offset perpendicular to the plane.
  // At scale (2, 2, 0), d = (6, 4, 0) gives x = 12 * 4 / 16 = 3 and y = 2.
  local = {(dx * yy - dy * xy) / det, (dy * xx - dx * xy) / det};
  return true;
}

bool RectTransform::ContainsWorldPoint(const Vector3& world) const {
  Vector2 local;
  if (!LocalPlanePoint(world, local)) return false;
  Rect r = rect();
  // Edges count as inside, so two rects that touch both contain a point on the shared edge.
  return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

}  // namespace Engine
