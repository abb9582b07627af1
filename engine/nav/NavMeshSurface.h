#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EnumNames.h"
#include "engine/nav/NavMesh.h"

namespace Engine {

enum class CollectObjects { All = 0, Children = 2 };

template <>
struct EnumNames<CollectObjects> {
  static constexpr std::pair<CollectObjects, std::string_view> entries[] = {{CollectObjects::All, "All"},
                                                                           {CollectObjects::Children, "Children"}};
};

// Bakes a navigation mesh at run time from the colliders on its object and below it (or in the
// whole world with CollectObjects::All), plus any explicit sources. Triggers, colliders outside
// layerMask and objects that carry a NavMeshAgent are left out. The baked mesh is part of the
// world's navigation while the surface is enabled.
class NavMeshSurface : public Component {
 public:
  using Extends = Engine::Extends<NavMeshSurface, Component>;
  float agentRadius = 0.5f;
  float agentHeight = 2.0f;
  float agentClimb = 0.75f;
  float agentSlope = 45.0f;
  int layerMask = -1;
  CollectObjects collectObjects = CollectObjects::Children;
  int defaultArea = NavMeshAreas::Walkable;
  bool ignoreNavMeshAgent = true;
  float voxelSize = 0.0f;  // 0: automatic
  float minRegionArea = 2.0f;

  // Extra triangles or boxes baked with the collected colliders (already in world space).
  std::vector<NavMeshBuildSource> additionalSources;

  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("agentRadius", agentRadius);
    v("agentHeight", agentHeight);
    v("agentClimb", agentClimb);
    v("agentSlope", agentSlope);
    v("layerMask", layerMask);
    v("collectObjects", collectObjects);
    v("defaultArea", defaultArea);
    v("ignoreNavMeshAgent", ignoreNavMeshAgent);
    v("voxelSize", voxelSize);
    v("minRegionArea", minRegionArea);
  }

  NavMeshBuildSettings GetBuildSettings() const;
  // The geometry BuildNavMesh would bake now.
  std::vector<NavMeshBuildSource> CollectSources() const;

  // Bakes and replaces this surface's mesh. False (logged) when nothing walkable was found;
  // the old mesh is removed either way.
  bool BuildNavMesh();
  // Removes this surface's mesh from the world and forgets it.
  void RemoveData();

  const std::shared_ptr<const NavMeshData>& navMeshData() const { return data_; }
  // Whether the baked mesh is part of the world's navigation now.
  bool hasInstance() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  std::shared_ptr<const NavMeshData> data_;
  NavMeshDataInstance instance_;
};

}  // namespace Engine
