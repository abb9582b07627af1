/*
 * Runs the battle of a spot, from its start through its waves to its end, and the simpler spawners
 * that create a fixed list of characters. A start comes from a player's contact or a direct call;
 * RunWave then creates the enemies, and OnDieReport or the wave timer in Update moves the spot on
 * to NextWave or SpotBattleEnd. Setup and SetupRuntimeData must come first, because a spot without
 * data ignores starts. Events and reports can run code that destroys, resets or restarts the spot,
 * so the methods hold a Ref to themselves and recheck it, along with startGeneration_ and ended_,
 * before going on.
 */
#include "combat/GamePlay/Scripts/Battlefield/BattleSpot.h"

#include <algorithm>
#include <charconv>
#include <sstream>
#include <string>

#include "GeneralModule/Scripts/CoroutineReceiver.h"
#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Data/SpotData.h"
#include "combat/GamePlay/Data/StageData.h"
#include "combat/GamePlay/Data/WaveData.h"
#include "combat/GamePlay/Scripts/Battlefield/AnalyticsTracking.h"
#include "combat/GamePlay/Scripts/Core/GAEvents.h"
#include "combat/GamePlay/Scripts/Battlefield/BattleField.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/Control/CharacterControl.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "combat/GamePlay/Scripts/Utils/CompoundCollider/CompoundColliderTrigger.h"
#include "combat/GamePlay/Scripts/Utils/Random3DModule.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"

namespace Ravik::GamePlay {

namespace {

// Looks for CharacterControl on the collider's own object, so a contact from anything without that
// component is ignored.
bool IsPlayerCollider(Engine::Collider* other) {
  return other && other->gameObject() && other->gameObject()->GetComponent<CharacterControl>();
}

// A whole decimal integer, optionally signed; nothing else.
bool ParseInt(const std::string& text, int& out) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  // from_chars skips no spaces and takes no leading plus. It stops at the first character that
  // doesn't fit, so "12a" leaves ptr at the 'a' and is refused by the ptr == end test; a number
  // too large for int is refused through ec.
  auto [ptr, ec] = std::from_chars(begin, end, out);
  return ec == std::errc() && ptr == end && begin != end;
}

std::string SpotName(const BattleSpot& spot) {
  const BattleField* bf = spot.battleField();
  const Data::StageData* stage = bf ? bf->stage() : nullptr;
  return "stage " + std::to_string(stage ? stage->id : 0) + " spot " + std::to_string(spot.spotID);
}

}  // namespace

// ------------------------------------------------------------------ SpawnerBase

void SpawnerBase::Setup(BattleField* bf) {
  battleField_ = bf;
  // Rewrites the field itself, so a later Setup finds OnBattleFieldBakeFinish and leaves it alone.
  if (spawnCondition == SpawnCondition::OnLoad && bf && bf->navmeshSurfaceRoot)
    spawnCondition = SpawnCondition::OnBattleFieldBakeFinish;
  if (CompoundCollider::CompoundColliderTrigger* compound = compoundColliderOverride.get()) {
    // The callbacks are kept by the trigger, so they capture a Ref and not a bare this; a contact
    // after the spawner is destroyed then does nothing.
    const Engine::Ref<SpawnerBase> self(this);
    compound->Setup(
        [self](Engine::Collider* other) {
          if (self) self->OnSpawnerTriggerEnter(other);
        },
        [self](Engine::Collider* other) {
          if (self) self->OnSpawnerTriggerExit(other);
        },
        nullptr);
  }
}

// Searches once and remembers a miss too: a collider added after the first call is not found.
Engine::Collider* SpawnerBase::DefaultCollider() {
  if (!colliderSearched_) {
    colliderSearched_ = true;
    _collider = GetComponent<Engine::Collider>();
  }
  return _collider.get();
}

void SpawnerBase::IterateColliders(const std::function<void(Engine::Collider*)>& action) {
  if (CompoundCollider::CompoundColliderTrigger* compound = compoundColliderOverride.get()) {
    for (Engine::Collider* c : compound->GetColliderList()) action(c);
    return;
  }
  if (Engine::Collider* own = DefaultCollider()) action(own);
}

