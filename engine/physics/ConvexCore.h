#pragma once
#include <LinearMath/btTransform.h>

#include <cstdint>

class btCollisionShape;

// Bullet builds its convex shapes as a core (a point, a segment or a box) grown by a margin:
// a sphere is a point grown by its radius, a capsule a segment grown by its radius, a box a
// smaller box with rounded edges. Whether two such shapes overlap is whether their cores
// lie within the sum of the margins, which for these cores is cheap to answer exactly. The
// trigger contact search asks here first and leaves Bullet's closest-point query to the
// pairs too close to call and to the shapes that have no core (meshes).
namespace Engine::PhysicsDetail {

struct ConvexCore {
  enum Kind : uint8_t { kNone, kPoint, kSegment, kBox };
  Kind kind = kNone;
  btVector3 center{0, 0, 0};
  btVector3 axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // world axes; a segment runs along axis[0]
  btVector3 half{0, 0, 0};  // box: half extents of the core; segment: half[0] is its half length
  btScalar margin = 0;
};

// The core of a shape placed at `world`; kNone for shapes without one.
ConvexCore CoreOf(const btCollisionShape& shape, const btTransform& world);

enum class CoreContact { kApart, kTouching, kUnsure };

// Whether the two grown cores overlap, as Bullet's closest-point query would find them;
// kUnsure within a small band around touching, or when either side has no core.
CoreContact CoreOverlap(const ConvexCore& a, const ConvexCore& b);

}  // namespace Engine::PhysicsDetail
