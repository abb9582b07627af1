#pragma once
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

// A hold entry: fired on every hold step, or once when the hold time reaches triggerTime.
struct OnHoldEvent {
  bool isTimeTrigger = false;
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

}  // namespace Ravik::GamePlay
