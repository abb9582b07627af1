#pragma once
#include <string>

#include "engine/templates/EventList.h"

namespace Ravik::GamePlay {

class CharacterBase;

// Authored events of one interrupt kind: raised with the character when such an interrupt
// starts and when it ends.
struct InterruptControlEngineEvent {
  std::string interruptClass;  // the interrupt's short class name ("Stagger")
  Engine::EventList OnInterruptTriggerEvent;
  Engine::EventList OnInterruptResetEvent;

  // Bind the start (or end) event's action events that have no character to `character`.
  void SetupCharacter_OnTrigger(CharacterBase* character) const;
  void SetupCharacter_OnReset(CharacterBase* character) const;

  template <class V>
  void VisitFields(V& v) {
    v("interruptClass", interruptClass);
    v("OnInterruptTriggerEvent", OnInterruptTriggerEvent);
    v("OnInterruptResetEvent", OnInterruptResetEvent);
  }
};

}  // namespace Ravik::GamePlay
