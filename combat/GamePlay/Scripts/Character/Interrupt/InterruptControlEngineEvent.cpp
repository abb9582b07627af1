#include "combat/GamePlay/Scripts/Character/Interrupt/InterruptControlEngineEvent.h"

#include <vector>

#include "combat/GamePlay/Scripts/ActionEvent/ActionEventBase.h"

namespace Ravik::GamePlay {

namespace {
void BindUnowned(const Engine::EventList& ev, CharacterBase* character) {
  std::vector<ActionEventBase*> events;
  for (const Engine::EventCall& call : ev.calls())
    if (auto* action = dynamic_cast<ActionEventBase*>(call.bound.get())) events.push_back(action);
  for (ActionEventBase* action : events) {
    auto* bound = dynamic_cast<ISkillControlActionEvent*>(action);
    if (bound && !bound->OwnerCharacter()) bound->InitWithOwner(character, -1, events);
  }
}
}  // namespace

void InterruptControlEngineEvent::SetupCharacter_OnTrigger(CharacterBase* character) const {
  BindUnowned(OnInterruptTriggerEvent, character);
}

void InterruptControlEngineEvent::SetupCharacter_OnReset(CharacterBase* character) const {
  BindUnowned(OnInterruptResetEvent, character);
}

}  // namespace Ravik::GamePlay
