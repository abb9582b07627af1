/*
 * Formats rays and implements the plane operations that rest on the signed distance dot(normal, p)
 * + distance.
 */
#include "engine/math/Ray.h"

#include <ostream>

namespace Engine {

std::string Ray::ToString() const {
  return "Origin: " + origin.ToString() + ", Dir: " + direction.ToString();
}

// normal is declared before distance, so it is already normalised when the distance is computed
// from it.
Plane::Plane(Vector3 inNormal, Vector3 inPoint)
    : normal(inNormal.normalized()), distance(-Vector3::Dot(normal, inPoint)) {}

Plane::Plane(Vector3 inNormal, float d) : normal(inNormal.normalized()), distance(d) {}

Plane::Plane(Vector3 a, Vector3 b, Vector3 c)
    : normal(Vector3::Cross(b - a, c - a).normalized()), distance(-Vector3::Dot(normal, a)) {}

bool Plane::SameSide(Vector3 a, Vector3 b) const {
  float da = GetDistanceToPoint(a), db = GetDistanceToPoint(b);
  // A point exactly on the plane counts as being on the negative side.
  return (da > 0.0f && db > 0.0f) || (da <= 0.0f && db <= 0.0f);
}

bool Plane::Raycast(const Ray& ray, float& enter) const {
  float vdot = Vector3::Dot(ray.direction, normal);
  float ndot = -Vector3::Dot(ray.origin, normal) - distance;
  if (Mathf::Approximately(vdot, 0.0f)) {
    enter = 0.0f;
    return false;
  }
  // Solves for the point where the signed distance is 0. From (0, 5, 0) looking down at the plane
  // y = 0, -5 / -1 gives 5. An origin on the plane gives 0, which returns false.
  enter = ndot / vdot;
  return enter > 0.0f;
}

std::ostream& operator<<(std::ostream& os, const Ray& r) { return os << r.ToString(); }

}  // namespace Engine
