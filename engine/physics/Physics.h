#pragma once
#include <span>
#include <vector>

#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"

namespace Engine {

class GameObject;
class Transform;

// Whether a query reports trigger colliders.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

struct RaycastHit {
  Vector3 point;
  Vector3 normal;
  float distance = 0.0f;
  Collider* collider = nullptr;
  // The hit collider's rigid body transform when it has one, else the collider's own.
  Transform* transform = nullptr;
  Rigidbody* rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
};

// Implemented by components that want to hear of particle collisions. The particle system
// reports each collision through Physics::ReportParticleCollision; both objects' receivers
// are called (the particles' owner hears of the object hit, the object hit of the owner).
class IParticleCollisionReceiver {
 public:
  virtual ~IParticleCollisionReceiver() = default;
  virtual void OnParticleCollision(GameObject* other) = 0;
};

// Queries and settings on the current world's physics. Layer masks: bit n selects layer n,
// -1 selects all. Queries see the transforms as they are now (colliders are synced first);
// a ray or cast that starts inside a collider does not report it.
class Physics {
 public:
  static constexpr int AllLayers = -1;

  // Process-wide settings (reset with the singletons).
  static Vector3 gravity();  // (0, -9.81, 0) by default
  static void SetGravity(Vector3 g);
  static bool queriesHitTriggers();  // what UseGlobal means; true by default
  static void SetQueriesHitTriggers(bool value);
  // Whether rays hit mesh triangles from behind; false by default.
  static bool queriesHitBackfaces();
  static void SetQueriesHitBackfaces(bool value);
  static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layer1, int layer2);

  // Per pair of colliders, in the colliders' world.
  static void IgnoreCollision(Collider* a, Collider* b, bool ignore = true);
  static bool GetIgnoreCollision(const Collider* a, const Collider* b);

  static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = Mathf::Infinity,
                      int layerMask = AllLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit,
                      float maxDistance = Mathf::Infinity, int layerMask = AllLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                      int layerMask = AllLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // One hit per collider, nearest first.
  static std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction,
                                            float maxDistance = Mathf::Infinity,
                                            int layerMask = AllLayers,
                                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // The hits of RaycastAll, nearest first, into the caller's buffer: as many as fit; returns
  // how many were written. Allocates nothing once the world's scratch lists are at size.
  static int RaycastNonAlloc(Vector3 origin, Vector3 direction, std::span<RaycastHit> results,
                             float maxDistance = Mathf::Infinity, int layerMask = AllLayers,
                             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Sweeps a sphere; distance is how far the sphere travelled, point the contact point.
  static bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                         float maxDistance = Mathf::Infinity, int layerMask = AllLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static std::vector<RaycastHit> SphereCastAll(Vector3 origin, float radius, Vector3 direction,
                                               float maxDistance = Mathf::Infinity,
                                               int layerMask = AllLayers,
                                               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Colliders touching or inside the volume, by instance id.
  static std::vector<Collider*> OverlapSphere(Vector3 center, float radius, int layerMask = AllLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static std::vector<Collider*> OverlapBox(Vector3 center, Vector3 halfExtents,
                                           Quaternion orientation = Quaternion::identity(),
                                           int layerMask = AllLayers,
                                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  // Nearest point of `collider` to `point`, with the collider where it is, or as if its
  // object stood at `position` / `rotation`.
  static Vector3 ClosestPoint(Vector3 point, const Collider* collider);
  static Vector3 ClosestPoint(Vector3 point, const Collider* collider, Vector3 position, Quaternion rotation);

  // Copies every transform into the physics world now.
  static void SyncTransforms();

  // Calls OnParticleCollision(other) on the receivers of `particleOwner` and
  // OnParticleCollision(particleOwner) on the receivers of `other`.
  static void ReportParticleCollision(GameObject* particleOwner, GameObject* other);
};

// Registers the physics components by name ("Engine.BoxCollider", ...). Idempotent.
void RegisterPhysicsClasses();

}  // namespace Engine
