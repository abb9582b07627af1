#pragma once
#include <map>

#include "Programme/Core/Scripts/GameEnum.h"
#include "combat/GamePlay/Scripts/Core/BattleSystem.h"

namespace Ravik::GamePlay {

// The game's share of each HP loss of a player character that becomes injured HP.
class GamePlaySetting {
 public:
  static constexpr float DamageInjuryRatio = 0.5f;
};

// The game's damage rule: formula, hit-box multiplier, critical, element, amplitude, the victim's
// defence and multipliers, posture, the final multiplier.
class BattleSystem_Project : public BattleSystem {
 public:
  using Extends = Engine::Extends<BattleSystem_Project, BattleSystem>;
  using ElementType = Game::GameEnum::ElementType;
  using ElementTable = std::map<ElementType, std::map<ElementType, float>>;

  // Attacking element -> victim element -> advantage (0.5 in one column of each row).
  static const ElementTable& ElementDamageMap();
  // The divisor of both defence steps, DEF / 200 + 1, is never below this.
  static constexpr float MinDefenceDivisor = 0.1f;

  DamageInfo* Calculation(DamageInfo* damageInfo, CharacterBase* attacker, CharacterBase* victim,
                          const Data::AttackData* attackData, HitBox* sControl, HurtBox* mControl) override;

  // Adds posture to the victim: scaled by the level difference, the victim's DEF, the critical
  // multiplier and both characters' posture multipliers.
  static void CalculatePostureDamage(float postureDamage, CharacterBase* attacker, CharacterBase* victim,
                                     float finalCriticalDamageMultiplier);
  // The element an attack deals: its first tag naming an element, else the row's element.
  static ElementType AttackElement(const Data::AttackData* attackData);
};

}  // namespace Ravik::GamePlay
