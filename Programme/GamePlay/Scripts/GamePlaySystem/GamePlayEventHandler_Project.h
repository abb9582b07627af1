#pragma once
#include "combat/GamePlay/Scripts/Core/GamePlayEventHandler_EngineEvent.h"

namespace Ravik::GamePlay {

// The game's battle event handler: the camera turns to a wave's first enemy (or boss) and the
// player aims at it (and locks on to a boss), a boss kill drops the lock, every hit shows its
// damage number and every heal its heal number (weak hits fire no damage events but show their
// number), and the player's control stops at a spot's last kill.
class GamePlayEventHandler_Project : public GamePlayEventHandler_EngineEvent {
 public:
  using Extends = Engine::Extends<GamePlayEventHandler_Project, GamePlayEventHandler_EngineEvent>;
  static constexpr float WaveOrbitTime = 1.0f;

  void OnBossWaveStart(const Data::WaveData* waveData, const std::vector<int>& bossInstanceIDList) override;
  void OnBossKill(CharacterBase* boss) override;
  void OnWaveStart(const Data::WaveData* waveData, const std::vector<int>& enemyInstanceIDList) override;
  void OnSpotLastKill(CharacterBase* character) override;
  void OnDamageInfoOnPlayer(DamageInfo* damageInfo) override;
  void OnDamageInfoOnOther(DamageInfo* damageInfo) override;
  void ResolveHealInfo(HealInfo* healInfo) override;

 private:
  // Plays the effect of `key` with the record through the battle's effect centre, when both exist.
  template <class Record>
  void PlayNumber(const char* key, Record* record);
  // Orbits the free camera to the enemy of that instance id and aims the player at it.
  CharacterBase* TurnTo(int instanceID);
};

}  // namespace Ravik::GamePlay
