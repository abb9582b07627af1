#pragma once
#include "Programme/Core/Scripts/GameEnum.h"

namespace Data {
class AttackData;
}

namespace Ravik::GamePlay {

class DamageInfo;

// The game's reading of a hit for presentation (camera shakes, vibration, slow motion, zoom
// blur, damage numbers): how strong it was and which element it carried.
class GamePlayExtension_Project {
 public:
  // Blow plus stagger strength. On the controlled character (blow / 2.5 + stagger / 3 + 0.001);
  // on anyone else (blow + stagger) / 10 plus the damage's share of the victim's base HP over
  // 300, times 3 on a boss. An attack row's strength override (>= 0) wins over both.
  static float GetStrength(const DamageInfo* damageInfo);
  static float GetStrengthStagger(const DamageInfo* damageInfo);
  static float GetStrengthBlow(const DamageInfo* damageInfo);
  // The first tag naming an element (exact name or its number), else the row's element text,
  // else NONE.
  static Game::GameEnum::ElementType ElementType(const Data::AttackData* attackData);
};

}  // namespace Ravik::GamePlay
