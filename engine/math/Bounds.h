#pragma once
#include <iosfwd>
#include <string>

#include "engine/math/Ray.h"
#include "engine/math/Vector.h"

namespace Engine {

// Axis-aligned box as centre and half-size.
struct Bounds {
  Vector3 center;
  Vector3 extents;

  Bounds() = default;
  // Takes the full size, as the engine's constructor does.
  Bounds(Vector3 center_, Vector3 size) : center(center_), extents(size * 0.5f) {}

  Vector3 size() const { return extents * 2.0f; }
  void SetSize(Vector3 s) { extents = s * 0.5f; }
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  void SetMin(Vector3 v) { SetMinMax(v, max()); }
  void SetMax(Vector3 v) { SetMinMax(min(), v); }
  void SetMinMax(Vector3 min, Vector3 max) {
    extents = (max - min) * 0.5f;
    center = min + extents;
  }

  void Encapsulate(Vector3 point) { SetMinMax(Vector3::Min(min(), point), Vector3::Max(max(), point)); }
  void Encapsulate(const Bounds& b) {
    Encapsulate(b.center - b.extents);
    Encapsulate(b.center + b.extents);
  }
  // Grows the size (not the extents) by amount on every axis.
  void Expand(float amount) { extents += Vector3(amount, amount, amount) * 0.5f; }
  void Expand(Vector3 amount) { extents += amount * 0.5f; }

  // Faces count as inside.
  bool Contains(Vector3 point) const;
  bool Intersects(const Bounds& other) const;
  // Distance along the ray to the box (0 when the origin is inside).
  bool IntersectRay(const Ray& ray) const { float d; return IntersectRay(ray, d); }
  bool IntersectRay(const Ray& ray, float& distance) const;
  // The point itself when inside.
  Vector3 ClosestPoint(Vector3 point) const;
  float SqrDistance(Vector3 point) const { return (ClosestPoint(point) - point).sqrMagnitude(); }

  std::string ToString() const;  // "Center: (..), Extents: (..)"
};

inline bool operator==(const Bounds& a, const Bounds& b) {
  return a.center == b.center && a.extents == b.extents;
}
inline bool operator!=(const Bounds& a, const Bounds& b) { return !(a == b); }

// Integer box: position is the minimum corner.
struct BoundsInt {
  Vector3Int position;
  Vector3Int size;

  BoundsInt() = default;
  BoundsInt(Vector3Int position_, Vector3Int size_) : position(position_), size(size_) {}
  Vector3Int min() const { return Vector3Int::Min(position, position + size); }
  Vector3Int max() const { return Vector3Int::Max(position, position + size); }
  // Minimum inclusive, maximum exclusive.
  bool Contains(Vector3Int p) const;
};

std::ostream& operator<<(std::ostream& os, const Bounds& b);

}  // namespace Engine
