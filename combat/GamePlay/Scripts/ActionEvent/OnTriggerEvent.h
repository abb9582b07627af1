#pragma once
#include <initializer_list>
#include <vector>

#include "combat/GamePlay/Scripts/ActionEvent/ActionEventUtil.h"
#include "combat/GamePlay/Scripts/Core/InputActionConfiguration.h"
#include "engine/templates/EventList.h"

namespace Ravik::GamePlay {

// One editor-bound event a skill fires.
struct OnTriggerEvent {
  Engine::EventList callbackList;

  std::vector<ActionEventBase*> Init(CharacterBase* character, int skillID) {
    return ActionEventUtil::InitActionEvent(callbackList, character, skillID);
  }
  void Invoke() const { callbackList.Invoke(); }

  template <class V>
  void VisitFields(V& v) {
    v("callbackList", callbackList);
  }
};

// A hold entry: fired on every hold step, or (timed, the default) once, in the hold step whose
// new hold time reaches triggerTime while the previous one was below it.
struct OnHoldEvent {
  bool isTimeTrigger = true;
  float triggerTime = 0;
  Engine::EventList callbackList;

  std::vector<ActionEventBase*> Init(CharacterBase* character, int skillID) {
    return ActionEventUtil::InitActionEvent(callbackList, character, skillID);
  }

  template <class V>
  void VisitFields(V& v) {
    v("isTimeTrigger", isTimeTrigger);
    v("triggerTime", triggerTime);
    v("callbackList", callbackList);
  }
};

// An input action with the event it fires.
struct InputAction {
  InputSystem::InputActionConfiguration functionType;
  OnTriggerEvent onTrigger;

  template <class V>
  void VisitFields(V& v) {
    v("functionType", functionType);
    v("onTrigger", onTrigger);
  }
};

// The lists an attack event fires on its hits.
struct OnAttackHitEvent {
  Engine::EventList OnAttackHit;
  Engine::EventList OnAttackHitCharacterEvent;
  Engine::EventList OnAttackHitNonCharacterEvent;
  Engine::EventList OnAttackDamageDealedEvent;

  // The events bound from the four lists, in that order, in one list.
  std::vector<ActionEventBase*> Init(CharacterBase* character, int skillID) {
    std::vector<ActionEventBase*> all;
    for (const Engine::EventList* list :
         {&OnAttackHit, &OnAttackHitCharacterEvent, &OnAttackHitNonCharacterEvent, &OnAttackDamageDealedEvent}) {
      auto events = ActionEventUtil::InitActionEvent(*list, character, skillID);
      all.insert(all.end(), events.begin(), events.end());
    }
    return all;
  }

  template <class V>
  void VisitFields(V& v) {
    v("OnAttackHit", OnAttackHit);
    v("OnAttackHitCharacterEvent", OnAttackHitCharacterEvent);
    v("OnAttackHitNonCharacterEvent", OnAttackHitNonCharacterEvent);
    v("OnAttackDamageDealedEvent", OnAttackDamageDealedEvent);
  }
};

}  // namespace Ravik::GamePlay
