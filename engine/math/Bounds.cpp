/*
 * Answers containment, overlap, nearest-point and ray queries by turning a box into its lowest and
 * highest corners and then testing each axis on its own.
 */
#include "engine/math/Bounds.h"

#include <ostream>
#include <utility>

namespace Engine {

bool Bounds::Contains(Vector3 p) const {
  Vector3 lo = min(), hi = max();
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

bool Bounds::Intersects(const Bounds& o) const {
  Vector3 lo = min(), hi = max(), olo = o.min(), ohi = o.max();
  return lo.x <= ohi.x && hi.x >= olo.x && lo.y <= ohi.y && hi.y >= olo.y && lo.z <= ohi.z &&
         hi.z >= olo.z;
}

Vector3 Bounds::ClosestPoint(Vector3 p) const {
  Vector3 lo = min(), hi = max();
  return {Mathf::Clamp(p.x, lo.x, hi.x), Mathf::Clamp(p.y, lo.y, hi.y), Mathf::Clamp(p.z, lo.z, hi.z)};
}

bool Bounds::IntersectRay(const Ray& ray, float& distance) const {
  // Slab test.
  Vector3 lo = min(), hi = max();
  // The span of t inside the box starts unbounded and each axis cuts it down; an empty span is a
  // miss. Origin -5, direction 1 and faces at -1 and 1 give t from 4 to 6.
  float tMin = -Mathf::Infinity, tMax = Mathf::Infinity;
  for (int axis = 0; axis < 3; ++axis) {
    float o = ray.origin[axis], d = ray.direction[axis];
    // Avoids dividing by a near-zero direction: a ray parallel to the slab misses unless its
    // origin lies between the faces.
    if (std::fabs(d) < 1e-12f) {
      if (o < lo[axis] || o > hi[axis]) {
        distance = 0.0f;
        return false;
      }
      continue;
    }
    float t1 = (lo[axis] - o) / d, t2 = (hi[axis] - o) / d;
    if (t1 > t2) std::swap(t1, t2);
    tMin = Mathf::Max(tMin, t1);
    tMax = Mathf::Min(tMax, t2);
    if (tMin > tMax) {
      distance = 0.0f;
      return false;
    }
  }
  if (tMax < 0.0f) {
    distance = 0.0f;
    return false;
  }
  distance = Mathf::Max(tMin, 0.0f);
  return true;
}

std::string Bounds::ToString() const {
  return "Center: " + center.ToString() + ", Extents: " + extents.ToString();
}

// min() and max() sort the corners, so a negative size works: position 2 with size -3 covers -1, 0
// and 1.
bool BoundsInt::Contains(Vector3Int p) const {
  Vector3Int lo = min(), hi = max();
  return p.x >= lo.x && p.x < hi.x && p.y >= lo.y && p.y < hi.y && p.z >= lo.z && p.z < hi.z;
}

std::ostream& operator<<(std::ostream& os, const Bounds& b) { return os << b.ToString(); }

}  // namespace Engine
