/*
 * Turns colliders and their object's pose into world-space shapes, and answers bounds,
 * nearest-point, ray and sphere-sweep questions on them. The path is PoseOf, then ShapeOf, then
 * BoundsOf or ClosestPointOf; the shape is rebuilt on each call of the Collider methods, so these
 * follow the transform without any notification. The component part registers colliders with the
 * PhysicsWorld as they are enabled and disabled, and caches the rigid body found up the parent
 * chain. SetMesh filters triangle indices before storing them, which the mesh queries rely on.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/ColliderGeometry.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace Engine {

namespace PhysicsDetail {

namespace {
Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float MaxComponent(Vector3 v) { return std::max(v.x, std::max(v.y, v.z)); }
}  // namespace

Vector3 AxisVector(int axis) {
  return axis == 0 ? Vector3::right() : axis == 2 ? Vector3::forward() : Vector3::up();
}

ObjectPose PoseOf(const Transform& t) { return {t.position(), t.rotation(), t.lossyScale()}; }

// Sizes use the absolute scale, while the centre offset uses the signed one, so a mirrored object
// mirrors the offset but keeps positive extents. The static casts rely on shape() naming the
// collider's real class.
WorldShape ShapeOf(const Collider& c, const ObjectPose& pose) {
  WorldShape s;
  s.kind = c.shape();
  s.rotation = pose.rotation;
  const Vector3 scale = Abs(pose.scale);
  auto placeCenter = [&](Vector3 local) {
    const bool atOrigin = local.x == 0 && local.y == 0 && local.z == 0;
    s.center = atOrigin ? pose.position : pose.position + pose.rotation * Vector3::Scale(pose.scale, local);
  };
  switch (s.kind) {
    case ColliderShape::Box: {
      const auto& box = static_cast<const BoxCollider&>(c);
      placeCenter(box.center());
      s.halfExtents = Abs(Vector3::Scale(box.size(), scale)) * 0.5f;
      break;
    }
    case ColliderShape::Sphere: {
      const auto& sphere = static_cast<const SphereCollider&>(c);
      placeCenter(sphere.center());
      // A sphere stays a sphere under uneven scale: radius 0.5 with scale (1, 2, 3) gives 1.5.
      s.radius = std::fabs(sphere.radius()) * MaxComponent(scale);
      break;
    }
    case ColliderShape::Capsule: {
      const auto& capsule = static_cast<const CapsuleCollider&>(c);
      placeCenter(capsule.center());
      s.axis = capsule.direction();
      // The two axes across the capsule, found by wrapping: for axis 1 they are 2 and 0. The
      // larger of their scales widens the radius.
      const int a1 = (s.axis + 1) % 3, a2 = (s.axis + 2) % 3;
      s.radius = std::fabs(capsule.radius()) * std::max(scale[a1], scale[a2]);
      const float height = std::fabs(capsule.height()) * scale[s.axis];
      // Half the distance between the cap centres: height 2 and radius 0.5 at scale 1 give 0.5.
      // The clamp to zero turns a capsule that is too short into a sphere.
      s.halfSegment = std::max(0.0f, height * 0.5f - s.radius);
      break;
    }
    case ColliderShape::Mesh:
      s.center = pose.position;
      // The signed scale is kept, because mesh vertices are transformed one by one in each query.
      s.scale = pose.scale;
      break;
  }
  return s;
}

Bounds BoundsOf(const Collider& c, const WorldShape& s) {
  switch (s.kind) {
    case ColliderShape::Box: {
      // Extent of a rotated box on each world axis.
      const Vector3 ax = s.rotation * Vector3(s.halfExtents.x, 0, 0);
      const Vector3 ay = s.rotation * Vector3(0, s.halfExtents.y, 0);
      const Vector3 az = s.rotation * Vector3(0, 0, s.halfExtents.z);
      // Summing absolute values covers whichever corner reaches farthest. Half extents of 1 turned
      // 45 degrees about Y give 0.707 + 0.707 = 1.414 on X and on Z.
      const Vector3 e = Abs(ax) + Abs(ay) + Abs(az);
      return Bounds(s.center, e * 2.0f);
    }
    case ColliderShape::Sphere:
      return Bounds(s.center, Vector3::one() * (2.0f * s.radius));
    case ColliderShape::Capsule: {
      // The rotated half segment gives the reach of the cap centres; the radius then adds equally
      // on each axis.
      const Vector3 half = Abs(s.rotation * AxisVector(s.axis) * s.halfSegment) + Vector3::one() * s.radius;
      return Bounds(s.center, half * 2.0f);
    }
    case ColliderShape::Mesh: {
      const auto& mesh = static_cast<const MeshCollider&>(c).mesh();
      if (mesh.vertices.empty()) return Bounds(s.center, Vector3::zero());
      Bounds b;
      bool first = true;
      for (Vector3 v : mesh.vertices) {
        const Vector3 w = s.center + s.rotation * Vector3::Scale(s.scale, v);
        // The first vertex seeds the box, so that it does not take in a point foreign to the mesh.
        if (first) {
          b = Bounds(w, Vector3::zero());
          first = false;
        } else {
          b.Encapsulate(w);
        }
      }
      return b;
    }
  }
  return Bounds(s.center, Vector3::zero());
}

// Tests the corners and edges in turn and returns at the first region that holds `p`; the face is
// what remains. The order matters, since later tests build on the earlier ones having failed.
Vector3 ClosestPointOnTriangle(Vector3 p, Vector3 a, Vector3 b, Vector3 c) {
  // Voronoi regions of the triangle (Ericson, Real-Time Collision Detection 5.1.5).
  const Vector3 ab = b - a, ac = c - a, ap = p - a;
  const float d1 = Vector3::Dot(ab, ap), d2 = Vector3::Dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return a;
  const Vector3 bp = p - b;
  const float d3 = Vector3::Dot(ab, bp), d4 = Vector3::Dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return b;
  const float vc = d1 * d4 - d3 * d2;
  // Nearest to edge ab: d1 and -d3 are proportional to the distances from a and b along the edge,
  // so d1 = 3 and d3 = -1 give a point 0.75 of the way to b.
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  const Vector3 cp = p - c;
  const float d5 = Vector3::Dot(ab, cp), d6 = Vector3::Dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return c;
  const float vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  const float va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  const float denom = va + vb + vc;
  if (std::fabs(denom) < 1e-30f) return a;  // degenerate triangle
  // Barycentric weights of b and c; a has the remaining 1 - v - w, which is why the sum starts
  // from a.
  const float v = vb / denom, w = vc / denom;
  return a + ab * v + ac * w;
}

// Solid shapes return `p` unchanged when it lies inside. A mesh has no inside here: the result is
// a point on its nearest triangle, found by trying each one.
Vector3 ClosestPointOf(const Collider& c, const WorldShape& s, Vector3 p) {
  switch (s.kind) {
    case ColliderShape::Box: {
      const Quaternion inv = Quaternion::Inverse(s.rotation);
      Vector3 local = inv * (p - s.center);
      const Vector3 h = s.halfExtents;
      // Returning `p` itself avoids the rounding of a trip into the box's frame and back.
      if (std::fabs(local.x) <= h.x && std::fabs(local.y) <= h.y && std::fabs(local.z) <= h.z) return p;
      local = Vector3(Mathf::Clamp(local.x, -h.x, h.x), Mathf::Clamp(local.y, -h.y, h.y),
                      Mathf::Clamp(local.z, -h.z, h.z));
      return s.center + s.rotation * local;
    }
    case ColliderShape::Sphere:
    case ColliderShape::Capsule: {
      Vector3 onAxis = s.center;
      if (s.kind == ColliderShape::Capsule && s.halfSegment > 0) {
        const Vector3 axis = s.rotation * AxisVector(s.axis);
        // Clamping the projection keeps the point on the segment between the cap centres; from
        // there the capsule is handled as a sphere.
        const float t = Mathf::Clamp(Vector3::Dot(p - s.center, axis), -s.halfSegment, s.halfSegment);
        onAxis = s.center + axis * t;
      }
      const Vector3 d = p - onAxis;
      const float dist = d.magnitude();
      // This also covers `p` lying on the axis, where the division below would be by zero.
      if (dist <= s.radius) return p;
      return onAxis + d * (s.radius / dist);
    }
    case ColliderShape::Mesh: {
      const auto& mesh = static_cast<const MeshCollider&>(c).mesh();
      const int n = mesh.triangleCount();
      if (n == 0) return s.center;
      // The vertex lookup is unchecked and relies on SetMesh having dropped triangles with indices
      // out of range.
      auto world = [&](int i) { return s.center + s.rotation * Vector3::Scale(s.scale, mesh.vertices[mesh.triangles[i]]); };
      Vector3 best = p;
      float bestSqr = Mathf::Infinity;
      for (int t = 0; t < n; ++t) {
        const Vector3 q = ClosestPointOnTriangle(p, world(3 * t), world(3 * t + 1), world(3 * t + 2));
        const float d = (q - p).sqrMagnitude();
        if (d < bestSqr) {
          bestSqr = d;
          best = q;
        }
      }
      return best;
    }
  }
  return p;
}

namespace {
// Solves the quadratic with a leading coefficient of 1, so `d` must have unit length. From 5 units
// before a sphere of radius 1, straight at it: b = -5, cc = 24, disc = 1, t = 4. A start inside
// the sphere gives 0.
bool RaySphere(Vector3 o, Vector3 d, Vector3 c, float r, float& t) {
  const Vector3 m = o - c;
  const float b = Vector3::Dot(m, d);
  const float cc = Vector3::Dot(m, m) - r * r;
  // The start is outside and the ray leads away from the centre, so there is nothing to hit.
  if (cc > 0 && b > 0) return false;
  const float disc = b * b - cc;
  if (disc < 0) return false;
  t = std::max(0.0f, -b - std::sqrt(disc));
  return true;
}
}  // namespace

// Tests the side as an endless cylinder cut to the segment and the ends as two spheres, and keeps
// the smallest distance. `dir` must have unit length for the sphere tests, and `t` is left
// untouched on a miss.
bool RayCapsule(Vector3 origin, Vector3 dir, Vector3 a, Vector3 b, float radius, float& t) {
  const Vector3 axis = b - a;
  const float length = axis.magnitude();
  bool found = false;
  float best = Mathf::Infinity;
  if (length > 1e-6f) {
    const Vector3 u = axis / length;
    const Vector3 m = origin - a;
    // Removing the parts along the axis reduces the side test to a ray against a circle.
    const Vector3 dp = dir - u * Vector3::Dot(dir, u);
    const Vector3 mp = m - u * Vector3::Dot(m, u);
    const float A = Vector3::Dot(dp, dp);
    // A ray parallel to the axis has no crossing with the side to solve for; the end spheres
    // decide alone.
    if (A > 1e-12f) {
      const float B = Vector3::Dot(mp, dp);
      const float C = Vector3::Dot(mp, mp) - radius * radius;
      const float disc = B * B - A * C;
      if (disc >= 0) {
        const float tc = std::max(0.0f, (-B - std::sqrt(disc)) / A);
        // Outside 0 to length the point lies beyond the segment, where only the end spheres count.
        const float along = Vector3::Dot(m + dir * tc, u);
        if (along >= 0 && along <= length) {
          best = tc;
          found = true;
        }
      }
    }
  }
  float ts;
  if (RaySphere(origin, dir, a, radius, ts) && ts < best) best = ts, found = true;
  if (RaySphere(origin, dir, b, radius, ts) && ts < best) best = ts, found = true;
  if (found) t = best;
  return found;
}

// Sweeps the sphere's centre as a ray: the slab test finds the entry into the grown box, and
// entries near an edge or corner are settled by capsules. Rotation keeps lengths, so `t` is the
// same distance in both frames; `dir` must have unit length.
bool SphereCastBox(const WorldShape& s, Vector3 origin, Vector3 dir, float radius, float& t, Vector3& normal) {
  // In the box's frame: a ray against the box grown by the radius with rounded edges.
  const Quaternion inv = Quaternion::Inverse(s.rotation);
  const Vector3 o = inv * (origin - s.center);
  const Vector3 d = inv * dir;
  const Vector3 h = s.halfExtents;
  const Vector3 grown = h + Vector3::one() * radius;
  float t0 = 0.0f, t1 = Mathf::Infinity;
  // Stays -1 when the sweep starts inside the grown box, as no slab is then entered after 0; the
  // face answer is skipped and the edge capsules are tried.
  int enterAxis = -1;
  for (int i = 0; i < 3; ++i) {
    // Parallel to this pair of faces: the ray is either outside them for its whole length or not
    // limited by them, and the division is avoided.
    if (std::fabs(d[i]) < 1e-12f) {
      if (o[i] < -grown[i] || o[i] > grown[i]) return false;
      continue;
    }
    float a = (-grown[i] - o[i]) / d[i];
    float b = (grown[i] - o[i]) / d[i];
    if (a > b) std::swap(a, b);
    if (a > t0) {
      t0 = a;
      enterAxis = i;
    }
    t1 = std::min(t1, b);
    if (t0 > t1) return false;
  }
  // Counts the axes on which the entry point lies beyond the ungrown box: one is over a face, two
  // near an edge, three near a corner. With half extents 1 and radius 0.5, entry at (-1.5, 0.2,
  // 0.3) counts one and is a face hit with normal -X; (-1.5, 1.2, 0.3) counts two.
  const Vector3 p = o + d * t0;
  int outside = 0;
  for (int i = 0; i < 3; ++i)
    if (std::fabs(p[i]) > h[i]) ++outside;
  if (outside <= 1 && enterAxis >= 0) {
    t = t0;
    Vector3 n;
    n[enterAxis] = p[enterAxis] > 0 ? 1.0f : -1.0f;
    normal = s.rotation * n;
    return true;
  }
  // Edge or corner region: the twelve edges as capsules (their ends cover the corners).
  bool found = false;
  float best = Mathf::Infinity;
  Vector3 bestNormal;
  for (int axis = 0; axis < 3; ++axis) {
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    // The two bits of `corner` choose the signs on u and v, giving the four edges parallel to
    // `axis`; corner 1 is +u, -v.
    for (int corner = 0; corner < 4; ++corner) {
      Vector3 a, b;
      a[u] = b[u] = (corner & 1) ? h[u] : -h[u];
      a[v] = b[v] = (corner & 2) ? h[v] : -h[v];
      a[axis] = -h[axis];
      b[axis] = h[axis];
      float tc;
      if (!RayCapsule(o, d, a, b, radius, tc) || tc >= best) continue;
      const Vector3 at = o + d * tc;
      Vector3 onEdge = a;
      // The nearest point on the edge to the sphere's centre at contact; the normal points from it
      // to that centre.
      onEdge[axis] = Mathf::Clamp(at[axis], -h[axis], h[axis]);
      best = tc;
      bestNormal = (at - onEdge).normalized();
      found = true;
    }
  }
  if (!found) return false;
  t = best;
  normal = s.rotation * bestNormal;
  return true;
}

}  // namespace PhysicsDetail

using namespace PhysicsDetail;

Bounds Collider::bounds() const {
  if (!gameObject()) return Bounds();
  return BoundsOf(*this, ShapeOf(*this, PoseOf(*transform())));
}

Vector3 Collider::ClosestPoint(Vector3 position) const {
  if (!gameObject()) return position;
  return ClosestPointOf(*this, ShapeOf(*this, PoseOf(*transform())), position);
}

// Walks the present parents in step with the kept chain. The kept pointers are only compared, not
// dereferenced, so they may belong to objects already gone. Without a body the walk must also end
// at the root, or a parent newly put above the old root would go unnoticed.
bool Collider::ChainUnchanged() const {
  const Transform* t = transform();
  for (const auto& [kept, keptObject] : attachedChain_) {
    if (t != kept || t->gameObject() != keptObject) return false;
    t = t->parent();
  }
  return attachedFound_ || t == nullptr;
}

// Returns the cached answer, including "none", while the census generation and the parent chain
// are unchanged; otherwise searches upwards again.
Rigidbody* Collider::attachedRigidbody() const {
  if (!gameObject() || RigidbodyCensus::alive == 0) return nullptr;
  if (attachedGeneration_ == RigidbodyCensus::generation && ChainUnchanged()) {
    if (!attachedFound_) return nullptr;
    // An empty reference falls through to a new search instead of being returned as "no body".
    if (Rigidbody* rb = attached_.get()) return rb;
  }
  // The first body on this object or up its parents, inactive ones included.
  attachedChain_.clear();
  Rigidbody* found = nullptr;
  for (Transform* t = transform(); t && !found; t = t->parent()) {
    GameObject* go = t->gameObject();
    // Recorded before the lookup, so the chain includes the body's own object.
    attachedChain_.emplace_back(t, go);
    found = go->GetComponent<Rigidbody>();
  }
  attached_ = found;
  attachedFound_ = found != nullptr;
  attachedGeneration_ = RigidbodyCensus::generation;
  return found;
}

void Collider::OnEnable() { PhysicsWorld::Of(gameObject()->world()).AddCollider(this); }

void Collider::OnDisable() {
  if (registeredIn_) registeredIn_->RemoveCollider(this);
}

void Collider::OnDestroy() {
  // GetSystem may find no physics world, and then there is nothing to tell.
  if (auto* w = gameObject()->world().GetSystem<PhysicsWorld>()) w->ColliderDestroyed(this);
}

void CapsuleCollider::SetDirection(int axis) {
  // ShapeOf indexes the scale with this value, so a bad axis is refused and the old one kept.
  if (axis < 0 || axis > 2) {
    Log::Warning("CapsuleCollider direction must be 0, 1 or 2, not " + std::to_string(axis) + ".");
    return;
  }
  direction_ = axis;
}

void MeshCollider::SetMesh(TriangleMesh mesh) {
  const std::string name = gameObject() ? this->name() : std::string();
  const int vertexCount = static_cast<int>(mesh.vertices.size());
  if (mesh.triangles.size() % 3 != 0) {
    Log::Warning("MeshCollider '" + name + "': index count " + std::to_string(mesh.triangles.size()) +
                 " is not a multiple of 3; the rest is dropped.");
    // Integer division rounds down to whole triangles: 7 indices become 6.
    mesh.triangles.resize(mesh.triangles.size() / 3 * 3);
  }
  std::vector<int> kept;
  kept.reserve(mesh.triangles.size());
  int dropped = 0;
  for (size_t i = 0; i < mesh.triangles.size(); i += 3) {
    const int a = mesh.triangles[i], b = mesh.triangles[i + 1], c = mesh.triangles[i + 2];
    if (a < 0 || b < 0 || c < 0 || a >= vertexCount || b >= vertexCount || c >= vertexCount) {
      ++dropped;
      continue;
    }
    kept.insert(kept.end(), {a, b, c});
  }
  if (dropped > 0)
    Log::Warning("MeshCollider '" + name + "': " + std::to_string(dropped) +
                 " triangle(s) with indices out of range dropped.");
  // Only triangles are filtered; a vertex none of them uses stays and still widens the box from
  // BoundsOf.
  mesh.triangles = std::move(kept);
  mesh_ = std::move(mesh);
  MarkShapeChanged();
}

}  // namespace Engine
