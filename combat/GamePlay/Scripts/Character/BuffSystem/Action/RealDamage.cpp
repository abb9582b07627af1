/*
 * Works out an amount from the first parameter and applies it to the buff holder through the
 * battle system. With a buff entry the formula is evaluated by that entry; without one, Run parses
 * it against the character alone. Both routes end in Deal, which converts the amount to an int.
 */
#include "combat/GamePlay/Scripts/Character/BuffSystem/Action/RealDamage.h"

#include <climits>
#include <cmath>
#include <string>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffEntry.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/BuffFormulaParser.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Core/BattleSystem.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"

namespace Ravik::GamePlay::BuffSystem::Action {

void RealDamage::Invoke(BuffControlBase* buffControl, BuffEntry* buff, const std::vector<std::string>& param) {
  if (!buffControl) return;
  if (!buff) {
    Run(buffControl->character.get(), param);
    return;
  }
  // Over the holder's and the entry's own stat entries; a failing formula deals nothing.
  float value = 0;
  // A failed evaluation returns without logging here, while Run logs a warning.
  if (param.empty() || !buff->EvaluateFormula(param.front(), value)) return;
  Deal(buffControl->character.get(), value);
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
  // Cut toward zero; a value outside the int range deals nothing.
  const double whole = std::trunc(double(value));
  // Checked before the cast, since converting NaN or an out-of-range value to int is undefined.
  // The comparison uses double because float cannot hold INT_MAX exactly: it rounds to 2147483648,
  // which is rejected.
  if (!std::isfinite(whole) || whole > double(INT_MAX) || whole < double(INT_MIN)) {
    RavikCommon::EditorDebug::LogWarning("[RealDamage] value " + std::to_string(value) + " is out of range; no damage");
    return;
  }
  // 25.9 becomes 25 and -3.7 becomes -3; zero and negative amounts are still passed on.
  const int damage = int(whole);
  system->battleSystem->SimpleResolveBattle_WeakEvent(nullptr, character, damage);
}

}  // namespace Ravik::GamePlay::BuffSystem::Action
