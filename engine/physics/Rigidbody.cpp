/*
 * Keeps the census that colliders check and the physics world's body list in step with this
 * component's lifetime and enabled state, while reading and writing the pose straight through the
 * Transform.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"

namespace Engine {

Rigidbody::Rigidbody() {
  ++PhysicsDetail::RigidbodyCensus::alive;
  ++PhysicsDetail::RigidbodyCensus::generation;
}

Rigidbody::~Rigidbody() {
  // A body destroyed while still registered has to leave the world's list first.
  if (registeredIn_) registeredIn_->RemoveBody(this);
  --PhysicsDetail::RigidbodyCensus::alive;
  ++PhysicsDetail::RigidbodyCensus::generation;
}

Vector3 Rigidbody::position() const { return transform()->position(); }
void Rigidbody::SetPosition(Vector3 p) { transform()->SetPosition(p); }
Quaternion Rigidbody::rotation() const { return transform()->rotation(); }
void Rigidbody::SetRotation(Quaternion q) { transform()->SetRotation(q); }

void Rigidbody::SetIsKinematic(bool value) {
  isKinematic_ = value;
  // Switching back to dynamic therefore starts from rest.
  if (value) velocity_ = Vector3::zero();
}

void Rigidbody::OnEnable() { PhysicsWorld::Of(gameObject()->world()).AddBody(this); }

void Rigidbody::OnDisable() {
  if (registeredIn_) registeredIn_->RemoveBody(this);
}

}  // namespace Engine