// With a compound trigger set, contacts arrive through the callbacks registered in Setup, so the
// component's own are dropped here to avoid handling one contact twice.
void SpawnerBase::OnTriggerEnter(Engine::Collider* other) {
  if (!compoundColliderOverride) OnSpawnerTriggerEnter(other);
}

void SpawnerBase::OnTriggerExit(Engine::Collider* other) {
  if (!compoundColliderOverride) OnSpawnerTriggerExit(other);
}

// ------------------------------------------------------------------ BattleSpot

void BattleSpot::Setup(BattleField* bf) { SpawnerBase::Setup(bf); }

void BattleSpot::SetupRuntimeData(int id, SpotPtr spotData) {
  runtimeID = id;
  data_ = std::move(spotData);
  // Sums in 64 bits with the same clamp that CreateWaveEnemies uses, so the KillAll target matches
  // what the waves try to create. Entries of 3, -2 and 5000 give 3 + 0 + 1000 = 1003.
  long long total = 0;
  if (data_)
    for (const Data::WaveData& wave : data_->waveList)
      for (const Data::WaveEnemyData& entry : wave.enemyDataList) total += std::clamp(entry.count, 0, MaxEnemiesPerEntry);
  spotTotalEnemyCount = static_cast<int>(std::min<long long>(total, INT32_MAX));
}

void BattleSpot::ForgetRuntimeData() {
  data_.reset();
  runtimeID = -1;
  // Cancels a delayed next wave and makes a RunWave in progress stop at its next check, since both
  // compare the generation they began with.
  ++startGeneration_;
  ended_ = false;
  waveEndTimeCount.reset();
}

const Data::WaveData* BattleSpot::CurrentWave() const {
  if (!data_ || currentWaveIndex < 0 || currentWaveIndex >= static_cast<int>(data_->waveList.size())) return nullptr;
  return &data_->waveList[currentWaveIndex];
}

bool BattleSpot::IsKeySpot() const { return data_ && data_->isKeySpot; }

bool BattleSpot::IsLastWave() const {
  // The size is cast before the subtraction, so an empty list gives -1 and not a huge unsigned
  // value. Without data the answer is false.
  return data_ && currentWaveIndex >= static_cast<int>(data_->waveList.size()) - 1;
}

// Looks through every wave and not just the current one, because a timed wave can begin while
// enemies of earlier waves still live.
bool BattleSpot::AnyoneAlive() const {
  for (const auto& [wave, living] : waveCharacterDict)
    for (const auto& c : living)
      if (c && !c->IsDead()) return true;
  return false;
}

void BattleSpot::OnSpawnerTriggerEnter(Engine::Collider* other) {
  if (!IsPlayerCollider(other) || !battleField_ || spawnCondition != SpawnCondition::OnAreaEnter) return;
  // Set before the start, so another contact raised while the battle is starting can't start it a
  // second time.
  spawnCondition = SpawnCondition::Manual;
  StartSpotBattle();
}

void BattleSpot::StartSpotBattle() {
  if (!data_) return;
  // A new generation makes a next wave still pending from the previous start drop itself.
  ++startGeneration_;
  ended_ = false;
  waveEndTimeCount.reset();
  spotEnemyIDKillDict.clear();
  spotEnemyKillCount = 0;
  currentWaveIndex = 0;
  if (data_->waveList.empty()) {
    // With no waves there will be no deaths to end the spot, so a key spot ends at once; otherwise
    // the battlefield would wait for it forever.
    if (IsKeySpot()) EndUnreachable("it has no waves");
    return;
  }
  const Engine::Ref<BattleSpot> self(this);
  OnSpotBattleStart.Invoke();
  if (!self) return;
  if (GamePlaySystem* gp = GamePlaySystem::GetInstance()) gp->SpotStartReport(this);
  if (!self) return;
  waveCharacterDict.clear();
  waveCharacterInstanceID_WaveDict.clear();
  RunWave(currentWaveIndex);
}

