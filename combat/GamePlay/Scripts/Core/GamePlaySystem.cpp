/*
 * Runs a battle from set-up to teardown: it creates the players, builds one battlefield per stage,
 * keeps the battle clock and ends in victory, defeat or giving up. Setup leads through a
 * SetupBattleField overload to OnBattleFieldReady, directly or after a scene has been unloaded or
 * loaded; GoNextBattleField repeats that path for the next stage. Asynchronous steps hold a weak
 * reference to the system and their continuations sit in two member slots, so Kill can cancel
 * them. The static battleFieldReady is true only between a ready step and the next clearing or
 * Kill.
 */
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"

#include <algorithm>
#include <typeindex>
#include <unordered_set>

#include "GeneralModule/Scripts/CoroutineReceiver.h"
#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "combat/GamePlay/Data/BattlefieldData.h"
#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Data/StageData.h"
#include "combat/GamePlay/Scripts/Battlefield/BattleField.h"
#include "combat/GamePlay/Scripts/Camera/CameraSystem.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "combat/GamePlay/Scripts/Core/BattleSystem.h"
#include "combat/GamePlay/Scripts/Core/GamePlayEventHandlerBase.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystemSetup.h"
#include "combat/GamePlay/Scripts/Entity/ITargetable.h"
#include "combat/GamePlay/Scripts/Scene/SceneEventController.h"
#include "combat/GamePlay/Scripts/Utils/ObjectPool/ObjectInstancePool.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneLoader.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Volume.h"

