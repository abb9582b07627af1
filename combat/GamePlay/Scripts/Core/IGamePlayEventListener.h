#pragma once
#include <vector>

namespace Data {
class WaveData;
}

namespace Ravik::GamePlay {

class BattleField;
class BattleSpot;
class CharacterBase;
class DamageInfo;
class InterruptControlBase;

// A battle listener (the battle view is one). Every operation has an empty default body, so a
// listener implements only what it needs. Listeners must not register or unregister listeners
// while a report is being delivered.
class IGamePlayEventListener {
 public:
  virtual ~IGamePlayEventListener() = default;
  virtual void OnBossWaveStart(const Data::WaveData* waveData, const std::vector<int>& bossInstanceIDList) {}
  virtual void OnBossKill(CharacterBase* boss) {}
  virtual void OnEnemyKill(CharacterBase* enemy) {}
  virtual void OnWaveStart(const Data::WaveData* waveData, const std::vector<int>& enemyInstanceIDList) {}
  virtual void OnSpotStart(BattleSpot* spot) {}
  virtual void OnSpotEnd(BattleSpot* spot) {}
  virtual void OnSpotLastKill(CharacterBase* character) {}
  virtual void OnWaveLastKill(CharacterBase* character) {}
  virtual void OnBattleFieldEnd(BattleField* battleField) {}
  virtual void OnPlayerDie(int instanceID) {}
  virtual void OnBattleWin() {}
  virtual void OnBattleDefeated() {}
  virtual void OnReviveAll() {}
  virtual void OnInterruptControlTrigger(CharacterBase* character, InterruptControlBase* interrupt) {}
  virtual void OnInterruptControlReset(CharacterBase* character, InterruptControlBase* interrupt) {}
  virtual void OnResolveDamageInfo(DamageInfo* damageInfo) {}
};

}  // namespace Ravik::GamePlay
