/*
 * Gives a character to the action events behind an interrupt's start and end events when they have
 * none yet. Both public methods pass their own event list to one helper, which leaves actions that
 * already have an owner as they are.
 */
#include "combat/GamePlay/Scripts/Character/Interrupt/InterruptControlEngineEvent.h"

#include <vector>

#include "combat/GamePlay/Scripts/ActionEvent/ActionEventBase.h"

namespace Ravik::GamePlay {

namespace {
void BindUnowned(const Engine::EventList& ev, CharacterBase* character) {
  // Bound once: the shared list is made only while some action still has no owner.
  bool unowned = false;
  for (const Engine::EventCall& call : ev.calls())
    if (auto* bound = dynamic_cast<ISkillControlActionEvent*>(dynamic_cast<ActionEventBase*>(call.bound.get()));
        bound && !bound->OwnerCharacter())
      unowned = true;
  if (!unowned) return;
  // The list takes in the action events that already have an owner too, so each newly bound one
  // receives the full set.
  auto events = std::make_shared<ActionEventList>();
  for (const Engine::EventCall& call : ev.calls())
    if (auto* action = dynamic_cast<ActionEventBase*>(call.bound.get())) events->emplace_back(action);
  // InitWithOwner receives this same list, so the loop goes by index and reads the size again each
  // time. The owner is also checked again, since an earlier call may have bound this action.
  for (size_t i = 0; i < events->size(); ++i) {
    auto* bound = dynamic_cast<ISkillControlActionEvent*>((*events)[i].get());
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
