#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "combat/GamePlay/Scripts/Entity/GamePlayEnum.h"
#include "engine/core/Component.h"
#include "engine/core/EnumNames.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector.h"
#include "engine/templates/EventList.h"

namespace Data {
class SpotData;
class StageData;
class WaveData;
}  // namespace Data

namespace Engine {
class Collider;
}

namespace Ravik::GamePlay {

namespace CompoundCollider {
class CompoundColliderTrigger;
}
class BattleField;
class CharacterBase;
class CharacterSetup;
class EntityBase;
class Random3DModuleBase;

// Base of the battle spots and character spawners: when they fire and the collider they
// listen on.
class SpawnerBase : public Engine::Component {
 public:
  using Extends = Engine::Extends<SpawnerBase, Engine::Component>;
  enum class SpawnCondition { Manual = 0, OnLoad = 1, OnAreaEnter = 2, OnBattleFieldBakeFinish = 3 };

  SpawnCondition spawnCondition = SpawnCondition::Manual;
  Engine::Ref<CompoundCollider::CompoundColliderTrigger> compoundColliderOverride;

  BattleField* battleField() const { return battleField_.get(); }
  // Stores the battlefield; OnLoad becomes OnBattleFieldBakeFinish on a battlefield with a
  // navigation root; a compound trigger reports its contacts here.
  virtual void Setup(BattleField* bf);
  virtual void OnSpawnerTriggerEnter(Engine::Collider* other) {}
  virtual void OnSpawnerTriggerExit(Engine::Collider* other) {}

  Engine::Collider* DefaultCollider();
  // Each collider of the compound trigger, or the own collider without one.
  void IterateColliders(const std::function<void(Engine::Collider*)>& action);

  void OnTriggerEnter(Engine::Collider* other) override;
  void OnTriggerExit(Engine::Collider* other) override;

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("spawnCondition", spawnCondition);
    v("compoundColliderOverride", compoundColliderOverride);
  }

 protected:
  Engine::Ref<BattleField> battleField_;

 private:
  Engine::Ref<Engine::Collider> _collider;
  bool colliderSearched_ = false;
};

// An encounter area of a battlefield: once started it releases the waves of its spot data one
// after another, counts kills and ends when its end condition is met.
class BattleSpot : public SpawnerBase {
 public:
  using Extends = Engine::Extends<BattleSpot, SpawnerBase>;
  using SpotPtr = std::shared_ptr<const Data::SpotData>;
  static constexpr float NextWaveDelay = 1.5f;
  // More enemies than this in one wave entry are not made.
  static constexpr int MaxEnemiesPerEntry = 1000;

  int spotID = -1;
  EntityParty entityParty = EntityParty::Enemy;
  Engine::EventList OnSpotBattleStart;
  Engine::EventList OnSpotBattleEnd;
  Engine::EventList OnBossWaveStart;
  std::vector<Engine::Ref<Engine::Transform>> staticSpawnPointList;
  Engine::Ref<Random3DModuleBase> randomModule;
  int runtimeID = -1;
  int currentWaveIndex = 0;
  int spotTotalEnemyCount = 0;
  int spotEnemyKillCount = 0;
  std::map<int, std::vector<Engine::Ref<CharacterBase>>> waveCharacterDict;  // living enemies by wave
  std::map<int, int> waveCharacterInstanceID_WaveDict;                       // instance id -> wave
  int currentWaveEnemyTotalCount = 0;
  float waveTimer = 0;
  std::optional<float> waveEndTimeCount;
  std::map<int, int> spotEnemyIDKillDict;  // kills per character id

  const Data::SpotData* data() const { return data_.get(); }
  // The wave at currentWaveIndex; null without data or past the end.
  const Data::WaveData* CurrentWave() const;
  // Ended since its last start.
  bool HasEnded() const { return ended_; }

  void Setup(BattleField* bf) override;
  void SetupRuntimeData(int id, SpotPtr spotData);
  // Forgets the stage's data: the spot ignores starts until it gets new data.
  void ForgetRuntimeData();
  void StartSpotBattle();
  virtual void RunWave(int index);
  virtual void NextWave();
  virtual void ProcessNewEnemy(CharacterBase* enemy) {}
  virtual void OnDieReport(EntityBase* victim);
  virtual Engine::Vector3 GetRandomPosition();
  void SpotBattleEnd();
  bool CheckEndCondition(CharacterBase* character);

  void OnSpawnerTriggerEnter(Engine::Collider* other) override;
  // The wave timer.
  void Update() override;

  template <class V>
  void VisitFields(V& v) {
    SpawnerBase::VisitFields(v);
    v("spotID", spotID);
    v("entityParty", entityParty);
    v("OnSpotBattleStart", OnSpotBattleStart);
    v("OnSpotBattleEnd", OnSpotBattleEnd);
    v("OnBossWaveStart", OnBossWaveStart);
    v("staticSpawnPointList", staticSpawnPointList);
    v("randomModule", randomModule);
  }

 private:
  bool IsKeySpot() const;
  bool IsLastWave() const;
  bool AnyoneAlive() const;
  // The running wave has nobody left: the next wave follows, or the last wave is done.
  void OnWaveCleared();
  // A key spot whose condition can no longer be met ends with a warning.
  void EndUnreachable(const char* why);
  void CreateWaveEnemies(const Data::WaveData& wave, std::vector<int>& all, std::vector<int>& bosses);

  SpotPtr data_;
  bool ended_ = false;
  int startGeneration_ = 0;  // a pending next wave belongs to one start
  bool waveTimerLogged_ = false;
};

// A fixed list of characters created once, on the player's entry (or at load).
struct SpawnPoint {
  int spawnCharacterID = 0;
  EntityParty entityParty = EntityParty::Enemy;
  Engine::Ref<Engine::Transform> spawnTransform;
  Engine::Ref<CharacterSetup> spawnCharacterOverride;  // an existing rig to use

  CharacterBase* Spawn(BattleField* battleField) const;

  template <class V>
  void VisitFields(V& v) {
    v("spawnCharacterID", spawnCharacterID);
    v("entityParty", entityParty);
    v("spawnTransform", spawnTransform);
    v("spawnCharacterOverride", spawnCharacterOverride);
  }
};

class CharacterSpawner : public SpawnerBase {
 public:
  using Extends = Engine::Extends<CharacterSpawner, SpawnerBase>;
  std::vector<SpawnPoint> spawnPointList;

  // Every spawn point creates its character, in list order.
  void SpawnAll();
  void OnSpawnerTriggerEnter(Engine::Collider* other) override;

  template <class V>
  void VisitFields(V& v) {
    SpawnerBase::VisitFields(v);
    v("spawnPointList", spawnPointList);
  }
};

}  // namespace Ravik::GamePlay

namespace Engine {
template <>
struct EnumNames<Ravik::GamePlay::SpawnerBase::SpawnCondition> {
  using E = Ravik::GamePlay::SpawnerBase::SpawnCondition;
  static constexpr std::pair<E, std::string_view> entries[] = {
      {E::Manual, "Manual"}, {E::OnLoad, "OnLoad"}, {E::OnAreaEnter, "OnAreaEnter"},
      {E::OnBattleFieldBakeFinish, "OnBattleFieldBakeFinish"}};
};
}  // namespace Engine
