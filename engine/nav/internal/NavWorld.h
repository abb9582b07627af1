#pragma once
// Internal to engine/nav: the Detour side of the world's navigation. Nothing outside the
// navigation sources includes this.
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"

namespace Engine {
class NavMeshAgent;
class NavMeshObstacle;
}

namespace Engine::NavDetail {

struct MeshDeleter {
  void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
  void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
  void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};

inline const float* Ptr(const Vector3& v) { return &v.x; }
inline bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline Vector3 Vec(const float* p) { return {p[0], p[1], p[2]}; }

inline constexpr int kMaxAgentCorners = 256;

// Include flags of a query filter for an area mask (polygon flags are 1 << area).
unsigned short FlagsOf(int areaMask);

// One added mesh with its query object and the crowd of agents standing on it.
struct MeshInstance {
  int id = 0;
  std::shared_ptr<const NavMeshData> data;
  std::unique_ptr<dtNavMesh, MeshDeleter> mesh;
  std::unique_ptr<dtNavMeshQuery, MeshDeleter> query;
  std::unique_ptr<dtCrowd, MeshDeleter> crowd;
  int crowdCapacity = 0;
  std::vector<NavMeshAgent*> agents;  // by crowd slot
  std::vector<int> filterMasks;       // crowd filter index -> area mask
  // Polygons closed by obstacles, with the flags they had.
  std::vector<std::pair<dtPolyRef, unsigned short>> closed;

  int FilterFor(int areaMask);  // crowd filter index of the mask (added on first use)
};

struct Location {
  MeshInstance* mesh = nullptr;
  dtPolyRef ref = 0;
  Vector3 point;
};

// The navigation of one world: meshes, queries and the agent step.
class NavWorld : public WorldSystem {
 public:
  // The world's navigation; made on first use when `create`.
  static NavWorld* Of(World& world, bool create = true);
  static NavWorld* Current(bool create = true);

  ~NavWorld() override;

  int AddMesh(std::shared_ptr<const NavMeshData> data);
  bool RemoveMesh(int id);
  void RemoveAllMeshes();
  int meshCount() const { return static_cast<int>(meshes_.size()); }
  MeshInstance* FindMesh(int id) const;

  // Nearest mesh point inside the box around `position`; over every mesh, or only `only`.
  bool FindNearest(Vector3 position, Vector3 halfExtents, int areaMask, Location& out,
                   MeshInstance* only = nullptr) const;

  // Agents.
  void Enable(NavMeshAgent& agent);
  void Disable(NavMeshAgent& agent);
  bool Place(NavMeshAgent& agent, Vector3 position);  // onto the nearest mesh; false when none
  void Detach(NavMeshAgent& agent);
  const dtCrowdAgent* CrowdAgent(const NavMeshAgent& agent) const;
  dtCrowdAgent* EditableCrowdAgent(NavMeshAgent& agent);
  const dtQueryFilter* FilterOf(const NavMeshAgent& agent) const;
  // Straight path corners of an agent's corridor from its position (at most `max`, at most
  // kMaxAgentCorners).
  int Corners(const NavMeshAgent& agent, float* verts, unsigned char* flags, int max) const;

  // Obstacles: each enabled one closes the polygons its box touches on every mesh.
  void AddObstacle(NavMeshObstacle& obstacle);
  void RemoveObstacle(NavMeshObstacle& obstacle);
  int obstacleCount() const { return static_cast<int>(obstacles_.size()); }

  void PreUpdate() override;

 private:
  void ApplyObstacles(MeshInstance& mesh);
  std::vector<NavMeshObstacle*> obstacles_;
  void PushParams(NavMeshAgent& agent);
  void PlaceLooseAgents();
  bool GrowCrowd(MeshInstance& mesh);
  void AfterStep(NavMeshAgent& agent, float dt);

  World* world_ = nullptr;
  std::vector<std::unique_ptr<MeshInstance>> meshes_;
  std::vector<NavMeshAgent*> agents_;  // enabled agents in enabling order
  int nextId_ = 1;
};

// Half extents of the box searched when an agent is placed.
Vector3 PlaceExtents(const NavMeshAgent& agent);

}  // namespace Engine::NavDetail
