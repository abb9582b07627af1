#pragma once
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

#include "combat/GamePlay/Scripts/Battlefield/BattleSpot.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"

namespace Data {
class StageData;
}

namespace Ravik::GamePlay {

class CharacterBase;
class CharacterSetup;
class EntityBase;
class GamePlaySystem;

// The root of one stage's combat area, made from the battlefield's template or already in the
// scene. Its set-up bakes the navigation mesh, then on the next frame places the player
// characters, creates the preset enemy, registers the spots the stage uses and sets up the
// spawners; once the battle is ready it starts the spots that wait for the bake. It passes
// deaths to every spot and ends when the stage's key spots have ended.
class BattleField : public Engine::Component {
 public:
  using Extends = Engine::Extends<BattleField, Engine::Component>;
  using StagePtr = std::shared_ptr<const Data::StageData>;

  Engine::Ref<Engine::Transform> startPoint;
  std::vector<Engine::Ref<Engine::Transform>> endPointList;
  std::vector<Engine::Ref<BattleSpot>> battleSpotList;
  std::vector<Engine::Ref<CharacterSpawner>> spawnerList;
  Engine::Ref<BattleSpot> lastKeyBattleSpot;
  Engine::Ref<GamePlaySystem> system;
  std::map<int, Engine::Ref<BattleSpot>> runtimeBattleSpotDict;  // by spotID
  int maxKeySpotCount = 0;        // key spots registered for the stage
  int completedKeySpotCount = 0;  // of those, ended
  Engine::Ref<Engine::Transform> navmeshSurfaceRoot;

  // Starts the set-up for the stage (stage may be null): the bake runs at once.
  virtual void Setup(GamePlaySystem* gpSystem, StagePtr stageData);
  // The second stage of the set-up, a frame after the bake.
  virtual void ContinueSetUp(GamePlaySystem* gpSystem, const StagePtr& stageData);

  void PlacePlayerCharacter(CharacterBase* c);
  void PlacePlayerCharacter_AtCurrentPosition(CharacterBase* c);
  void PlaceCharacter(CharacterBase* c, Engine::Transform* t);
  void PlaceCharacter(CharacterBase* c, const Engine::Vector3& position);
  CharacterBase* CreateEnemyInstance(int id, Engine::Transform* t, bool isBoss);
  CharacterBase* CreateEnemyInstance(int id, const Engine::Vector3& position, bool isBoss);
  CharacterBase* InitEnemyInstance(int id, CharacterSetup* rig, Engine::Transform* t, bool isBoss);
  CharacterBase* CreateCharacterInstance_SpawnPoint(const SpawnPoint& point);

  void SetupEnemyPreset();
  void SetupBattleSpots(const Data::StageData& stageData);
  void SetupSpawner();
  // Starts the registered spots that wait for the load; called by the ready step.
  virtual void RunOnLoadBattleSpots();
  // A death in the battle: every spot counts it.
  virtual void OnDieReport(EntityBase* victim);
  // A spot ended; the last key spot ends the battlefield.
  void SpotEndReport(BattleSpot* spot);
  // Forgets the registered spots and their stage data (the battlefield is reused).
  virtual void InternalReset();
  // Destroys the battlefield's object.
  virtual void Kill();

  // The stage being set up, for messages; null without one.
  const Data::StageData* stage() const { return stage_.get(); }

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("startPoint", startPoint);
    v("endPointList", endPointList);
    v("battleSpotList", battleSpotList);
    v("spawnerList", spawnerList);
    v("navmeshSurfaceRoot", navmeshSurfaceRoot);
  }

 protected:
  // The preset enemy runs without AI: its behaviour tree gets no behaviour.
  virtual void DisablePresetAI(CharacterBase* enemy);
  bool ReceivesUpdates() const override { return false; }

 private:
  Engine::Routine BakeRoutine(Engine::Ref<GamePlaySystem> gpSystem, StagePtr stageData);
  void StartBakeFinishWork();
  static void FirstTimeMark(std::string_view phase);

  StagePtr stage_;
  std::set<const BattleSpot*> completedKeySpots_;
  Engine::RoutineId bakeRoutine_;
};

}  // namespace Ravik::GamePlay
