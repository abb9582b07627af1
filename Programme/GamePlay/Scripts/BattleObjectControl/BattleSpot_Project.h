#pragma once
#include "combat/GamePlay/Scripts/Battlefield/BattleSpot.h"

namespace Ravik::GamePlay {

// The game's battle spot: an ability pick between waves, the battle view's wave progress and
// coins, "StageBuff" on every enemy once per stage cleared, the wave analytics and the music.
class BattleSpot_Project : public BattleSpot {
 public:
  using Extends = Engine::Extends<BattleSpot_Project, BattleSpot>;
  static constexpr std::string_view StageBuffKey = "StageBuff";

  // Kills of this spot's current wave since it started.
  int expCount = 0;

  void RunWave(int index) override;
  void NextWave() override;
  void ProcessNewEnemy(CharacterBase* enemy) override;
  void OnDieReport(EntityBase* victim) override;
  void UpdateWaveProgressUI();

 private:
  // "Tutorial" in the tutorial before the add-team step, else the run's theater id.
  static std::string AnalyticsName();
  static bool EarlyTutorial();
};

}  // namespace Ravik::GamePlay
