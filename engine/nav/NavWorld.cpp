/*
 * Runs the world's navigation on Detour: meshes, the crowd of agents on each, carving by
 * obstacles, and the static NavMesh queries. Each MeshInstance works in coordinates relative to
 * its own origin, which is subtracted on the way in and added on the way out. PreUpdate first
 * carves, then re-places agents moved from outside, pushes their settings, steps the crowds and
 * writes the results back. Agents that find no mesh stay listed and are tried again whenever a
 * mesh is added or one is removed. Obstacle changes are queued per mesh and reach its tile cache
 * in batches, a few tiles a step.
 */
#include "engine/nav/internal/NavWorld.h"
#include "engine/nav/NavMeshObstacle.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"

namespace Engine::NavDetail {
namespace {

constexpr int kInitialCrowdCapacity = 32;
constexpr float kCrowdMaxAgentRadius = 2.0f;
// Size of the search node pool; a path search that runs out of nodes ends with the best partial
// path it has.
constexpr int kQueryNodes = 2048;
// A stop closer than this to the stopping distance counts as arrived.
constexpr float kArriveSlack = 0.01f;
// Transform moves below this (squared) are rounding, not an outside move.
constexpr float kMovedSqr = 1e-8f;
// Tiles rebuilt for obstacles in one navigation step, per mesh.
constexpr int kTileRebuildsPerFrame = 4;
// Tiles rebuilt while a mesh is added: all of them (bounded, against a damaged cache).
constexpr int kLoadRebuildLimit = 1 << 16;
// What the tile cache takes in one batch: requests, and tiles they touch.
constexpr int kCacheRequests = 64;
constexpr int kCacheTouchedTiles = 64;
constexpr int kMaxPiecesPerObstacle = 256;

void SetAvoidanceParams(dtCrowd& crowd) {
  // Low, medium, good and high quality: finer velocity sampling as the index rises.
  static constexpr unsigned char kDivs[4] = {5, 5, 7, 7};
  static constexpr unsigned char kRings[4] = {2, 2, 2, 3};
  static constexpr unsigned char kDepth[4] = {1, 2, 3, 3};
  // Set 0 is copied before the loop overwrites it, so every value not assigned below keeps the
  // crowd's own default.
  dtObstacleAvoidanceParams p = *crowd.getObstacleAvoidanceParams(0);
  for (int i = 0; i < 4; ++i) {
    p.velBias = 0.5f;
    p.adaptiveDivs = kDivs[i];
    p.adaptiveRings = kRings[i];
    p.adaptiveDepth = kDepth[i];
    crowd.setObstacleAvoidanceParams(i, &p);
  }
}

// A new crowd for `m` with room for `capacity` agents (still empty), or false leaving `m` as it was.
bool InitCrowd(MeshInstance& m, int capacity) {
  std::unique_ptr<dtCrowd, CrowdDeleter> crowd(dtAllocCrowd());
  if (!crowd || !crowd->init(capacity, kCrowdMaxAgentRadius, m.mesh)) return false;
  SetAvoidanceParams(*crowd);
  // A new crowd starts with default filters, so the masks registered so far are written again
  // under the same indices.
  for (size_t i = 0; i < m.filterMasks.size(); ++i)
    crowd->getEditableFilter(static_cast<int>(i))->setIncludeFlags(FlagsOf(m.filterMasks[i]));
  m.crowd = std::move(crowd);
  m.crowdCapacity = capacity;
  // Indexed by crowd slot. The list starts empty, so a caller that replaces a crowd must add its
  // agents again.
  m.agents.assign(static_cast<size_t>(capacity), nullptr);
  return true;
}

// Settings arrive from data: a negative or non-finite value reads as `floor`.
float AtLeast(float v, float floor) { return v >= floor ? v : floor; }

// Length of the walk from `from` through n corners packed as x, y, z: from (0,0,0) over (3,0,0)
// and (3,0,4) it is 3 + 4 = 7.
float CornerLength(Vector3 from, const float* verts, int n) {
  float sum = 0.0f;
  Vector3 prev = from;
  for (int i = 0; i < n; ++i) {
    Vector3 c = Vec(verts + i * 3);
    sum += Vector3::Distance(prev, c);
    prev = c;
  }
  return sum;
}

}  // namespace

// One polygon flag per area bit. Detour's flags are 16 bits wide, so bits 16 and up are dropped
// and -1 becomes 0xffff.
unsigned short FlagsOf(int areaMask) { return static_cast<unsigned short>(areaMask & 0xffff); }

// The transform's position relative to the mesh origin. Parent position and origin are subtracted
// before the small local offset joins in: near 1,000,000 a float moves in steps of 0.0625, so
// adding an offset of 0.01 first would lose it.
Vector3 MeshPosition(const MeshInstance& mesh, const Transform& t) {
  const Transform* parent = t.parent();
  if (!parent) return t.localPosition() - mesh.origin;
  return parent->TransformVector(t.localPosition()) + (parent->position() - mesh.origin);
}

// The inverse of MeshPosition, with the same order of subtraction so that the precision survives
// the way back.
void SetMeshPosition(const MeshInstance& mesh, Transform& t, Vector3 position) {
  const Transform* parent = t.parent();
  if (!parent) {
    t.SetPosition(position + mesh.origin);
    return;
  }
  t.SetLocalPosition(parent->InverseTransformVector(position - (parent->position() - mesh.origin)));
}

// Index of the crowd filter for a mask, registering the mask on first use. Indices stay fixed
// while the mesh lives, which lets InitCrowd rebuild the filters and agents keep their filter
// type. Index 0 is the all-areas mask set in AddMesh, used as the fallback when the filter types
// run out.
int MeshInstance::FilterFor(int areaMask) {
  for (size_t i = 0; i < filterMasks.size(); ++i)
    if (filterMasks[i] == areaMask) return static_cast<int>(i);
  if (filterMasks.size() >= DT_CROWD_MAX_QUERY_FILTER_TYPE) {
    Log::Warning("NavMeshAgent: too many different area masks on one mesh; using all areas");
    return 0;
  }
  filterMasks.push_back(areaMask);
  const int index = static_cast<int>(filterMasks.size() - 1);
  if (crowd) crowd->getEditableFilter(index)->setIncludeFlags(FlagsOf(areaMask));
  return index;
}

// Half extents of the box searched when placing an agent: radius 0.5 and height 1 give (1.5, 2,
// 1.5).
Vector3 PlaceExtents(const NavMeshAgent& agent) {
  const float r = AtLeast(agent.radius, 0.0f) + 1.0f;
  return {r, AtLeast(agent.height, 2.0f), r};
}

// ------------------------------------------------------------------ world

NavWorld* NavWorld::Of(World& world, bool create) {
  if (auto* nav = world.GetSystem<NavWorld>()) return nav;
  // Lookups and removals pass false, so that asking about navigation does not create it.
  if (!create) return nullptr;
  auto* nav = world.AddSystem<NavWorld>();
  nav->world_ = &world;
  // Agents enabled before there was any navigation join now.
  for (NavMeshAgent* a : world.FindObjectsOfType<NavMeshAgent>()) nav->Enable(*a);
  return nav;
}

NavWorld* NavWorld::Current(bool create) {
  World* world = World::Current();
  return world ? Of(*world, create) : nullptr;
}

// Agents hold a plain pointer back to this object, so it is cleared here together with the mesh id
// and slot that would no longer mean anything.
NavWorld::~NavWorld() {
  for (NavMeshAgent* a : agents_) {
    a->world_ = nullptr;
    a->meshId_ = 0;
    a->slot_ = -1;
  }
}

int NavWorld::AddMesh(std::shared_ptr<const NavMeshData> data) {
  if (!data || !data->baked()) {
    Log::Warning("NavMesh: no data to add");
    return 0;
  }
  auto m = std::make_unique<MeshInstance>();
  // The id is used up even if a later step fails; the callers then get 0, which FindMesh treats as
  // no mesh.
  m->id = nextId_++;
  m->data = data;
  m->origin = data->origin();
  const char* why = nullptr;
  if (!m->tiles.Open(*data->baked(), false, &why)) {
    Log::Error(std::string("NavMesh: could not add a mesh: ") + why);
    return 0;
  }
  m->mesh = m->tiles.mesh.get();
  m->query.reset(dtAllocNavMeshQuery());
  if (!m->query || dtStatusFailed(m->query->init(m->mesh, kQueryNodes))) {
    Log::Error("NavMesh: could not set up queries for a mesh");
    return 0;
  }
  m->filterMasks = {NavMesh::AllAreas};
  if (!InitCrowd(*m, kInitialCrowdCapacity)) {
    Log::Error("NavMesh: could not set up agents for a mesh");
    return 0;
  }
  const int id = m->id;
  // A mesh comes in carved by the obstacles already there, as they are now.
  RefreshObstacles();
  // The new mesh is not in meshes_ yet, so the refresh above did not carve it and each obstacle is
  // added here exactly once.
  for (const ObstacleEntry& e : obstacles_)
    if (e.carving) AddCarve(*m, e);
  // Carving is worked off before the loose agents are placed, so that none is put on ground an
  // obstacle is about to take away. The loop ends early once the cache has nothing left.
  StepCache(*m, kLoadRebuildLimit);
  meshes_.push_back(std::move(m));
  PlaceLooseAgents();
  return id;
}

bool NavWorld::RemoveMesh(int id) {
  auto it = std::find_if(meshes_.begin(), meshes_.end(), [id](auto& m) { return m->id == id; });
  if (it == meshes_.end()) return false;
  // Detach frees crowd slots through FindMesh, so it has to run while the mesh is still listed.
  for (NavMeshAgent* a : (*it)->agents)
    if (a) Detach(*a);
  meshes_.erase(it);
  // The agents just detached may fit on another mesh nearby; their destinations are gone by then.
  PlaceLooseAgents();
  return true;
}

void NavWorld::RemoveAllMeshes() {
  for (auto& m : meshes_)
    for (NavMeshAgent* a : m->agents)
      if (a) Detach(*a);
  meshes_.clear();
}

MeshInstance* NavWorld::FindMesh(int id) const {
  if (id == 0) return nullptr;
  for (auto& m : meshes_)
    if (m->id == id) return m.get();
  return nullptr;
}

bool NavWorld::FindNearest(Vector3 position, Vector3 halfExtents, int areaMask, Location& out,
                           MeshInstance* only) const {
  return Nearest(position, [&](const MeshInstance& m) { return position - m.origin; }, halfExtents, areaMask, out,
                 only);
}

// Goes through MeshPosition instead of the world position, so a transform under a far-off parent
// keeps its precision.
bool NavWorld::FindNearest(const Transform& at, Vector3 halfExtents, int areaMask, Location& out) const {
  return Nearest(at.position(), [&](const MeshInstance& m) { return MeshPosition(m, at); }, halfExtents, areaMask,
                 out, nullptr);
}

template <class Local>
bool NavWorld::Nearest(Vector3 position, const Local& local, Vector3 halfExtents, int areaMask, Location& out,
                       MeshInstance* only) const {
  // NaN or infinite input stops here, before it reaches Detour or the bounds arithmetic.
  if (!Finite(position) || !Finite(halfExtents)) return false;
  dtQueryFilter filter;
  filter.setIncludeFlags(FlagsOf(areaMask));
  float best = Mathf::Infinity;
  bool found = false;
  for (auto& m : meshes_) {
    if (only && m.get() != only) continue;
    // A box reaching past the mesh finds nothing more, and would make Detour visit a
    // huge range of empty tile cells.
    const Bounds& b = m->data->sourceBounds();
    // With half extents of 1e30, a position 10 away from the centre and bounds reaching 5, the
    // axis is cut to 10 + 5 + 1 = 16.
    Vector3 ext = halfExtents;
    for (int i = 0; i < 3; ++i) ext[i] = std::min(ext[i], std::fabs(position[i] - b.center[i]) + b.extents[i] + 1.0f);
    dtPolyRef ref = 0;
    float nearest[3];
    const Vector3 at = local(*m);
    // A search that succeeds but finds no polygon in the box leaves ref at 0.
    if (dtStatusFailed(m->query->findNearestPoly(Ptr(at), Ptr(ext), &filter, &ref, nearest)) || !ref) continue;
    // Meshes are only shifted against the world, not turned or scaled, so distances from different
    // meshes compare directly. On a tie the mesh added earlier wins.
    const float d = Vector3::Distance(at, Vec(nearest));
    if (d < best) {
      best = d;
      out = {m.get(), ref, Vec(nearest)};
      found = true;
    }
  }
  return found;
}

// ------------------------------------------------------------------ agents

void NavWorld::Enable(NavMeshAgent& agent) {
  // Enabling twice must not list the agent twice, or it would be stepped twice.
  if (std::find(agents_.begin(), agents_.end(), &agent) == agents_.end()) agents_.push_back(&agent);
  agent.world_ = this;
  agent.nextPosition_ = agent.transform()->position();
  // The baseline for PreUpdate's check for outside moves; it must match the transform now or the
  // first step would take the agent as moved.
  agent.writtenPosition_ = agent.nextPosition_;
  PlaceAtTransform(agent);
}

void NavWorld::Disable(NavMeshAgent& agent) {
  Detach(agent);
  agents_.erase(std::remove(agents_.begin(), agents_.end(), &agent), agents_.end());
  agent.world_ = nullptr;
}

// Translates an agent's settings into crowd parameters. It may register a new area filter on the
// mesh, which is why `m` is not const.
static dtCrowdAgentParams MakeParams(const NavMeshAgent& a, MeshInstance& m) {
  dtCrowdAgentParams p{};
  const float r = AtLeast(a.radius, 0.0f);
  const bool avoid = a.obstacleAvoidanceType != ObstacleAvoidanceType::NoObstacleAvoidance;
  p.radius = r;
  p.height = AtLeast(a.height, 0.01f);
  p.maxAcceleration = AtLeast(a.acceleration, 0.0f);
  // A stopped agent stays in the crowd and keeps its target; only its speed is 0.
  p.maxSpeed = a.isStopped ? 0.0f : AtLeast(a.speed, 0.0f);
  // Without avoidance the agent neither steers around nor is pushed by its neighbours.
  p.collisionQueryRange = avoid ? std::max(r, 0.1f) * 12.0f : 0.0f;
  p.pathOptimizationRange = std::max(r, 0.1f) * 30.0f;
  p.separationWeight = 0.0f;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
  if (avoid) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
  // Picks one of the four sets from SetAvoidanceParams: value 1 gives set 0, value 4 gives set 3,
  // and the clamp holds everything else within them.
  p.obstacleAvoidanceType =
      static_cast<unsigned char>(std::clamp(static_cast<int>(a.obstacleAvoidanceType) - 1, 0, 3));
  p.queryFilterType = static_cast<unsigned char>(m.FilterFor(a.areaMask));
  p.userData = const_cast<NavMeshAgent*>(&a);
  return p;
}

// If nothing is found near the position, the agent is left as it was, still on its old mesh if it
// had one.
bool NavWorld::Place(NavMeshAgent& agent, Vector3 position) {
  Location loc;
  return FindNearest(position, PlaceExtents(agent), agent.areaMask, loc) && Attach(agent, loc);
}

bool NavWorld::PlaceAtTransform(NavMeshAgent& agent) {
  Location loc;
  return FindNearest(*agent.transform(), PlaceExtents(agent), agent.areaMask, loc) && Attach(agent, loc);
}

bool NavWorld::Attach(NavMeshAgent& agent, const Location& loc) {
  // This also clears the destination, so a caller that wants the agent to walk on has to remember
  // it and set it again.
  Detach(agent);
  MeshInstance& m = *loc.mesh;
  dtCrowdAgentParams p = MakeParams(agent, m);
  int slot = m.crowd->addAgent(Ptr(loc.point), &p);
  // Growing gives every agent on the mesh a new slot but keeps the filter indices, so `p` is still
  // right for the second try.
  if (slot < 0 && GrowCrowd(m)) slot = m.crowd->addAgent(Ptr(loc.point), &p);
  if (slot < 0) {
    Log::Error("NavMeshAgent: could not add an agent to the navigation mesh");
    return false;
  }
  m.agents[static_cast<size_t>(slot)] = &agent;
  agent.meshId_ = m.id;
  agent.slot_ = slot;
  agent.warnedOffMesh_ = false;
  // Read back from the crowd, because adding an agent snaps it to the mesh and may shift the
  // point.
  const Vector3 at = Vec(m.crowd->getAgent(slot)->npos);
  agent.nextPosition_ = at + m.origin;
  if (agent.updatePosition) SetMeshPosition(m, *agent.transform(), at);
  // Read from the transform after the write, so that rounding on the way through a parent does not
  // look like an outside move.
  agent.writtenPosition_ = agent.transform()->position();
  return true;
}

// Takes the agent off its mesh and forgets its destination; for an agent on no mesh only the
// fields are reset. It stays in agents_, where PlaceLooseAgents can find it.
void NavWorld::Detach(NavMeshAgent& agent) {
  if (MeshInstance* m = FindMesh(agent.meshId_)) {
    if (agent.slot_ >= 0 && agent.slot_ < m->crowdCapacity) {
      m->crowd->removeAgent(agent.slot_);
      m->agents[static_cast<size_t>(agent.slot_)] = nullptr;
    }
  }
  agent.meshId_ = 0;
  agent.slot_ = -1;
  agent.hasDestination_ = false;
  agent.arrived_ = false;
}

// A full crowd is rebuilt twice as large; agents keep their place and destination.
bool NavWorld::GrowCrowd(MeshInstance& m) {
  struct Kept {
    NavMeshAgent* agent;
    Vector3 position;
    bool walking;
  };
  std::vector<Kept> kept;
  // Places are copied out first, because InitCrowd replaces the crowd and empties the slot list.
  // If it fails, the old crowd and its slots remain in use.
  for (NavMeshAgent* a : m.agents)
    if (a) kept.push_back({a, Vec(m.crowd->getAgent(a->slot_)->npos), a->hasDestination_ && !a->arrived_});
  if (!InitCrowd(m, m.crowdCapacity * 2)) {
    Log::Error("NavMeshAgent: could not enlarge the crowd");
    return false;
  }
  for (const Kept& k : kept) {
    dtCrowdAgentParams p = MakeParams(*k.agent, m);
    const int slot = m.crowd->addAgent(Ptr(k.position), &p);
    k.agent->slot_ = slot;
    m.agents[static_cast<size_t>(slot)] = k.agent;
    if (k.walking) {
      Location loc;
      // The search is held to this mesh because the polygon reference is handed to this mesh's
      // crowd. Agents that had arrived get no new target and stay where they are.
      if (FindNearest(k.agent->destination_, {0.1f, 0.5f, 0.1f}, k.agent->areaMask, loc, &m))
        m.crowd->requestMoveTarget(slot, loc.ref, Ptr(loc.point));
    }
  }
  return true;
}

void NavWorld::PlaceLooseAgents() {
  for (NavMeshAgent* a : agents_) {
    if (a->isOnNavMesh()) continue;
    // With updatePosition on, the transform says where the agent is; with it off, the transform
    // belongs to someone else and nextPosition_ is the agent's own place.
    if (a->updatePosition)
      PlaceAtTransform(*a);
    else
      Place(*a, a->nextPosition_);
  }
}

const dtCrowdAgent* NavWorld::CrowdAgent(const NavMeshAgent& agent) const {
  MeshInstance* m = FindMesh(agent.meshId_);
  return m ? m->crowd->getAgent(agent.slot_) : nullptr;
}

dtCrowdAgent* NavWorld::EditableCrowdAgent(NavMeshAgent& agent) {
  MeshInstance* m = FindMesh(agent.meshId_);
  return m ? m->crowd->getEditableAgent(agent.slot_) : nullptr;
}

const dtQueryFilter* NavWorld::FilterOf(const NavMeshAgent& agent) const {
  const dtCrowdAgent* ag = CrowdAgent(agent);
  MeshInstance* m = FindMesh(agent.meshId_);
  return ag && m ? m->crowd->getFilter(ag->params.queryFilterType) : nullptr;
}

// Writes up to `max` corners ahead, in mesh coordinates, and returns their number, 0 off the mesh.
// `verts` needs three floats and `flags` one byte per corner.
int NavWorld::Corners(const NavMeshAgent& agent, float* verts, unsigned char* flags, int max) const {
  MeshInstance* m = FindMesh(agent.meshId_);
  const dtCrowdAgent* ag = CrowdAgent(agent);
  if (!m || !ag) return 0;
  dtPolyRef polys[kMaxAgentCorners];
  max = std::min(max, kMaxAgentCorners);
  // findCorners only reads the corridor.
  auto& corridor = const_cast<dtPathCorridor&>(ag->corridor);
  return corridor.findCorners(verts, flags, polys, max, m->query.get(), FilterOf(agent));
}

void NavWorld::PushParams(NavMeshAgent& agent) {
  MeshInstance* m = FindMesh(agent.meshId_);
  const dtCrowdAgent* ag = m ? m->crowd->getAgent(agent.slot_) : nullptr;
  if (!ag) return;
  dtCrowdAgentParams p = MakeParams(agent, *m);
  // Braking: never faster than what still stops at the stopping distance.
  if (agent.autoBraking && agent.hasDestination_ && !agent.arrived_ && ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
      ag->ncorners > 0 && (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) {
    // The corners are those of the last crowd step. Only when the last one is flagged as the
    // path's end is their length the whole way left; otherwise the list was cut short and braking
    // would come too early.
    const float left = CornerLength(Vec(ag->npos), ag->cornerVerts, ag->ncorners) - AtLeast(agent.stoppingDistance, 0.0f);
    // From v² = 2·a·d: acceleration 8 with 1.5 left to walk and a stopping distance of 0.5 gives
    // sqrt(2 · 8 · 1) = 4.
    const float brake = std::sqrt(2.0f * p.maxAcceleration * std::max(left, 0.0f));
    // The floor of 0.05 keeps the agent creeping until AfterStep counts it as arrived. The outer
    // min still leaves a stopped agent at 0.
    p.maxSpeed = std::min(p.maxSpeed, std::max(brake, 0.05f));
  }
  m->crowd->updateAgentParameters(agent.slot_, &p);
}

void NavWorld::AfterStep(NavMeshAgent& agent, float dt) {
  MeshInstance* m = FindMesh(agent.meshId_);
  if (!m) return;
  dtCrowdAgent* ag = m->crowd->getEditableAgent(agent.slot_);
  if (agent.hasDestination_ && !agent.arrived_ && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
    float verts[DT_CROWDAGENT_MAX_CORNERS * 3];
    unsigned char flags[DT_CROWDAGENT_MAX_CORNERS];
    // Asked for afresh, since the crowd's stored corners date from before this step's movement.
    const int n = Corners(agent, verts, flags, DT_CROWDAGENT_MAX_CORNERS);
    if (n > 0 && (flags[n - 1] & DT_STRAIGHTPATH_END) &&
        CornerLength(Vec(ag->npos), verts, n) <= AtLeast(agent.stoppingDistance, 0.0f) + kArriveSlack) {
      agent.arrived_ = true;
      agent.arrivedPartial_ = ag->partial;
      agent.pathEnd_ = Vec(verts + (n - 1) * 3) + m->origin;
      m->crowd->resetMoveTarget(agent.slot_);
      // The crowd changes velocity no faster than the acceleration allows, so what was left would
      // carry the agent on for some steps after arriving.
      dtVset(ag->vel, 0, 0, 0);
      dtVset(ag->dvel, 0, 0, 0);
      dtVset(ag->nvel, 0, 0, 0);
    }
  }
  agent.nextPosition_ = Vec(ag->npos) + m->origin;
  Transform* t = agent.transform();
  if (agent.updatePosition) {
    SetMeshPosition(*m, *t, Vec(ag->npos));
    agent.writtenPosition_ = t->position();
  }
  if (agent.updateRotation && dt > 0) {
    const Vector3 flat(ag->vel[0], 0.0f, ag->vel[2]);
    // Compares the squared speed: below 0.01 units a second the direction is mostly noise and the
    // agent keeps its heading. Height is left out, so slopes do not tilt it.
    if (flat.sqrMagnitude() > 1e-4f)
      t->SetRotation(Quaternion::RotateTowards(t->rotation(), Quaternion::LookRotation(flat),
                                               AtLeast(agent.angularSpeed, 0.0f) * dt));
  }
}

void NavWorld::PreUpdate() {
  // Runs even without agents, as sampling and path queries see the carved mesh too.
  SyncObstacles();
  if (agents_.empty()) return;
  const float dt = world_ ? world_->clock().deltaTime : 0.0f;
  // Objects moved from outside (a parent moved, a position set) take their agents along.
  for (size_t i = 0; i < agents_.size(); ++i) {
    NavMeshAgent& a = *agents_[i];
    if (a.updatePosition) {
      const Vector3 p = a.transform()->position();
      if (Vector3::SqrDistance(p, a.writtenPosition_) > kMovedSqr) {
        // Placing detaches the agent and clears its destination, so both are noted before.
        const bool walking = a.hasDestination_ && !a.arrived_;
        const Vector3 goal = a.destination_;
        // Recorded even if placing fails, so the search is not repeated each step; the agent then
        // waits for another move or for a mesh to be added or removed.
        a.writtenPosition_ = p;
        if (PlaceAtTransform(a)) {
          if (walking) a.SetDestination(goal);
        } else if (a.isOnNavMesh()) {
          Detach(a);
        }
      }
    }
    if (a.isOnNavMesh()) PushParams(a);
  }
  // While time stands still, carving, outside moves and new settings still take effect; only the
  // walking stops.
  if (dt <= 0) return;
  for (auto& m : meshes_)
    if (std::any_of(m->agents.begin(), m->agents.end(), [](NavMeshAgent* a) { return a != nullptr; }))
      m->crowd->update(dt, nullptr);
  for (NavMeshAgent* a : agents_)
    if (a->isOnNavMesh()) AfterStep(*a, dt);
}

// ------------------------------------------------------------------ obstacles

namespace {

bool FiniteBox(const CarveBox& b) { return Finite(b.center) && Finite(b.half) && std::isfinite(b.yaw); }

CarveBox BoxOf(const NavMeshObstacle& o) {
  CarveBox b;
  o.CarveBox(b.center, b.half, b.yaw);
  return b;
}

// Whether the carve no longer fits the box: a corner moved by more than the threshold.
bool Moved(const CarveBox& was, const CarveBox& now, float threshold) {
  // Going from finite to not, or back, counts as a move so the carve is dropped or made again. Two
  // non-finite boxes count as equal, or they would be redone every step.
  const bool finiteWas = FiniteBox(was), finiteNow = FiniteBox(now);
  if (finiteWas != finiteNow) return true;
  if (!finiteNow) return false;
  const float t = threshold >= 0 ? threshold : 0.0f;
  if (Vector3::Distance(was.center, now.center) > t) return true;
  for (int i = 0; i < 3; ++i)
    if (std::fabs(was.half[i] - now.half[i]) > t) return true;
  // The remainder takes the short way round: yaws 6.2 and 0 differ by about 0.083, not 6.2. Times
  // a half extent of 2 that is a shift of about 0.17, above a threshold of 0.1.
  const float turn = std::fabs(std::remainder(was.yaw - now.yaw, 2.0f * Mathf::PI));
  return turn * std::max(now.half.x, now.half.z) > t;
}

// The box's own x and z axes in world space.
Vector3 AxisX(float yaw) { return {std::cos(yaw), 0.0f, -std::sin(yaw)}; }
Vector3 AxisZ(float yaw) { return {std::sin(yaw), 0.0f, std::cos(yaw)}; }

// Bounds of a piece as the tile cache reckons them: a turned box by its circumscribed square.
void PieceBounds(const CarveBox& p, float* bmin, float* bmax) {
  float rx = p.half.x, rz = p.half.z;
  // Matches what Detour's tile cache does for turned boxes, so tile counts made here agree with
  // those it will record: half extents 2 and 1 become 2.82 on both axes.
  if (p.yaw != 0.0f) rx = rz = 1.41f * std::max(p.half.x, p.half.z);
  bmin[0] = p.center.x - rx;
  bmin[1] = p.center.y - p.half.y;
  bmin[2] = p.center.z - rz;
  bmax[0] = p.center.x + rx;
  bmax[1] = p.center.y + p.half.y;
  bmax[2] = p.center.z + rz;
}

// Number of tiles the piece reaches, counted up to kCacheTouchedTiles; a failed query counts as
// none.
int TouchedTiles(const dtTileCache& cache, const CarveBox& p) {
  float bmin[3], bmax[3];
  PieceBounds(p, bmin, bmax);
  dtCompressedTileRef tiles[kCacheTouchedTiles];
  int n = 0;
  if (dtStatusFailed(cache.queryTiles(bmin, bmax, tiles, &n, kCacheTouchedTiles))) return 0;
  return n;
}

// Cuts the box in halves along its longer side until each piece touches no more tiles than
// one tile cache obstacle records; pieces off the mesh are dropped.
void Split(const dtTileCache& cache, const CarveBox& box, int depth, std::vector<CarveBox>& out) {
  if (out.size() >= static_cast<size_t>(kMaxPiecesPerObstacle)) return;
  const int n = TouchedTiles(cache, box);
  if (n == 0) return;
  // The depth limit ends the halving when smaller pieces do not bring the count down.
  if (n <= DT_MAX_TOUCHED_TILES || depth >= 16) {
    out.push_back(box);
    return;
  }
  const bool alongX = box.half.x >= box.half.z;
  // A half extent of 8 gives two pieces of half extent 4, centred 4 to either side, which together
  // cover the box exactly.
  const float h = (alongX ? box.half.x : box.half.z) * 0.5f;
  const Vector3 step = (alongX ? AxisX(box.yaw) : AxisZ(box.yaw)) * h;
  CarveBox a = box, b = box;
  (alongX ? a.half.x : a.half.z) = h;
  (alongX ? b.half.x : b.half.z) = h;
  a.center = box.center - step;
  b.center = box.center + step;
  Split(cache, a, depth + 1, out);
  Split(cache, b, depth + 1, out);
}

dtStatus AddPiece(dtTileCache& cache, const CarveBox& p, dtObstacleRef* ref) {
  // The same test as in PieceBounds, so a piece is measured the way it is added. An unturned box
  // goes in by its corners, a turned one by centre and half extents.
  if (p.yaw == 0.0f) {
    const Vector3 lo = p.center - p.half, hi = p.center + p.half;
    return cache.addBoxObstacle(Ptr(lo), Ptr(hi), ref);
  }
  return cache.addBoxObstacle(Ptr(p.center), Ptr(p.half), p.yaw, ref);
}

}  // namespace

void NavWorld::AddObstacle(NavMeshObstacle& obstacle) {
  for (const ObstacleEntry& e : obstacles_)
    if (e.obstacle == &obstacle) return;
  // Listed even while not carving, so that RefreshObstacles notices when it is switched on. The
  // entry keeps a plain pointer, so RemoveObstacle has to run before the obstacle goes away.
  ObstacleEntry e{&obstacle, BoxOf(obstacle), obstacle.carving};
  if (e.carving)
    for (auto& m : meshes_) AddCarve(*m, e);
  obstacles_.push_back(e);
}

void NavWorld::RemoveObstacle(NavMeshObstacle& obstacle) {
  const auto it = std::find_if(obstacles_.begin(), obstacles_.end(),
                               [&](const ObstacleEntry& e) { return e.obstacle == &obstacle; });
  if (it == obstacles_.end()) return;
  for (auto& m : meshes_) DropCarve(*m, &obstacle);
  obstacles_.erase(it);
}

void NavWorld::SyncObstacles() {
  RefreshObstacles();
  for (auto& m : meshes_) StepCache(*m, kTileRebuildsPerFrame);
}

// Obstacles switched to carving or away from it, or moved, are carved again.
void NavWorld::RefreshObstacles() {
  for (ObstacleEntry& e : obstacles_) {
    const bool carving = e.obstacle->carving;
    const CarveBox box = BoxOf(*e.obstacle);
    // The comparison is with the box last carved, not with last step's, so slow movement adds up:
    // at 0.04 a step and a threshold of 0.1, the third step carves again.
    if (carving == e.carving && (!carving || !Moved(e.box, box, e.obstacle->carvingMoveThreshold))) continue;
    for (auto& m : meshes_) DropCarve(*m, e.obstacle);
    e.box = box;
    e.carving = carving;
    if (carving)
      for (auto& m : meshes_) AddCarve(*m, e);
  }
}

// Works out the pieces to cut from one mesh and queues them; the cache hears of them only in
// HandOver. A box that is not finite or lies off the mesh queues nothing.
void NavWorld::AddCarve(MeshInstance& m, const ObstacleEntry& entry) {
  CarveBox box = entry.box;
  if (!FiniteBox(box)) return;
  box.center -= m.origin;
  const dtTileCache& cache = *m.tiles.cache;
  const dtTileCacheParams& params = *cache.getParams();
  // Where an agent cannot stand: within its radius of the box, or under it by less than its height.
  box.half.x += params.walkableRadius;
  box.half.z += params.walkableRadius;
  // Lowering the centre and raising the half height by the same amount keeps the top and moves
  // only the bottom: a box from 0.5 to 1.5 with agent height 2 becomes -1.5 to 1.5.
  box.center.y -= params.walkableHeight * 0.5f;
  box.half.y += params.walkableHeight * 0.5f;
  // A box reaching far past the mesh is carved as its world-aligned box cut to the mesh.
  const BakedTiles& baked = *m.data->baked();
  const float tile = static_cast<float>(params.width) * params.cs;
  const float lo[2] = {params.orig[0], params.orig[2]};
  const float hi[2] = {lo[0] + static_cast<float>(baked.tilesX) * tile, lo[1] + static_cast<float>(baked.tilesZ) * tile};
  const float reach = std::max(hi[0] - lo[0], hi[1] - lo[1]);
  float bmin[3], bmax[3];
  PieceBounds(box, bmin, bmax);
  // Only a box sticking out by more than the mesh's longer side is cut. For a mesh from 0 to 100,
  // one reaching from -500 to 500 becomes -1 to 101.
  if (bmin[0] < lo[0] - reach || bmax[0] > hi[0] + reach || bmin[2] < lo[1] - reach || bmax[2] > hi[1] + reach) {
    bmin[0] = std::max(bmin[0], lo[0] - 1.0f);
    bmin[2] = std::max(bmin[2], lo[1] - 1.0f);
    bmax[0] = std::min(bmax[0], hi[0] + 1.0f);
    bmax[2] = std::min(bmax[2], hi[1] + 1.0f);
    // A box wholly to one side ends up with crossed bounds: 150 to 500 becomes 150 to 101, and
    // there is nothing to carve.
    if (!(bmin[0] <= bmax[0] && bmin[2] <= bmax[2])) return;
    box.center = Vector3((bmin[0] + bmax[0]) * 0.5f, box.center.y, (bmin[2] + bmax[2]) * 0.5f);
    box.half = Vector3((bmax[0] - bmin[0]) * 0.5f, box.half.y, (bmax[2] - bmin[2]) * 0.5f);
    box.yaw = 0.0f;
  }
  Carve carve;
  carve.obstacle = entry.obstacle;
  Split(cache, box, 0, carve.pieces);
  if (carve.pieces.size() >= static_cast<size_t>(kMaxPiecesPerObstacle))
    Log::Warning("NavMeshObstacle '" + entry.obstacle->name() + "': too large to carve whole");
  if (carve.pieces.empty()) return;
  // A reference of 0 stands for a piece not yet asked for or one the cache refused.
  carve.refs.assign(carve.pieces.size(), 0);
  m.carves.push_back(std::move(carve));
}

void NavWorld::DropCarve(MeshInstance& m, const NavMeshObstacle* obstacle) {
  const auto it = std::find_if(m.carves.begin(), m.carves.end(), [&](const Carve& c) { return c.obstacle == obstacle; });
  if (it == m.carves.end()) return;
  // Pieces past `asked` never reached the cache and simply vanish with the carve. The rest are
  // queued by reference alone, so the obstacle itself may be gone by the time they are removed.
  for (size_t i = 0; i < it->asked; ++i)
    if (it->refs[i]) m.removals.push_back(it->refs[i]);
  m.carves.erase(it);
}

// One batch of removals and pieces, as much as the cache takes at once; false when there
// was nothing to hand over. Only called while the cache has no work left.
bool NavWorld::HandOver(MeshInstance& m) {
  dtTileCache& cache = *m.tiles.cache;
  int requests = 0, touched = 0;
  // The first request always fits, whatever it touches; otherwise a piece over the tile limit
  // would block the queue for good.
  auto fits = [&](int n) { return requests == 0 || (requests < kCacheRequests && touched + n <= kCacheTouchedTiles); };
  // Removals go before additions, so a moved obstacle's old hole is given up no later than its new
  // one is asked for.
  while (!m.removals.empty()) {
    const dtObstacleRef ref = m.removals.back();
    const dtTileCacheObstacle* ob = cache.getObstacleByRef(ref);
    const int n = ob ? ob->ntouched : 0;
    if (!fits(n)) return true;
    // Taken off the queue before the attempt, so a stale reference or failed removal is not tried
    // again.
    m.removals.pop_back();
    if (!ob || dtStatusFailed(cache.removeObstacle(ref))) continue;
    ++requests;
    touched += n;
  }
  for (Carve& c : m.carves)
    while (c.asked < c.pieces.size()) {
      const CarveBox& piece = c.pieces[c.asked];
      const int n = TouchedTiles(cache, piece);
      if (!fits(n)) return true;
      dtObstacleRef ref = 0;
      if (dtStatusFailed(AddPiece(cache, piece, &ref))) {
        if (!m.warnedCache) Log::Error("NavMeshObstacle '" + c.obstacle->name() + "': the mesh holds no more obstacles");
        m.warnedCache = true;
        ref = 0;
      } else {
        ++requests;
        touched += n;
      }
      // Advances after a refusal too, so the piece is skipped from then on instead of being asked
      // for and refused in every batch.
      c.refs[c.asked++] = ref;
    }
  return requests > 0;
}

void NavWorld::StepCache(MeshInstance& m, int budget) {
  for (; budget > 0; --budget) {
    // A new batch is handed over only when the last one is worked off, as HandOver requires. Each
    // update call below rebuilds at most one tile, so a batch touching 8 tiles takes two steps at
    // four tiles a step.
    if (!m.cacheBusy && !HandOver(m)) return;
    bool upToDate = false;
    if (dtStatusFailed(m.tiles.cache->update(0.0f, m.mesh, &upToDate))) {
      if (!m.warnedCache) Log::Error("NavMeshObstacle: a navigation tile could not be rebuilt");
      m.warnedCache = true;
    }
    // Carries an unfinished batch over to the next navigation step.
    m.cacheBusy = !upToDate;
  }
}

}  // namespace Engine::NavDetail

// ------------------------------------------------------------------ queries

namespace Engine {

using NavDetail::Location;
using NavDetail::NavWorld;
using NavDetail::Ptr;
using NavDetail::Vec;

namespace {
constexpr int kMaxPathPolys = 1024;
constexpr int kMaxCorners = 256;
// How far from a mesh the ends of a path query may lie.
constexpr Vector3 kPathExtents{2.0f, 4.0f, 2.0f};

// The area of a polygon as a mask bit. Area numbers in the mesh lie one above the bit index, so 1
// gives bit 0 and 3 gives the value 4; 0 or a failed lookup gives no bit.
int AreaBit(const NavDetail::MeshInstance& m, dtPolyRef ref) {
  unsigned char area = 0;
  if (dtStatusFailed(m.mesh->getPolyArea(ref, &area))) return 0;
  return area > 0 ? 1 << (area - 1) : 0;
}
}  // namespace

bool NavMeshDataInstance::valid() const {
  NavWorld* nav = NavWorld::Current(false);
  return nav && nav->FindMesh(id);
}

bool NavMesh::SamplePosition(Vector3 sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask) {
  hit = {};
  NavWorld* nav = NavWorld::Current(false);
  // Written as a negation so that NaN is refused along with negative distances.
  if (!nav || !(maxDistance >= 0)) return false;
  Location loc;
  // An infinite distance is allowed, but FindNearest takes only finite extents; it cuts the box to
  // the mesh's bounds itself.
  const float reach = std::min(maxDistance, 1e30f);
  if (!nav->FindNearest(sourcePosition, {reach, reach, reach}, areaMask, loc)) return false;
  const float d = Vector3::Distance(sourcePosition, loc.World());
  // The search box reaches further at its corners than the distance asked for: with 1, a point at
  // (1,1,1) is about 1.73 away and is turned down.
  if (d > maxDistance) return false;
  hit.position = loc.World();
  hit.normal = Vector3::up();
  hit.distance = d;
  hit.mask = AreaBit(*loc.mesh, loc.ref);
  hit.hit = true;
  return true;
}

bool NavMesh::CalculatePath(Vector3 sourcePosition, Vector3 targetPosition, int areaMask, NavMeshPath& path) {
  path.ClearCorners();
  NavWorld* nav = NavWorld::Current(false);
  if (!nav) return false;
  Location start, end;
  if (!nav->FindNearest(sourcePosition, kPathExtents, areaMask, start)) return false;
  // Both ends must lie on one mesh, since polygon references and coordinates mean nothing on
  // another; a target found only elsewhere gives no path.
  if (!nav->FindNearest(targetPosition, kPathExtents, areaMask, end, start.mesh)) return false;
  dtQueryFilter filter;
  filter.setIncludeFlags(NavDetail::FlagsOf(areaMask));
  dtNavMeshQuery& q = *start.mesh->query;
  std::vector<dtPolyRef> polys(kMaxPathPolys);
  int npolys = 0;
  dtStatus st = q.findPath(start.ref, end.ref, Ptr(start.point), Ptr(end.point), &filter, polys.data(), &npolys,
                           kMaxPathPolys);
  if (dtStatusFailed(st) || npolys == 0) return false;
  Vector3 goal = end.point;
  // If the target cannot be reached, Detour returns the way to the closest polygon it found, so
  // the last entry differs from the one asked for.
  const bool partial = polys[static_cast<size_t>(npolys - 1)] != end.ref;
  if (partial) {
    float clamped[3];
    if (dtStatusSucceed(q.closestPointOnPoly(polys[static_cast<size_t>(npolys - 1)], Ptr(goal), clamped, nullptr)))
      goal = Vec(clamped);
  }
  std::vector<float> verts(kMaxCorners * 3);
  int ncorners = 0;
  st = q.findStraightPath(Ptr(start.point), Ptr(goal), polys.data(), npolys, verts.data(), nullptr, nullptr,
                          &ncorners, kMaxCorners);
  if (dtStatusFailed(st) || ncorners == 0) return false;
  for (int i = 0; i < ncorners; ++i)
    path.corners.push_back(Vec(&verts[static_cast<size_t>(i) * 3]) + start.mesh->origin);
  path.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
  return true;
}

// Walks along the mesh surface in a straight line and returns true when something stops it before
// the target.
bool NavMesh::Raycast(Vector3 sourcePosition, Vector3 targetPosition, NavMeshHit& hit, int areaMask) {
  hit = {};
  NavWorld* nav = NavWorld::Current(false);
  Location start;
  if (!nav || !nav->FindNearest(sourcePosition, kPathExtents, areaMask, start)) {
    // Nowhere to walk from: blocked at once.
    hit.position = sourcePosition;
    return true;
  }
  dtQueryFilter filter;
  filter.setIncludeFlags(NavDetail::FlagsOf(areaMask));
  dtNavMeshQuery& q = *start.mesh->query;
  float t = 0, normal[3] = {0, 0, 0};
  dtPolyRef visited[kMaxPathPolys];
  int nvisited = 0;
  const Vector3 origin = start.mesh->origin;
  // The walk is decided in the horizontal plane, so the target just takes the start's height.
  Vector3 target(targetPosition.x - origin.x, start.point.y, targetPosition.z - origin.z);
  if (dtStatusFailed(q.raycast(start.ref, Ptr(start.point), Ptr(target), &filter, &t, normal, visited, &nvisited,
                               kMaxPathPolys))) {
    hit.position = start.World();
    return true;
  }
  // Detour leaves t at a huge value when the end is reached. Otherwise it is the fraction covered:
  // 0.25 on a walk of 8 stops after 2.
  const bool blocked = t <= 1.0f;
  Vector3 end = blocked ? Vector3::Lerp(start.point, target, t) : target;
  if (nvisited > 0) {
    float h = end.y;
    // The point so far has the start's height; the last polygon visited supplies the real one, and
    // if that fails the start's height stays.
    if (dtStatusSucceed(q.getPolyHeight(visited[nvisited - 1], Ptr(end), &h))) end.y = h;
  }
  hit.position = end + origin;
  hit.normal = blocked ? Vec(normal) : Vector3::zero();
  hit.distance = Vector3::Distance(start.point, end);
  hit.mask = nvisited > 0 ? AreaBit(*start.mesh, visited[nvisited - 1]) : 0;
  hit.hit = blocked;
  return blocked;
}

NavMeshDataInstance NavMesh::AddNavMeshData(std::shared_ptr<const NavMeshData> data) {
  NavWorld* nav = NavWorld::Current(true);
  if (!nav) {
    Log::Error("NavMesh: no world to add navigation data to");
    return {};
  }
  // The id is 0 when the data could not be added, and valid() is then false.
  return {nav->AddMesh(std::move(data))};
}

void NavMesh::RemoveNavMeshData(NavMeshDataInstance instance) {
  if (NavWorld* nav = NavWorld::Current(false)) nav->RemoveMesh(instance.id);
}

void NavMesh::RemoveAllNavMeshData() {
  if (NavWorld* nav = NavWorld::Current(false)) nav->RemoveAllMeshes();
}

int NavMesh::dataInstanceCount() {
  NavWorld* nav = NavWorld::Current(false);
  return nav ? nav->meshCount() : 0;
}

int NavMesh::GetAreaFromName(std::string_view name) {
  if (name == "Walkable") return NavMeshAreas::Walkable;
  if (name == "Not Walkable") return NavMeshAreas::NotWalkable;
  if (name == "Jump") return NavMeshAreas::Jump;
  // Names must match exactly, including case; -1 means there is no such area.
  return -1;
}

// Has to run before these components can be looked up in the registry by their names.
void RegisterNavClasses() {
  ClassRegistry::Register<NavMeshObstacle>("Engine.NavMeshObstacle");
  ClassRegistry::Register<NavMeshSurface>("Engine.NavMeshSurface");
  ClassRegistry::Register<NavMeshAgent>("Engine.NavMeshAgent");
}

}  // namespace Engine