void BattleSpot::RunWave(int index) {
  if (index == 0 || TutorialStateSource::IsInTutorialBattle())
    AnalyticsTracking::FirstTimeBattleTracking(AnalyticsTracking::FirstBattleEvent::StartStageBattle, index);
  const Data::WaveData* wave = CurrentWave();
  if (!wave) return;
  const SpotPtr keep = data_;  // the wave record outlives a reset during its reports
  waveTimer = 0;
  waveTimerLogged_ = false;
  // Only a wave with another one after it gets a time limit; the last wave, or one with a time of
  // zero or less, runs untimed.
  if (wave->autoEndTime > 0 && !IsLastWave())
    waveEndTimeCount = wave->autoEndTime;
  else
    waveEndTimeCount.reset();

  std::vector<int> all, bosses;
  const int generation = startGeneration_;
  const Engine::Ref<BattleSpot> self(this);
  CreateWaveEnemies(*wave, all, bosses);
  // Creating enemies may restart or reset the spot. The ids gathered here would then belong to a
  // superseded start, so nothing is reported.
  if (!self || generation != startGeneration_) return;

  GamePlaySystem* gp = GamePlaySystem::GetInstance();
  // A boss wave reports only the boss ids, in place of the ordinary wave start with all ids.
  if (wave->HasBoss()) {
    OnBossWaveStart.Invoke();
    if (!self) return;
    if (gp) gp->BossWaveReport(wave, bosses);
  } else if (gp) {
    gp->WaveStartReport(wave, all);
  }
  if (!self || generation != startGeneration_ || ended_) return;
  // A wave that starts with nobody alive counts as cleared.
  const auto living = waveCharacterDict.find(currentWaveIndex);
  // Covers a wave without entries or one whose enemies could not be created: no death would ever
  // come to move the spot on.
  if (living == waveCharacterDict.end() || living->second.empty()) OnWaveCleared();
}

void BattleSpot::CreateWaveEnemies(const Data::WaveData& wave, std::vector<int>& all, std::vector<int>& bosses) {
  BattleField* bf = battleField_.get();
  // The reference stays valid while other waves are added, as std::map doesn't move its elements.
  std::vector<Engine::Ref<CharacterBase>>& living = waveCharacterDict[currentWaveIndex];
  currentWaveEnemyTotalCount = 0;
  for (const Data::WaveEnemyData& entry : wave.enemyDataList) {
    const int count = std::clamp(entry.count, 0, MaxEnemiesPerEntry);
    if (entry.count > MaxEnemiesPerEntry)
      Engine::Log::Warning(SpotName(*this) + ": a wave entry of " + std::to_string(entry.count) + " enemies makes only " +
                           std::to_string(MaxEnemiesPerEntry));
    // Counts the enemies asked for, including those whose creation then fails.
    currentWaveEnemyTotalCount += count;
    for (int n = 0; n < count && bf; ++n) {
      CharacterBase* enemy = nullptr;
      // Enemy n stands on static point n only while both the entry's and the spot's lists reach
      // that far and the point exists. With a count of 3, two entry spawn points and five static
      // points, enemies 0 and 1 use static points and enemy 2 a random position. Numbering
      // restarts with each entry, so entries share the same points.
      if (static_cast<int>(entry.spawnPoints.size()) > n && static_cast<int>(staticSpawnPointList.size()) > n &&
          staticSpawnPointList[n]) {
        enemy = bf->CreateEnemyInstance(entry.enemyID, staticSpawnPointList[n].get(), entry.isBoss);
      } else {
        const Engine::Vector3 offset = GetRandomPosition();
        const Engine::Vector3 origin = transform()->position();
        // Only the offset's x and z are used; the height stays that of the spot.
        enemy = bf->CreateEnemyInstance(entry.enemyID, Engine::Vector3(origin.x + offset.x, origin.y, origin.z + offset.z),
                                        entry.isBoss);
      }
      if (!enemy) continue;
      GamePlaySystem* gp = GamePlaySystem::GetInstance();
      CharacterBase* controlled = gp ? gp->character.get() : nullptr;
      // New enemies turn towards the controlled character, or take the spot's rotation when there
      // is none.
      if (controlled)
        enemy->LookAtLerp(controlled->transform()->position() - enemy->transform()->position(), 360);
      else
        enemy->transform()->SetRotation(transform()->rotation());
      const int id = enemy->instanceID;
      all.push_back(id);
      if (BuffSystem::BuffControlBase* buffs = enemy->BuffControl())
        for (const std::string& key : entry.extraBuffs)
          if (!key.empty()) buffs->AddBuff(key, nullptr, 1);
      ProcessNewEnemy(enemy);
      if (entry.isBoss) bosses.push_back(id);
      living.emplace_back(enemy);
      // This record is what ties a later death to this spot and wave; OnDieReport ignores ids that
      // are not in it.
      waveCharacterInstanceID_WaveDict[id] = currentWaveIndex;
    }
  }
}

