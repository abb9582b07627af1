#pragma once
#include <optional>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace Engine {

class PhysicsWorld;
namespace PhysicsDetail {
struct WorldImpl;
// Rigid bodies alive in the process, and a count bumped whenever one is made or destroyed:
// colliders keep the body they found while it stays the same.
struct RigidbodyCensus {
  static inline int alive = 0;
  static inline unsigned long long generation = 1;
};
}

// A moving body for the colliders on its object and children. Integrated in the fixed step:
// a kinematic body moves only by MovePosition / MoveRotation; a dynamic one falls with
// gravity and is stopped by the non-trigger colliders it sweeps into (no rotation, no
// bounce, no pushing of other bodies).
class Rigidbody : public Component {
 public:
  using Extends = Engine::Extends<Rigidbody, Component>;
  Rigidbody();
  ~Rigidbody() override;

  // The object's world pose; setting it moves the object at once.
  Vector3 position() const;
  void SetPosition(Vector3 p);
  Quaternion rotation() const;
  void SetRotation(Quaternion q);
  // Moves the body to `p` in the next fixed step (a dynamic body also keeps its velocity).
  void MovePosition(Vector3 p) { pendingPosition_ = p; }
  void MoveRotation(Quaternion q) { pendingRotation_ = q; }

  Vector3 velocity() const { return velocity_; }
  void SetVelocity(Vector3 v) { velocity_ = v; }
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool value) { useGravity_ = value; }
  bool isKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool value);
  float mass() const { return mass_; }
  void SetMass(float m) { mass_ = m > 0 ? m : mass_; }

  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("mass", mass_);
    v("useGravity", useGravity_);
    v("isKinematic", isKinematic_);
  }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  friend struct PhysicsDetail::WorldImpl;
  Vector3 velocity_{0, 0, 0};
  float mass_ = 1.0f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  std::optional<Vector3> pendingPosition_;
  std::optional<Quaternion> pendingRotation_;
  PhysicsWorld* registeredIn_ = nullptr;
};

}  // namespace Engine
