/*
 * Turns births, hits, deaths and player switches into calls on the fighters and on the battle's
 * observers. Creation copies a database record, adds a control to a rig, numbers it from one
 * shared counter, then enters it in a party map and in the ordered list; the queries read those
 * containers, so removal has to clear both. A player's death leads from DieReport either to defeat
 * or to a delayed switch, and isAutoChangeCharacterPending holds back other switches meanwhile.
 * Callbacks may destroy fighters or this system, which is why walks run over snapshots and
 * Engine::Ref handles are tested again after calls.
 */
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"

#include <algorithm>
#include <typeindex>

#include "GeneralModule/Scripts/CoroutineReceiver.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Scripts/Battlefield/BattleField.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "combat/GamePlay/Scripts/Core/BattleSystem.h"
#include "combat/GamePlay/Scripts/Core/GAEvents.h"
#include "combat/GamePlay/Scripts/Character/Control/CharacterControl.h"
#include "combat/GamePlay/Scripts/Core/GamePlayEventHandlerBase.h"
#include "combat/GamePlay/Scripts/Entity/ITargetable.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/ListSnapshot.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

// The battle system's registry of everything that fights: creation and registration of
// characters and scene objects, the queries over them, the character reports, player
// switching and the battle reports to the event handler and listeners.

namespace Ravik::GamePlay {

using RavikCommon::CoroutineReceiver;
using RavikCommon::ResourcesController;

namespace {

// Entries whose reference has already gone null are dropped along with the entity, so each call
// also tidies the list. With a null entity only those stale entries go.
template <class List, class T>
void EraseEntity(List& list, const T* entity) {
  std::erase_if(list, [entity](const auto& ref) { return !ref || ref.get() == entity; });
}

// How often the switch after a death looks again at a member still leaving the stage.
constexpr float LeavingMemberPollTime = 0.1f;

// The switch after a death, `wait` seconds of scaled time from now. A member still leaving the
// stage (its attack running) would refuse it and leave the dead one in control for good, so the
// switch waits for the leave to end while the controlled character stays dead.
void ScheduleAutoChange(const Engine::Ref<GamePlaySystem>& system, int next, float wait, bool retry) {
  CoroutineReceiver::Register(
      [system, next, retry] {
        // The system can be destroyed during the wait; its reference then reads null and the
        // switch lapses.
        GamePlaySystem* self = system.get();
        if (!self) return;
        // Only polling runs make this test; the first run goes straight on. If the controlled
        // character is no longer dead, the switch is dropped, and the flag must be cleared here or
        // ChangePlayerCharacter would refuse every later request.
        if (retry && !(self->character && self->character->IsDead())) {
          self->isAutoChangeCharacterPending = false;
          return;
        }
        // Looked up again by id, since the member may have left the map during the wait. A missing
        // one falls through to ChangePlayerCharacter, which ignores unknown ids.
        const auto it = self->playerDict.find(next);
        const CharacterBase* target = it != self->playerDict.end() ? it->second.get() : nullptr;
        // The pending flag stays set while polling. If the member finishes leaving 1.75 s after
        // the death, the checks at about 1.5, 1.6 and 1.7 s reschedule and the one at about 1.8 s
        // switches. A member that has died is not waited for.
        if (target && target->IsOffStagePending() && !target->IsDead()) {
          ScheduleAutoChange(system, next, LeavingMemberPollTime, true);
          return;
        }
        // Cleared before the call, because ChangePlayerCharacter refuses while it is set.
        self->isAutoChangeCharacterPending = false;
        self->ChangePlayerCharacter(next);
      },
      wait, false);
}
}  // namespace

// ------------------------------------------------------------------ creation

std::shared_ptr<Data::CharacterDataBase> GamePlaySystem::CopyCharacterRecord(int id) const {
  // Callers get a clone, so writing isBoss to it leaves the database row alone. A missing database
  // and an unknown id both give null.
  std::shared_ptr<Data::CharacterDataBase> row;
  if (auto db = Game::RuntimeData::GetDatabase()) db->CharacterDataDict().TryGetValue(id, row);
  return row ? row->Clone() : nullptr;
}

// Fills characterData as a second result. It can be set while the returned rig is null, when the
// asset fails, but a rig is never returned without a record.
CharacterSetup* GamePlaySystem::CreateCharacterHollow(int id, std::shared_ptr<Data::CharacterDataBase>& characterData) {
  characterData = CopyCharacterRecord(id);
  if (!characterData) return nullptr;
  // Under the space root, so the battle's tear-down takes characters no battlefield holds.
  return ResourcesController::CreateAddressable<CharacterSetup>(characterData->resourcePath, spaceRoot());
}

// The base version needs neither the id nor the party; they are there for overrides. For enemies
// it runs before the control's Setup receives the record.
void GamePlaySystem::OnCharacterDataCreated(int, const std::shared_ptr<Data::CharacterDataBase>& characterData,
                                            EntityParty) {
  if (characterData) characterData->SetupRuntime();
}

CharacterBase* GamePlaySystem::AddControl(CharacterSetup* characterRig, const std::string& className,
                                          std::string_view defaultName) {
  Engine::GameObject* go = characterRig->gameObject();
  // The rig's own class is tried first, then the default; a name that yields no CharacterBase
  // passes on to the next. The plain CharacterBase below is the last resort, so a rig still gets a
  // control when neither name works.
  for (std::string_view name : {std::string_view(className), defaultName})
    if (auto* c = Engine::ClassRegistry::AddComponentAs<CharacterBase>(*go, name)) return c;
  return go->AddComponent<CharacterBase>();
}

CharacterBase* GamePlaySystem::CreatePlayer(int id, CharacterSetup* setupOverride) {
  std::shared_ptr<Data::CharacterDataBase> data;
  CharacterSetup* characterRig = setupOverride;
  if (characterRig) {
    data = CopyCharacterRecord(id);
  } else {
    characterRig = CreateCharacterHollow(id, data);
    if (characterRig) OnCharacterDataCreated(id, data, EntityParty::Player);
  }
  // Testing the rig is enough for the path without an override: CreateCharacterHollow returns null
  // whenever the record is missing.
  if (!characterRig) {
    Engine::Log::Error("[GamePlaySystem] player character " + std::to_string(id) + " could not be created");
    return nullptr;
  }
  CharacterBase* c = AddControl(characterRig, characterRig->playerClassName, DefaultPlayerControlSignature);
  // Party and instance id are assigned before Setup so that code running inside it can already
  // read them.
  c->entityParty = EntityParty::Player;
  // The counter is shared with enemies and scene objects and is incremented before use, so the
  // first id is 1. That leaves 0 free to mean "no one", which DieReport relies on.
  const int instanceID = GetObjectInstanceID();
  c->instanceID = instanceID;
  c->Setup(instanceID, data, characterRig, this);
  if (auto* control = dynamic_cast<CharacterControl*>(c)) control->mainCam = MainCam();
  // Entered only after Setup, so queries made during Setup do not find this character yet.
  playerDict[instanceID] = c;
  orderedAllEntityList.emplace_back(c);
  // The first player created takes control. Creating three in a row on a fresh counter gives ids
  // 1, 2 and 3, with 1 controlled and OnCharacterSetuped called once.
  if (!character) {
    character = c;
    OnCharacterSetuped(c);
  }
  return c;
}

CharacterBase* GamePlaySystem::CreateEnemy(int id, bool isBoss) {
  std::shared_ptr<Data::CharacterDataBase> data;
  CharacterSetup* characterRig = CreateCharacterHollow(id, data);
  if (!characterRig || !data) {
    Engine::Log::Error("[GamePlaySystem] enemy " + std::to_string(id) + " could not be created");
    return nullptr;
  }
  // Written to the copy before the shared overload runs, so the record's runtime set-up already
  // sees it.
  data->isBoss = isBoss;
  return CreateEnemy(data, characterRig, isBoss);
}

CharacterBase* GamePlaySystem::CreateEnemy(int id, CharacterSetup* characterRig, bool isBoss) {
  std::shared_ptr<Data::CharacterDataBase> data = CopyCharacterRecord(id);
  if (!data || !characterRig) {
    Engine::Log::Error("[GamePlaySystem] enemy " + std::to_string(id) + " could not be created");
    return nullptr;
  }
  return CreateEnemy(data, characterRig, isBoss);
}

CharacterBase* GamePlaySystem::CreateEnemy(std::shared_ptr<Data::CharacterDataBase> characterData,
                                           CharacterSetup* characterRig, bool) {
  // The overloads taking an id end up here after logging their own failures, so a null argument
  // returns without another log line.
  if (!characterData || !characterRig) return nullptr;
  OnCharacterDataCreated(characterData->id, characterData, EntityParty::Enemy);
  CharacterBase* c = AddControl(characterRig, characterRig->npcClassName, DefaultNPCControlSignature);
  c->entityParty = EntityParty::Enemy;
  const int instanceID = GetObjectInstanceID();
  c->instanceID = instanceID;
  c->Setup(instanceID, characterData, characterRig, this);
  // The id keeps copies of one rig apart in the scene: an object named "Wolf" with id 7 becomes
  // "Wolf 7".
  c->gameObject()->SetName(c->gameObject()->name() + " " + std::to_string(instanceID));
  enemyDict[instanceID] = c;
  orderedAllEntityList.emplace_back(c);
  return c;
}

// Null returns 0 and uses up no id. Duplicates are not checked: an object registered twice is
// listed twice, and one UnRegisterSceneObject removes both entries. The object does not enter
// orderedAllEntityList here.
int GamePlaySystem::RegisterSceneObject(EntityBase* sceneObject) {
  if (!sceneObject) return 0;
  sceneObjectList->emplace_back(sceneObject);
  return GetObjectInstanceID();
}

void GamePlaySystem::UnRegisterSceneObject(EntityBase* sceneObject) { EraseEntity(*sceneObjectList, sceneObject); }

// ------------------------------------------------------------------ queries

std::vector<CharacterBase*> GamePlaySystem::GetAllCharacter() const {
  // Players come first, then enemies, allies and neutrals, each by rising id. The pointers are
  // raw, so a caller that runs callbacks while walking them must wrap them in references first, as
  // the reports below do.
  std::vector<CharacterBase*> all;
  for (const CharacterMap* map : {&playerDict, &enemyDict, &allyDict, &neutralCharacterDict})
    for (const auto& [id, c] : *map)
      if (c) all.push_back(c.get());
  return all;
}

std::shared_ptr<GamePlaySystem::EntityList> GamePlaySystem::GetEntityList(EntityParty iff) const {
  const CharacterMap* map = nullptr;
  switch (iff) {
    case EntityParty::Player: map = &playerDict; break;
    case EntityParty::Ally: map = &allyDict; break;
    case EntityParty::Enemy: map = &enemyDict; break;
    case EntityParty::Neutral: map = &neutralCharacterDict; break;
    // This is the live list, not a copy: registering or unregistering a scene object while walking
    // it changes the vector underfoot.
    case EntityParty::SceneObject: return sceneObjectList;
    default: return nullptr;
  }
  auto list = std::make_shared<EntityList>();
  for (const auto& [id, c] : *map)
    if (c) list->emplace_back(c.get());
  return list;
}

// The result follows the order of iffList, and a party named twice contributes its entities twice.
// Scene objects are copied here, so the result can be kept while the registry changes.
GamePlaySystem::EntityList GamePlaySystem::GetEntityList(const std::vector<EntityParty>& iffList) const {
  EntityList out;
  for (EntityParty party : iffList)
    if (auto list = GetEntityList(party)) out.insert(out.end(), list->begin(), list->end());
  return out;
}

GamePlaySystem::EntityList GamePlaySystem::GetEntityList(EntityPartyMask mask) const {
  std::vector<EntityParty> parties;
  // This fixed order, not anything in the mask, decides how the parties follow one another in the
  // result.
  for (EntityParty party : {EntityParty::Player, EntityParty::Ally, EntityParty::Enemy, EntityParty::Neutral,
                            EntityParty::SceneObject})
    if (EnumExtension::IsAvailable(mask, party)) parties.push_back(party);
  return GetEntityList(parties);
}

GamePlaySystem::EntityList GamePlaySystem::GetTargetableList(EntityParty iff) const {
  return GetTargetableList(std::vector<EntityParty>{iff});
}

GamePlaySystem::EntityList GamePlaySystem::GetTargetableList(const std::vector<EntityParty>& iffList) const {
  EntityList out;
  for (EntityParty party : iffList) {
    auto list = GetEntityList(party);
    if (!list) continue;
    // Being targetable takes both the ITargetable interface and an active, enabled component; an
    // entity that is switched off is left out.
    for (const auto& e : *list)
      if (e && dynamic_cast<ITargetable*>(e.get()) && e->isActiveAndEnabled()) out.push_back(e);
  }
  return out;
}

GamePlaySystem::EntityList GamePlaySystem::GetOrderedEntityList(const std::vector<EntityParty>& iffList,
                                                                bool isTargetable) const {
  EntityList out;
  // Keeps creation order across parties, where GetEntityList groups by party. With player 1, enemy
  // 2 and player 3, asking for players and enemies gives 1, 2, 3 here but 1, 3, 2 there.
  for (const auto& e : orderedAllEntityList) {
    if (!e) continue;
    if (std::find(iffList.begin(), iffList.end(), e->entityParty) == iffList.end()) continue;
    // Checks the interface only; unlike GetTargetableList, disabled entities stay in.
    if (isTargetable && !dynamic_cast<ITargetable*>(e.get())) continue;
    out.push_back(e);
  }
  return out;
}

// ------------------------------------------------------------------ hits

void GamePlaySystem::ResolveBattle(EntityBase* attacker, EntityBase* victim, const AttackInfoPtr& attackInfo,
                                   HitBox* sControl, HurtBox* mControl) {
  auto* attackerCharacter = dynamic_cast<CharacterBase*>(attacker);
  // A null attacker also ends here, since the cast of null gives null.
  if (!attackerCharacter || !battleSystem) return;
  if (auto* victimCharacter = dynamic_cast<CharacterBase*>(victim)) {
    // Resolving the hit can kill the victim and end the battle, so the system is tested again
    // before its virtual hook runs. A null record means no damage report.
    const Engine::Ref<GamePlaySystem> self(this);
    if (auto record = battleSystem->ResolveBattle(attackerCharacter, victimCharacter, attackInfo, sControl, mControl))
      if (self) OnDamageDealed(record.get());
  } else {
    battleSystem->ResolveBattle_SceneObject(attackerCharacter, victim, attackInfo, sControl, mControl);
  }
}

// ------------------------------------------------------------------ character reports

void GamePlaySystem::BornReport(EntityBase* entity) {
  // Held as references because one character's reaction may destroy another still to be told;
  // those are then skipped. The newborn itself is not notified.
  const auto all = GetAllCharacter();
  const std::vector<Engine::Ref<CharacterBase>> others(all.begin(), all.end());
  for (const auto& c : others)
    if (c && c.get() != entity) c->OnBornReport(entity);
}

void GamePlaySystem::OffStageReport(EntityBase* entity) {
  const auto all = GetAllCharacter();
  const std::vector<Engine::Ref<CharacterBase>> others(all.begin(), all.end());
  for (const auto& c : others)
    if (c && c.get() != entity) c->OnEntityOffStageReport(entity);
}

// The order matters: registry removal, the other characters, the enemy or player hooks, the choice
// between defeat and a switch, and the battlefield last.
void GamePlaySystem::DieReport(EntityBase* entity, DamageInfo* damageInfo) {
  if (!entity) return;
  const Engine::Ref<GamePlaySystem> self(this);
  const Engine::Ref<EntityBase> victim(entity);
  // Read up front, so the later branches need not touch an entity that the callbacks may have
  // destroyed.
  const bool isPlayer = entity->entityParty == EntityParty::Player;
  if (!isPlayer) {
    // Done before the snapshot and the callbacks, so queries made from them no longer return the
    // dead entity. Dead players stay in playerDict, hence the IsDead test in the search below.
    RemoveEntityFromAllList(entity);
    if (TutorialStateSource::IsInTutorialBattle()) SendOnceOnDevice("GA_FirstKillEnemy", "FirstEnemy_Killed");
  }

  // Walked over a snapshot: a death can end the spot, the battlefield and the stage meanwhile.
  const auto all = GetAllCharacter();
  std::vector<Engine::Ref<CharacterBase>> snapshot(all.begin(), all.end());
  auto* dead = dynamic_cast<CharacterBase*>(entity);
  if (dead) {
    // The corpse stays listed until CorpseCollectReport takes it out. Scene objects leave none, as
    // the cast above gives null for them.
    if (!isPlayer) corpseList.emplace_back(dead);
    EraseEntity(snapshot, dead);
  }
  // The victim is tested at every step: once a reaction destroys it, the remaining characters must
  // not receive a dangling pointer.
  for (const auto& c : snapshot)
    if (c && victim) c->OnDieReport(entity, damageInfo);
  if (!victim) return;

  if (dead && dead->entityParty == EntityParty::Enemy) OnEnemyDie(dead);

  if (isPlayer) {
    if (dead) OnPlayerCharacterDie(dead);
    // Picks the living player with the lowest id, as the map is sorted. With players 1, 2 and 5,
    // if 2 dies while 1 is already dead, 5 is next; if nobody lives, next stays 0 and the battle
    // is lost.
    int next = 0;
    for (const auto& [id, player] : playerDict) {
      if (player && !player->IsDead()) {
        next = id;
        break;
      }
    }
    if (next == 0) {
      BattleDefeated();
    } else {
      // Blocks manual switches until the scheduled one runs or is dropped.
      isAutoChangeCharacterPending = true;
      ScheduleAutoChange(self, next, DieChangeCharacterWaitTime, false);
    }
  }

  // Tested once more because the hooks above may have destroyed the victim.
  if (victim)
    if (BattleField* bf = battleField_.get()) bf->OnDieReport(entity);
}

void GamePlaySystem::EnterAttackPhaseReport(CharacterBase* npc, EntityBase* victim) {
  // Only the attacked character is told, not the whole field; a victim that is null or not a
  // character is ignored.
  if (auto* c = dynamic_cast<CharacterBase*>(victim)) c->OnEnterAttackPhaseReport(npc);
}

void GamePlaySystem::ExitAttackPhaseReport(CharacterBase* npc, EntityBase* victim) {
  if (auto* c = dynamic_cast<CharacterBase*>(victim)) c->OnExitAttackPhaseReport(npc);
}

void GamePlaySystem::CorpseCollectReport(CharacterBase* corpse) { EraseEntity(corpseList, corpse); }

void GamePlaySystem::RemoveEntityFromAllList(EntityBase* entity) {
  if (!entity) return;
  if (auto* c = dynamic_cast<CharacterBase*>(entity)) {
    // Ids are unique across the maps, so erasing from all four removes one entry at most and saves
    // trusting entityParty. The instanceID must still be the one used at registration.
    for (CharacterMap* map : {&playerDict, &enemyDict, &allyDict, &neutralCharacterDict}) map->erase(c->instanceID);
  } else {
    EraseEntity(*sceneObjectList, entity);
  }
  EraseEntity(orderedAllEntityList, entity);
}

// ------------------------------------------------------------------ player switching

void GamePlaySystem::ChangePlayerCharacter(int instanceID) {
  auto it = playerDict.find(instanceID);
  if (it == playerDict.end() || !it->second) return;
  CharacterBase* target = it->second.get();
  CharacterBase* current = character.get();
  // Requests that cannot be met are dropped silently: already in control, still leaving the stage,
  // dead, or a switch after a death is pending.
  if (target == current || target->IsOffStagePending() || target->IsDead() || isAutoChangeCharacterPending) return;

  // Both sides are held by reference, since the stage callbacks and reports below can destroy
  // either one.
  const Engine::Ref<CharacterBase> targetRef(target);
  if (current) {
    const Engine::Ref<CharacterBase> currentRef(current);
    // The old character leaves and the others hear of it before the new one enters.
    current->OnPlayerOffStage();
    OffStageReport(current);
    // Its cooldowns keep running while it is off stage.
    if (currentRef && !skillCDRefreshTokens_.contains(current->instanceID))
      skillCDRefreshTokens_[current->instanceID] = AddUpdateEvent([currentRef] {
        // The check for an existing token keeps this to one callback per character; a second would
        // refresh the cooldowns twice a frame, and the overwritten token could no longer be
        // removed. The captured reference leaves the callback idle if the character is destroyed.
        if (currentRef) currentRef->RefreshAllSkillCD();
      });
    if (!targetRef) return;
    if (currentRef) {
      // The newcomer is moved before it enters, so it appears where the old one stood, and then
      // takes over its lock-on state. If the old one was destroyed, it enters from its own
      // position.
      target->WarpTo(current->transform()->position());
      target->OnPlayerOnStage();
      target->isAimingLockOn = current->isAimingLockOn;
    } else {
      target->OnPlayerOnStage();
    }
  } else {
    target->OnPlayerOnStage();
  }
  if (!targetRef) return;
  // On stage it refreshes its own cooldowns.
  if (auto token = skillCDRefreshTokens_.find(instanceID); token != skillCDRefreshTokens_.end()) {
    // Switching from 1 to 2 and back to 1 registers a callback for 1, then registers one for 2 and
    // removes the one for 1.
    RemoveUpdateEvent(token->second);
    skillCDRefreshTokens_.erase(token);
  }
  // The handler is called while `character` still names the previous one; subscribers to
  // OnPlayerChanged run after the assignment and see the new one.
  if (GamePlayEventHandlerBase* handler = eventHandler()) handler->OnControlCharacterChanged(target);
  character = target;
  PlayerChanged(target);
}

void GamePlaySystem::PlayerChanged(CharacterBase* cc) {
  if (!OnPlayerChanged.Empty()) OnPlayerChanged(cc);
}

// ------------------------------------------------------------------ listeners and reports

void GamePlaySystem::RegisterEventListener(IGamePlayEventListener* listener) {
  // A repeated registration is ignored, so a listener gets each report once. The list holds plain
  // pointers and does not own them: a listener must unregister before it is destroyed.
  if (!listener) return;
  if (std::find(eventListenerList.begin(), eventListenerList.end(), listener) == eventListenerList.end())
    eventListenerList.push_back(listener);
}

void GamePlaySystem::UnRegisterEventListener(IGamePlayEventListener* listener) {
  // May be called from inside a report: Report walks a snapshot and looks each listener up in this
  // list before calling it.
  std::erase(eventListenerList, listener);
}

void GamePlaySystem::ClearAllEventListener() { eventListenerList.clear(); }

template <class HandlerFn, class ListenerFn>
void GamePlaySystem::Report(HandlerFn&& toHandler, ListenerFn&& toListener) {
  const Engine::Ref<GamePlaySystem> self(this);
  if (GamePlayEventHandlerBase* handler = eventHandler()) toHandler(*handler);
  // Listeners added during the report wait for the next one; one removed meanwhile is skipped.
  const Engine::ListSnapshot<IGamePlayEventListener*, 128> listeners(eventListenerList);
  for (IGamePlayEventListener* listener : listeners) {
    // Comes before the lookup below, which reads a member of this object; an earlier listener may
    // have torn the battle down.
    if (!self) return;
    if (std::find(eventListenerList.begin(), eventListenerList.end(), listener) == eventListenerList.end()) continue;
    toListener(*listener);
  }
}

void GamePlaySystem::SpotStartReport(BattleSpot* spot) {
  // Capturing by reference is enough here and in the reports below, because Report calls both
  // functions before it returns.
  Report([&](GamePlayEventHandlerBase& h) { h.OnSpotStart(spot); },
         [&](IGamePlayEventListener& l) { l.OnSpotStart(spot); });
}

void GamePlaySystem::SpotEndReport(BattleSpot* spot) {
  Report([&](GamePlayEventHandlerBase& h) { h.OnSpotEnd(spot); }, [&](IGamePlayEventListener& l) { l.OnSpotEnd(spot); });
}

void GamePlaySystem::WaveStartReport(const Data::WaveData* waveData, const std::vector<int>& enemyInstanceIDList) {
  Report([&](GamePlayEventHandlerBase& h) { h.OnWaveStart(waveData, enemyInstanceIDList); },
         [&](IGamePlayEventListener& l) { l.OnWaveStart(waveData, enemyInstanceIDList); });
}

void GamePlaySystem::BossWaveReport(const Data::WaveData* waveData, const std::vector<int>& bossInstanceIDList) {
  Report([&](GamePlayEventHandlerBase& h) { h.OnBossWaveStart(waveData, bossInstanceIDList); },
         [&](IGamePlayEventListener& l) { l.OnBossWaveStart(waveData, bossInstanceIDList); });
}

void GamePlaySystem::BossKillReport(CharacterBase* boss) {
  Report([&](GamePlayEventHandlerBase& h) { h.OnBossKill(boss); }, [&](IGamePlayEventListener& l) { l.OnBossKill(boss); });
}

void GamePlaySystem::EnemyKillReport(CharacterBase* enemy) {
  Report([&](GamePlayEventHandlerBase& h) { h.OnEnemyKill(enemy); },
         [&](IGamePlayEventListener& l) { l.OnEnemyKill(enemy); });
}

void GamePlaySystem::SpotLastKillReport(CharacterBase* c) {
  Report([&](GamePlayEventHandlerBase& h) { h.OnSpotLastKill(c); }, [&](IGamePlayEventListener& l) { l.OnSpotLastKill(c); });
}

void GamePlaySystem::WaveLastKillReport(CharacterBase* c) {
  Report([&](GamePlayEventHandlerBase& h) { h.OnWaveLastKill(c); }, [&](IGamePlayEventListener& l) { l.OnWaveLastKill(c); });
}

void GamePlaySystem::BattleFieldEndReport(BattleField* bf) {
  const Engine::Ref<GamePlaySystem> self(this);
  Report([&](GamePlayEventHandlerBase& h) { h.OnBattleFieldEnd(bf); },
         [&](IGamePlayEventListener& l) { l.OnBattleFieldEnd(bf); });
  // Observers hear of the end while the timer still records and before the next battlefield is
  // started. If one of them destroyed the system, there is no stage to advance.
  if (!self) return;
  battleTimeCountRecording = false;
  GoNextBattleField();
}

void GamePlaySystem::BattleWinReport() {
  Report([](GamePlayEventHandlerBase& h) { h.OnBattleWin(); }, [](IGamePlayEventListener& l) { l.OnBattleWin(); });
}

void GamePlaySystem::BattleDefeatedReport() {
  Report([](GamePlayEventHandlerBase& h) { h.OnBattleDefeated(); },
         [](IGamePlayEventListener& l) { l.OnBattleDefeated(); });
}

void GamePlaySystem::ReviveAllReport() {
  Report([](GamePlayEventHandlerBase& h) { h.OnReviveAll(); }, [](IGamePlayEventListener& l) { l.OnReviveAll(); });
}

void GamePlaySystem::InterruptControlTriggerReport(CharacterBase* c, InterruptControlBase* interrupt) {
  Report([&](GamePlayEventHandlerBase& h) { h.OnInterruptControlTrigger(c, interrupt); },
         [&](IGamePlayEventListener& l) { l.OnInterruptControlTrigger(c, interrupt); });
}

void GamePlaySystem::InterruptControlResetReport(CharacterBase* c, InterruptControlBase* interrupt) {
  Report([&](GamePlayEventHandlerBase& h) { h.OnInterruptControlReset(c, interrupt); },
         [&](IGamePlayEventListener& l) { l.OnInterruptControlReset(c, interrupt); });
}

void GamePlaySystem::ResolveDamageInfoReport(DamageInfo* damageInfo) {
  // The handler and then each listener receive the same object, so listeners see whatever the
  // handler changed in it.
  Report([&](GamePlayEventHandlerBase& h) { h.ResolveDamageInfo(damageInfo); },
         [&](IGamePlayEventListener& l) { l.OnResolveDamageInfo(damageInfo); });
}

}  // namespace Ravik::GamePlay
