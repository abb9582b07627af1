#pragma once
#include <vector>

#include "combat/GamePlay/Scripts/Entity/GamePlayEnum.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/templates/EventList.h"

namespace Ravik::GamePlay {

class CharacterBase;

// A trigger zone that reports characters of the chosen parties entering and leaving it. The
// enter and exit events pass the character to listed calls that have no authored arguments.
class CharacterColliderTriggerEngineEvent : public Engine::Component {
 public:
  using Extends = Engine::Extends<CharacterColliderTriggerEngineEvent, Engine::Component>;
  EntityPartyMask affectMask = EntityPartyMask::Nothing;
  // Characters inside, in order of entry; twice for a character with two colliders inside.
  std::vector<Engine::Ref<CharacterBase>> stayList;
  Engine::EventList OnTriggerEnterEvent;     // the first character entering an empty zone
  Engine::EventList OnTriggerExitEvent;      // every character leaving
  Engine::EventList OnAllCharacterExitEvent;  // the last one has left

  void OnTriggerEnter(Engine::Collider* other) override;
  void OnTriggerExit(Engine::Collider* other) override;
  void OnDisable() override;

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("affectMask", affectMask);
    v("OnTriggerEnterEvent", OnTriggerEnterEvent);
    v("OnTriggerExitEvent", OnTriggerExitEvent);
    v("OnAllCharacterExitEvent", OnAllCharacterExitEvent);
  }
};

}  // namespace Ravik::GamePlay
