#pragma once
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace Engine {

class Rigidbody;
class PhysicsWorld;
struct RaycastHit;
namespace PhysicsDetail {
struct ColliderBody;
struct WorldImpl;
}

enum class ColliderShape { Box, Sphere, Capsule, Mesh };

// A collision volume following its object's transform (position, rotation, lossy scale).
// It takes part in physics while it is enabled and its object is active. Contacts of a pair
// where at least one side is a trigger reach every component of both objects as
// OnTriggerEnter / OnTriggerExit in the fixed step.
class Collider : public Component {
 public:
  using Extends = Engine::Extends<Collider, Component>;
  Collider();
  ~Collider() override;

  virtual ColliderShape shape() const = 0;

  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool value) { isTrigger_ = value; }

  // World-space axis-aligned box around the volume.
  Bounds bounds() const;
  // Nearest point of the volume to `position` (the position itself when inside; on the
  // surface for a mesh).
  Vector3 ClosestPoint(Vector3 position) const;
  // Ray against this collider alone (enabled or not).
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;
  // The rigid body on this object or the nearest parent that has one.
  Rigidbody* attachedRigidbody() const;

  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("isTrigger", isTrigger_);
  }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  // Bumped by subclasses when shape data changes in a way the pose check cannot see (meshes).
  void MarkShapeChanged() { ++shapeVersion_; }

 private:
  friend class PhysicsWorld;
  friend struct PhysicsDetail::WorldImpl;
  bool ChainUnchanged() const;

  bool isTrigger_ = false;
  int shapeVersion_ = 0;
  // attachedRigidbody as last found, kept while no rigid body was made or destroyed since and
  // the objects from this one up to the body (up to the root without one) are the same.
  mutable Ref<Rigidbody> attached_;
  mutable bool attachedFound_ = false;
  mutable unsigned long long attachedGeneration_ = 0;
  mutable std::vector<std::pair<const Transform*, const GameObject*>> attachedChain_;
  PhysicsWorld* registeredIn_ = nullptr;
  std::unique_ptr<PhysicsDetail::ColliderBody> body_;
};

// Box of `size` around `center`, both in the object's local space.
class BoxCollider : public Collider {
 public:
  using Extends = Engine::Extends<BoxCollider, Collider>;
  ColliderShape shape() const override { return ColliderShape::Box; }
  Vector3 center() const { return center_; }
  void SetCenter(Vector3 v) { center_ = v; }
  Vector3 size() const { return size_; }
  void SetSize(Vector3 v) { size_ = v; }

  template <class V>
  void VisitFields(V& v) {
    Collider::VisitFields(v);
    v("center", center_);
    v("size", size_);
  }

 private:
  Vector3 center_{0, 0, 0};
  Vector3 size_{1, 1, 1};
};

// Sphere; the radius scales with the largest axis of the lossy scale.
class SphereCollider : public Collider {
 public:
  using Extends = Engine::Extends<SphereCollider, Collider>;
  ColliderShape shape() const override { return ColliderShape::Sphere; }
  Vector3 center() const { return center_; }
  void SetCenter(Vector3 v) { center_ = v; }
  float radius() const { return radius_; }
  void SetRadius(float r) { radius_ = r; }

  template <class V>
  void VisitFields(V& v) {
    Collider::VisitFields(v);
    v("center", center_);
    v("radius", radius_);
  }

 private:
  Vector3 center_{0, 0, 0};
  float radius_ = 0.5f;
};

// Capsule along local axis `direction` (0 = X, 1 = Y, 2 = Z); `height` is the full length
// including both caps (a height below twice the radius gives a sphere).
class CapsuleCollider : public Collider {
 public:
  using Extends = Engine::Extends<CapsuleCollider, Collider>;
  ColliderShape shape() const override { return ColliderShape::Capsule; }
  Vector3 center() const { return center_; }
  void SetCenter(Vector3 v) { center_ = v; }
  float radius() const { return radius_; }
  void SetRadius(float r) { radius_ = r; }
  float height() const { return height_; }
  void SetHeight(float h) { height_ = h; }
  int direction() const { return direction_; }
  void SetDirection(int axis);  // 0..2; others are logged and ignored

  template <class V>
  void VisitFields(V& v) {
    Collider::VisitFields(v);
    v("center", center_);
    v("radius", radius_);
    v("height", height_);
    v("direction", direction_);
  }

 private:
  Vector3 center_{0, 0, 0};
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

}  // namespace Engine
