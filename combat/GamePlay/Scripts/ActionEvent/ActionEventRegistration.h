#pragma once
#include <string>
#include <string_view>

#include "combat/GamePlay/Scripts/ActionEvent/ActionEventBase.h"
#include "engine/core/ClassRegistry.h"

namespace Ravik::GamePlay {

// Registers the owner-bound action event "Ravik.GamePlay.ActionEvent.ActionEvent_" + name, listed
// in the menu as category/name.
template <class T>
void RegisterOwnedActionEvent(std::string_view category, std::string_view name) {
  const std::string fullName = "Ravik.GamePlay.ActionEvent.ActionEvent_" + std::string(name);
  Engine::ClassRegistry::Register<T>(fullName);
  ActionEventInfoAttribute::Record(fullName, ActionEventInfoAttribute(category, name));
}

}  // namespace Ravik::GamePlay
