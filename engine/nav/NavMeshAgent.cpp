/*
 * Connects the agent component to its Detour crowd agent, which NavWorld keeps and which is looked
 * up afresh on each call through meshId_ and slot_. SetDestination and Move pass requests to the
 * crowd, while the getters read its state. The flags hasDestination_ and arrived_ are tested
 * before the crowd state, so an arrived agent still reports a path. Crowd positions are relative
 * to the mesh origin, whereas nextPosition_ and destination_ are in world space.
 */
#include "engine/nav/NavMeshAgent.h"

#include <DetourCommon.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/nav/internal/NavWorld.h"

namespace Engine {

using NavDetail::Location;
using NavDetail::Ptr;
using NavDetail::Vec;

namespace {
// How far from the mesh a destination may lie.
constexpr Vector3 kDestinationExtents{2.0f, 4.0f, 2.0f};

// The states Detour passes through between a move request and a finished path.
bool Pending(unsigned char state) {
  return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}
}  // namespace

// The world's navigation is made by the first mesh added, never here: an agent may be
// enabled while the world is stepping its systems.
void NavMeshAgent::OnEnable() {
  if (auto* nav = NavDetail::NavWorld::Of(gameObject()->world(), false)) nav->Enable(*this);
}

void NavMeshAgent::OnDisable() {
  if (world_) world_->Disable(*this);
}

// True means that the request was accepted, not that a path exists; the crowd searches during its
// later updates. A failure leaves the earlier destination in force.
bool NavMeshAgent::SetDestination(Vector3 target) {
  NavDetail::MeshInstance* m = world_ ? world_->FindMesh(meshId_) : nullptr;
  if (!m) {
    Log::Warning("NavMeshAgent '" + name() + "': SetDestination needs an active agent placed on a navigation mesh");
    return false;
  }
  if (!NavDetail::Finite(target)) {
    Log::Warning("NavMeshAgent '" + name() + "': destination is not a finite position");
    return false;
  }
  Location loc;
  if (!world_->FindNearest(target, kDestinationExtents, areaMask, loc, m)) return false;
  const dtCrowdAgent* ag = world_->CrowdAgent(*this);
  // Calling this every frame with the same target must not restart the search, so a point on the
  // same polygon within 1e-4 units (1e-8 squared) counts as unchanged. After arrival the request
  // is sent again.
  if (hasDestination_ && !arrived_ && ag->targetRef == loc.ref && Vector3::SqrDistance(loc.World(), destination_) < 1e-8f)
    return true;
  if (!m->crowd->requestMoveTarget(slot_, loc.ref, Ptr(loc.point))) return false;
  hasDestination_ = true;
  arrived_ = false;
  // Stores the point found on the mesh, which may differ from the target passed in.
  destination_ = loc.World();
  return true;
}

Vector3 NavMeshAgent::destination() const { return hasDestination_ ? destination_ : nextPosition_; }

void NavMeshAgent::ResetPath() {
  if (NavDetail::MeshInstance* m = world_ ? world_->FindMesh(meshId_) : nullptr) m->crowd->resetMoveTarget(slot_);
  hasDestination_ = false;
  arrived_ = false;
}

bool NavMeshAgent::hasPath() const {
  if (!hasDestination_) return false;
  if (arrived_) return true;
  const dtCrowdAgent* ag = world_ ? world_->CrowdAgent(*this) : nullptr;
  return ag && ag->targetState == DT_CROWDAGENT_TARGET_VALID;
}

bool NavMeshAgent::pathPending() const {
  if (!hasDestination_ || arrived_) return false;
  const dtCrowdAgent* ag = world_ ? world_->CrowdAgent(*this) : nullptr;
  return ag && Pending(ag->targetState);
}

// Reads the partial flag even while the search is running, so check pathPending() before relying
// on the answer.
NavMeshPathStatus NavMeshAgent::pathStatus() const {
  if (!hasDestination_) return NavMeshPathStatus::PathInvalid;
  if (arrived_) return arrivedPartial_ ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
  const dtCrowdAgent* ag = world_ ? world_->CrowdAgent(*this) : nullptr;
  if (!ag || ag->targetState == DT_CROWDAGENT_TARGET_FAILED) return NavMeshPathStatus::PathInvalid;
  return ag->partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
}

// Infinity means the length is not known yet or the path failed; 0 is also the answer without a
// destination, so check hasPath() too.
float NavMeshAgent::remainingDistance() const {
  if (!hasDestination_) return 0.0f;
  if (arrived_) return Vector3::Distance(nextPosition_, pathEnd_);
  const dtCrowdAgent* ag = world_ ? world_->CrowdAgent(*this) : nullptr;
  if (!ag || ag->targetState != DT_CROWDAGENT_TARGET_VALID) return Mathf::Infinity;
  float verts[NavDetail::kMaxAgentCorners * 3];
  unsigned char flags[NavDetail::kMaxAgentCorners];
  const int n = world_->Corners(*this, verts, flags, NavDetail::kMaxAgentCorners);
  float sum = 0.0f;
  Vector3 prev = Vec(ag->npos);
  // Adds up the legs from corner to corner: from (0, 0, 0) over (3, 0, 0) to (3, 0, 4) is 3 + 4 =
  // 7. Only the corners that fit the buffer are counted.
  for (int i = 0; i < n; ++i) {
    const Vector3 c = Vec(&verts[static_cast<size_t>(i) * 3]);
    sum += Vector3::Distance(prev, c);
    prev = c;
  }
  return sum;
}

Vector3 NavMeshAgent::velocity() const {
  const dtCrowdAgent* ag = world_ ? world_->CrowdAgent(*this) : nullptr;
  return ag ? Vec(ag->vel) : Vector3::zero();
}

// nvel is the velocity after Detour's obstacle avoidance, while vel above is the one actually
// reached.
Vector3 NavMeshAgent::desiredVelocity() const {
  const dtCrowdAgent* ag = world_ ? world_->CrowdAgent(*this) : nullptr;
  return ag ? Vec(ag->nvel) : Vector3::zero();
}

void NavMeshAgent::Move(Vector3 offset) {
  NavDetail::MeshInstance* m = world_ ? world_->FindMesh(meshId_) : nullptr;
  dtCrowdAgent* ag = m ? world_->EditableCrowdAgent(*this) : nullptr;
  if (!ag) {
    // Move is typically called every frame, so the flag keeps the warning from repeating.
    if (!warnedOffMesh_) {
      Log::Warning("NavMeshAgent '" + name() + "': Move needs an active agent placed on a navigation mesh");
      warnedOffMesh_ = true;
    }
    return;
  }
  if (!NavDetail::Finite(offset)) {
    Log::Warning("NavMeshAgent '" + name() + "': Move offset is not finite; ignored");
    return;
  }
  const Vector3 target = Vec(ag->npos) + offset;
  // The corridor moves along the mesh and stops at its edges, so the position is read back from it
  // instead of using target.
  ag->corridor.movePosition(Ptr(target), m->query.get(), world_->FilterOf(*this));
  dtVcopy(ag->npos, ag->corridor.getPos());
  nextPosition_ = Vec(ag->npos) + m->origin;
  if (updatePosition) {
    NavDetail::SetMeshPosition(*m, *transform(), Vec(ag->npos));
    // Read back from the transform, so that it matches what the transform really holds.
    writtenPosition_ = transform()->position();
  }
}

bool NavMeshAgent::Warp(Vector3 position) {
  if (!world_ || !world_->Place(*this, position)) {
    Log::Warning("NavMeshAgent '" + name() + "': no navigation mesh near " + position.ToString() + " to warp to");
    return false;
  }
  return true;
}

}  // namespace Engine
