#pragma once
#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace Engine {

// A box (in the object's space) that carves the navigation mesh while the obstacle is enabled
// on an active object and `carving` is on: nothing an agent could stand on within its radius
// of the box, or under it by less than its height, stays walkable for paths, sampling and
// agents. Carving is done by each mesh's tile cache, which rebuilds the tiles the box touches
// a few a frame: a change shows from the next navigation step (before Update) on, and a mesh
// added later is carved as it comes in. A box turned only about the vertical carves as turned;
// a tilted one carves the world-aligned box around its corners. Moving the object (or changing
// the box) by more than `carvingMoveThreshold` carves again where it is now. Agents whose path
// crosses a carved tile re-plan.
class NavMeshObstacle : public Component {
 public:
  using Extends = Engine::Extends<NavMeshObstacle, Component>;
  Vector3 center{0, 0, 0};
  Vector3 size{1, 1, 1};
  bool carving = true;  // off: the obstacle leaves the mesh alone
  float carvingMoveThreshold = 0.1f;

  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("center", center);
    v("size", size);
    v("carving", carving);
    v("carvingMoveThreshold", carvingMoveThreshold);
  }

  // The carved box in world space: its centre, half extents along its own axes, and its turn
  // about the vertical in radians (0 for a tilted box, given as the world-aligned box around it).
  void CarveBox(Vector3& worldCenter, Vector3& halfExtents, float& yawRadians) const;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  bool ReceivesUpdates() const override { return false; }
};

}  // namespace Engine
