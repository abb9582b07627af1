/*
 * Turns battle reports into authored engine events. Each override first calls the base operation,
 * so code-level listeners hear a report before the authored events do. On top of the plain
 * forwards, damage is sorted into immune hits, hits on the player and hits on others, hit-point
 * changes are tested against thresholds, and interrupts are looked up by key. Setup must run
 * before interrupts are reported, because it fills the lookup. Wave start, last kill of a wave,
 * defeat and revival have no override here and stay code-level.
 */
#include "combat/GamePlay/Scripts/Core/GamePlayEventHandler_EngineEvent.h"

#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Data/WaveData.h"
#include "combat/GamePlay/Scripts/Battlefield/BattleField.h"
#include "combat/GamePlay/Scripts/Battlefield/BattleSpot.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEventUtil.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/Interrupt/InterruptControlBase.h"
#include "combat/GamePlay/Scripts/Core/BattleSystem.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"

namespace Ravik::GamePlay {

namespace {
// A missing character or missing data counts as 0, so switching from a character at 0.8 to none
// reads as a fall to 0 and fires each drop threshold in between.
float HPRatio(const CharacterBase* c) {
  return c && c->characterData ? c->characterData->CurrentHPPersent() : 0.0f;
}
}  // namespace

// The threshold itself belongs to the upper side. With 0.5, going from 0.4 to 0.5 fires the rise
// and 0.5 to 0.4 fires the drop, while 0.6 to 0.5 fires nothing. Equal values match neither
// branch, so an unchanged ratio is silent.
void GamePlayEventHandler_EngineEvent::OnHPChangeEvent::Resolve(float fromT, float toT) const {
  if (fromT < toT) {
    if (fromT < threshold && toT >= threshold) riseOverEvent.Invoke(fromT, toT);
  } else if (fromT > toT) {
    if (fromT >= threshold && toT < threshold) dropThroughEvent.Invoke(fromT, toT);
  }
}

// Entries are tested independently, so one big change can fire several: 0.9 to 0.2 drops through
// both 0.7 and 0.3. They run in list order, not in order of threshold.
void GamePlayEventHandler_EngineEvent::ResolveThresholds(float fromT, float toT) const {
  for (const OnHPChangeEvent& e : OnHPChangeEventList) e.Resolve(fromT, toT);
}

void GamePlayEventHandler_EngineEvent::BindDamageEvents(CharacterBase* controlled) {
  ActionEventUtil::InitActionEvent(OnDamagedEvent, controlled, -1);
  ActionEventUtil::InitActionEvent(OnDamageDealedEvent, controlled, -1);
}

void GamePlayEventHandler_EngineEvent::Setup(GamePlaySystem* system) {
  GamePlayEventHandlerBase::Setup(system);
  BindDamageEvents(system ? system->character.get() : nullptr);
  // The dictionary holds pointers into interruptControlEventList, so that list must not grow or
  // shrink after Setup unless Setup runs again. Clearing first removes pointers from an earlier
  // run. When two entries share an interruptClass, emplace keeps the first one.
  interruptControlEventDict.clear();
  for (const InterruptControlEngineEvent& entry : interruptControlEventList)
    interruptControlEventDict.emplace(entry.interruptClass, &entry);
}

void GamePlayEventHandler_EngineEvent::ResolveDamageInfo(DamageInfo* d) {
  GamePlayEventHandlerBase::ResolveDamageInfo(d);
  if (!d) return;
  // A hit counts as immune only when it did no damage and has a positive immunity level. Damage 0
  // at level 2 is immune; damage 0 at level 0, or damage 15 at level 2, is still reported as a
  // hit. A hit without a victim goes to the branch for others.
  if (d->damage != 0 || d->immunityLevel <= 0) {
    CharacterBase* victim = d->victim();
    if (victim && victim->IsMe())
      OnDamageInfoOnPlayer(d);
    else
      OnDamageInfoOnOther(d);
  } else {
    OnAttackImmuned(d);
  }
}

// Sends only the immunity level, not the damage record. This method and the two after it rely on
// ResolveDamageInfo having turned null away.
void GamePlayEventHandler_EngineEvent::OnAttackImmuned(DamageInfo* d) { OnAttackImmunedEvent.Invoke(d->immunityLevel); }

void GamePlayEventHandler_EngineEvent::OnDamageInfoOnPlayer(DamageInfo* d) { OnDamagedEvent.Invoke(d); }

void GamePlayEventHandler_EngineEvent::OnDamageInfoOnOther(DamageInfo* d) {
  if (d->IsProjectile())
    OnProjectileDamageDealedEvent.Invoke(d);
  else
    OnDamageDealedEvent.Invoke(d);
}

void GamePlayEventHandler_EngineEvent::ResolveHealInfo(HealInfo* h) {
  GamePlayEventHandlerBase::ResolveHealInfo(h);
  OnHealedEvent.Invoke(h);
}

void GamePlayEventHandler_EngineEvent::OnBossWaveStart(const Data::WaveData* waveData, const std::vector<int>& ids) {
  GamePlayEventHandlerBase::OnBossWaveStart(waveData, ids);
  // The id list travels as a record: valid while the event runs.
  OnBossWaveStartEngineEvent.Invoke(waveData, &ids);
}

void GamePlayEventHandler_EngineEvent::OnBossKill(CharacterBase* boss) {
  GamePlayEventHandlerBase::OnBossKill(boss);
  OnBossKillEngineEvent.Invoke(boss);
}

void GamePlayEventHandler_EngineEvent::OnEnemyKill(CharacterBase* enemy) {
  GamePlayEventHandlerBase::OnEnemyKill(enemy);
  OnEnemyKillEngineEvent.Invoke(enemy);
}

void GamePlayEventHandler_EngineEvent::OnSpotStart(BattleSpot* spot) {
  GamePlayEventHandlerBase::OnSpotStart(spot);
  OnSpotStartEngineEvent.Invoke(spot);
}

void GamePlayEventHandler_EngineEvent::OnSpotEnd(BattleSpot* spot) {
  GamePlayEventHandlerBase::OnSpotEnd(spot);
  OnSpotEndEngineEvent.Invoke(spot);
}

void GamePlayEventHandler_EngineEvent::OnSpotLastKill(CharacterBase* character) {
  GamePlayEventHandlerBase::OnSpotLastKill(character);
  OnSpotLastKillEngineEvent.Invoke(character);
}

void GamePlayEventHandler_EngineEvent::OnBattleFieldEnd(BattleField* battleField) {
  GamePlayEventHandlerBase::OnBattleFieldEnd(battleField);
  OnBattleFieldEndEngineEvent.Invoke(battleField);
}

void GamePlayEventHandler_EngineEvent::OnBattleWin() {
  GamePlayEventHandlerBase::OnBattleWin();
  OnBattleWinEngineEvent.Invoke();
}

void GamePlayEventHandler_EngineEvent::OnControlCharacterHPUpdated(CharacterBase* character, int newHP, int delta) {
  GamePlayEventHandlerBase::OnControlCharacterHPUpdated(character, newHP, delta);
  // Code-level listeners have already been told by now; only the threshold test needs the
  // character's data.
  if (!character || !character->characterData) return;
  const float toT = HPRatio(character);
  const int maxHP = character->characterData->MaxHP();
  // Widened: newHP - delta of two ints at the edges of their range stays exact.
  const float fromT =
      maxHP > 0 ? static_cast<float>(static_cast<double>(newHP) - static_cast<double>(delta)) / static_cast<float>(maxHP)
                : 0.0f;
  cachedCharacterHP = toT;
  ResolveThresholds(fromT, toT);
}

void GamePlayEventHandler_EngineEvent::OnControlCharacterChanged(CharacterBase* character) {
  GamePlayEventHandlerBase::OnControlCharacterChanged(character);
  // The damage events follow the character under control.
  BindDamageEvents(character);
  const float ratio = HPRatio(character);
  // Compares the ratio last seen with that of the new character, so a switch alone can fire
  // thresholds: leaving one at 0.9 for one at 0.3 drops through 0.5. The cache starts at 1, so the
  // first comparison starts from full hit points unless an update came earlier.
  ResolveThresholds(cachedCharacterHP, ratio);
  cachedCharacterHP = ratio;
}

void GamePlayEventHandler_EngineEvent::OnInterruptControlTrigger(CharacterBase* character,
                                                                 InterruptControlBase* interrupt) {
  GamePlayEventHandlerBase::OnInterruptControlTrigger(character, interrupt);
  if (!interrupt) return;
  // The interrupt's key is matched against the interruptClass of the authored entries; a kind
  // without an entry ends here, after the code-level event.
  auto it = interruptControlEventDict.find(interrupt->key);
  if (it == interruptControlEventDict.end()) return;
  // The entry is set up for this character before its event fires, so the event's actions run with
  // that set-up in place.
  it->second->SetupCharacter_OnTrigger(character);
  it->second->OnInterruptTriggerEvent.Invoke(character);
}

void GamePlayEventHandler_EngineEvent::OnInterruptControlReset(CharacterBase* character,
                                                               InterruptControlBase* interrupt) {
  GamePlayEventHandlerBase::OnInterruptControlReset(character, interrupt);
  if (!interrupt) return;
  auto it = interruptControlEventDict.find(interrupt->key);
  if (it == interruptControlEventDict.end()) return;
  // Mirrors the trigger path with the entry's own reset set-up and event; the two must stay in the
  // same order.
  it->second->SetupCharacter_OnReset(character);
  it->second->OnInterruptResetEvent.Invoke(character);
}

}  // namespace Ravik::GamePlay
