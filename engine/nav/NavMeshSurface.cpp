/*
 * Turns colliders into bake sources, bakes them into mesh data and adds that data to the world's
 * NavWorld. CollectSources filters the colliders and hands each to SourceOf; BuildNavMesh bakes
 * the result and replaces the surface's earlier mesh. data_ holds the last bake and instance_ the
 * id under which NavWorld runs it, 0 meaning none. Disabling drops only the instance, so enabling
 * again adds the kept data without a new bake, while RemoveData forgets both.
 */
#include "engine/nav/NavMeshSurface.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/internal/NavWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"

namespace Engine {
namespace {

float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

// Fills `out` with a world-space source for one collider; false means there is nothing to bake, as
// for a mesh collider without triangles or a shape not handled here.
bool SourceOf(const Collider& c, int area, NavMeshBuildSource& out) {
  const Transform& t = *c.transform();
  switch (c.shape()) {
    case ColliderShape::Box: {
      const auto& box = static_cast<const BoxCollider&>(c);
      out = {};
      out.shape = NavMeshBuildSourceShape::Box;
      out.transform = t.localToWorldMatrix() * Matrix4x4::Translate(box.center());
      out.size = box.size();
      out.area = area;
      return true;
    }
    case ColliderShape::Sphere: {
      const auto& s = static_cast<const SphereCollider&>(c);
      const Vector3 scale = t.lossyScale();
      // A sphere stays round under uneven scale by taking the largest absolute factor: radius 0.5
      // under scale (1, -3, 2) gives 1.5.
      const float r = s.radius() * std::max(MaxAbs(scale.x, scale.y), std::fabs(scale.z));
      out = {};
      out.shape = NavMeshBuildSourceShape::Sphere;
      out.transform = Matrix4x4::Translate(t.TransformPoint(s.center()));
      out.size = Vector3(2 * r, 2 * r, 2 * r);
      out.area = area;
      return true;
    }
    case ColliderShape::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(c);
      const Vector3 scale = t.lossyScale();
      const int axis = cap.direction();
      Vector3 local = axis == 0 ? Vector3::right() : axis == 2 ? Vector3::forward() : Vector3::up();
      const float along = std::fabs(scale[axis]);
      // The two axes other than the capsule's own, wrapped by the modulo: for direction 2 they are
      // 0 and 1.
      const float across = MaxAbs(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
      const float r = cap.radius() * across;
      // The height includes the round ends, so it never falls below the diameter: height 1 with
      // radius 1 gives a half height of 1, a plain sphere.
      const float half = std::max(cap.height() * along, 2.0f * r) * 0.5f;
      out = {};
      out.shape = NavMeshBuildSourceShape::Capsule;
      // The size below already holds the scale, so the matrix carries only place and turn; a scale
      // here would count twice.
      out.transform = Matrix4x4::TRS(t.TransformPoint(cap.center()),
                                     Quaternion::FromToRotation(Vector3::up(), t.TransformDirection(local)), Vector3::one());
      out.size = Vector3(2 * r, 2 * half, 2 * r);
      out.area = area;
      return true;
    }
    case ColliderShape::Mesh: {
      const auto& mc = static_cast<const MeshCollider&>(c);
      if (mc.triangles().empty()) return false;
      out = {};
      out.shape = NavMeshBuildSourceShape::Mesh;
      out.transform = t.localToWorldMatrix();
      out.vertices = mc.vertices();
      out.indices = mc.triangles();
      out.area = area;
      return true;
    }
  }
  return false;
}

}  // namespace

NavMeshBuildSettings NavMeshSurface::GetBuildSettings() const {
  NavMeshBuildSettings s;
  s.agentRadius = agentRadius;
  s.agentHeight = agentHeight;
  s.agentClimb = agentClimb;
  s.agentSlope = agentSlope;
  s.voxelSize = voxelSize;
  s.minRegionArea = minRegionArea;
  return s;
}

std::vector<NavMeshBuildSource> NavMeshSurface::CollectSources() const {
  std::vector<Collider*> colliders = collectObjects == CollectObjects::All
                                         ? gameObject()->world().FindObjectsOfType<Collider>()
                                         : gameObject()->GetComponentsInChildren<Collider>();
  std::vector<NavMeshBuildSource> sources;
  for (Collider* c : colliders) {
    if (!c->isActiveAndEnabled() || c->isTrigger()) continue;
    const int layer = c->gameObject()->layer();
    // The range check comes first because shifting an int by a negative or too large count is
    // undefined.
    if (layer < 0 || layer > 31 || !(layerMask & (1 << layer))) continue;
    if (ignoreNavMeshAgent && c->GetComponent<NavMeshAgent>()) continue;
    NavMeshBuildSource src;
    if (SourceOf(*c, defaultArea, src)) sources.push_back(std::move(src));
  }
  // Explicit sources skip the layer, trigger and agent filters above.
  sources.insert(sources.end(), additionalSources.begin(), additionalSources.end());
  return sources;
}

bool NavMeshSurface::BuildNavMesh() {
  NavDetail::NavWorld* nav = NavDetail::NavWorld::Of(gameObject()->world());
  nav->RemoveMesh(instance_.id);
  instance_ = {};
  data_ = NavMeshBuilder::BuildNavMeshData(GetBuildSettings(), CollectSources());
  if (!data_) {
    Log::Warning("NavMeshSurface '" + name() + "': baked no navigation mesh");
    return false;
  }
  // A surface that is disabled keeps the bake in data_, and OnEnable adds it later.
  if (isActiveAndEnabled()) instance_ = {nav->AddMesh(data_)};
  return true;
}

void NavMeshSurface::RemoveData() {
  if (NavDetail::NavWorld* nav = NavDetail::NavWorld::Of(gameObject()->world(), false)) nav->RemoveMesh(instance_.id);
  instance_ = {};
  data_.reset();
}

bool NavMeshSurface::hasInstance() const {
  NavDetail::NavWorld* nav = NavDetail::NavWorld::Of(gameObject()->world(), false);
  return nav && nav->FindMesh(instance_.id);
}

void NavMeshSurface::OnEnable() {
  // The instance check keeps a mesh that BuildNavMesh already added from being added twice.
  if (data_ && !hasInstance()) instance_ = {NavDetail::NavWorld::Of(gameObject()->world())->AddMesh(data_)};
}

void NavMeshSurface::OnDisable() {
  if (NavDetail::NavWorld* nav = NavDetail::NavWorld::Of(gameObject()->world(), false)) nav->RemoveMesh(instance_.id);
  instance_ = {};
}

}  // namespace Engine
