/*
 * Runs a stage's arena: bakes its navigation mesh, places the characters, sets up spots and
 * spawners, and tells the game system when the key spots are done. Setup starts BakeRoutine, which
 * over several frames bakes, calls ContinueSetUp, waits for the ready flag and then starts what
 * waits for the bake. Deaths pass through OnDieReport to the spots; ended spots come back through
 * SpotEndReport, which counts them against the key spots SetupBattleSpots registered. Loops that
 * start spots or spawners walk copies, so the lists may change meanwhile.
 */
#include "combat/GamePlay/Scripts/Battlefield/BattleField.h"

#include <map>
#include <sstream>
#include <string>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "combat/GamePlay/Data/SpotData.h"
#include "combat/GamePlay/Data/StageData.h"
#include "combat/GamePlay/Scripts/Battlefield/AnalyticsTracking.h"
#include "combat/GamePlay/Scripts/Core/GAEvents.h"
#include "combat/GamePlay/Scripts/Battlefield/BattleSpot.h"
#include "combat/GamePlay/Scripts/Camera/CameraSystem.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "engine/bt/BehaviorTree.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshSurface.h"

namespace Ravik::GamePlay {

namespace {

// Real time passed since `since`, as text for the log lines; it is not affected by game time
// scale.
std::string Seconds(float since) {
  std::ostringstream out;
  out << (Engine::Time::realtimeSinceStartup() - since);
  return out.str();
}

void ForceCameraToOrigin(GamePlaySystem* gp) {
  CameraSystem* cs = gp ? gp->cameraSystem() : nullptr;
  if (cs && cs->cameraController) cs->cameraController->ForceCameraToOrigin();
}

// A hidden character's agent cannot warp: it takes the position when it is shown again.
void WarpOrMove(CharacterBase* c, const Engine::Vector3& position) {
  if (c->gameObject()->activeInHierarchy())
    c->WarpTo(position);
  else
    c->transform()->SetPosition(position);
}

}  // namespace

// ------------------------------------------------------------------ set-up and bake

void BattleField::Setup(GamePlaySystem* gpSystem, StagePtr stageData) {
  system = gpSystem;
  // Kept beside the routine's own copy, so that SetupBattleSpots can let the spots share ownership
  // of the record.
  stage_ = stageData;
  // A bake still running from an earlier call is stopped first, so that two routines never set up
  // the field side by side.
  if (bakeRoutine_) {
    StopCoroutine(bakeRoutine_);
    bakeRoutine_ = {};
  }
  if (!navmeshSurfaceRoot) {
    RavikCommon::EditorDebug::Log("NavMeshSurfaceRoot is not assigned! , Auto Find it.");
    // The search includes inactive children; the first surface found becomes the root.
    if (auto* surface = gameObject()->GetComponentInChildren<Engine::NavMeshSurface>(true))
      navmeshSurfaceRoot = surface->transform();
  }
  // Without a root the routine is not started, so placement, spots and spawners, which all hang on
  // it, are not set up either.
  if (!navmeshSurfaceRoot) {
    RavikCommon::EditorDebug::LogWarning("NavMeshSurfaceRoot is empyt!");
    return;
  }
  bakeRoutine_ = StartCoroutine(BakeRoutine(Engine::Ref<GamePlaySystem>(gpSystem), std::move(stageData)));
}

void BattleField::FirstTimeMark(std::string_view phase) {
  const std::string name = "FirstTimeBakeNavMesh_" + std::string(phase);
  SendOnceOnDevice("GA_" + name, name);
}

// The arguments are taken by value because the routine outlives the call that starts it: the
// record stays owned across the waits, and the system is held by a reference that is looked up
// again after the bake.
Engine::Routine BattleField::BakeRoutine(Engine::Ref<GamePlaySystem> gpSystem, StagePtr stageData) {
  FirstTimeMark("Start");
  const float start = Engine::Time::realtimeSinceStartup();
  // Old data goes first, so the mesh of an earlier field does not remain beside the new one.
  Engine::NavMesh::RemoveAllNavMeshData();
  if (Engine::Transform* root = navmeshSurfaceRoot.get()) {
    for (Engine::NavMeshSurface* surface : root->gameObject()->GetComponentsInChildren<Engine::NavMeshSurface>(false)) {
      Engine::Transform* t = surface->transform();
      // The children are switched on before the build so that inactive geometry is part of the
      // bake. They stay on afterwards.
      for (int i = 0; i < t->childCount(); ++i)
        if (Engine::Transform* child = t->GetChild(i)) child->gameObject()->SetActive(true);
      surface->BuildNavMesh();
    }
  }
  Engine::Log::Info("### End Bake NavMesh: " + Seconds(start));
  co_await Engine::NextFrame{};

  // Characters are placed only now, when there is a mesh for their agents to stand on.
  ContinueSetUp(gpSystem.get(), stageData);
  Engine::Log::Info("### End Stage Setup: " + Seconds(start));
  co_await Engine::NextFrame{};

  // The flag is static and raised elsewhere; until then the spots and spawners that wait for the
  // bake stay idle.
  co_await Engine::Until{[] { return GamePlaySystem::battleFieldReady; }};
  Engine::Log::Info("### GamePlaySystem.battleFieldReady: " + Seconds(start));
  StartBakeFinishWork();
  Engine::Log::Info("### Start Battle: " + Seconds(start));
  FirstTimeMark("End");
}

void BattleField::StartBakeFinishWork() {
  // Starting a spot or spawner can run code that destroys this field; the reference is tested
  // before each further step.
  const Engine::Ref<BattleField> self(this);
  const std::vector<Engine::Ref<BattleSpot>> spots = battleSpotList;
  for (const auto& spot : spots) {
    if (!self) return;
    if (spot && spot->spawnCondition == SpawnerBase::SpawnCondition::OnBattleFieldBakeFinish) spot->StartSpotBattle();
  }
  // Spawners waiting for the bake follow the spots, once.
  const std::vector<Engine::Ref<CharacterSpawner>> spawners = spawnerList;
  for (const auto& spawner : spawners) {
    if (!self) return;
    // Passes over spawners bound to another field or to none; SetupSpawner binds the active ones
    // to this field.
    if (!spawner || spawner->battleField() != this ||
        spawner->spawnCondition != SpawnerBase::SpawnCondition::OnBattleFieldBakeFinish)
      continue;
    // Changed before spawning, so that another pass, even one set off by SpawnAll itself, does not
    // spawn from it again.
    spawner->spawnCondition = SpawnerBase::SpawnCondition::Manual;
    spawner->SpawnAll();
  }
}

void BattleField::ContinueSetUp(GamePlaySystem* gpSystem, const StagePtr& stageData) {
  // Falls back on the system stored by Setup if the one handed in is gone.
  GamePlaySystem* gp = gpSystem ? gpSystem : system.get();
  if (!gp) return;
  const Engine::Ref<BattleField> self(this);
  const auto& setting = gp->gameSetting;
  CharacterBase* controlled = gp->character.get();
  // Players go to the start point, except in stage index 0 with a character set-up override: there
  // the controlled character stays where it stands and the others are not touched.
  if (!setting || !setting->characterSetupOverride || gp->currentStageIndex != 0) {
    const GamePlaySystem::CharacterMap players = gp->playerDict;
    for (const auto& [id, player] : players) {
      if (!player) continue;
      // Only the controlled character is also switched on and given the camera; the others are
      // just moved and keep their active state.
      if (player.get() == controlled)
        PlacePlayerCharacter(player.get());
      else
        PlaceCharacter(player.get(), startPoint.get());
    }
  } else if (controlled) {
    PlacePlayerCharacter_AtCurrentPosition(controlled);
  }
  // Placing characters may have ended this field, so its members are not used again without this
  // test.
  if (!self) return;
  SetupEnemyPreset();
  if (!self) return;
  // The spots come before the spawners, since a spawner set to OnLoad spawns at once in
  // SetupSpawner.
  if (stageData) SetupBattleSpots(*stageData);
  SetupSpawner();
}

// ------------------------------------------------------------------ placement

void BattleField::PlacePlayerCharacter(CharacterBase* c) {
  if (!c) return;
  // Moved before being switched on, so a hidden character appears at the start point and not at
  // its old place.
  PlaceCharacter(c, startPoint.get());
  c->gameObject()->SetActive(true);
  ForceCameraToOrigin(system.get());
}

void BattleField::PlacePlayerCharacter_AtCurrentPosition(CharacterBase* c) {
  if (!c) return;
  // Reparents with the world pose kept, so the character does not jump.
  c->transform()->SetParent(transform(), true);
  c->gameObject()->SetActive(true);
  ForceCameraToOrigin(system.get());
}

void BattleField::PlaceCharacter(CharacterBase* c, Engine::Transform* t) {
  if (!c) return;
  // Without a marker the character still becomes a child of the field, but keeps its pose and
  // active state.
  if (!t) {
    Engine::Log::Warning("BattleField " + gameObject()->name() + ": no place for " + c->gameObject()->name());
    c->transform()->SetParent(transform(), true);
    return;
  }
  c->transform()->SetParent(transform(), true);
  WarpOrMove(c, t->position());
  c->transform()->SetRotation(t->rotation());
  // Divides the character's local scale by the marker's world scale, axis by axis: 1 at a marker
  // of scale 2 becomes 0.5.
  const Engine::Vector3 scale = c->transform()->localScale();
  const Engine::Vector3 world = t->lossyScale();
  // An axis of zero scale keeps the character's own.
  c->transform()->SetLocalScale(Engine::Vector3(world.x != 0 ? scale.x / world.x : scale.x,
                                                world.y != 0 ? scale.y / world.y : scale.y,
                                                world.z != 0 ? scale.z / world.z : scale.z));
}

// Takes a bare position, so rotation and scale stay as they are.
void BattleField::PlaceCharacter(CharacterBase* c, const Engine::Vector3& position) {
  if (!c) return;
  c->transform()->SetParent(transform(), true);
  WarpOrMove(c, position);
}

// Returns null when there is no system or it creates no enemy; callers must test the result. The
// same holds for the two variants below.
CharacterBase* BattleField::CreateEnemyInstance(int id, Engine::Transform* t, bool isBoss) {
  GamePlaySystem* gp = system.get();
  CharacterBase* enemy = gp ? gp->CreateEnemy(id, isBoss) : nullptr;
  if (enemy) PlaceCharacter(enemy, t);
  return enemy;
}

CharacterBase* BattleField::CreateEnemyInstance(int id, const Engine::Vector3& position, bool isBoss) {
  GamePlaySystem* gp = system.get();
  CharacterBase* enemy = gp ? gp->CreateEnemy(id, isBoss) : nullptr;
  if (enemy) PlaceCharacter(enemy, position);
  return enemy;
}

// Builds the enemy from a rig that already exists instead of having the system choose one by id
// alone.
CharacterBase* BattleField::InitEnemyInstance(int id, CharacterSetup* rig, Engine::Transform* t, bool isBoss) {
  GamePlaySystem* gp = system.get();
  CharacterBase* enemy = gp ? gp->CreateEnemy(id, rig, isBoss) : nullptr;
  if (enemy) PlaceCharacter(enemy, t);
  return enemy;
}

CharacterBase* BattleField::CreateCharacterInstance_SpawnPoint(const SpawnPoint& point) {
  // Points of any other party create nothing here.
  if (point.entityParty != EntityParty::Enemy) return nullptr;
  // With an override the enemy stands where that rig stands, and the point's own spawnTransform is
  // not used.
  if (CharacterSetup* rig = point.spawnCharacterOverride.get())
    return InitEnemyInstance(point.spawnCharacterID, rig, rig->transform(), false);
  return CreateEnemyInstance(point.spawnCharacterID, point.spawnTransform.get(), false);
}

void BattleField::SetupEnemyPreset() {
  GamePlaySystem* gp = system.get();
  const auto setting = gp ? gp->gameSetting : nullptr;
  // A preset id of zero or less means that no preset enemy is wanted.
  if (!setting || setting->enemyPresetID <= 0) return;
  CharacterSetup* rig = setting->enemySetupOverride.get();
  // An inactive rig also counts as no preset, so it can be switched off in the scene.
  if (!rig || !rig->gameObject()->activeInHierarchy()) return;
  CharacterBase* enemy = InitEnemyInstance(setting->enemyPresetID, rig, rig->transform(), false);
  if (enemy && setting->disablePresetAI) DisablePresetAI(enemy);
}

void BattleField::DisablePresetAI(CharacterBase* enemy) {
  // Replaces the tree by an empty one; the component itself stays on the enemy.
  if (auto* tree = enemy->GetComponent<Engine::BehaviorTree>())
    tree->SetExternalTree(std::shared_ptr<const Engine::Bt::TreeDefinition>());
}

// ------------------------------------------------------------------ spots and spawners

void BattleField::SetupBattleSpots(const Data::StageData& stageData) {
  maxKeySpotCount = 0;
  completedKeySpotCount = 0;
  // The counts and the set of completed spots start afresh together, since SpotEndReport compares
  // them.
  completedKeySpots_.clear();
  const StagePtr stage = stage_;

  // The first entry of an id wins.
  std::map<int, int> entryById;
  for (int i = 0; i < static_cast<int>(stageData.spotList.size()); ++i) {
    const Data::SpotData& entry = stageData.spotList[i];
    // A repeated id that is not a key spot is dropped without a message; only a lost key spot is
    // worth an error.
    if (entryById.emplace(entry.battleFieldLinkedSpotID, i).second) continue;
    if (entry.isKeySpot)
      Engine::Log::Error("Stage " + std::to_string(stageData.id) + ": key spot " +
                         std::to_string(entry.battleFieldLinkedSpotID) + " is listed twice; the later entry is not played");
  }

  for (int index = 0; index < static_cast<int>(battleSpotList.size()); ++index) {
    BattleSpot* spot = battleSpotList[index].get();
    if (!spot || !spot->gameObject()->activeSelf()) continue;
    // The first spot in the list with an id is registered and later ones are switched off. Entries
    // of an earlier set-up count too, so InternalReset has to come before another one.
    if (runtimeBattleSpotDict.contains(spot->spotID)) {
      spot->gameObject()->SetActive(false);
      continue;
    }
    auto it = entryById.find(spot->spotID);
    // A spot the stage does not list is left as it is and not registered.
    if (it == entryById.end()) continue;
    spot->gameObject()->SetActive(true);
    spot->Setup(this);
    // The spot holds its data through the stage record.
    const Data::SpotData* entry = &stageData.spotList[it->second];
    // When the record is the one held in stage_, the pointer refers to the entry but shares
    // ownership of the whole record, which keeps the entry valid. For any other record the entry
    // is copied.
    BattleSpot::SpotPtr data = stage && stage.get() == &stageData ? BattleSpot::SpotPtr(stage, entry)
                                                                   : std::make_shared<Data::SpotData>(*entry);
    spot->SetupRuntimeData(index, std::move(data));
    runtimeBattleSpotDict[spot->spotID] = spot;
    if (entry->isKeySpot) {
      // Ends up as the last key spot in list order.
      lastKeyBattleSpot = spot;
      // Counts key spots found in the field, not those listed: with 1, 2 and 3 listed and only 1
      // and 2 present, two completions end the stage and 3 is logged below.
      ++maxKeySpotCount;
    }
  }

  for (const auto& [id, i] : entryById) {
    if (!stageData.spotList[i].isKeySpot || runtimeBattleSpotDict.contains(id)) continue;
    Engine::Log::Error("Stage " + std::to_string(stageData.id) + ": key spot " + std::to_string(id) +
                       " has no battle spot in " + gameObject()->name());
  }
  if (maxKeySpotCount == 0)
    Engine::Log::Warning("Stage " + std::to_string(stageData.id) + " has no key spot in " + gameObject()->name() +
                         "; it ends only by time or defeat");
}

void BattleField::SetupSpawner() {
  // Walks a copy because SpawnAll may change the list.
  const std::vector<Engine::Ref<CharacterSpawner>> spawners = spawnerList;
  for (const auto& spawner : spawners) {
    // Spawners that are switched off are neither bound to this field nor fired.
    if (!spawner || !spawner->gameObject()->activeSelf()) continue;
    spawner->Setup(this);
    if (spawner->spawnCondition == SpawnerBase::SpawnCondition::OnLoad) spawner->SpawnAll();
  }
}

void BattleField::RunOnLoadBattleSpots() {
  Engine::Log::Info("RunOnLoadBattleSpots: " + std::to_string(runtimeBattleSpotDict.size()));
  // A copy, since starting a spot may change the map.
  const auto spots = runtimeBattleSpotDict;
  for (const auto& [id, spot] : spots)
    if (spot && spot->spawnCondition == SpawnerBase::SpawnCondition::OnLoad) spot->StartSpotBattle();
}

void BattleField::OnDieReport(EntityBase* victim) {
  // Spots may react by destroying the victim; once the reference is empty, the remaining spots are
  // not told.
  const Engine::Ref<EntityBase> keep(victim);
  const std::vector<Engine::Ref<BattleSpot>> spots = battleSpotList;
  for (const auto& spot : spots)
    if (spot && keep) spot->OnDieReport(victim);
}

void BattleField::SpotEndReport(BattleSpot* spot) {
  if (!spot || !spot->data() || !spot->data()->isKeySpot) return;
  // Each registered key spot counts once.
  auto registered = runtimeBattleSpotDict.find(spot->spotID);
  // The id must lead to this very spot, so a duplicate or a spot from before a reset does not
  // count.
  if (registered == runtimeBattleSpotDict.end() || registered->second.get() != spot) return;
  // The insert fails for a spot that has already reported, so ending twice does not bring the
  // stage's end closer.
  if (!completedKeySpots_.insert(spot).second) return;
  ++completedKeySpotCount;
  // Equality is met once per set-up, as each registered key spot adds one: with two key spots the
  // second report ends the field.
  if (completedKeySpotCount == maxKeySpotCount)
    if (GamePlaySystem* gp = system.get()) gp->BattleFieldEndReport(this);
}

// Forgets the spots' runtime state, but keeps the lists of spots and spawners for the next set-up.
void BattleField::InternalReset() {
  runtimeBattleSpotDict.clear();
  completedKeySpots_.clear();
  maxKeySpotCount = 0;
  completedKeySpotCount = 0;
  for (const auto& spot : battleSpotList)
    if (spot) spot->ForgetRuntimeData();
  // Stopped as well, or a waiting routine would go on to set up and start spots after the reset.
  if (bakeRoutine_) {
    StopCoroutine(bakeRoutine_);
    bakeRoutine_ = {};
  }
}

void BattleField::Kill() {
  // Skips an object already marked for destruction, so calling this twice is harmless.
  if (gameObject() && !gameObject()->IsDestroyPending()) Engine::Destroy(gameObject());
}

}  // namespace Ravik::GamePlay
