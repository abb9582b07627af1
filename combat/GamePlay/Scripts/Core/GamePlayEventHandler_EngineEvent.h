#pragma once
#include <map>
#include <string>
#include <vector>

#include "combat/GamePlay/Scripts/Character/Interrupt/InterruptControlEngineEvent.h"
#include "combat/GamePlay/Scripts/Core/GamePlayEventHandlerBase.h"
#include "engine/templates/EventList.h"

namespace Ravik::GamePlay {

// The battle event handler with authored events: damage taken and dealt, immune hits, heals,
// spot, boss and victory events, hit-point thresholds of the player character and interrupts
// of a given kind.
class GamePlayEventHandler_EngineEvent : public GamePlayEventHandlerBase {
 public:
  using Extends = Engine::Extends<GamePlayEventHandler_EngineEvent, GamePlayEventHandlerBase>;
  // Fires when the player character's hit-point ratio crosses `threshold`.
  struct OnHPChangeEvent {
    float threshold = 0.5f;
    Engine::EventList dropThroughEvent;  // (from, to)
    Engine::EventList riseOverEvent;     // (from, to)

    void Resolve(float fromT, float toT) const;

    template <class V>
    void VisitFields(V& v) {
      v("threshold", threshold);
      v("dropThroughEvent", dropThroughEvent);
      v("riseOverEvent", riseOverEvent);
    }
  };

  Engine::EventList OnDamagedEvent;                 // the controlled player character took a hit
  Engine::EventList OnDamageDealedEvent;            // another character took a hit, not a projectile's
  Engine::EventList OnProjectileDamageDealedEvent;  // another character took a projectile's hit
  Engine::EventList OnAttackImmunedEvent;           // (immunity level)
  Engine::EventList OnHealedEvent;
  std::vector<OnHPChangeEvent> OnHPChangeEventList;
  Engine::EventList OnSpotStartEngineEvent;
  Engine::EventList OnSpotEndEngineEvent;
  Engine::EventList OnSpotLastKillEngineEvent;
  Engine::EventList OnBossWaveStartEngineEvent;
  Engine::EventList OnBossKillEngineEvent;
  Engine::EventList OnEnemyKillEngineEvent;
  Engine::EventList OnBattleFieldEndEngineEvent;
  Engine::EventList OnBattleWinEngineEvent;
  std::vector<InterruptControlEngineEvent> interruptControlEventList;
  std::map<std::string, const InterruptControlEngineEvent*, std::less<>> interruptControlEventDict;
  float cachedCharacterHP = 1;

  void Setup(GamePlaySystem* system) override;
  void ResolveDamageInfo(DamageInfo* damageInfo) override;
  void ResolveHealInfo(HealInfo* healInfo) override;
  void OnBossWaveStart(const Data::WaveData* waveData, const std::vector<int>& bossInstanceIDList) override;
  void OnBossKill(CharacterBase* boss) override;
  void OnEnemyKill(CharacterBase* enemy) override;
  void OnSpotStart(BattleSpot* spot) override;
  void OnSpotEnd(BattleSpot* spot) override;
  void OnSpotLastKill(CharacterBase* character) override;
  void OnBattleFieldEnd(BattleField* battleField) override;
  void OnBattleWin() override;
  void OnControlCharacterHPUpdated(CharacterBase* character, int newHP, int delta) override;
  void OnControlCharacterChanged(CharacterBase* character) override;
  void OnInterruptControlTrigger(CharacterBase* character, InterruptControlBase* interrupt) override;
  void OnInterruptControlReset(CharacterBase* character, InterruptControlBase* interrupt) override;

  virtual void OnAttackImmuned(DamageInfo* damageInfo);
  virtual void OnDamageInfoOnPlayer(DamageInfo* damageInfo);
  virtual void OnDamageInfoOnOther(DamageInfo* damageInfo);

  template <class V>
  void VisitFields(V& v) {
    GamePlayEventHandlerBase::VisitFields(v);
    v("OnDamagedEvent", OnDamagedEvent);
    v("OnDamageDealedEvent", OnDamageDealedEvent);
    v("OnProjectileDamageDealedEvent", OnProjectileDamageDealedEvent);
    v("OnAttackImmunedEvent", OnAttackImmunedEvent);
    v("OnHealedEvent", OnHealedEvent);
    v("OnHPChangeEventList", OnHPChangeEventList);
    v("OnSpotStartEngineEvent", OnSpotStartEngineEvent);
    v("OnSpotEndEngineEvent", OnSpotEndEngineEvent);
    v("OnSpotLastKillEngineEvent", OnSpotLastKillEngineEvent);
    v("OnBossWaveStartEngineEvent", OnBossWaveStartEngineEvent);
    v("OnBossKillEngineEvent", OnBossKillEngineEvent);
    v("OnEnemyKillEngineEvent", OnEnemyKillEngineEvent);
    v("OnBattleFieldEndEngineEvent", OnBattleFieldEndEngineEvent);
    v("OnBattleWinEngineEvent", OnBattleWinEngineEvent);
    v("interruptControlEventList", interruptControlEventList);
  }

 private:
  // The damage events' action events act for the controlled character.
  void BindDamageEvents(CharacterBase* controlled);
  void ResolveThresholds(float fromT, float toT) const;
};

}  // namespace Ravik::GamePlay