namespace Ravik::GamePlay {

using RavikCommon::CoroutineReceiver;
using RavikCommon::ResourcesController;

// A Ref: a destroyed system reads as no instance.
Engine::Ref<GamePlaySystem> GamePlaySystem::instance;
bool GamePlaySystem::battleFieldReady = false;
std::function<void()> GamePlaySystem::disableBattleViewControlArea;

namespace {
// The initializer of this constant registers a callback that puts the plain statics back to their
// starting values. The instance needs no entry, since its reference empties by itself.
const bool g_registered = [] {
  Engine::Singletons::Register([] {
    GamePlaySystem::battleFieldReady = false;
    GamePlaySystem::disableBattleViewControlArea = nullptr;
  });
  return true;
}();
}  // namespace

std::shared_ptr<GamePlaySystem::Setting> GamePlaySystem::Setting::CreateDefault() {
  auto setting = std::make_shared<Setting>();
  setting->theaterID.clear();
  // One player, character 1, so a battle started without settings still has someone to control.
  setting->characterIDList = {1};
  return setting;
}

GamePlaySystem::GamePlaySystem() = default;
GamePlaySystem::~GamePlaySystem() = default;

// ------------------------------------------------------------------ properties

bool GamePlaySystem::ShouldUpdate() {
  GamePlaySystem* system = GetInstance();
  // Without a system the answer is true, so code that asks outside a battle is not paused; the
  // setter does nothing in that case.
  return !system || system->shouldUpdate_;
}

void GamePlaySystem::SetShouldUpdate(bool value) {
  if (GamePlaySystem* system = GetInstance()) system->shouldUpdate_ = value;
}

BattleField* GamePlaySystem::battleField() const { return battleField_.get(); }
void GamePlaySystem::SetBattleField(BattleField* value) { battleField_ = value; }

std::string GamePlaySystem::StageKey_WhenSetup() const {
  // The index equals the list size once the last stage has been passed, so the upper bound is
  // needed here; the result is then an empty key.
  if (currentStageIndex < 0 || currentStageIndex >= static_cast<int>(stageDataList_.size())) return {};
  const StagePtr& stage = stageDataList_[currentStageIndex];
  return stage ? stage->key : std::string();
}

Engine::Scene* GamePlaySystem::loadedScene() const {
  // The scene is found again by handle on each call instead of being kept as a pointer, so an
  // unloaded scene can't leave a dangling one. Handle 0 means no scene, and a scene still loading
  // counts as none.
  if (loadedSceneHandle_ == 0 || !gameObject()) return nullptr;
  Engine::World& world = gameObject()->world();
  for (int i = 0; i < world.sceneCount(); ++i) {
    Engine::Scene* scene = world.GetSceneAt(i);
    if (scene && scene->handle() == loadedSceneHandle_ && scene->isLoaded()) return scene;
  }
  return nullptr;
}

GamePlayOption* GamePlaySystem::option() const { return rig ? rig->option.get() : nullptr; }

GamePlayEventHandlerBase* GamePlaySystem::eventHandler() const {
  if (!rig) return nullptr;
  // The search runs only while the rig has no handler; what it finds is stored in the rig for
  // later calls. Null means no rig, or no handler below it.
  if (!rig->eventHandler && rig->gameObject()) {
    // A rig made from a template finds its handler among its own objects.
    rig->eventHandler = rig->gameObject()->GetComponentInChildren<GamePlayEventHandlerBase>(true);
  }
  return rig->eventHandler.get();
}

Engine::Component* GamePlaySystem::cameraVolume() const { return rig ? rig->cameraVolume.get() : nullptr; }

Engine::Transform* GamePlaySystem::spaceRoot() const { return rig ? rig->spaceRoot.get() : nullptr; }

CameraSystem* GamePlaySystem::cameraSystem() const {
  if (!rig) return nullptr;
  if (!rig->cameraSystem && rig->gameObject())
    rig->cameraSystem = rig->gameObject()->GetComponentInChildren<CameraSystem>(true);
  return rig->cameraSystem.get();
}

Engine::Camera* GamePlaySystem::MainCam() const {
  CameraSystem* cs = cameraSystem();
  return cs ? cs->gamePlayBaseCamera.get() : nullptr;
}

void GamePlaySystem::LockAimTarget(EntityBase* aimTarget) {
  CameraSystem* cs = cameraSystem();
  if (cs && cs->cameraController) cs->cameraController->OnLockAimTarget(aimTarget);
}

void GamePlaySystem::UnlockAimTarget() {
  CameraSystem* cs = cameraSystem();
  if (cs && cs->cameraController) cs->cameraController->OnUnlockAimTarget();
}

// ------------------------------------------------------------------ per-frame event

Engine::Event<>::Token GamePlaySystem::AddUpdateEvent(std::function<void()> action) {
  return OnGamePlayUpdate.Subscribe(std::move(action));
}

void GamePlaySystem::RemoveUpdateEvent(Engine::Event<>::Token token) { OnGamePlayUpdate.Unsubscribe(token); }

void GamePlaySystem::ClearUpdateEvent(Engine::Event<>::Token) { OnGamePlayUpdate.Clear(); }

// ------------------------------------------------------------------ life cycle

void GamePlaySystem::Awake() { instance = Engine::Ref<GamePlaySystem>(this); }

void GamePlaySystem::OnDestroy() {
  // Clears the static only if it still points here, so a system destroyed late doesn't wipe out a
  // newer one that has taken its place.
  if (instance.get() == this) instance.reset();
}

void GamePlaySystem::Setup(std::shared_ptr<Setting> setting, std::vector<StagePtr> stages,
                           std::function<void()> onGamePlaySystemReady) {
  if (!setting) setting = Setting::CreateDefault();
  gameSetting = setting;
  SetStageDataList(std::move(stages));
  currentStageIndex = 0;

  // A positive count makes the battle a countdown starting from that value; otherwise Update
  // counts elapsed time upwards.
  if (setting->timeAttackCount > 0) {
    isTimeAttackBattle = true;
    battleTimeCount = setting->timeAttackCount;
  }

  const Engine::Ref<GamePlaySystem> self(this);
  // Starts with a fresh event, so subscribers of an earlier Setup don't run again. The lambdas
  // hold a weak reference because the ready step may come after an asynchronous scene load, when
  // the system can be gone.
  OnGamePlaySystemReady = Engine::Event<>();
  OnGamePlaySystemReady += [self] {
    if (self) self->isGamePlaySystemReady_ = true;
  };
  if (onGamePlaySystemReady) OnGamePlaySystemReady += std::move(onGamePlaySystemReady);

  ObjectPool::ObjectInstancePool::GetInstance();

  if (CameraSystem* cs = cameraSystem()) cs->SetupBaseCamera(dynamic_cast<Engine::Camera*>(setting->baseCamera.get()));

  SetupBattleSystem(rig ? rig->battleSystemOverride : std::string());

  const std::vector<int> ids = setting->characterIDList;
  for (size_t i = 0; i < ids.size(); ++i) {
    // Only the first character in the list gets the set-up override. It also stays visible, while
    // the others are reserves.
    CharacterBase* created = CreatePlayer(ids[i], i == 0 ? setting->characterSetupOverride.get() : nullptr);
    if (!created || i == 0) continue;
    // Reserve members finish their set-up, then hide after their first frame.
    created->disposableLateUpdateActionList.push_back([ref = Engine::Ref<CharacterBase>(created)] {
      if (ref) ref->gameObject()->SetActive(false);
    });
  }
  OnAllPlayerCharacterCreated(playerDict);

  // The handler comes after the players because an event handler may bind to the system's current
  // character in its Setup, as the engine event handler does.
  if (GamePlayEventHandlerBase* handler = eventHandler())
    handler->Setup(this);
  else
    Engine::Log::Error("[GamePlaySystem] the battle rig has no event handler");

  if (CameraSystem* cs = cameraSystem()) {
    cs->SetSystem(this);
    if (cs->cameraController) cs->cameraController->Setup(this);
  }

  // Subscribed before the battlefield is set up, since that call can reach OnBattleFieldReady at
  // once and empty the list; a later subscription would miss it. With an enemy override, the first
  // enemy whose data id equals enemyPresetID is reported as a boss wave without wave data. The
  // loop stops there, so one enemy at most is announced.
  OnGamePlaySystemReady += [self] {
    if (!self) return;
    self->shouldUpdate_ = true;
    const std::shared_ptr<Setting>& s = self->gameSetting;
    if (!s || !s->enemySetupOverride) return;
    for (const auto& [id, enemy] : self->enemyDict) {
      if (enemy && enemy->characterData && enemy->characterData->id == s->enemyPresetID) {
        self->BossWaveReport(nullptr, {id});
        break;
      }
    }
  };

  const StagePtr first = stageDataList_.empty() ? nullptr : stageDataList_.front();
  // A battlefield given in the settings takes precedence over the stage's own and works without
  // stages; the stage passed along is then null.
  if (setting->battleField) {
    SetupBattleField(setting->battleField.get(), first);
    return;
  }
  if (!first) {
    Engine::Log::Error("[GamePlaySystem] Setup needs at least one stage");
    return;
  }
  SetupBattleField(first->battleFieldID, first);
}

void GamePlaySystem::SetupBattleSystem(const std::string& battleSystemOverride) {
  std::string name = battleSystemOverride;
  // The name is checked before creation, so an unknown override is logged and falls back to the
  // default class instead of leaving the battle without a system.
  if (!name.empty() && !Engine::ClassRegistry::Find(name)) {
    Engine::Log::Error("[GamePlaySystem] BattleSystem Override: " + name +
                       " is not found! Fallback to base implementation");
    name.clear();
  }
  if (name.empty()) name = DefaultBattleSystemSignature;
  battleSystem = Engine::ClassRegistry::Create<BattleSystem>(name);
  if (battleSystem) battleSystem->gpSystem = this;
}

void GamePlaySystem::SetupBattleField(int id, StagePtr stageData) {
  stageIDWhenSetup_ = stageData ? stageData->id : 0;
  if (gameSetting && gameSetting->battleField) {
    SetupBattleField(gameSetting->battleField.get(), std::move(stageData));
    return;
  }
  // The old battlefield goes before the new row is looked up, so a missing row leaves no
  // battlefield and the ready step doesn't run.
  if (battleField_) ClearCurrentBattleField(false);

  std::shared_ptr<Data::BattlefieldData> record;
  if (auto db = Game::RuntimeData::GetDatabase()) db->BattlefieldDataDict().TryGetValue(id, record);
  if (!record) {
    Engine::Log::Error("[GamePlaySystem] no battlefield row " + std::to_string(id));
    return;
  }
  const bool haveLoadScene = !record->loadSceneName.empty();
  Engine::Scene* current = loadedScene();
  // Two stages in a row with the same scene name keep the scene loaded and replace only the
  // battlefield object. A different name, or no name at all, unloads the current scene first.
  const bool sceneCanReuse = current && haveLoadScene && record->loadSceneName == loadedScenePath;
  if (!current || sceneCanReuse) {
    // The last argument asks for a load only if the row names a scene that isn't already there.
    // With scene A loaded and A wanted it is false; with nothing loaded and A wanted it is true.
    BuildBattleField(record, std::move(stageData), haveLoadScene && !sceneCanReuse);
    return;
  }
  const Engine::Ref<GamePlaySystem> self(this);
  UnloadScene(current, [self, record, stageData, haveLoadScene] {
    if (self) self->BuildBattleField(record, stageData, haveLoadScene);
  });
}

void GamePlaySystem::BuildBattleField(std::shared_ptr<const Data::BattlefieldData> record, StagePtr stageData,
                                      bool loadScene) {
  BattleField* bf = ResourcesController::CreateAddressable<BattleField>(record->resourcePath, spaceRoot());
  if (!bf) {
    Engine::Log::Error("[GamePlaySystem] battlefield " + std::to_string(record->id) + ": no BattleField at \"" +
                       record->resourcePath + "\"");
    return;
  }
  battleField_ = bf;
  // The battlefield is set up before its scene is requested, and the ready step follows only once
  // the scene load has ended, whether it succeeded or failed.
  bf->Setup(this, stageData);

  if (!record->loadVolumeProfilePath.empty()) {
    auto* volume = dynamic_cast<Engine::Volume*>(cameraVolume());
    if (Engine::Resources::Load(record->loadVolumeProfilePath) && volume)
      volume->SetProfile(std::make_shared<Engine::VolumeProfile>(record->loadVolumeProfilePath));
  }

  if (!loadScene) {
    OnBattleFieldReady();
    return;
  }
  const Engine::Ref<GamePlaySystem> self(this);
  LoadScene(record->loadSceneName, [self] {
    if (self) self->OnBattleFieldReady();
  });
}

void GamePlaySystem::SetupBattleField(BattleField* bf, StagePtr stageData) {
  // The object comes from outside and may be the very one in use, so clearing resets it rather
  // than destroying it. No scene is involved on this path, and the ready step runs before the call
  // returns.
  if (battleField_) ClearCurrentBattleField(true);
  battleField_ = bf;
  if (!bf) return;
  Engine::Transform* t = bf->transform();
  t->SetParent(spaceRoot(), false);
  t->SetLocalPosition(Engine::Vector3(0, 0, 0));
  t->SetLocalRotation(Engine::Quaternion::identity());
  t->SetLocalScale(Engine::Vector3(1, 1, 1));
  bf->Setup(this, std::move(stageData));
  OnBattleFieldReady();
}

void GamePlaySystem::LoadScene(const std::string& sceneName, std::function<void()> onComplete) {
  loadedScenePath = sceneName;
  // Both the path and the completion are stored before the load starts, so they are in place
  // whenever it finishes.
  OnSceneLoadComplete = std::move(onComplete);
  sceneLoadHandle_ = Engine::SceneLoader::LoadSceneAsync(sceneName, true, 100);
  const Engine::Ref<GamePlaySystem> self(this);
  sceneLoadHandle_.OnCompleted([self, sceneName](Engine::AssetHandle& handle) {
    const bool ok = handle.Status() == Engine::AsyncOperationStatus::Succeeded;
    // Comparing handles tells this load from a later one: if Kill or another load has replaced the
    // stored handle, this result is unloaded or released and its continuation isn't run.
    if (!self || !(handle == self->sceneLoadHandle_)) {
      // Nobody waits for this scene any more (the battle was left meanwhile).
      if (ok) Engine::SceneLoader::UnloadSceneAsync(handle, true);
      else handle.Release();
      return;
    }
    if (ok) {
      Engine::Scene* scene = Engine::SceneLoader::SceneOf(handle);
      self->loadedSceneHandle_ = scene ? scene->handle() : 0;
      if (scene) Engine::SceneLoader::SetActiveScene(scene);
    } else {
      // The battle goes on as on a battlefield without a scene rather than waiting forever.
      Engine::Log::Error("[GamePlaySystem] battlefield scene \"" + sceneName +
                         "\" failed to load: " + handle.OperationException() + "; going on without it");
      // Forgetting the path and handle keeps a failed scene from being taken for a loaded one
      // later. RunSceneCompletion below still runs, so the battle gets its ready step.
      self->loadedScenePath.clear();
      self->sceneLoadHandle_ = Engine::AssetHandle();
      handle.Release();
    }
    self->RunSceneCompletion(false);
  });
}

void GamePlaySystem::UnloadScene(Engine::Scene* current, std::function<void()> onComplete) {
  OnSceneUnloadComplete = std::move(onComplete);
  Engine::AssetHandle op = sceneLoadHandle_.IsValid() ? Engine::SceneLoader::UnloadSceneAsync(sceneLoadHandle_, true)
                                                      : Engine::SceneLoader::UnloadSceneAsync(loadedScene());
  sceneLoadHandle_ = Engine::AssetHandle();
  // Set to 0 while the unload is still running, so loadedScene() already answers null and the
  // scene can't be picked for reuse.
  loadedSceneHandle_ = 0;
  const Engine::Ref<GamePlaySystem> self(this);
  op.OnCompleted([self](Engine::AssetHandle& handle) {
    if (handle.Status() != Engine::AsyncOperationStatus::Succeeded)
      Engine::Log::Warning("[GamePlaySystem] battlefield scene unload failed: " + handle.OperationException());
    Engine::Assets::ReleaseUnreferenced();
    // Runs after a failed unload too; otherwise the next battlefield would wait forever.
    if (self) self->RunSceneCompletion(true);
  });
}

void GamePlaySystem::RunSceneCompletion(bool unload) {
  const Engine::Ref<GamePlaySystem> self(this);
  CoroutineReceiver::Register(
      [self, unload] {
        if (!self) return;
        // The slot is read when the deferred call runs, not when it is registered, so clearing the
        // slots in Kill cancels a completion already queued.
        std::function<void()>& slot = unload ? self->OnSceneUnloadComplete : self->OnSceneLoadComplete;
        std::function<void()> done = std::move(slot);
        // Emptied before the call because the continuation may start another load or unload and
        // fill a slot again; clearing it afterwards would lose that new continuation. The system
        // is tested again below, since the continuation may also have ended it.
        slot = nullptr;
        if (done) done();
        // The loaded scene's ground hears that it is now a battlefield scene.
        if (!unload && self && self->loadedScene())
          if (SceneEventController* sceneEvents = SceneEventController::Instance()) sceneEvents->RunOnSceneLoaded();
      },
      0.1f, true);
}

void GamePlaySystem::ClearCurrentBattleField(bool noDestroy) {
  battleFieldReady = false;
  Engine::Transform* root = spaceRoot();

  // Iterates over a copy because the reset callback can change the dictionary, and tests the
  // reference again after the callback because the player may have been destroyed. Players and
  // allies are moved under the space root and hidden, not destroyed, so they carry over to the
  // next battlefield.
  const CharacterMap players = playerDict;
  for (const auto& [id, player] : players) {
    if (!player) continue;
    player->OnBattleFieldReset();
    if (!player) continue;
    player->transform()->SetParent(root);
    player->gameObject()->SetActive(false);
  }
  const CharacterMap allies = allyDict;
  for (const auto& [id, ally] : allies) {
    if (!ally) continue;
    ally->transform()->SetParent(root);
    ally->gameObject()->SetActive(false);
  }

  // Destruction waits for the end of the frame, so everything touched here stays readable.
  std::unordered_set<const EntityBase*> destroyed;
  // Enemies and neutral characters belong to one battlefield, so they are destroyed. Each map is
  // emptied before its characters go, so a lookup never finds one marked for destruction.
  for (CharacterMap* map : {&enemyDict, &neutralCharacterDict}) {
    const CharacterMap snapshot = *map;
    map->clear();
    for (const auto& [id, c] : snapshot) {
      if (!c) continue;
      destroyed.insert(c.get());
      Engine::Destroy(c->gameObject());
    }
  }
  // Destroyed characters still have live references until the end of the frame, so testing for
  // empty references alone would leave them in the ordered list; the set picks them out.
  std::erase_if(orderedAllEntityList, [&](const auto& ref) { return !ref || destroyed.contains(ref.get()); });

  const EntityList sceneObjects = *sceneObjectList;
  sceneObjectList->clear();
  for (const auto& so : sceneObjects)
    if (so) Engine::Destroy(so.get());
  const auto corpses = corpseList;
  corpseList.clear();
  for (const auto& corpse : corpses)
    if (corpse) Engine::Destroy(corpse.get());

  if (BattleField* bf = battleField_.get()) {
    // With noDestroy the battlefield is reset and stays referenced for the caller to replace or
    // set up again; otherwise it is killed and the reference dropped.
    if (noDestroy) {
      bf->InternalReset();
    } else {
      bf->Kill();
      battleField_.reset();
    }
  }
}

void GamePlaySystem::OnBattleFieldReady() {
  battleFieldReady = true;

  // Both lists run once, for the first battlefield.
  Engine::Event<> ready = std::move(OnGamePlaySystemReady);
  OnGamePlaySystemReady = Engine::Event<>();
  ready.Invoke();
  Engine::Event<> extra = std::move(OnGamePlaySystemReadyExtra);
  OnGamePlaySystemReadyExtra = Engine::Event<>();
  extra.Invoke();

  isAutoChangeCharacterPending = false;
  const CharacterMap players = playerDict;
  for (const auto& [id, player] : players)
    if (player) player->OnBattleFieldReady(battleField_.get());

  const bool hasStage = currentStageIndex >= 0 && currentStageIndex < static_cast<int>(stageDataList_.size()) &&
                        stageDataList_[currentStageIndex];
  // The clock runs only on stages that have battle spots; a stage without them, or no stage at
  // all, leaves the time unchanged.
  battleTimeCountRecording = hasStage && !stageDataList_[currentStageIndex]->spotList.empty();
  // Spots start last, once the ready callbacks and every player have been told about the
  // battlefield.
  if (BattleField* bf = battleField_.get()) bf->RunOnLoadBattleSpots();
}

void GamePlaySystem::GoNextBattleField() {
  ++currentStageIndex;
  // With three stages the index goes 0, 1, 2; the next call makes it 3, which is past the end and
  // wins the battle.
  if (currentStageIndex >= static_cast<int>(stageDataList_.size())) {
    BattleWin();
    return;
  }
  const StagePtr stage = stageDataList_[currentStageIndex];
  if (!stage) {
    Engine::Log::Error("[GamePlaySystem] stage " + std::to_string(currentStageIndex) + " is missing");
    return;
  }
  SetupBattleField(stage->battleFieldID, stage);
}

void GamePlaySystem::Update() {
  // A pause stops the subscribers and the battle clock alike.
  if (!shouldUpdate_) return;
  OnGamePlayUpdate.Invoke();
  if (!battleTimeCountRecording) return;
  const float dt = Engine::Time::deltaTime();
  if (isTimeAttackBattle) {
    battleTimeCount -= dt;
    // In a time attack, 0.01 left and a frame of 0.02 gives -0.01, which ends the battle.
    // Recording is switched off first, so the limit isn't reported again on the next frame.
    if (battleTimeCount <= 0) {
      battleTimeCountRecording = false;
      BattleTimeIsUp();
    }
  } else {
    battleTimeCount += dt;
  }
}

// ------------------------------------------------------------------ end operations

void GamePlaySystem::BattleEnd() {
  battleTimeCountRecording = false;
  if (disableBattleViewControlArea) disableBattleViewControlArea();
  const auto all = GetAllCharacter();
  // Weak references are taken before the loop, so a character destroyed while another is being
  // shut down is skipped instead of read.
  std::vector<Engine::Ref<CharacterBase>> refs(all.begin(), all.end());
  for (const auto& c : refs) {
    if (!c) continue;
    c->DisableAllHitBox();
    c->DisableAllHurtBox(-1);
    c->DisableControl();
  }
}

void GamePlaySystem::BattleWin() {
  BattleEnd();
  BattleWinReport();
}

void GamePlaySystem::BattleDefeated() {
  BattleEnd();
  BattleDefeatedReport();
}

void GamePlaySystem::BattleTimeIsUp() { BattleDefeated(); }

// Stops the fighting like the other endings, but reports neither victory nor defeat.
void GamePlaySystem::GiveUp() { BattleEnd(); }

void GamePlaySystem::ReviveAll() {
  // BattleEnd stopped the clock, so a revived battle has to start it again.
  battleTimeCountRecording = true;
  const CharacterMap players = playerDict;
  for (const auto& [id, player] : players)
    if (player) player->Revive();
  ReviveAllReport();
}

void GamePlaySystem::Kill() {
  // The camera is handed back to the scene's root camera before the rig that holds the camera
  // system is destroyed.
  if (CameraSystem* cs = cameraSystem()) cs->ResetBaseCamera(CameraSystem::SceneRootCamera());
  if (BattleField* bf = battleField_.get()) bf->Kill();
  battleField_.reset();
  // Without their continuations, scene operations that finish later can't build or start a
  // battlefield for this battle.
  OnSceneLoadComplete = nullptr;
  OnSceneUnloadComplete = nullptr;
  if (loadedScene()) Engine::SceneLoader::UnloadSceneAsync(sceneLoadHandle_, true);
  // A load still running is unloaded by its own completion, which finds no system.
  sceneLoadHandle_ = Engine::AssetHandle();
  loadedSceneHandle_ = 0;
  shouldUpdate_ = false;
  battleTimeCountRecording = false;
  if (gameObject() && !gameObject()->IsDestroyPending()) Engine::Destroy(gameObject());
  // Destruction waits for the end of the frame, so the static is cleared by hand; otherwise
  // GetInstance could still return the dying system until then.
  if (instance.get() == this) instance.reset();
  // The next battle's battlefield must wait for its own ready step.
  battleFieldReady = false;
  // The pool outlives the system, so its instances are cleared here before the battle's asset
  // profile is released.
  if (ObjectPool::ObjectInstancePool* pool = ObjectPool::ObjectInstancePool::instance.get()) pool->Clear();
  ResourcesController::AddressableManager::ReleaseProfile(AddressableProfileName);
}

}  // namespace Ravik::GamePlay
