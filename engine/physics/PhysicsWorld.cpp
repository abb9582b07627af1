#include "engine/physics/PhysicsWorld.h"

#include <btBulletCollisionCommon.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/core/Transform.h"
#include "engine/physics/ColliderGeometry.h"
#include "engine/physics/ConvexCore.h"

namespace Engine {
namespace PhysicsDetail {

namespace {

btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

bool Same(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool Same(Quaternion a, Quaternion b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

// Bullet misbehaves on zero-sized shapes.
constexpr float kMinSize = 1e-4f;
// Gap a dynamic body keeps to what it rests on.
constexpr float kSkin = 0.002f;

uint64_t PairKey(int a, int b) {
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
}

bool LayerInMask(int layer, int mask) {
  return layer >= 0 && layer < 32 && (static_cast<uint32_t>(mask) & (1u << layer)) != 0;
}

}  // namespace

// Process-wide settings, as the engine keeps them in the project.
struct Settings {
  Vector3 gravity{0.0f, -9.81f, 0.0f};
  bool queriesHitTriggers = true;
  bool queriesHitBackfaces = false;
  uint32_t ignoredLayers[32] = {};
  unsigned ignoredLayersVersion = 0;  // moves with every change of ignoredLayers
};

Settings& GlobalSettings() {
  static Settings settings;
  static const bool registered = [] {
    Singletons::Register([] { settings = Settings{}; });
    return true;
  }();
  (void)registered;
  return settings;
}

bool LayersCollide(int a, int b) {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return true;
  return (GlobalSettings().ignoredLayers[a] & (1u << b)) == 0;
}

// The Bullet side of one collider; owned by the collider, added to a world while the
// collider is registered there.
struct ColliderBody {
  btCollisionObject object;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleMesh> meshData;
  std::unique_ptr<btBvhTriangleMeshShape> meshShape;  // unscaled; `shape` wraps it
  WorldShape last;
  ConvexCore core;  // of `shape` at the object's transform
  bool built = false;
  int builtVersion = -1;
  bool inWorld = false;
  bool trigger = false;            // the flag the broadphase filter saw
  Rigidbody* rigidbody = nullptr;  // refreshed every fixed step
  bool badPoseLogged = false;
  int slot = -1;  // in the world's pair data while registered (also the Bullet object's user index)
};

namespace {

bool SameDimensions(const WorldShape& a, const WorldShape& b) {
  return a.kind == b.kind && Same(a.halfExtents, b.halfExtents) && a.radius == b.radius &&
         a.halfSegment == b.halfSegment && a.axis == b.axis && Same(a.scale, b.scale);
}

void BuildShape(const Collider& c, const WorldShape& s, ColliderBody& b, bool meshChanged) {
  switch (s.kind) {
    case ColliderShape::Box: {
      const Vector3 h = Vector3::Max(s.halfExtents, Vector3::one() * kMinSize);
      b.shape = std::make_unique<btBoxShape>(ToBt(h));
      break;
    }
    case ColliderShape::Sphere:
      b.shape = std::make_unique<btSphereShape>(std::max(s.radius, kMinSize));
      break;
    case ColliderShape::Capsule: {
      const float r = std::max(s.radius, kMinSize);
      const float h = 2.0f * s.halfSegment;
      if (h <= 0) {
        b.shape = std::make_unique<btSphereShape>(r);
      } else if (s.axis == 0) {
        b.shape = std::make_unique<btCapsuleShapeX>(r, h);
      } else if (s.axis == 2) {
        b.shape = std::make_unique<btCapsuleShapeZ>(r, h);
      } else {
        b.shape = std::make_unique<btCapsuleShape>(r, h);
      }
      break;
    }
    case ColliderShape::Mesh: {
      const auto& mesh = static_cast<const MeshCollider&>(c).mesh();
      if (meshChanged || !b.meshShape) {
        b.shape.reset();  // the scaled wrapper refers to the old mesh shape
        b.meshShape.reset();
        b.meshData.reset();
        if (mesh.triangleCount() > 0) {
          b.meshData = std::make_unique<btTriangleMesh>(true, false);
          for (int t = 0; t < mesh.triangleCount(); ++t) {
            b.meshData->addTriangle(ToBt(mesh.vertices[mesh.triangles[3 * t]]),
                                    ToBt(mesh.vertices[mesh.triangles[3 * t + 1]]),
                                    ToBt(mesh.vertices[mesh.triangles[3 * t + 2]]), false);
          }
          b.meshShape = std::make_unique<btBvhTriangleMeshShape>(b.meshData.get(), true);
        }
      }
      if (b.meshShape) {
        btVector3 scale = ToBt(s.scale);
        for (int i = 0; i < 3; ++i)
          if (std::fabs(scale[i]) < kMinSize) scale[i] = scale[i] < 0 ? -kMinSize : kMinSize;
        b.shape = std::make_unique<btScaledBvhTriangleMeshShape>(b.meshShape.get(), scale);
      } else {
        b.shape = std::make_unique<btEmptyShape>();
      }
      break;
    }
  }
  b.object.setCollisionShape(b.shape.get());
}

enum SyncResult { kUnchanged = 0, kMoved = 1, kReshaped = 2 };

// Copies the collider's transform and dimensions into its Bullet object.
bool Finite(const WorldShape& s) {
  const float sum = s.center.x + s.center.y + s.center.z + s.rotation.x + s.rotation.y + s.rotation.z +
                    s.rotation.w + s.halfExtents.x + s.halfExtents.y + s.halfExtents.z + s.radius + s.halfSegment +
                    s.scale.x + s.scale.y + s.scale.z;
  return std::isfinite(sum);
}

int SyncBody(const Collider& c, int shapeVersion, ColliderBody& b) {
  const WorldShape s = ShapeOf(c, PoseOf(*c.transform()));
  if (!Finite(s)) {
    // Keep the last good pose; Bullet's trees do not survive a NaN.
    if (!b.badPoseLogged)
      Log::Error("Collider '" + c.name() + "' has a position, rotation or size that is not a number; it stays where it was.");
    b.badPoseLogged = true;
    if (b.built) return kUnchanged;
    b.last = WorldShape{};
    b.last.kind = s.kind;
    b.last.halfExtents = Vector3::one() * kMinSize;
    b.last.radius = kMinSize;
    BuildShape(c, b.last, b, true);
    b.built = true;
    b.builtVersion = shapeVersion;
    b.object.setWorldTransform(btTransform::getIdentity());
    b.core = CoreOf(*b.shape, b.object.getWorldTransform());
    return kReshaped | kMoved;
  }
  b.badPoseLogged = false;
  const bool meshChanged = b.builtVersion != shapeVersion;
  int result = kUnchanged;
  if (!b.built || meshChanged || !SameDimensions(s, b.last)) {
    BuildShape(c, s, b, meshChanged);
    b.built = true;
    b.builtVersion = shapeVersion;
    result = kReshaped | kMoved;
  } else if (!Same(s.center, b.last.center) || !Same(s.rotation, b.last.rotation)) {
    result = kMoved;
  }
  if (result != kUnchanged) {
    b.object.setWorldTransform(btTransform(ToBt(s.rotation), ToBt(s.center)));
    b.core = CoreOf(*b.shape, b.object.getWorldTransform());
  }
  b.last = s;
  return result;
}

Collider* ColliderOf(const btCollisionObject* o) {
  return o ? static_cast<Collider*>(o->getUserPointer()) : nullptr;
}

// Ray segment clipped to a box (slab test); false when it misses.
bool ClipToBox(Vector3 origin, Vector3 dir, float maxDistance, Vector3 bmin, Vector3 bmax, float& t0, float& t1) {
  t0 = 0.0f;
  t1 = maxDistance;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(dir[i]) < 1e-12f) {
      if (origin[i] < bmin[i] || origin[i] > bmax[i]) return false;
      continue;
    }
    float a = (bmin[i] - origin[i]) / dir[i];
    float b = (bmax[i] - origin[i]) / dir[i];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (t0 > t1) return false;
  }
  return true;
}

struct TouchCallback : btCollisionWorld::ContactResultCallback {
  bool touching = false;
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    if (cp.getDistance() <= 0) touching = true;
    return 0;
  }
};

// Trigger contacts need a trigger on one side; other pairs never enter the pair cache. The
// broadphase's own group test sees to it: solids do not take solids. Both keep the default
// group's bit, so the default test of a query callback passes them all.
constexpr int kSolidGroup = 2;
constexpr int kTriggerGroup = 4;
constexpr int GroupOf(bool trigger) { return trigger ? kTriggerGroup : kSolidGroup; }
constexpr int MaskOf(bool trigger) { return trigger ? -1 : ~kSolidGroup; }

struct NearTriangle : btTriangleCallback {
  btVector3 point;
  btScalar radiusSqr;
  bool found = false;
  void processTriangle(btVector3* t, int, int) override {
    if (found) return;
    const Vector3 q = ClosestPointOnTriangle(FromBt(point), FromBt(t[0]), FromBt(t[1]), FromBt(t[2]));
    if ((q - FromBt(point)).sqrMagnitude() <= radiusSqr) found = true;
  }
};

// Whether any triangle of a synced mesh collider lies within `radius` of `p`, through its tree.
bool MeshWithin(const ColliderBody& b, Vector3 p, float radius) {
  if (!b.meshShape) return false;
  const btTransform& world = b.object.getWorldTransform();
  NearTriangle cb;
  cb.point = world.invXform(ToBt(p));  // the scaled mesh's own frame: rotation and position undone
  cb.radiusSqr = radius * radius;
  const btVector3 r(radius, radius, radius);
  static_cast<const btConcaveShape*>(b.shape.get())->processAllTriangles(&cb, cb.point - r, cb.point + r);
  return cb.found;
}

// The segment against one synced collider. Boxes take the simplex cast, which sees their
// sharp corners; round shapes take the GJK cast, which is exact on them; meshes are hit on
// their front faces only, unless backfaces.
bool RayTestOne(ColliderShape kind, ColliderBody& b, Vector3 from, Vector3 to, float& fraction,
                Vector3& normal, bool backfaces = false) {
  btCollisionWorld::ClosestRayResultCallback cb(ToBt(from), ToBt(to));
  switch (kind) {
    case ColliderShape::Box:
      cb.m_flags = btTriangleRaycastCallback::kF_UseSubSimplexConvexCastRaytest;
      break;
    case ColliderShape::Sphere:
    case ColliderShape::Capsule:
      cb.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
      break;
    case ColliderShape::Mesh:
      cb.m_flags = backfaces ? 0u : unsigned(btTriangleRaycastCallback::kF_FilterBackfaces);
      break;
  }
  const btQuaternion identity = btQuaternion::getIdentity();
  btCollisionWorld::rayTestSingle(btTransform(identity, ToBt(from)), btTransform(identity, ToBt(to)), &b.object,
                                  b.shape.get(), b.object.getWorldTransform(), cb);
  if (!cb.hasHit()) return false;
  fraction = cb.m_closestHitFraction;
  normal = FromBt(cb.m_hitNormalWorld).normalized();
  return true;
}

}  // namespace

struct Contact {
  int idA = 0, idB = 0;  // idA < idB
  Ref<Collider> a, b;
  bool entered = false;  // its enter call has gone out
};

// Pair keys in an open-addressed table (linear probing, deletion by shifting back): a lookup
// costs a probe or two, and the table grows rarely, by doubling, so steady steps allocate nothing.
class PairKeySet {
 public:
  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }

