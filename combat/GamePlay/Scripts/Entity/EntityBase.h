#pragma once
#include "combat/GamePlay/Scripts/Entity/GamePlayEnum.h"
#include "engine/core/Component.h"

namespace Ravik::GamePlay {

// Base of everything in a battle that can be counted, aimed at or hit. Identity is the
// engine object's instance id.
class EntityBase : public Engine::Component {
 public:
  using Extends = Engine::Extends<EntityBase, Engine::Component>;
  // Written by whoever creates or registers the entity.
  EntityParty entityParty = EntityParty::Player;

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("entityParty", entityParty);
  }
};

}  // namespace Ravik::GamePlay
