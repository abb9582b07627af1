#pragma once
#include <iosfwd>
#include <string>

#include "engine/math/Vector.h"

namespace Engine {

// Half-line; direction is kept unit length.
struct Ray {
  Vector3 origin;
  Vector3 direction{0.0f, 0.0f, 1.0f};

  Ray() = default;
  Ray(Vector3 origin_, Vector3 direction_) : origin(origin_), direction(direction_.normalized()) {}

  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
  std::string ToString() const;
};

// Plane n . p + distance = 0 with unit normal n.
struct Plane {
  Vector3 normal{0.0f, 1.0f, 0.0f};
  float distance = 0.0f;

  Plane() = default;
  Plane(Vector3 inNormal, Vector3 inPoint);
  Plane(Vector3 inNormal, float d);
  Plane(Vector3 a, Vector3 b, Vector3 c);  // clockwise seen from the normal side

  float GetDistanceToPoint(Vector3 point) const { return Vector3::Dot(normal, point) + distance; }
  bool GetSide(Vector3 point) const { return GetDistanceToPoint(point) > 0.0f; }
  bool SameSide(Vector3 a, Vector3 b) const;
  Vector3 ClosestPointOnPlane(Vector3 point) const { return point - normal * GetDistanceToPoint(point); }
  Plane flipped() const { return Plane(-normal, -distance); }
  // Distance along the ray to the plane. False when parallel or behind; enter is then 0
  // when parallel, or the (negative) distance when behind.
  bool Raycast(const Ray& ray, float& enter) const;
};

std::ostream& operator<<(std::ostream& os, const Ray& r);

}  // namespace Engine