  bool Contains(uint64_t key) const {
    if (key == kEmpty) return hasEmptyKey_;
    if (slots_.empty()) return false;
    for (size_t i = Home(key);; i = (i + 1) & mask_) {
      if (slots_[i] == key) return true;
      if (slots_[i] == kEmpty) return false;
    }
  }

  void Insert(uint64_t key) {
    if (key == kEmpty) {
      if (!hasEmptyKey_) ++size_;
      hasEmptyKey_ = true;
      return;
    }
    if ((size_ + 1) * 2 > slots_.size()) Grow();
    size_t i = Home(key);
    for (; slots_[i] != kEmpty; i = (i + 1) & mask_)
      if (slots_[i] == key) return;
    slots_[i] = key;
    ++size_;
  }

  void Erase(uint64_t key) {
    if (key == kEmpty) {
      if (hasEmptyKey_) --size_;
      hasEmptyKey_ = false;
      return;
    }
    if (slots_.empty()) return;
    size_t i = Home(key);
    for (; slots_[i] != key; i = (i + 1) & mask_)
      if (slots_[i] == kEmpty) return;
    EraseSlot(i);
  }

  template <class Pred>
  void EraseIf(Pred pred) {
    if (hasEmptyKey_ && pred(kEmpty)) Erase(kEmpty);
    // A removal shifts later keys of the run back into the freed slot: look at it again.
    for (size_t i = 0; i < slots_.size();) {
      if (slots_[i] != kEmpty && pred(slots_[i])) {
        EraseSlot(i);
      } else {
        ++i;
      }
    }
  }

