/*
 * Keeps a list of timed world-space points behind a moving object. LateUpdate first drops expired
 * points, then may destroy the object, and only then adds a point where the object stands. Points
 * given through AddPosition join the same list and age the same way.
 */
#include "engine/render/TrailRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace Engine {

Vector3 TrailRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) return {};
  return points_[static_cast<size_t>(index)].position;
}

std::vector<Vector3> TrailRenderer::GetPositions() const {
  std::vector<Vector3> out;
  out.reserve(points_.size());
  for (auto& p : points_) out.push_back(p.position);
  return out;
}

void TrailRenderer::AddPosition(Vector3 position) {
  points_.push_back({position, Time::timeAsDouble()});
  // Stays set from the first point on, so autodestruct cannot fire on a trail that has not
  // started.
  hadPoints_ = true;
}

void TrailRenderer::LateUpdate() {
  const double now = Time::timeAsDouble();
  std::erase_if(points_, [&](const Point& p) { return now - p.born >= static_cast<double>(time); });
  // Idle for a whole trail time: every point has expired.
  if (autodestruct && hadPoints_ && points_.empty()) {
    gameObject()->world().Destroy(gameObject());
    return;
  }
  if (emitting) {
    const Vector3 here = transform()->position();
    // An empty trail takes a point at once; otherwise the distance is measured from the newest,
    // which sits at the back.
    if (points_.empty() || Vector3::Distance(points_.back().position, here) >= minVertexDistance) AddPosition(here);
  }
}

Bounds TrailRenderer::ComputeLocalBounds() const {
  if (points_.empty()) return {};
  // Trail points are in world space; the local box is their box seen from the object.
  const Transform* t = transform();
  Vector3 first = t->InverseTransformPoint(points_.front().position);
  // The box starts at the first point with no size; starting from an empty box would pull in the
  // object's origin.
  Bounds b(first, Vector3::zero());
  for (auto& p : points_) b.Encapsulate(t->InverseTransformPoint(p.position));
  return b;
}

}  // namespace Engine
