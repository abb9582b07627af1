#pragma once
#include <string>
#include <string_view>

#include "combat/GamePlay/Scripts/ActionEvent/ActionEventBase.h"
#include "engine/core/ClassRegistry.h"

namespace Ravik::GamePlay {

// Registers the owner-bound action event "Ravik.GamePlay.ActionEvent.ActionEvent_" + name, listed
// in the menu as category/name. `Between` names the classes between T and OwnedActionEvent,
// nearest first.
template <class T, class... Between>
void RegisterOwnedActionEvent(std::string_view category, std::string_view name) {
  const std::string fullName = "Ravik.GamePlay.ActionEvent.ActionEvent_" + std::string(name);
  Engine::ClassRegistry::Register<T, Between..., OwnedActionEvent, ActionEventBase, Engine::Component>(fullName);
  ActionEventInfoAttribute::Record(fullName, ActionEventInfoAttribute(category, name));
}

}  // namespace Ravik::GamePlay