 private:
  static constexpr uint64_t kEmpty = 0;

  size_t Home(uint64_t key) const {
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdull;
    key ^= key >> 33;
    return static_cast<size_t>(key) & mask_;
  }

  void EraseSlot(size_t hole) {
    slots_[hole] = kEmpty;
    --size_;
    for (size_t j = (hole + 1) & mask_; slots_[j] != kEmpty; j = (j + 1) & mask_) {
      const size_t home = Home(slots_[j]);
      // The key at j may fill the hole unless its home lies cyclically in (hole, j].
      const bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
      if (stays) continue;
      slots_[hole] = slots_[j];
      slots_[j] = kEmpty;
      hole = j;
    }
  }

  void Grow() {
    std::vector<uint64_t> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, kEmpty);
    mask_ = slots_.size() - 1;
    size_ = hasEmptyKey_ ? 1 : 0;
    for (uint64_t k : old)
      if (k != kEmpty) Insert(k);
  }

  std::vector<uint64_t> slots_;
  size_t mask_ = 0;
  size_t size_ = 0;
  bool hasEmptyKey_ = false;
};

struct CandidatePair {
  uint64_t order;  // (idA, idB) as one number that sorts the same way
  int idA, idB;
  Collider* a;
  Collider* b;
  static uint64_t Order(int idA, int idB) {
    const auto biased = [](int id) { return static_cast<uint32_t>(id) ^ 0x80000000u; };
    return (static_cast<uint64_t>(biased(idA)) << 32) | biased(idB);
  }
  bool operator<(const CandidatePair& o) const { return order < o.order; }
  bool operator==(const CandidatePair& o) const { return order == o.order; }
};

struct QueryFilter {
  int layerMask = -1;
  bool hitTriggers = true;
  bool hitBackfaces = false;
  bool Accepts(const Collider* c) const {
    if (!c) return false;
    if (c->isTrigger() && !hitTriggers) return false;
    return LayerInMask(c->gameObject()->layer(), layerMask);
  }
};

// What the pair walk asks of a collider, side by side for every registered one (by its slot,
// the Bullet object's user index), so a broadphase pair is judged without following the
// collider's pointers. Refreshed for every collider when the step syncs them.
struct PairData {
  Collider* collider = nullptr;
  ColliderBody* body = nullptr;
  const GameObject* gameObject = nullptr;
  const Rigidbody* rigidbody = nullptr;
  int id = 0;
  int layer = 0;
  bool trigger = false;
};

struct WorldImpl {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btCollisionWorld world{&dispatcher, &broadphase, &config};

  std::vector<Collider*> colliders;  // registered, in order of registration
  std::vector<PairData> pairData;    // by slot
  std::vector<int> freeSlots;

  void TakeSlot(Collider* c, ColliderBody& b) {
    if (freeSlots.empty()) {
      b.slot = static_cast<int>(pairData.size());
      pairData.emplace_back();
    } else {
      b.slot = freeSlots.back();
      freeSlots.pop_back();
    }
    b.object.setUserIndex(b.slot);
    Refresh(c, b);
  }
  void ReleaseSlot(ColliderBody& b) {
    if (b.slot < 0) return;
    pairData[static_cast<size_t>(b.slot)] = PairData{};
    freeSlots.push_back(b.slot);
    b.slot = -1;
    b.object.setUserIndex(-1);
  }
  void Refresh(Collider* c, ColliderBody& b) {
    PairData& d = pairData[static_cast<size_t>(b.slot)];
    // The broadphase judged this collider's pairs by what it was: on a change that may let a
    // refused pair through, it judges them again.
    if (d.collider == c && (d.layer != c->gameObject()->layer() || d.rigidbody != b.rigidbody)) Rejudge(b);
    d.collider = c;
    d.body = &b;
    d.gameObject = c->gameObject();
    d.rigidbody = b.rigidbody;
    d.id = c->GetInstanceID();
    d.layer = c->gameObject()->layer();
    d.trigger = c->isTrigger();
  }
  std::vector<Rigidbody*> bodies;
  bool bodiesSorted = true;
  std::vector<Contact> contacts;  // by (idA, idB)
  std::vector<Contact> nextContacts;
  std::vector<CandidatePair> candidates;
  // Hit and hurt boxes ignore every other collider they first touch: thousands of pairs, looked
  // up for every broadphase pair in every step.
  PairKeySet ignoredPairs;
  bool IsIgnoredKey(uint64_t key) const { return ignoredPairs.Contains(key); }
  struct Event {
    Ref<Collider> a, b;
    bool enter;
  };
  std::vector<Event> events;
  std::vector<Event> delivering;
  std::deque<std::vector<Ref<Component>>> receiverLists;  // one per depth of Send; they stay put
  size_t sendDepth = 0;

  WorldImpl() {
    world.setForceUpdateAllAabbs(false);
    // Moved boxes meet the others in one pass of the trees when the pairs are next read,
    // rather than each in a query of its own as it moves.
    broadphase.m_deferedcollide = true;
    pairFilter.impl = this;
    world.getPairCache()->setOverlapFilterCallback(&pairFilter);
  }

  static ColliderBody& BodyOf(Collider* c) {
    if (!c->body_) {
      c->body_ = std::make_unique<ColliderBody>();
      c->body_->object.setUserPointer(c);
    }
    return *c->body_;
  }

