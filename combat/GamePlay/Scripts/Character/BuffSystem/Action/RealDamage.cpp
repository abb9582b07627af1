#include "combat/GamePlay/Scripts/Character/BuffSystem/Action/RealDamage.h"

#include "GeneralModule/Scripts/EditorDebug.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/BuffFormulaParser.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Core/BattleSystem.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"

namespace Ravik::GamePlay::BuffSystem::Action {

void RealDamage::Invoke(BuffControlBase* buffControl, BuffEntry*, const std::vector<std::string>& param) {
  if (buffControl) Run(buffControl->character.get(), param);
}

void RealDamage::Run(CharacterBase* character, const std::vector<std::string>& parameters) {
  if (!character || parameters.empty()) return;
  float value = 0;
  if (!BuffFormulaParser::Parse(character, parameters.front(), value)) {
    RavikCommon::EditorDebug::LogWarning("[RealDamage] unreadable value " + parameters.front());
    return;
  }
  Deal(character, value);
}

void RealDamage::Deal(CharacterBase* character, float value) {
  GamePlaySystem* system = character ? character->gpSystem.get() : nullptr;
  if (!system || !system->battleSystem) return;
  int damage = 0;
  if (!BattleSystem::RoundUpDamage(value, damage)) {
    RavikCommon::EditorDebug::LogWarning("Formula Error!");
    return;
  }
  system->battleSystem->SimpleResolveBattle_WeakEvent(nullptr, character, damage);
}

}  // namespace Ravik::GamePlay::BuffSystem::Action
