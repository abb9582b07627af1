#pragma once
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"

namespace Engine {
class Transform;
}

// World-space shape of a collider, shared by the queries, the bounds and the Bullet bridge.
namespace Engine::PhysicsDetail {

struct ObjectPose {
  Vector3 position;
  Quaternion rotation = Quaternion::identity();
  Vector3 scale{1, 1, 1};
};
ObjectPose PoseOf(const Transform& t);

struct WorldShape {
  ColliderShape kind = ColliderShape::Box;
  Vector3 center;  // the object's position for meshes
  Quaternion rotation = Quaternion::identity();
  Vector3 halfExtents;  // box
  float radius = 0.0f;  // sphere, capsule
  float halfSegment = 0.0f;  // capsule: half the distance between the cap centres
  int axis = 1;              // capsule
  Vector3 scale{1, 1, 1};    // mesh: the signed lossy scale
};
WorldShape ShapeOf(const Collider& c, const ObjectPose& pose);

Bounds BoundsOf(const Collider& c, const WorldShape& s);
Vector3 ClosestPointOf(const Collider& c, const WorldShape& s, Vector3 p);
Vector3 ClosestPointOnTriangle(Vector3 p, Vector3 a, Vector3 b, Vector3 c);
Vector3 AxisVector(int axis);

// First time t >= 0 at which a sphere of `radius` moving from `origin` along unit `dir`
// touches the box `s`, with the box's outward normal there. False when it never does.
bool SphereCastBox(const WorldShape& s, Vector3 origin, Vector3 dir, float radius, float& t, Vector3& normal);
// Ray (unit dir) against a capsule of segment a-b; t >= 0 of the entry.
bool RayCapsule(Vector3 origin, Vector3 dir, Vector3 a, Vector3 b, float radius, float& t);

}  // namespace Engine::PhysicsDetail