  // Pairs the broadphase need not keep: those that could never make a trigger contact as the
  // colliders stand (the same checks FindContacts makes, ignored pairs included). Bullet asks
  // each time a moved box meets another, so only unmoved pairs need a nudge on a change.
  struct PairFilter : btOverlapFilterCallback {
    const WorldImpl* impl = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
      if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
        return false;
      const int s0 = static_cast<const btCollisionObject*>(p0->m_clientObject)->getUserIndex();
      const int s1 = static_cast<const btCollisionObject*>(p1->m_clientObject)->getUserIndex();
      if (s0 < 0 || s1 < 0) return true;
      const PairData& d0 = impl->pairData[static_cast<size_t>(s0)];
      const PairData& d1 = impl->pairData[static_cast<size_t>(s1)];
      if (!d0.collider || !d1.collider) return true;
      if (!TriggerPairAllowed(d0, d1, GlobalSettings().ignoredLayers)) return false;
      return impl->ignoredPairs.empty() || !impl->IsIgnoredKey(PairKey(d0.id, d1.id));
    }
  };
  PairFilter pairFilter;
  unsigned layersVersion = 0;  // of the ignored layers the pairs were judged by

  // Puts the body's box among the moved ones, so its pairs are judged again at the next step.
  void Rejudge(ColliderBody& b) {
    btBroadphaseProxy* proxy = b.inWorld ? b.object.getBroadphaseHandle() : nullptr;
    if (!proxy) return;
    const btVector3 lo = proxy->m_aabbMin, hi = proxy->m_aabbMax;
    broadphase.setAabb(proxy, lo, hi, &dispatcher);
  }

  void AddToWorld(Collider* c, ColliderBody& b) {
    b.trigger = c->isTrigger();
    world.addCollisionObject(&b.object, GroupOf(b.trigger), MaskOf(b.trigger));
    b.inWorld = true;
  }
  void RemoveFromWorld(ColliderBody& b) {
    if (!b.inWorld) return;
    world.removeCollisionObject(&b.object);
    b.inWorld = false;
  }

  void Sync(Collider* c) {
    ColliderBody& b = BodyOf(c);
    const int r = SyncBody(*c, c->shapeVersion_, b);
    if (b.inWorld && b.trigger != c->isTrigger()) {
      // The broadphase judged this object's pairs by its trigger flag: let it judge again.
      RemoveFromWorld(b);
      AddToWorld(c, b);
      return;
    }
    if (!b.inWorld) return;
    if (r & kReshaped) broadphase.getOverlappingPairCache()->cleanProxyFromPairs(b.object.getBroadphaseHandle(), &dispatcher);
    if (r & kMoved) world.updateSingleAabb(&b.object);
  }

  void SyncAll(bool refreshBodies) {
    const bool layersChanged = layersVersion != GlobalSettings().ignoredLayersVersion;
    layersVersion = GlobalSettings().ignoredLayersVersion;
    for (Collider* c : colliders) {
      if (layersChanged) Rejudge(*c->body_);
      Sync(c);
      if (refreshBodies) c->body_->rigidbody = bodies.empty() ? nullptr : c->attachedRigidbody();
      Refresh(c, *c->body_);
    }
  }

  bool Ignored(const Collider* a, const Collider* b) const {
    return !ignoredPairs.empty() && IsIgnoredKey(PairKey(a->GetInstanceID(), b->GetInstanceID()));
  }

  // Whether a body's collider `self` is stopped by `other`.
  bool Blocks(const Collider* self, const Collider* other, const Rigidbody* rb) const {
    if (other->isTrigger() || other->body_->rigidbody == rb) return false;
    if (!LayersCollide(self->gameObject()->layer(), other->gameObject()->layer())) return false;
    return !Ignored(self, other);
  }

  bool SceneBox(Vector3& bmin, Vector3& bmax, float pad) {
    if (colliders.empty()) return false;
    btVector3 lo, hi;
    broadphase.getBroadphaseAabb(lo, hi);
    bmin = FromBt(lo) - Vector3::one() * pad;
    bmax = FromBt(hi) + Vector3::one() * pad;
    return true;
  }

  // ---------------------------------------------------------------- contacts

  // Whether the two shapes overlap. The broadphase keeps a pair until its cleanup finds the
  // boxes parted, and its boxes are padded: the boxes first, then the cores, then Bullet's
  // closest points for what the cores leave open.
  static bool BoxesOverlap(const ColliderBody& a, const ColliderBody& b) {
    const btBroadphaseProxy* pa = a.object.getBroadphaseHandle();
    const btBroadphaseProxy* pb = b.object.getBroadphaseHandle();
    return TestAabbAgainstAabb2(pa->m_aabbMin, pa->m_aabbMax, pb->m_aabbMin, pb->m_aabbMax);
  }
  bool Touching(ColliderBody& a, ColliderBody& b) {
    switch (CoreOverlap(a.core, b.core)) {
      case CoreContact::kApart:
        return false;
      case CoreContact::kTouching:
        return true;
      case CoreContact::kUnsure:
        break;
    }
    TouchCallback touch;
    world.contactPairTest(&a.object, &b.object, touch);
    return touch.touching;
  }

  // Whether the two colliders may touch as a trigger pair now, but for an ignored pair (looked
  // up last, for the pairs whose boxes overlap): read from their pair data, as synced at the
  // step's start (nothing runs between the sync and the walk that could change it).
  static bool TriggerPairAllowed(const PairData& a, const PairData& b, const uint32_t* ignoredLayers) {
    if (!a.trigger && !b.trigger) return false;
    if (a.gameObject == b.gameObject) return false;
    if (a.rigidbody && a.rigidbody == b.rigidbody) return false;
    if (a.layer < 0 || a.layer >= 32 || b.layer < 0 || b.layer >= 32) return true;
    return (ignoredLayers[a.layer] & (1u << b.layer)) == 0;
  }

  void FindContacts() {
    broadphase.calculateOverlappingPairs(&dispatcher);
    candidates.clear();
    btBroadphasePairArray& pairs = world.getPairCache()->getOverlappingPairArray();
    const uint32_t* ignoredLayers = GlobalSettings().ignoredLayers;
    const PairData* data = pairData.data();
    for (int i = 0; i < pairs.size(); ++i) {
      const int s0 = static_cast<const btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject)->getUserIndex();
      const int s1 = static_cast<const btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject)->getUserIndex();
      if (s0 < 0 || s1 < 0) continue;
      const PairData* d0 = data + s0;
      const PairData* d1 = data + s1;
      if (!d0->collider || !d1->collider || !TriggerPairAllowed(*d0, *d1, ignoredLayers)) continue;
      if (d0->id > d1->id) std::swap(d0, d1);
      if (!BoxesOverlap(*d0->body, *d1->body)) continue;
      if (!ignoredPairs.empty() && IsIgnoredKey(PairKey(d0->id, d1->id))) continue;
      if (!Touching(*d0->body, *d1->body)) continue;
      candidates.push_back({CandidatePair::Order(d0->id, d1->id), d0->id, d1->id, d0->collider, d1->collider});
    }
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

    // Merge with the contacts of the last step: ended ones exit, new ones enter.
    events.clear();
    nextContacts.clear();
    size_t i = 0, j = 0;
    while (i < contacts.size() || j < candidates.size()) {
      const bool takeOld = j == candidates.size() ||
                           (i < contacts.size() && (contacts[i].idA < candidates[j].idA ||
                                                    (contacts[i].idA == candidates[j].idA && contacts[i].idB < candidates[j].idB)));
      const bool same = i < contacts.size() && j < candidates.size() && contacts[i].idA == candidates[j].idA &&
                        contacts[i].idB == candidates[j].idB;
      if (same) {
        nextContacts.push_back(std::move(contacts[i]));
        ++i;
        ++j;
      } else if (takeOld) {
        Contact& old = contacts[i++];
        if (old.entered && old.a && old.b) events.push_back({old.a, old.b, false});
      } else {
        const CandidatePair& p = candidates[j++];
        nextContacts.push_back({p.idA, p.idB, Ref<Collider>(p.a), Ref<Collider>(p.b), false});
      }
    }
    // Enters after all exits, in pair order.
    for (const Contact& c : nextContacts)
      if (!c.entered) events.push_back({c.a, c.b, true});
    std::swap(contacts, nextContacts);
  }

  Contact* FindContact(int idA, int idB) {
    auto it = std::lower_bound(contacts.begin(), contacts.end(), std::make_pair(idA, idB),
                               [](const Contact& c, const std::pair<int, int>& k) {
                                 return c.idA != k.first ? c.idA < k.first : c.idB < k.second;
                               });
    if (it != contacts.end() && it->idA == idA && it->idB == idB) return &*it;
    return nullptr;
  }

  static bool MeshNear(const Collider& c, Vector3 p, float radius) { return MeshWithin(*c.body_, p, radius); }

  static bool Receives(GameObject* go) {
    return go && go->handle()->alive() && go->activeInHierarchy() && !go->IsDestroyPending();
  }

  // Every component of the collider's object (and of its rigid body's object) hears of it.
  // A callback may destroy a collider, which sends again: each depth keeps its own list.
  void Send(Collider* self, const Ref<Collider>& other, bool enter) {
    GameObject* own = self->gameObject();
    GameObject* targets[2] = {own, nullptr};
    if (Rigidbody* rb = self->attachedRigidbody())
      if (rb->gameObject() != own) targets[1] = rb->gameObject();
    if (sendDepth == receiverLists.size()) receiverLists.emplace_back();
    std::vector<Ref<Component>>& receivers = receiverLists[sendDepth];
    ++sendDepth;
    for (GameObject* go : targets) {
      if (!Receives(go)) continue;
      receivers.clear();
      for (auto& c : go->components()) receivers.emplace_back(c.get());
      for (auto& ref : receivers) {
        Component* c = ref.get();
        Collider* o = other.get();
        if (!c || !o || !Receives(go)) continue;
        if (enter) {
          c->OnTriggerEnter(o);
        } else {
          c->OnTriggerExit(o);
        }
      }
    }
    receivers.clear();
    --sendDepth;
  }

  void DeliverEvents() {
    if (events.empty()) return;
    // The step's events move aside, so the list keeps its room for the next step.
    delivering.swap(events);
    for (Event& e : delivering) {
      Collider* a = e.a.get();
      Collider* b = e.b.get();
      if (!a || !b) continue;
      if (e.enter) {
        Contact* c = FindContact(a->GetInstanceID(), b->GetInstanceID());
        if (!c) continue;  // ended during an earlier callback
        c->entered = true;
      }
      Send(a, e.b, e.enter);
      if (e.a.get() && e.b.get()) Send(e.b.get(), e.a, e.enter);
    }
    delivering.clear();
  }

  void ColliderDestroyed(Collider* dying) {
    std::vector<Ref<Collider>> others;
    const int id = dying->GetInstanceID();
    std::erase_if(contacts, [&](Contact& c) {
      if (c.idA != id && c.idB != id) return false;
      if (c.entered) others.push_back(c.idA == id ? c.b : c.a);
      return true;
    });
    if (!ignoredPairs.empty()) {
      ignoredPairs.EraseIf([&](uint64_t k) {
        return static_cast<int>(k >> 32) == id || static_cast<int>(static_cast<uint32_t>(k)) == id;
      });
    }
    Ref<Collider> self(dying);
    for (auto& o : others)
      if (Collider* other = o.get()) Send(other, self, false);
  }

  // ---------------------------------------------------------------- rigid bodies

  struct SweepHit {
    float fraction = 1.0f;
    Vector3 normal;
  };

  struct BodySweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    const WorldImpl* impl;
    const Collider* self;
    const Rigidbody* rb;
    Vector3 dir;
    BodySweepCallback(const WorldImpl* i, const Collider* s, const Rigidbody* r, Vector3 d, const btVector3& from,
                      const btVector3& to)
        : ClosestConvexResultCallback(from, to), impl(i), self(s), rb(r), dir(d) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      const Collider* other = ColliderOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
      return other && impl->Blocks(self, other, rb);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
      btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                       : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      // Moving out of something it already touches is free.
      if (Vector3::Dot(FromBt(n), dir) >= 0) return m_closestHitFraction;
      return ClosestConvexResultCallback::addSingleResult(r, true);
    }
  };

  SweepHit SweepBody(Rigidbody* rb, Vector3 move) {
    SweepHit best;
    const float length = move.magnitude();
    const Vector3 dir = move / length;
    for (Collider* c : colliders) {
      ColliderBody& b = *c->body_;
      if (b.rigidbody != rb || c->isTrigger() || c->shape() == ColliderShape::Mesh) continue;
      auto* convex = static_cast<btConvexShape*>(b.shape.get());
      const btTransform from = b.object.getWorldTransform();
      btTransform to = from;
      to.setOrigin(from.getOrigin() + ToBt(move));
      BodySweepCallback cb(this, c, rb, dir, from.getOrigin(), to.getOrigin());
      world.convexSweepTest(convex, from, to, cb);
      if (cb.hasHit() && cb.m_closestHitFraction < best.fraction) {
        best.fraction = cb.m_closestHitFraction;
        best.normal = FromBt(cb.m_hitNormalWorld).normalized();
      }
    }
    return best;
  }

  void SyncBodyColliders(Rigidbody* rb) {
    for (Collider* c : colliders)
      if (c->body_->rigidbody == rb) Sync(c);
  }

  void StepBodies(float dt) {
    if (bodies.empty()) return;
    if (!bodiesSorted) {
      std::sort(bodies.begin(), bodies.end(),
                [](const Rigidbody* x, const Rigidbody* y) { return x->GetInstanceID() < y->GetInstanceID(); });
      bodiesSorted = true;
    }
    const Vector3 gravity = GlobalSettings().gravity;
    // Callbacks are not run here, so the list stays as it is.
    for (Rigidbody* rb : bodies) {
      Transform* t = rb->transform();
      if (rb->pendingRotation_) {
        t->SetRotation(*rb->pendingRotation_);
        rb->pendingRotation_.reset();
      }
      if (rb->pendingPosition_) {
        t->SetPosition(*rb->pendingPosition_);
        rb->pendingPosition_.reset();
      }
      SyncBodyColliders(rb);
      if (rb->isKinematic_) continue;
      if (rb->useGravity_) rb->velocity_ += gravity * dt;
      Vector3 remaining = rb->velocity_ * dt;
      // Move, stop at what is in the way, slide along it; a few rounds at most.
      for (int round = 0; round < 3; ++round) {
        const float length = remaining.magnitude();
        if (length < 1e-7f) break;
        const SweepHit hit = SweepBody(rb, remaining);
        const Vector3 dir = remaining / length;
        const float travel = length * hit.fraction;
        const Vector3 n = hit.normal;
        // Stop a skin's width off the surface.
        t->SetPosition(t->position() + dir * travel + (hit.fraction < 1.0f ? n * kSkin : Vector3::zero()));
        SyncBodyColliders(rb);
        if (hit.fraction >= 1.0f) break;
        const float into = Vector3::Dot(rb->velocity_, n);
        if (into < 0) rb->velocity_ -= n * into;
        Vector3 rest = remaining - dir * travel;
        const float restInto = Vector3::Dot(rest, n);
        if (restInto < 0) rest -= n * restInto;
        remaining = rest;
      }
    }
  }

  // ---------------------------------------------------------------- queries

  // Gathers the colliders whose boxes the ray crosses; each is then tested on its own.
  struct RayCandidates : btCollisionWorld::RayResultCallback {
    explicit RayCandidates(std::vector<Collider*>& list) : found(list) {}
    QueryFilter filter;
    Vector3 origin;
    std::vector<Collider*>& found;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
      Collider* c = ColliderOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
      if (!filter.Accepts(c)) return false;
      // A ray does not report the volume it starts in.
      if (c->shape() != ColliderShape::Mesh && Same(c->ClosestPoint(origin), origin)) return false;
      found.push_back(c);
      return false;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult&, bool) override { return m_closestHitFraction; }
  };

  struct SweepCollector : btCollisionWorld::ConvexResultCallback {
    QueryFilter filter;
    Vector3 origin;
    float radius = 0;
    bool all = false;
    struct Found {
      Collider* collider;
      float fraction;
      Vector3 normal;
      Vector3 point;
    };
    std::vector<Found> found;

    mutable std::vector<Collider*> boxes;  // cast exactly afterwards: Bullet rounds box edges

    bool needsCollision(btBroadphaseProxy* proxy) const override {
      Collider* c = ColliderOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
      if (!filter.Accepts(c)) return false;
      // Volumes the sphere overlaps at the start are not reported.
      if (c->shape() == ColliderShape::Mesh) return !WorldImpl::MeshNear(*c, origin, radius);
      if ((c->ClosestPoint(origin) - origin).magnitude() <= radius) return false;
      if (c->shape() == ColliderShape::Box) {
        boxes.push_back(c);
        return false;
      }
      return true;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
      Collider* c = ColliderOf(r.m_hitCollisionObject);
      if (!c) return m_closestHitFraction;
      const btVector3 n = normalInWorldSpace
                              ? r.m_hitNormalLocal
                              : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      Found hit{c, r.m_hitFraction, FromBt(n).normalized(), FromBt(r.m_hitPointLocal)};
      if (all) {
        for (Found& f : found) {
          if (f.collider != c) continue;
          if (hit.fraction < f.fraction) f = hit;
          return m_closestHitFraction;
        }
        found.push_back(hit);
        return m_closestHitFraction;
      }
      if (found.empty() || hit.fraction < found.front().fraction) {
        found.assign(1, hit);
        m_closestHitFraction = hit.fraction;
      }
      return hit.fraction;
    }
  };

  static RaycastHit MakeHit(Collider* c, Vector3 point, Vector3 normal, float distance) {
    RaycastHit h;
    h.collider = c;
    h.point = point;
    h.normal = normal.normalized();
    h.distance = distance;
    Rigidbody* rb = c->attachedRigidbody();
    h.transform = rb ? rb->transform() : c->transform();
    return h;
  }

  static bool ByDistance(const RaycastHit& x, const RaycastHit& y) {
    if (x.distance != y.distance) return x.distance < y.distance;
    return x.collider->GetInstanceID() < y.collider->GetInstanceID();
  }

  std::vector<RaycastHit> CastRay(const ::Engine::Ray& ray, float maxDistance, const QueryFilter& filter, bool all) {
    std::vector<RaycastHit> out;
    CastRayInto(ray, maxDistance, filter, out);
    if (!all && out.size() > 1) out.resize(1);
    return out;
  }

  // Every hit, nearest first, into `out` (cleared first); the candidate list is kept between
  // calls, so a caller that keeps `out` allocates nothing once both are at size.
  void CastRayInto(const ::Engine::Ray& ray, float maxDistance, const QueryFilter& filter,
                   std::vector<RaycastHit>& out) {
    out.clear();
    const Vector3 dir = ray.direction.normalized();
    if (dir == Vector3::zero() || !(maxDistance > 0) || std::isnan(ray.origin.x + ray.origin.y + ray.origin.z))
      return;
    Vector3 bmin, bmax;
    float t0, t1;
    if (!SceneBox(bmin, bmax, 1.0f) || !ClipToBox(ray.origin, dir, maxDistance, bmin, bmax, t0, t1)) return;
    const Vector3 from = ray.origin + dir * t0;
    const Vector3 to = ray.origin + dir * t1;
    RayCandidates cb(rayScratch);
    cb.filter = filter;
    cb.origin = ray.origin;
    cb.found.clear();
    world.rayTest(ToBt(from), ToBt(to), cb);
    std::sort(cb.found.begin(), cb.found.end(),
              [](const Collider* x, const Collider* y) { return x->GetInstanceID() < y->GetInstanceID(); });
    cb.found.erase(std::unique(cb.found.begin(), cb.found.end()), cb.found.end());
    for (Collider* c : cb.found) {
      float fraction;
      Vector3 normal;
      if (!RayTestOne(c->shape(), *c->body_, from, to, fraction, normal, filter.hitBackfaces)) continue;
      const float d = t0 + (t1 - t0) * fraction;
      if (d > maxDistance) continue;
      out.push_back(MakeHit(c, ray.origin + dir * d, normal, d));
    }
    std::sort(out.begin(), out.end(), ByDistance);
  }
  std::vector<Collider*> rayScratch;
  std::vector<RaycastHit> hitScratch;

  std::vector<RaycastHit> CastSphere(const ::Engine::Ray& ray, float radius, float maxDistance, const QueryFilter& filter,
                                bool all) {
    std::vector<RaycastHit> out;
    const Vector3 dir = ray.direction.normalized();
    if (dir == Vector3::zero() || !(maxDistance > 0) || std::isnan(ray.origin.x + ray.origin.y + ray.origin.z))
      return out;
    if (!(radius > 0)) return CastRay(ray, maxDistance, filter, all);
    Vector3 bmin, bmax;
    float t0, t1;
    if (!SceneBox(bmin, bmax, radius + 1.0f) || !ClipToBox(ray.origin, dir, maxDistance, bmin, bmax, t0, t1))
      return out;
    // Start where the sphere is: skipping ahead could jump over what it overlaps on the way.
    t0 = 0.0f;
    const Vector3 to = ray.origin + dir * t1;
    btSphereShape sphere(radius);
    SweepCollector cb;
    cb.filter = filter;
    cb.origin = ray.origin;
    cb.radius = radius;
    cb.all = all;
    const btQuaternion identity = btQuaternion::getIdentity();
    world.convexSweepTest(&sphere, btTransform(identity, ToBt(ray.origin)), btTransform(identity, ToBt(to)), cb);
    for (auto& f : cb.found) {
      const float d = t1 * f.fraction;
      if (d > maxDistance) continue;
      out.push_back(MakeHit(f.collider, f.point, f.normal, d));
    }
    std::sort(cb.boxes.begin(), cb.boxes.end());
    cb.boxes.erase(std::unique(cb.boxes.begin(), cb.boxes.end()), cb.boxes.end());
    for (Collider* box : cb.boxes) {
      float d;
      Vector3 n;
      if (!SphereCastBox(box->body_->last, ray.origin, dir, radius, d, n) || d > maxDistance) continue;
      out.push_back(MakeHit(box, ray.origin + dir * d - n * radius, n, d));
    }
    std::sort(out.begin(), out.end(), ByDistance);
    if (!all && out.size() > 1) out.resize(1);
    return out;
  }

  struct AabbCollector : btBroadphaseAabbCallback {
    std::vector<Collider*>* out;
    QueryFilter filter;
    bool process(const btBroadphaseProxy* proxy) override {
      Collider* c = ColliderOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
      if (filter.Accepts(c)) out->push_back(c);
      return true;
    }
  };

  std::vector<Collider*> Candidates(Vector3 lo, Vector3 hi, const QueryFilter& filter) {
    std::vector<Collider*> found;
    AabbCollector cb;
    cb.out = &found;
    cb.filter = filter;
    broadphase.aabbTest(ToBt(lo), ToBt(hi), cb);
    std::sort(found.begin(), found.end(),
              [](const Collider* x, const Collider* y) { return x->GetInstanceID() < y->GetInstanceID(); });
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
  }
};

}  // namespace PhysicsDetail

