#include "engine/nav/NavMeshObstacle.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/nav/internal/NavWorld.h"

namespace Engine {

void NavMeshObstacle::WorldBox(Vector3& min, Vector3& max) const {
  const Transform& t = *transform();
  const Vector3 h = size * 0.5f;
  min = Vector3(Mathf::Infinity, Mathf::Infinity, Mathf::Infinity);
  max = -min;
  for (int i = 0; i < 8; ++i) {
    const Vector3 corner(center.x + ((i & 1) ? h.x : -h.x), center.y + ((i & 2) ? h.y : -h.y),
                         center.z + ((i & 4) ? h.z : -h.z));
    const Vector3 w = t.TransformPoint(corner);
    min = Vector3::Min(min, w);
    max = Vector3::Max(max, w);
  }
}

void NavMeshObstacle::OnEnable() { NavDetail::NavWorld::Of(gameObject()->world())->AddObstacle(*this); }

void NavMeshObstacle::OnDisable() {
  if (NavDetail::NavWorld* nav = NavDetail::NavWorld::Of(gameObject()->world(), false)) nav->RemoveObstacle(*this);
}

}  // namespace Engine
