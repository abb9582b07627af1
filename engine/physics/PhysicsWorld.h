#pragma once
#include <memory>
#include <span>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/Physics.h"

namespace Engine {

namespace PhysicsDetail {
struct WorldImpl;
}

// The physics of one World, stepped in its fixed step: rigid bodies move, colliders follow
// their transforms, trigger contacts are found and their enter / exit calls delivered (exits
// first, then enters, each in order of the pair's instance ids). Physics' static calls use
// the current world's instance.
//
// Exits are reported when a contact ends, when either side is disabled or deactivated (at
// the next step, to both objects that are still active) and when the pair becomes ignored.
// A collider destroyed while inside reports its exit at once, to the other object only.
class PhysicsWorld : public WorldSystem {
 public:
  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;

  // The world's instance, made on first use.
  static PhysicsWorld& Of(World& world);

  void FixedStep(float step) override;
  void SyncTransforms();

  void IgnoreCollision(Collider* a, Collider* b, bool ignore);
  bool GetIgnoreCollision(const Collider* a, const Collider* b) const;

  bool Raycast(const Ray& ray, RaycastHit* hit, float maxDistance, int layerMask, QueryTriggerInteraction q);
  std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, int layerMask, QueryTriggerInteraction q);
  int RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance, int layerMask,
                      QueryTriggerInteraction q);
  bool SphereCast(const Ray& ray, float radius, RaycastHit* hit, float maxDistance, int layerMask,
                  QueryTriggerInteraction q);
  std::vector<RaycastHit> SphereCastAll(const Ray& ray, float radius, float maxDistance, int layerMask,
                                        QueryTriggerInteraction q);
  std::vector<Collider*> OverlapSphere(Vector3 center, float radius, int layerMask, QueryTriggerInteraction q);
  std::vector<Collider*> OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation, int layerMask,
                                    QueryTriggerInteraction q);

  // Trigger pairs in contact after the last step, by instance ids (for tests and debugging).
  int contactCount() const;
  bool InContact(const Collider* a, const Collider* b) const;

 private:
  friend class Collider;
  friend class Rigidbody;
  void AddCollider(Collider* c);
  void RemoveCollider(Collider* c);
  void ColliderDestroyed(Collider* c);
  void AddBody(Rigidbody* rb);
  void RemoveBody(Rigidbody* rb);

  World& world_;
  std::unique_ptr<PhysicsDetail::WorldImpl> impl_;
};

}  // namespace Engine
