#pragma once
#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace Engine {

// A box that closes the navigation mesh under it while the obstacle is enabled on an active
// object: every polygon the box (in the object's space, as a world-aligned box around its
// corners) touches stops being walkable for paths, sampling and agents, and opens again when
// the obstacle is disabled. Agents already walking re-plan at their next destination.
class NavMeshObstacle : public Component {
 public:
  Vector3 center{0, 0, 0};
  Vector3 size{1, 1, 1};
  bool carving = true;  // authored; the obstacle always closes the polygons it touches

  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("center", center);
    v("size", size);
    v("carving", carving);
  }

  // The world box the obstacle closes.
  void WorldBox(Vector3& min, Vector3& max) const;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  bool ReceivesUpdates() const override { return false; }
};

}  // namespace Engine