void BattleSpot::NextWave() {
  // After the last wave the index stays put, so a surplus call does nothing.
  if (!data_ || currentWaveIndex + 1 >= static_cast<int>(data_->waveList.size())) return;
  ++currentWaveIndex;
  RunWave(currentWaveIndex);
}

// Stopping the timer also keeps it from releasing the next wave during the delay, after which the
// delayed call would advance the index once more.
void BattleSpot::OnWaveCleared() {
  // Clearing the wave stops its timer.
  waveEndTimeCount.reset();
  if (!IsLastWave()) {
    const Engine::Ref<BattleSpot> self(this);
    const int generation = startGeneration_;
    RavikCommon::CoroutineReceiver::Register(
        [self, generation] {
          // Dropped once the spot has ended or started again.
          if (!self || self->ended_ || self->startGeneration_ != generation) return;
          self->NextWave();
        },
        NextWaveDelay, false);
    return;
  }
  // Survivors of earlier waves may still meet the end condition, so the spot waits for them; the
  // end of OnDieReport makes the same check when they die.
  if (!AnyoneAlive()) EndUnreachable("its last wave is cleared and its end condition is not met");
}

// Example: KillAll expects 5 enemies but one could not be created, so the count stops at 4 and the
// condition can't be met. Without this the battlefield would keep waiting for the key spot. Other
// spots are left as they are.
void BattleSpot::EndUnreachable(const char* why) {
  if (!IsKeySpot() || ended_) return;
  Engine::Log::Warning(SpotName(*this) + ": " + why + "; the spot ends");
  SpotBattleEnd();
}

void BattleSpot::OnDieReport(EntityBase* victim) {
  auto* c = dynamic_cast<CharacterBase*>(victim);
  if (!c) return;
  // Every spot hears of every death, so the instance id decides whether the victim is one of this
  // spot's.
  auto found = waveCharacterInstanceID_WaveDict.find(c->instanceID);
  if (found == waveCharacterInstanceID_WaveDict.end()) return;
  // Copied out, because the reports below may restart the spot and clear the map.
  const int w = found->second;
  const Engine::Ref<BattleSpot> self(this);
  if (GamePlaySystem* gp = GamePlaySystem::GetInstance()) {
    if (c->characterData && c->characterData->isBoss)
      gp->BossKillReport(c);
    else
      gp->EnemyKillReport(c);
  }
  if (!self) return;
  ++spotEnemyKillCount;
  if (c->characterData) ++spotEnemyIDKillDict[c->characterData->id];
  auto& waveLiving = waveCharacterDict[w];
  // Also drops references to enemies destroyed without a death report, which would otherwise keep
  // the wave from becoming empty.
  std::erase_if(waveLiving, [c](const Engine::Ref<CharacterBase>& e) { return !e || e.get() == c; });
  // An ended spot still counts its enemies, but ends once per start.
  if (ended_) return;
  // Checked after the kill counters are raised and before the wave logic, so the kill that ends
  // the spot doesn't also schedule another wave.
  if (CheckEndCondition(c)) {
    if (GamePlaySystem* gp = GamePlaySystem::GetInstance()) gp->SpotLastKillReport(c);
    if (self && !ended_) SpotBattleEnd();
    return;
  }
  if (w == currentWaveIndex) {
    // While others of the wave live, nothing more happens; its last death reports the wave's last
    // kill and then clears it.
    if (!waveLiving.empty()) return;
    if (GamePlaySystem* gp = GamePlaySystem::GetInstance()) gp->WaveLastKillReport(c);
    if (self && !ended_) OnWaveCleared();
    return;
  }
  // An earlier wave's last enemy after the last wave was cleared.
  const auto current = waveCharacterDict.find(currentWaveIndex);
  if (IsLastWave() && (current == waveCharacterDict.end() || current->second.empty()) && !AnyoneAlive())
    EndUnreachable("its last wave is cleared and its end condition is not met");
}

