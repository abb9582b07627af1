/*
 * Combines a character's or skill's base record with its current buff stats to give move speed,
 * cooldown, thresholds and extra HP. The calculations read their stat through TryGetStat, which
 * leaves the preset default in place when there is no usable entry. Nothing is stored, so results
 * follow the buffs at the time of the call.
 */
#include "combat/GamePlay/Scripts/Character/RuntimeDataCalculator.h"

#include <climits>
#include <cmath>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Data/SkillData.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"

namespace Ravik::GamePlay {

// Writes to value only on success. Callers rely on this by setting their neutral value first and,
// in most cases, ignoring the result.
bool RuntimeDataCalculator::TryGetStat(CharacterBase* character, const char* key, float& value) {
  BuffSystem::BuffControlBase* control = character ? character->BuffControl() : nullptr;
  auto entry = control ? control->GetFormulaEntry(key) : nullptr;
  if (!entry) return false;
  const float v = entry->GetValue();
  if (!std::isfinite(v)) {
    RavikCommon::EditorDebug::LogWarning(std::string("Stat ") + key + " is not finite; taken as missing");
    return false;
  }
  value = v;
  return true;
}

float RuntimeDataCalculator::GetModifiedMoveSpeed(CharacterBase* character, float& scaler) {
  float m = 1;
  TryGetStat(character, "MoveSpeedMultiplier", m);
  // A multiplier of -0.2 becomes 0, so a heavy slow stops the character instead of sending it
  // backwards.
  scaler = m > 0 ? m : 0;
  const float base = character && character->characterData ? character->characterData->moveSpeedPerSecond : 0;
  return scaler * base;
}

float RuntimeDataCalculator::GetModifiedSkillCD(SkillControlBase* skillCon, float& scaler) {
  float e = 0;
  float c = 1;
  // Unlike the move speed stat, this one is an offset from 1: an entry of -0.25 gives 0.75 and
  // turns 8 seconds into 6, while -1.2 is held at 0.
  if (skillCon && TryGetStat(skillCon->character.get(), "SkillCD", e)) c = 1 + e;
  scaler = c > 0 ? c : 0;
  const float base = skillCon && skillCon->skillData ? skillCon->skillData->skillCD : 0;
  return scaler * base;
}

// The modifier is added, not multiplied, and the sum is not limited, so it can fall below zero.
// Without a record the modifier alone is returned.
float RuntimeDataCalculator::GetModifiedStaggerThreshold(CharacterBase* character) {
  float e = 0;
  TryGetStat(character, "StaggerThresholdModifier", e);
  return (character && character->characterData ? character->characterData->staggerThreshold : 0) + e;
}

float RuntimeDataCalculator::GetModifiedBlowThreshold(CharacterBase* character) {
  float e = 0;
  TryGetStat(character, "BlowThresholdModifier", e);
  return (character && character->characterData ? character->characterData->blowThreshold : 0) + e;
}

int RuntimeDataCalculator::GetExtraHP(CharacterBase* character) {
  float e = 0;
  TryGetStat(character, "ExtraHP", e);
  if (!character || !character->characterData) return 0;
  // Rounds toward minus infinity: 0.25 of 150 is 37.5 and gives 37, while -0.25 gives -38. The
  // product is kept in double and limited before the cast, because converting a value outside the
  // int range is undefined.
  const double hp = std::floor(double(e) * double(character->characterData->baseHP));
  if (hp >= double(INT_MAX)) return INT_MAX;
  if (hp <= double(INT_MIN)) return INT_MIN;
  return int(hp);
}

}  // namespace Ravik::GamePlay
