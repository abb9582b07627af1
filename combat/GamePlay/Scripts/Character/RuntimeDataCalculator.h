#pragma once

namespace Ravik::GamePlay {

class CharacterBase;
class SkillControlBase;

// Record values and buff stat entries turned into the numbers the battle uses. A character
// without a buff control, and a stat entry whose value is not finite, count as no entry.
class RuntimeDataCalculator {
 public:
  // scaler = "MoveSpeedMultiplier" (1 without it; 0 when at or below 0) times the record's speed.
  static float GetModifiedMoveSpeed(CharacterBase* character, float& scaler);
  // scaler = 1 + "SkillCD" (1 without it; 0 when at or below 0) times the skill row's cooldown.
  static float GetModifiedSkillCD(SkillControlBase* skillCon, float& scaler);
  static float GetModifiedStaggerThreshold(CharacterBase* character);
  static float GetModifiedBlowThreshold(CharacterBase* character);
  // "ExtraHP" times the record's base HP, rounded down; saturated at the int range.
  static int GetExtraHP(CharacterBase* character);

  // The value of the character's stat entry; false when there is none or it is not finite.
  static bool TryGetStat(CharacterBase* character, const char* key, float& value);
};

}  // namespace Ravik::GamePlay
