/*
 * Registers the obstacle with its world's NavWorld while enabled, and reduces its box to a world
 * centre, half extents and a yaw.
 */
#include "engine/nav/NavMeshObstacle.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/nav/internal/NavWorld.h"

namespace Engine {

void NavMeshObstacle::CarveBox(Vector3& worldCenter, Vector3& halfExtents, float& yawRadians) const {
  const Transform& t = *transform();
  const Vector3 h(std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f, std::fabs(size.z) * 0.5f);
  worldCenter = t.TransformPoint(center);
  const Vector3 up = t.TransformDirection(Vector3::up());
  // A tilt under about 0.8 degrees counts as upright and keeps its yaw.
  if (up.y > 0.9999f) {
    const Vector3 scale = t.lossyScale();
    halfExtents = Vector3(h.x * std::fabs(scale.x), h.y * std::fabs(scale.y), h.z * std::fabs(scale.z));
    const Vector3 right = t.TransformDirection(Vector3::right());
    // A yaw turns +x towards -z, hence the minus: right = (0, 0, -1) gives +90 degrees.
    yawRadians = std::atan2(-right.z, right.x);
    // Quarter turns are boxes along the world axes.
    const float quarters = yawRadians / (Mathf::PI * 0.5f);
    const float nearest = std::round(quarters);
    if (std::fabs(quarters - nearest) < 1e-4f) {
      // Odd quarter turns lay local x along world z: at -90 degrees, nearest is -1, -1 % 2 is -1,
      // and extents (2, 1, 0.5) become (0.5, 1, 2).
      if (static_cast<long>(nearest) % 2 != 0) std::swap(halfExtents.x, halfExtents.z);
      yawRadians = 0.0f;
    }
    return;
  }
  // A tilted box becomes the world-aligned box around its eight transformed corners, which can
  // cover more than the box itself.
  Vector3 lo(Mathf::Infinity, Mathf::Infinity, Mathf::Infinity);
  Vector3 hi = -lo;
  for (int i = 0; i < 8; ++i) {
    const Vector3 corner(center.x + ((i & 1) ? h.x : -h.x), center.y + ((i & 2) ? h.y : -h.y),
                         center.z + ((i & 4) ? h.z : -h.z));
    const Vector3 w = t.TransformPoint(corner);
    lo = Vector3::Min(lo, w);
    hi = Vector3::Max(hi, w);
  }
  worldCenter = (lo + hi) * 0.5f;
  halfExtents = (hi - lo) * 0.5f;
  yawRadians = 0.0f;
}

void NavMeshObstacle::OnEnable() { NavDetail::NavWorld::Of(gameObject()->world())->AddObstacle(*this); }

void NavMeshObstacle::OnDisable() {
  // The lookup may give null here, leaving nothing to remove.
  if (NavDetail::NavWorld* nav = NavDetail::NavWorld::Of(gameObject()->world(), false)) nav->RemoveObstacle(*this);
}

}  // namespace Engine
