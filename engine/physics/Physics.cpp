/*
 * Forwards the static physics calls to the PhysicsWorld that should answer them. Rays, sweeps and
 * overlaps go to the current world and give an empty result when there is none, whereas ignored
 * pairs go to the world of the first collider. Closest points are computed from the collider
 * itself, without asking a world. Particle collisions are handed straight to the components of
 * both objects.
 */
#include "engine/physics/Physics.h"

#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/ColliderGeometry.h"
#include "engine/physics/PhysicsWorld.h"

namespace Engine {

namespace {

// `what` names the calling function in the error. Callers must check for null; a world without
// physics yet is given its PhysicsWorld here.
PhysicsWorld* Current(const char* what) {
  World* w = World::Current();
  if (!w) {
    Log::Error(std::string("Physics.") + what + ": there is no world.");
    return nullptr;
  }
  return &PhysicsWorld::Of(*w);
}

// Gives null without logging for a null collider or one without an object.
PhysicsWorld* WorldOf(const Collider* c) {
  if (!c || !c->gameObject()) return nullptr;
  return &PhysicsWorld::Of(c->gameObject()->world());
}

}  // namespace

void Physics::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
  if (!a || !b) {
    Log::Warning("Physics.IgnoreCollision: a collider is null.");
    return;
  }
  WorldOf(a)->IgnoreCollision(a, b, ignore);
}

// Looks in the world of `a`, where IgnoreCollision stored the pair. The key is built from sorted
// instance ids, so within one world the order of the two does not matter.
bool Physics::GetIgnoreCollision(const Collider* a, const Collider* b) {
  PhysicsWorld* w = WorldOf(a);
  return w && w->GetIgnoreCollision(a, b);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, QueryTriggerInteraction q) {
  PhysicsWorld* w = Current("Raycast");
  return w && w->Raycast(Ray(origin, direction), nullptr, maxDistance, layerMask, q);
}

// `hit` is written only when the result is true.
bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction q) {
  PhysicsWorld* w = Current("Raycast");
  return w && w->Raycast(Ray(origin, direction), &hit, maxDistance, layerMask, q);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask, QueryTriggerInteraction q) {
  PhysicsWorld* w = Current("Raycast");
  return w && w->Raycast(ray, &hit, maxDistance, layerMask, q);
}

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                            QueryTriggerInteraction q) {
  PhysicsWorld* w = Current("RaycastAll");
  return w ? w->RaycastAll(Ray(origin, direction), maxDistance, layerMask, q) : std::vector<RaycastHit>{};
}

// Entries past the returned count keep their old contents.
int Physics::RaycastNonAlloc(Vector3 origin, Vector3 direction, std::span<RaycastHit> results, float maxDistance,
                             int layerMask, QueryTriggerInteraction q) {
  PhysicsWorld* w = Current("RaycastNonAlloc");
  return w ? w->RaycastNonAlloc(Ray(origin, direction), results, maxDistance, layerMask, q) : 0;
}

// A radius that is not above zero turns the sweep into a plain ray cast.
bool Physics::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance,
                         int layerMask, QueryTriggerInteraction q) {
  PhysicsWorld* w = Current("SphereCast");
  return w && w->SphereCast(Ray(origin, direction), radius, &hit, maxDistance, layerMask, q);
}

std::vector<RaycastHit> Physics::SphereCastAll(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                                               int layerMask, QueryTriggerInteraction q) {
  PhysicsWorld* w = Current("SphereCastAll");
  return w ? w->SphereCastAll(Ray(origin, direction), radius, maxDistance, layerMask, q) : std::vector<RaycastHit>{};
}

// A radius of 0 tests a single point; a negative or NaN radius finds nothing.
std::vector<Collider*> Physics::OverlapSphere(Vector3 center, float radius, int layerMask, QueryTriggerInteraction q) {
  PhysicsWorld* w = Current("OverlapSphere");
  return w ? w->OverlapSphere(center, radius, layerMask, q) : std::vector<Collider*>{};
}

std::vector<Collider*> Physics::OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation, int layerMask,
                                           QueryTriggerInteraction q) {
  PhysicsWorld* w = Current("OverlapBox");
  return w ? w->OverlapBox(center, halfExtents, orientation, layerMask, q) : std::vector<Collider*>{};
}

Vector3 Physics::ClosestPoint(Vector3 point, const Collider* collider) {
  if (!collider) {
    Log::Warning("Physics.ClosestPoint: the collider is null.");
    return point;
  }
  return collider->ClosestPoint(point);
}

Vector3 Physics::ClosestPoint(Vector3 point, const Collider* collider, Vector3 position, Quaternion rotation) {
  if (!collider || !collider->gameObject()) {
    Log::Warning("Physics.ClosestPoint: the collider is null.");
    return point;
  }
  // The real pose is read first for its scale, which the caller does not supply. Only this copy is
  // changed, so the collider stays where it is.
  PhysicsDetail::ObjectPose pose = PhysicsDetail::PoseOf(*collider->transform());
  pose.position = position;
  pose.rotation = rotation;
  return PhysicsDetail::ClosestPointOf(*collider, PhysicsDetail::ShapeOf(*collider, pose), point);
}

// The ray, sweep and overlap queries sync by themselves, so they need no call to this first.
void Physics::SyncTransforms() {
  if (PhysicsWorld* w = Current("SyncTransforms")) w->SyncTransforms();
}

namespace {
void NotifyParticleCollision(GameObject* receiver, GameObject* other) {
  if (!receiver->activeInHierarchy()) return;
  std::vector<Ref<Component>> components;
  // The components are gathered as references before any callback runs, because a callback may
  // change the object's component list during the walk.
  for (auto& c : receiver->components()) components.emplace_back(c.get());
  for (auto& ref : components) {
    Component* c = ref.get();
    // Checked again on each turn: an earlier callback may have destroyed this component or
    // deactivated the receiver.
    if (!c || !receiver->activeInHierarchy()) continue;
    if (auto* r = dynamic_cast<IParticleCollisionReceiver*>(c)) r->OnParticleCollision(other);
  }
}
}  // namespace

void Physics::ReportParticleCollision(GameObject* particleOwner, GameObject* other) {
  if (!particleOwner || !other) {
    Log::Warning("Physics.ReportParticleCollision: an object is null.");
    return;
  }
  // The references are taken before the first callbacks, which may destroy either object. The
  // second half runs only if both are still there.
  Ref<GameObject> owner(particleOwner), hit(other);
  NotifyParticleCollision(particleOwner, other);
  if (hit && owner) NotifyParticleCollision(other, particleOwner);
}

void RegisterPhysicsClasses() {
  // This one name stands for the whole set: once it is found, nothing below is registered again.
  if (ClassRegistry::Find("Engine.BoxCollider")) return;
  ClassRegistry::Register<Collider>("Engine.Collider");
  ClassRegistry::Register<BoxCollider>("Engine.BoxCollider");
  ClassRegistry::Register<SphereCollider>("Engine.SphereCollider");
  ClassRegistry::Register<CapsuleCollider>("Engine.CapsuleCollider");
  ClassRegistry::Register<MeshCollider>("Engine.MeshCollider");
  ClassRegistry::Register<Rigidbody>("Engine.Rigidbody");
}

}  // namespace Engine
