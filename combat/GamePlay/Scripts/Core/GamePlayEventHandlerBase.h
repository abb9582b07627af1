/*
 * Passes battle reports on to code-level listeners: the battle calls a virtual operation, and that
 * operation raises the matching event with the same arguments. The default operations are plain
 * forwards that keep no state and check nothing, so a null pointer reaches the listeners as it
 * came. A subclass that overrides an operation has to call the base version, or the listeners of
 * that event hear nothing.
 */
#pragma once
#include <vector>

#include "combat/GamePlay/Scripts/Core/IGamePlayEventListener.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace Ravik::GamePlay {

class GamePlaySystem;
class HealInfo;

// The event handler on the battle rig: first receiver of every battle report. Each operation
// raises its code-level callback with its arguments; subclasses add editor-bound events.
class GamePlayEventHandlerBase : public Engine::Component {
 public:
  using Extends = Engine::Extends<GamePlayEventHandlerBase, Engine::Component>;
  Engine::Ref<GamePlaySystem> gpSystem;

  // Carries the raw pointer given to ResolveDamageInfo, null included, so a listener has to test
  // it before use.
  Engine::Event<DamageInfo*> OnResolveDamageInfoEvent;
  Engine::Event<HealInfo*> OnResolveHealInfoEvent;
  Engine::Event<BattleSpot*> OnSpotStartEvent;
  Engine::Event<BattleSpot*> OnSpotEndEvent;
  Engine::Event<CharacterBase*> OnSpotLastKillEvent;
  Engine::Event<CharacterBase*> OnWaveLastKillEvent;
  // The id list is passed by reference; a listener that needs the ids after the call must copy
  // them.
  Engine::Event<const Data::WaveData*, const std::vector<int>&> OnBossWaveStartEvent;
  Engine::Event<CharacterBase*> OnBossKillEvent;
  Engine::Event<CharacterBase*> OnEnemyKillEvent;
  Engine::Event<const Data::WaveData*, const std::vector<int>&> OnWaveStartEvent;
  Engine::Event<BattleField*> OnBattleFieldEndEvent;
  Engine::Event<> OnBattleWinEvent;
  Engine::Event<> OnBattleDefeatedEvent;
  Engine::Event<> OnReviveAllEvent;
  // The arguments are character, new hit points and signed change, so the earlier value is newHP -
  // delta: 30 with a delta of -50 means the character had 80.
  Engine::Event<CharacterBase*, int, int> OnControlCharacterHPUpdatedEvent;
  Engine::Event<CharacterBase*> OnControlCharacterChangedEvent;
  Engine::Event<CharacterBase*, InterruptControlBase*> OnInterruptControlTriggerEvent;
  Engine::Event<CharacterBase*, InterruptControlBase*> OnInterruptControlResetEvent;

  // A subclass that builds lookup data from its authored lists does it in its override, after
  // calling this version.
  virtual void Setup(GamePlaySystem* system);
  virtual void ResolveDamageInfo(DamageInfo* damageInfo) { OnResolveDamageInfoEvent(damageInfo); }
  virtual void ResolveHealInfo(HealInfo* healInfo) { OnResolveHealInfoEvent(healInfo); }
  virtual void OnBossWaveStart(const Data::WaveData* waveData, const std::vector<int>& bossInstanceIDList) {
    OnBossWaveStartEvent(waveData, bossInstanceIDList);
  }
  virtual void OnBossKill(CharacterBase* boss) { OnBossKillEvent(boss); }
  virtual void OnEnemyKill(CharacterBase* enemy) { OnEnemyKillEvent(enemy); }
  virtual void OnWaveStart(const Data::WaveData* waveData, const std::vector<int>& enemyInstanceIDList) {
    OnWaveStartEvent(waveData, enemyInstanceIDList);
  }
  virtual void OnSpotStart(BattleSpot* spot) { OnSpotStartEvent(spot); }
  virtual void OnSpotEnd(BattleSpot* spot) { OnSpotEndEvent(spot); }
  virtual void OnSpotLastKill(CharacterBase* character) { OnSpotLastKillEvent(character); }
  virtual void OnWaveLastKill(CharacterBase* character) { OnWaveLastKillEvent(character); }
  virtual void OnBattleFieldEnd(BattleField* battleField) { OnBattleFieldEndEvent(battleField); }
  virtual void OnBattleWin() { OnBattleWinEvent(); }
  virtual void OnBattleDefeated() { OnBattleDefeatedEvent(); }
  virtual void OnReviveAll() { OnReviveAllEvent(); }
  virtual void OnControlCharacterHPUpdated(CharacterBase* character, int newHP, int delta) {
    OnControlCharacterHPUpdatedEvent(character, newHP, delta);
  }
  virtual void OnControlCharacterChanged(CharacterBase* character) { OnControlCharacterChangedEvent(character); }
  virtual void OnInterruptControlTrigger(CharacterBase* character, InterruptControlBase* interrupt) {
    OnInterruptControlTriggerEvent(character, interrupt);
  }
  virtual void OnInterruptControlReset(CharacterBase* character, InterruptControlBase* interrupt) {
    OnInterruptControlResetEvent(character, interrupt);
  }

 protected:
  // The handler acts only when a report calls it, so it asks for no per-frame updates.
  bool ReceivesUpdates() const override { return false; }
};

}  // namespace Ravik::GamePlay