using namespace PhysicsDetail;

// ---------------------------------------------------------------- PhysicsWorld

PhysicsWorld::PhysicsWorld(World& world) : world_(world), impl_(std::make_unique<WorldImpl>()) {}

PhysicsWorld::~PhysicsWorld() {
  for (Collider* c : impl_->colliders) {
    impl_->RemoveFromWorld(*c->body_);
    impl_->ReleaseSlot(*c->body_);
    c->registeredIn_ = nullptr;
  }
  for (Rigidbody* rb : impl_->bodies) rb->registeredIn_ = nullptr;
}

PhysicsWorld& PhysicsWorld::Of(World& world) {
  if (auto* p = world.GetSystem<PhysicsWorld>()) return *p;
  return *world.AddSystem<PhysicsWorld>(world);
}

void PhysicsWorld::AddCollider(Collider* c) {
  if (c->registeredIn_ == this) return;
  if (c->registeredIn_) c->registeredIn_->RemoveCollider(c);
  ColliderBody& b = WorldImpl::BodyOf(c);
  SyncBody(*c, c->shapeVersion_, b);
  b.rigidbody = c->attachedRigidbody();
  impl_->TakeSlot(c, b);
  impl_->AddToWorld(c, b);
  impl_->colliders.push_back(c);
  c->registeredIn_ = this;
}