// Relies on OnDieReport having already counted the victim.
bool BattleSpot::CheckEndCondition(CharacterBase* character) {
  if (!data_) return false;
  using Type = Data::SpotData::EndCondition::Type;
  const Data::SpotData::EndCondition& condition = data_->endCondition;
  switch (condition.type) {
    case Type::KillAll: return spotEnemyKillCount >= spotTotalEnemyCount;
    // The parameters are a character id and a number of kills: "12" and "3" end the spot on the
    // third death of character 12. Missing or malformed parameters never match, and a victim with
    // another id is turned away before the count is looked up.
    case Type::KillCount: {
      int id = 0, count = 0;
      if (condition.parameterList.size() < 2 || !ParseInt(condition.parameterList[0], id) ||
          !ParseInt(condition.parameterList[1], count))
        return false;
      if (!character || !character->characterData || character->characterData->id != id) return false;
      auto it = spotEnemyIDKillDict.find(id);
      return it != spotEnemyIDKillDict.end() && it->second >= count;
    }
    default: return false;
  }
}

void BattleSpot::SpotBattleEnd() {
  if (ended_) return;
  // Set before any listener runs, so a call back into this method returns at once and the end is
  // reported once per start.
  ended_ = true;
  waveEndTimeCount.reset();
  const Engine::Ref<BattleSpot> self(this);
  OnSpotBattleEnd.Invoke();
  if (!self) return;
  // The battlefield learns of the end before the game system does, and after the spot's own
  // listeners.
  if (BattleField* bf = battleField_.get()) bf->SpotEndReport(this);
  if (!self) return;
  if (GamePlaySystem* gp = GamePlaySystem::GetInstance()) gp->SpotEndReport(this);
}

Engine::Vector3 BattleSpot::GetRandomPosition() {
  // Without a module the offset is zero, so enemies not using a static point are all placed at the
  // spot's own position.
  return randomModule ? randomModule->GetValue() : Engine::Vector3(0, 0, 0);
}

void BattleSpot::Update() {
  // An empty end time means no timer is running: the wave is untimed, was cleared, or has already
  // timed out.
  if (!waveEndTimeCount) return;
  waveTimer += Engine::Time::deltaTime();
  if (!waveTimerLogged_) {
    // Once per wave: the frame loop writes nothing.
    waveTimerLogged_ = true;
    std::ostringstream line;
    line << waveTimer << " / " << *waveEndTimeCount;
    Engine::Log::Error(line.str());
  }
  if (waveTimer < *waveEndTimeCount) return;
  const Data::WaveData* wave = CurrentWave();
  if (!wave) {
    waveEndTimeCount.reset();
    return;
  }
  switch (wave->autoEndType) {
    case Data::WaveEndType::NextWave:
      Engine::Log::Error("Auto Next Wave!");
      // The next wave sets its own end time; a wave that starts later (after an ability pick)
      // must not be asked for again every frame meanwhile.
      waveEndTimeCount.reset();
      NextWave();
      break;
    case Data::WaveEndType::Lose:
      Engine::Log::Error("Auto Lose!");
      // Reset first so that the time-up report is sent once and not again on each later frame.
      waveEndTimeCount.reset();
      if (GamePlaySystem* gp = GamePlaySystem::GetInstance()) gp->BattleTimeIsUp();
      break;
  }
}

// ------------------------------------------------------------------ CharacterSpawner

CharacterBase* SpawnPoint::Spawn(BattleField* battleField) const {
  return battleField ? battleField->CreateCharacterInstance_SpawnPoint(*this) : nullptr;
}

void CharacterSpawner::SpawnAll() {
  BattleField* bf = battleField_.get();
  // Works on a copy, so the loop stays valid if creating a character changes spawnPointList.
  const std::vector<SpawnPoint> points = spawnPointList;
  for (const SpawnPoint& point : points) point.Spawn(bf);
}

void CharacterSpawner::OnSpawnerTriggerEnter(Engine::Collider* other) {
  if (!IsPlayerCollider(other) || spawnCondition != SpawnCondition::OnAreaEnter) return;
  SpawnAll();
  // Makes the spawner fire once per setting: later contacts fail the OnAreaEnter test above.
  spawnCondition = SpawnCondition::Manual;
}

}  // namespace Ravik::GamePlay
