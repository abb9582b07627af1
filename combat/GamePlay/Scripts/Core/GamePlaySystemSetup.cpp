/*
 * Completes the battle rig when it wakes: first an option component, then the battle system
 * component. The system's class comes from gamePlaySystemOverride if the registry can add that
 * name as a GamePlaySystem, and is plain GamePlaySystem otherwise. The two listing functions turn
 * registry entries into the class names that the overrides can hold.
 */
#include "combat/GamePlay/Scripts/Core/GamePlaySystemSetup.h"

#include "GeneralModule/Scripts/EditorDebug.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"

namespace Ravik::GamePlay {

namespace {
std::vector<std::string> NamesOf(const std::vector<const Engine::ClassInfo*>& infos) {
  std::vector<std::string> names;
  names.reserve(infos.size());
  for (const Engine::ClassInfo* info : infos) names.push_back(info->fullName);
  return names;
}
}  // namespace

std::vector<std::string> GamePlaySystemSetup::GetAllGamePlaySystemInAssembly() {
  return NamesOf(Engine::ClassRegistry::DerivedFrom<GamePlaySystem>());
}

std::vector<std::string> GamePlaySystemSetup::GetAllBattleSystemInAssembly() {
  // The hit-resolution base is known here by its registered name only.
  const Engine::ClassInfo* base = Engine::ClassRegistry::Find(DefaultBattleSystemSignature);
  // An unregistered base gives an empty list rather than an error.
  if (!base) return {};
  return NamesOf(Engine::ClassRegistry::DerivedFrom(base->type));
}

void GamePlaySystemSetup::Awake() {
  if (!option) {
    // An option already on the object counts; otherwise one with the defaults.
    GamePlayOption* found = GetComponent<GamePlayOption>();
    option = found ? found : gameObject()->AddComponent<GamePlayOption>();
  }
  // A rig that already has its system keeps it, so no second one is added.
  if (gpSystem) return;
  GamePlaySystem* system = AddGamePlaySystem();
  gpSystem = system;
  // Set only after the component was added, so code it runs while being added does not see this
  // rig yet.
  system->rig = this;
}

GamePlaySystem* GamePlaySystemSetup::AddGamePlaySystem() {
  if (!gamePlaySystemOverride.empty()) {
    if (auto* system = Engine::ClassRegistry::AddComponentAs<GamePlaySystem>(*gameObject(), gamePlaySystemOverride))
      return system;
    RavikCommon::EditorDebug::LogWarning("GamePlaySystemSetup: \"" + gamePlaySystemOverride +
                                         "\" is not a battle system class; using GamePlaySystem");
  }
  return gameObject()->AddComponent<GamePlaySystem>();
}

}  // namespace Ravik::GamePlay
