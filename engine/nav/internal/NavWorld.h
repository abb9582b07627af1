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
#include "engine/nav/internal/TileCache.h"

namespace Engine {
class NavMeshAgent;
class NavMeshObstacle;
class Transform;
}

namespace Engine::NavDetail {

struct CrowdDeleter {
  void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};

inline const float* Ptr(const Vector3& v) { return &v.x; }
inline bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline Vector3 Vec(const float* p) { return {p[0], p[1], p[2]}; }

inline constexpr int kMaxAgentCorners = 256;

// Include flags of a query filter for an area mask (polygon flags are 1 << area).
unsigned short FlagsOf(int areaMask);

// A box turned by `yaw` radians about the vertical (as a rotation about +y turns it).
struct CarveBox {
  Vector3 center;
  Vector3 half;
  float yaw = 0.0f;
};

// One obstacle's carve in one mesh: its box cut into pieces that each touch few enough tiles
// for the tile cache, and the tile cache's reference of each piece handed over so far.
struct Carve {
  const NavMeshObstacle* obstacle = nullptr;
  std::vector<CarveBox> pieces;
  std::vector<dtObstacleRef> refs;  // refs[i] of pieces[i], for i < asked
  size_t asked = 0;
};

// One added mesh with its tile cache, its query object and the crowd of agents standing on it.
// Detour works in the mesh's own space: world position minus `origin`.
struct MeshInstance {
  int id = 0;
  std::shared_ptr<const NavMeshData> data;
  Vector3 origin;  // data->origin()
  TileMesh tiles;
  dtNavMesh* mesh = nullptr;  // tiles.mesh
  std::unique_ptr<dtNavMeshQuery, MeshDeleter> query;
  std::unique_ptr<dtCrowd, CrowdDeleter> crowd;
  int crowdCapacity = 0;
  std::vector<NavMeshAgent*> agents;  // by crowd slot
  std::vector<int> filterMasks;       // crowd filter index -> area mask
  std::vector<Carve> carves;
  std::vector<dtObstacleRef> removals;  // pieces to take out, not yet handed over
  bool cacheBusy = false;               // tiles still to rebuild for requests handed over
  bool warnedCache = false;

  int FilterFor(int areaMask);  // crowd filter index of the mask (added on first use)
};

struct Location {
  MeshInstance* mesh = nullptr;
  dtPolyRef ref = 0;
  Vector3 point;  // in the mesh's space
  Vector3 World() const { return point + mesh->origin; }
};

// An object's position in a mesh's space and back. Both go through its parent's frame, so an
// object whose parent stands near the mesh (a character under its battlefield) moves by the
// mesh's exact steps even where world floats are coarse.
Vector3 MeshPosition(const MeshInstance& mesh, const Transform& t);
void SetMeshPosition(const MeshInstance& mesh, Transform& t, Vector3 position);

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
  // The same from an object's transform, read in each mesh's space.
  bool FindNearest(const Transform& at, Vector3 halfExtents, int areaMask, Location& out) const;

  // Agents.
  void Enable(NavMeshAgent& agent);
  void Disable(NavMeshAgent& agent);
  bool Place(NavMeshAgent& agent, Vector3 position);  // onto the nearest mesh; false when none
  // Place at the agent's own transform, read in each mesh's space.
  bool PlaceAtTransform(NavMeshAgent& agent);
  void Detach(NavMeshAgent& agent);
  const dtCrowdAgent* CrowdAgent(const NavMeshAgent& agent) const;
  dtCrowdAgent* EditableCrowdAgent(NavMeshAgent& agent);
  const dtQueryFilter* FilterOf(const NavMeshAgent& agent) const;
  // Straight path corners of an agent's corridor from its position (at most `max`, at most
  // kMaxAgentCorners).
  int Corners(const NavMeshAgent& agent, float* verts, unsigned char* flags, int max) const;

  // Obstacles: each enabled, carving one is carved into every mesh by its tile cache.
  void AddObstacle(NavMeshObstacle& obstacle);
  void RemoveObstacle(NavMeshObstacle& obstacle);
  int obstacleCount() const { return static_cast<int>(obstacles_.size()); }

  void PreUpdate() override;

 private:
  // An enabled obstacle and the box carved for it (when `carving`).
  struct ObstacleEntry {
    NavMeshObstacle* obstacle = nullptr;
    CarveBox box;
    bool carving = false;
  };
  void SyncObstacles();
  void RefreshObstacles();
  void AddCarve(MeshInstance& mesh, const ObstacleEntry& entry);
  void DropCarve(MeshInstance& mesh, const NavMeshObstacle* obstacle);
  // Hands queued carves to the cache and rebuilds at most `budget` tiles.
  void StepCache(MeshInstance& mesh, int budget);
  bool HandOver(MeshInstance& mesh);
  std::vector<ObstacleEntry> obstacles_;
  void PushParams(NavMeshAgent& agent);
  void PlaceLooseAgents();
  bool GrowCrowd(MeshInstance& mesh);
  void AfterStep(NavMeshAgent& agent, float dt);
  bool Attach(NavMeshAgent& agent, const Location& loc);
  template <class Local>
  bool Nearest(Vector3 world, const Local& local, Vector3 halfExtents, int areaMask, Location& out,
               MeshInstance* only) const;

  World* world_ = nullptr;
  std::vector<std::unique_ptr<MeshInstance>> meshes_;
  std::vector<NavMeshAgent*> agents_;  // enabled agents in enabling order
  int nextId_ = 1;
};

// Half extents of the box searched when an agent is placed.
Vector3 PlaceExtents(const NavMeshAgent& agent);

}  // namespace Engine::NavDetail