void PhysicsWorld::RemoveCollider(Collider* c) {
  if (c->registeredIn_ != this) return;
  impl_->RemoveFromWorld(*c->body_);
  impl_->ReleaseSlot(*c->body_);
  std::erase(impl_->colliders, c);
  c->registeredIn_ = nullptr;
}

void PhysicsWorld::ColliderDestroyed(Collider* c) {
  RemoveCollider(c);
  impl_->ColliderDestroyed(c);
}

void PhysicsWorld::AddBody(Rigidbody* rb) {
  if (rb->registeredIn_ == this) return;
  impl_->bodies.push_back(rb);
  impl_->bodiesSorted = false;
  rb->registeredIn_ = this;
  for (Collider* c : impl_->colliders) c->body_->rigidbody = c->attachedRigidbody();
}

void PhysicsWorld::RemoveBody(Rigidbody* rb) {
  if (rb->registeredIn_ != this) return;
  std::erase(impl_->bodies, rb);
  rb->registeredIn_ = nullptr;
  for (Collider* c : impl_->colliders)
    if (c->body_->rigidbody == rb) c->body_->rigidbody = nullptr;
}

void PhysicsWorld::FixedStep(float step) {
  impl_->SyncAll(true);
  impl_->StepBodies(step);  // syncs the colliders of the bodies it moves
  impl_->FindContacts();
  impl_->DeliverEvents();
}

