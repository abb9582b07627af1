#pragma once
#include <memory>
#include <string>
#include <vector>

#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_AttackBase.h"
#include "engine/core/EnumNames.h"
#include "engine/math/Math.h"

namespace Engine {
class Transform;
}
namespace Data {
class ProjectileEmitterData;
}

namespace Ravik::GamePlay {

// Fires a volley: a new emitter under the battlefield from the emitter settings, the projectile
// rows and the place to follow (none: the character's centre). Nothing for an empty id list.
class ActionEvent_FireProjectile : public ActionEvent_AttackBase {
 public:
  using Extends = Engine::Extends<ActionEvent_FireProjectile, ActionEvent_AttackBase>;
  int emitterDataID = 0;  // the emitter table's row the settings start from
  std::vector<int> projectileIDList;
  Engine::Ref<Engine::Transform> bornTransform;
  Engine::Ref<Engine::Transform> rotationAlignTransformOverride;

  // This event's own copy of the emitter row, made on first use; null when the row is missing.
  std::shared_ptr<Data::ProjectileEmitterData> protectileEmitterData;

  Engine::Transform* TargetTransform() const;
  Data::ProjectileEmitterData* EmitterData();
  void Action() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEvent_AttackBase::VisitFields(v);
    v("emitterDataID", emitterDataID);
    v("projectileIDList", projectileIDList);
    v("bornTransform", bornTransform);
    v("rotationAlignTransformOverride", rotationAlignTransformOverride);
  }

 protected:
  void FireAt(Engine::Transform* point, const Engine::Vector3* worldPos);

 private:
  bool emitterDataTaken_ = false;
};

// Fires at the character's aiming target: a character's centre (1) or ground root (2), any
// other target's transform; without a target, from the character's centre plus the fallback
// offset turned by its rotation.
class ActionEvent_FireProjectileAtPoint : public ActionEvent_FireProjectile {
 public:
  using Extends = Engine::Extends<ActionEvent_FireProjectileAtPoint, ActionEvent_FireProjectile>;
  enum class CharacterPriorPoint { Center = 1, GroundRoot = 2 };
  CharacterPriorPoint priorPoint = CharacterPriorPoint::Center;
  Engine::Vector3 fallbackLocalOffset{0, 0, 2};

  void Action() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEvent_FireProjectile::VisitFields(v);
    v("priorPoint", priorPoint);
    v("fallbackLocalOffset", fallbackLocalOffset);
  }
};

// Sets a projectile event's count from a buff's stacks: baseCount plus scale times the stacks,
// rounded half to even. Takes effect at that event's next firing.
class ActionEvent_ChangeProjectileCountByBuff : public Engine::Component {
 public:
  using Extends = Engine::Extends<ActionEvent_ChangeProjectileCountByBuff, Engine::Component>;
  Engine::Ref<ActionEvent_FireProjectile> actionEvent_FireProjectile;  // none: the one on this object
  float scale = 1;
  int baseCount = 0;
  std::string buffName;

  void Run();
  // The count for a stack number.
  int CountFor(int stackCount) const;

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("actionEvent_FireProjectile", actionEvent_FireProjectile);
    v("scale", scale);
    v("baseCount", baseCount);
    v("buffName", buffName);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }
};

void RegisterProjectileActionEventClasses();

}  // namespace Ravik::GamePlay

namespace Engine {
template <>
struct EnumNames<Ravik::GamePlay::ActionEvent_FireProjectileAtPoint::CharacterPriorPoint> {
  using E = Ravik::GamePlay::ActionEvent_FireProjectileAtPoint::CharacterPriorPoint;
  static constexpr std::pair<E, std::string_view> entries[] = {{E::Center, "Center"}, {E::GroundRoot, "GroundRoot"}};
};
}  // namespace Engine
