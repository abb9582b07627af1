#pragma once
#include <functional>

#include "GeneralModule/ResourceInfo/ResourceInfoAttribute.h"
#include "combat/GamePlay/Scripts/Entity/EntityBase.h"
#include "engine/core/Object.h"

namespace Engine {
class Collider;
class Transform;
}  // namespace Engine

namespace Ravik::GamePlay {

class CharacterBase;
class GamePlaySystem;

// The way to the next battlefield: opened by the run after a battlefield ends, entered through
// PlayerEnter. Its trigger volume stays off for portalDelay seconds after set-up.
class BattlePortal : public EntityBase {
 public:
  using Extends = Engine::Extends<BattlePortal, EntityBase>;
  RESOURCE_INFO(BattlePortal, {RavikCommon::ResourceIdentifier::BattlePortal, "GamePlay/BattlePortal"})

  using EnterCallback = std::function<void(BattlePortal*, CharacterBase*)>;

  Engine::Ref<GamePlaySystem> gpSystem;
  EnterCallback OnPlayerEnter;
  bool isTriggered = false;
  float portalDelay = 1.5f;
  Engine::Ref<Engine::Collider> portalCollider;

  // An instance of the resource-9 template under parent; null when it cannot be made.
  static BattlePortal* CreateInstace(Engine::Transform* parent);

  virtual void Setup(GamePlaySystem* system, EnterCallback onPlayerEnter);
  virtual void PlayerEnter(CharacterBase* player);
  void EnableCollider();
  bool IsColliderEnabled() const;

  template <class V>
  void VisitFields(V& v) {
    EntityBase::VisitFields(v);
    v("portalDelay", portalDelay);
    v("portalCollider", portalCollider);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }
};

}  // namespace Ravik::GamePlay