void PhysicsWorld::SyncTransforms() { impl_->SyncAll(false); }

void PhysicsWorld::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
  if (!a || !b) {
    Log::Warning("Physics.IgnoreCollision: a collider is null.");
    return;
  }
  const uint64_t key = PairKey(a->GetInstanceID(), b->GetInstanceID());
  if (ignore) {
    impl_->ignoredPairs.Insert(key);
  } else {
    impl_->ignoredPairs.Erase(key);
    // The broadphase may have refused the pair while it was ignored.
    if (a->registeredIn_ == this && a->body_) impl_->Rejudge(*a->body_);
  }
}

bool PhysicsWorld::GetIgnoreCollision(const Collider* a, const Collider* b) const {
  return a && b && impl_->IsIgnoredKey(PairKey(a->GetInstanceID(), b->GetInstanceID()));
}

namespace {
QueryFilter MakeFilter(int layerMask, QueryTriggerInteraction q) {
  QueryFilter f;
  f.layerMask = layerMask;
  f.hitTriggers = q == QueryTriggerInteraction::Collide ||
                  (q == QueryTriggerInteraction::UseGlobal && GlobalSettings().queriesHitTriggers);
  f.hitBackfaces = GlobalSettings().queriesHitBackfaces;
  return f;
}
}  // namespace

bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit* hit, float maxDistance, int layerMask, QueryTriggerInteraction q) {
  SyncTransforms();
  auto hits = impl_->CastRay(ray, maxDistance, MakeFilter(layerMask, q), false);
  if (hits.empty()) return false;
  if (hit) *hit = hits.front();
  return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                                 QueryTriggerInteraction q) {
  SyncTransforms();
  return impl_->CastRay(ray, maxDistance, MakeFilter(layerMask, q), true);
}

int PhysicsWorld::RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance, int layerMask,
                                  QueryTriggerInteraction q) {
  SyncTransforms();
  std::vector<RaycastHit>& hits = impl_->hitScratch;
  impl_->CastRayInto(ray, maxDistance, MakeFilter(layerMask, q), hits);
  const size_t n = std::min(hits.size(), results.size());
  std::copy_n(hits.begin(), n, results.begin());
  return static_cast<int>(n);
}

bool PhysicsWorld::SphereCast(const Ray& ray, float radius, RaycastHit* hit, float maxDistance, int layerMask,
                              QueryTriggerInteraction q) {
  SyncTransforms();
  auto hits = impl_->CastSphere(ray, radius, maxDistance, MakeFilter(layerMask, q), false);
  if (hits.empty()) return false;
  if (hit) *hit = hits.front();
  return true;
}

std::vector<RaycastHit> PhysicsWorld::SphereCastAll(const Ray& ray, float radius, float maxDistance, int layerMask,
                                                    QueryTriggerInteraction q) {
  SyncTransforms();
  return impl_->CastSphere(ray, radius, maxDistance, MakeFilter(layerMask, q), true);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vector3 center, float radius, int layerMask,
                                                   QueryTriggerInteraction q) {
  SyncTransforms();
  if (!(radius >= 0)) return {};
  const Vector3 r = Vector3::one() * radius;
  std::vector<Collider*> found = impl_->Candidates(center - r, center + r, MakeFilter(layerMask, q));
  std::erase_if(found, [&](Collider* c) {
    if (c->shape() == ColliderShape::Mesh) return !WorldImpl::MeshNear(*c, center, radius);
    return (c->ClosestPoint(center) - center).magnitude() > radius;
  });
  return found;
}

std::vector<Collider*> PhysicsWorld::OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation,
                                                int layerMask, QueryTriggerInteraction q) {
  SyncTransforms();
  const Vector3 h = Vector3::Max(halfExtents, Vector3::one() * kMinSize);
  btBoxShape box(ToBt(h));
  btCollisionObject probe;
  probe.setCollisionShape(&box);
  probe.setWorldTransform(btTransform(ToBt(orientation), ToBt(center)));
  btVector3 lo, hi;
  box.getAabb(probe.getWorldTransform(), lo, hi);
  std::vector<Collider*> found = impl_->Candidates(FromBt(lo), FromBt(hi), MakeFilter(layerMask, q));
  std::erase_if(found, [&](Collider* c) {
    // Inside counts: a point of the probe within the volume (meshes have no inside).
    if (c->shape() != ColliderShape::Mesh && Same(c->ClosestPoint(center), center)) return false;
    TouchCallback touch;
    impl_->world.contactPairTest(&probe, &c->body_->object, touch);
    return !touch.touching;
  });
  return found;
}

int PhysicsWorld::contactCount() const { return static_cast<int>(impl_->contacts.size()); }

bool PhysicsWorld::InContact(const Collider* a, const Collider* b) const {
  if (!a || !b) return false;
  int x = a->GetInstanceID(), y = b->GetInstanceID();
  if (x > y) std::swap(x, y);
  return impl_->FindContact(x, y) != nullptr;
}

// ---------------------------------------------------------------- Collider

// Here, where the Bullet body is a complete type.
Collider::Collider() = default;

Collider::~Collider() {
  if (registeredIn_) registeredIn_->RemoveCollider(this);
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
  if (!gameObject()) return false;
  const Vector3 dir = ray.direction.normalized();
  if (dir == Vector3::zero() || !(maxDistance > 0)) return false;
  if (shape() != ColliderShape::Mesh && Same(ClosestPoint(ray.origin), ray.origin)) return false;
  auto* self = const_cast<Collider*>(this);
  ColliderBody& b = WorldImpl::BodyOf(self);
  if (registeredIn_) {
    registeredIn_->impl_->Sync(self);
  } else {
    SyncBody(*this, shapeVersion_, b);
  }
  Bounds box = bounds();
  box.Expand(2.0f);
  float t0, t1;
  if (!ClipToBox(ray.origin, dir, maxDistance, box.min(), box.max(), t0, t1)) return false;
  const Vector3 from = ray.origin + dir * t0;
  const Vector3 to = ray.origin + dir * t1;
  float fraction;
  Vector3 normal;
  if (!RayTestOne(shape(), b, from, to, fraction, normal)) return false;
  const float d = t0 + (t1 - t0) * fraction;
  hit = WorldImpl::MakeHit(self, ray.origin + dir * d, normal, d);
  return true;
}

// ---------------------------------------------------------------- Physics settings

Vector3 Physics::gravity() { return GlobalSettings().gravity; }
void Physics::SetGravity(Vector3 g) { GlobalSettings().gravity = g; }
bool Physics::queriesHitTriggers() { return GlobalSettings().queriesHitTriggers; }
void Physics::SetQueriesHitTriggers(bool value) { GlobalSettings().queriesHitTriggers = value; }
bool Physics::queriesHitBackfaces() { return GlobalSettings().queriesHitBackfaces; }
void Physics::SetQueriesHitBackfaces(bool value) { GlobalSettings().queriesHitBackfaces = value; }

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  if (layer1 < 0 || layer1 >= 32 || layer2 < 0 || layer2 >= 32) {
    Log::Error("Physics.IgnoreLayerCollision: layer numbers must be 0 to 31 (got " + std::to_string(layer1) + ", " +
               std::to_string(layer2) + ").");
    return;
  }
  auto& m = GlobalSettings().ignoredLayers;
  ++GlobalSettings().ignoredLayersVersion;
  if (ignore) {
    m[layer1] |= 1u << layer2;
    m[layer2] |= 1u << layer1;
  } else {
    m[layer1] &= ~(1u << layer2);
    m[layer2] &= ~(1u << layer1);
  }
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) { return !LayersCollide(layer1, layer2); }

}  // namespace Engine
