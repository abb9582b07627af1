#pragma once
#include <vector>

#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_AttackBase.h"
#include "engine/math/Math.h"

namespace Engine {
class Transform;
}

namespace Ravik::GamePlay {

// Fires a volley: a new emitter under the battlefield from the emitter row, the projectile rows
// and a fire-point transform. Nothing for an empty id list.
class ActionEvent_FireProjectile : public ActionEvent_AttackBase {
 public:
  int emitterDataID = 0;
  std::vector<int> projectileIDList;
  Engine::Ref<Engine::Transform> firePoint;  // none: the character's transform
  Engine::Ref<Engine::Transform> rotationAlignTransform;

  void Action() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEvent_AttackBase::VisitFields(v);
    v("emitterDataID", emitterDataID);
    v("projectileIDList", projectileIDList);
    v("firePoint", firePoint);
    v("rotationAlignTransform", rotationAlignTransform);
  }

 protected:
  void FireAt(Engine::Transform* point, const Engine::Vector3* worldPos);
};

// Fires at the character's aiming target: its centre (1) or ground root (2), any other target's
// transform, else the character's centre plus a fallback offset turned by its rotation.
class ActionEvent_FireProjectileAtPoint : public ActionEvent_FireProjectile {
 public:
  int priorPoint = 1;
  Engine::Vector3 fallbackOffset{0, 0, 3};

  void Action() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEvent_FireProjectile::VisitFields(v);
    v("priorPoint", priorPoint);
    v("fallbackOffset", fallbackOffset);
  }
};

void RegisterProjectileActionEventClasses();

}  // namespace Ravik::GamePlay
