#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"

// Navigation meshes: baked at run time from scene geometry, queried for the nearest point,
// paths and straight-line walkability, walked by NavMeshAgent.
namespace Engine {

// Areas 0..15 label polygons; an area mask has bit n for area n.
// 0 "Walkable", 1 "Not Walkable" (never becomes mesh), 2 "Jump".
namespace NavMeshAreas {
inline constexpr int Walkable = 0;
inline constexpr int NotWalkable = 1;
inline constexpr int Jump = 2;
inline constexpr int Count = 16;
}  // namespace NavMeshAreas

struct NavMeshHit {
  Vector3 position;
  Vector3 normal;
  float distance = 0.0f;
  int mask = 0;  // area bit of the polygon hit
  bool hit = false;
};

enum class NavMeshPathStatus { PathComplete = 0, PathPartial = 1, PathInvalid = 2 };

// Straight path: the start, every turn, the end (the nearest reachable point when partial).
struct NavMeshPath {
  std::vector<Vector3> corners;
  NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
  void ClearCorners() {
    corners.clear();
    status = NavMeshPathStatus::PathInvalid;
  }
};

struct NavMeshBuildSettings {
  float agentRadius = 0.5f;
  float agentHeight = 2.0f;
  float agentClimb = 0.75f;  // highest step walked up
  float agentSlope = 45.0f;  // degrees
  float voxelSize = 0.0f;    // 0: a third of the radius, within 0.05 .. 0.5
  float minRegionArea = 2.0f;  // square metres; smaller islands are dropped
};

enum class NavMeshBuildSourceShape { Mesh, Box, Sphere, Capsule };

// One piece of bake geometry. `transform` takes the shape to world space:
//  Mesh    triangles (three indices each) over `vertices`, baked as surfaces;
//  Box     a box of `size` centred on the origin;
//  Sphere  diameter `size.x` around the origin;
//  Capsule diameter `size.x`, full height `size.y` along the local Y axis.
// Boxes, spheres and capsules are solid: nothing is walkable inside them.
struct NavMeshBuildSource {
  NavMeshBuildSourceShape shape = NavMeshBuildSourceShape::Mesh;
  Matrix4x4 transform = Matrix4x4::identity();
  Vector3 size{1, 1, 1};
  std::vector<Vector3> vertices;
  std::vector<int> indices;
  int area = NavMeshAreas::Walkable;
};

namespace NavDetail {
struct BakedTiles;
}

// A baked mesh: square tiles, each kept as tile cache layers (from which obstacles have
// tiles rebuilt) and as the tiles built from them with no obstacles. Immutable; several
// instances may be added from one data.
class NavMeshData {
 public:
  const Bounds& sourceBounds() const { return bounds_; }
  // World position of the mesh's own origin: the mesh is held and walked relative to it.
  Vector3 origin() const { return origin_; }
  int polygonCount() const { return polygonCount_; }
  int tileCount() const { return tileCount_; }
  const NavMeshBuildSettings& settings() const { return settings_; }
  // Internal to the navigation.
  const NavDetail::BakedTiles* baked() const { return baked_.get(); }

 private:
  friend class NavMeshBuilder;
  std::shared_ptr<const NavDetail::BakedTiles> baked_;
  Bounds bounds_;
  Vector3 origin_;
  int polygonCount_ = 0;
  int tileCount_ = 0;
  NavMeshBuildSettings settings_;
};

class NavMeshBuilder {
 public:
  // Null (with a log line) when there is nothing walkable to bake.
  static std::shared_ptr<const NavMeshData> BuildNavMeshData(const NavMeshBuildSettings& settings,
                                                             const std::vector<NavMeshBuildSource>& sources);
};

// Handle of data added to the current world's navigation; 0 is none.
struct NavMeshDataInstance {
  int id = 0;
  bool valid() const;
};

// Queries over every mesh added to the current world.
class NavMesh {
 public:
  static constexpr int AllAreas = -1;

  // Nearest point on a mesh within maxDistance of sourcePosition.
  static bool SamplePosition(Vector3 sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask);
  // True for a complete or partial path; the source must lie on (or just by) a mesh.
  static bool CalculatePath(Vector3 sourcePosition, Vector3 targetPosition, int areaMask, NavMeshPath& path);
  // Walks the mesh surface straight from source towards target; true when an edge stops it
  // (hit is that point and the edge's normal), false when target is reached.
  static bool Raycast(Vector3 sourcePosition, Vector3 targetPosition, NavMeshHit& hit, int areaMask);

  static NavMeshDataInstance AddNavMeshData(std::shared_ptr<const NavMeshData> data);
  static void RemoveNavMeshData(NavMeshDataInstance instance);
  static void RemoveAllNavMeshData();
  static int dataInstanceCount();

  // "Walkable" 0, "Not Walkable" 1, "Jump" 2; -1 otherwise.
  static int GetAreaFromName(std::string_view name);
};

// Registers "Engine.NavMeshSurface" and "Engine.NavMeshAgent". Idempotent.
void RegisterNavClasses();

}  // namespace Engine
