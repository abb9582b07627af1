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
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "combat/GamePlay/Scripts/Core/BattleSystem.h"
#include "combat/GamePlay/Scripts/Core/GamePlayEventHandlerBase.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystemSetup.h"
#include "combat/GamePlay/Scripts/Entity/ITargetable.h"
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

namespace {
const bool g_registered = [] {
  Engine::Singletons::Register([] {
    GamePlaySystem::battleFieldReady = false;
  });
  return true;
}();

template <class List, class T>
void EraseEntity(List& list, const T* entity) {
  std::erase_if(list, [entity](const auto& ref) { return !ref || ref.get() == entity; });
}
}  // namespace

std::shared_ptr<GamePlaySystem::Setting> GamePlaySystem::Setting::CreateDefault() {
  auto setting = std::make_shared<Setting>();
  setting->theaterID.clear();
  setting->characterIDList = {1};
  return setting;
}

GamePlaySystem::GamePlaySystem() = default;
GamePlaySystem::~GamePlaySystem() = default;

// ------------------------------------------------------------------ properties

bool GamePlaySystem::ShouldUpdate() {
  GamePlaySystem* system = GetInstance();
  return !system || system->shouldUpdate_;
}

void GamePlaySystem::SetShouldUpdate(bool value) {
  if (GamePlaySystem* system = GetInstance()) system->shouldUpdate_ = value;
}

BattleField* GamePlaySystem::battleField() const { return battleField_.get(); }
void GamePlaySystem::SetBattleField(BattleField* value) { battleField_ = value; }

std::string GamePlaySystem::StageKey_WhenSetup() const {
  if (currentStageIndex < 0 || currentStageIndex >= static_cast<int>(stageDataList_.size())) return {};
  const StagePtr& stage = stageDataList_[currentStageIndex];
  return stage ? stage->key : std::string();
}

Engine::Scene* GamePlaySystem::loadedScene() const {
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
  if (!rig->eventHandler && rig->gameObject()) {
    // A rig made from a template finds its handler among its own objects.
    rig->eventHandler = rig->gameObject()->GetComponentInChildren<GamePlayEventHandlerBase>(true);
  }
  return rig->eventHandler.get();
}

Engine::Component* GamePlaySystem::cameraVolume() const { return rig ? rig->cameraVolume.get() : nullptr; }

Engine::Transform* GamePlaySystem::spaceRoot() const { return rig ? rig->spaceRoot.get() : nullptr; }

// ------------------------------------------------------------------ per-frame event

Engine::Event<>::Token GamePlaySystem::AddUpdateEvent(std::function<void()> action) {
  return OnGamePlayUpdate.Subscribe(std::move(action));
}

void GamePlaySystem::RemoveUpdateEvent(Engine::Event<>::Token token) { OnGamePlayUpdate.Unsubscribe(token); }

void GamePlaySystem::ClearUpdateEvent(Engine::Event<>::Token) { OnGamePlayUpdate.Clear(); }

// ------------------------------------------------------------------ life cycle

void GamePlaySystem::Awake() { instance = Engine::Ref<GamePlaySystem>(this); }

void GamePlaySystem::OnDestroy() {
  if (instance.get() == this) instance.reset();
}

void GamePlaySystem::Setup(std::shared_ptr<Setting> setting, std::vector<StagePtr> stages,
                           std::function<void()> onGamePlaySystemReady) {
  if (!setting) setting = Setting::CreateDefault();
  gameSetting = setting;
  SetStageDataList(std::move(stages));
  currentStageIndex = 0;

  if (setting->timeAttackCount > 0) {
    isTimeAttackBattle = true;
    battleTimeCount = setting->timeAttackCount;
  }

  const Engine::Ref<GamePlaySystem> self(this);
  OnGamePlaySystemReady = Engine::Event<>();
  OnGamePlaySystemReady += [self] {
    if (self) self->isGamePlaySystemReady_ = true;
  };
  if (onGamePlaySystemReady) OnGamePlaySystemReady += std::move(onGamePlaySystemReady);

  ObjectPool::ObjectInstancePool::GetInstance();

  SetupBattleSystem(rig ? rig->battleSystemOverride : std::string());

  const std::vector<int> ids = setting->characterIDList;
  for (size_t i = 0; i < ids.size(); ++i) {
    CharacterBase* created = CreatePlayer(ids[i], i == 0 ? setting->characterSetupOverride.get() : nullptr);
    if (!created || i == 0) continue;
    // Reserve members finish their set-up, then hide after their first frame.
    created->disposableLateUpdateActionList.push_back([ref = Engine::Ref<CharacterBase>(created)] {
      if (ref) ref->gameObject()->SetActive(false);
    });
  }
  OnAllPlayerCharacterCreated(playerDict);

  if (GamePlayEventHandlerBase* handler = eventHandler())
    handler->Setup(this);
  else
    Engine::Log::Error("[GamePlaySystem] the battle rig has no event handler");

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
  if (battleField_) ClearCurrentBattleField(false);

  std::shared_ptr<Data::BattlefieldData> record;
  if (auto db = Game::RuntimeData::GetDatabase()) db->BattlefieldDataDict().TryGetValue(id, record);
  if (!record) {
    Engine::Log::Error("[GamePlaySystem] no battlefield row " + std::to_string(id));
    return;
  }
  const bool haveLoadScene = !record->loadSceneName.empty();
  Engine::Scene* current = loadedScene();
  const bool sceneCanReuse = current && haveLoadScene && record->loadSceneName == loadedScenePath;
  if (!current || sceneCanReuse) {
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
  OnSceneLoadComplete = std::move(onComplete);
  sceneLoadHandle_ = Engine::SceneLoader::LoadSceneAsync(sceneName, true, 100);
  const Engine::Ref<GamePlaySystem> self(this);
  sceneLoadHandle_.OnCompleted([self, sceneName](Engine::AssetHandle& handle) {
    const bool ok = handle.Status() == Engine::AsyncOperationStatus::Succeeded;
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
  loadedSceneHandle_ = 0;
  const Engine::Ref<GamePlaySystem> self(this);
  op.OnCompleted([self](Engine::AssetHandle& handle) {
    if (handle.Status() != Engine::AsyncOperationStatus::Succeeded)
      Engine::Log::Warning("[GamePlaySystem] battlefield scene unload failed: " + handle.OperationException());
    Engine::Assets::ReleaseUnreferenced();
    if (self) self->RunSceneCompletion(true);
  });
}

void GamePlaySystem::RunSceneCompletion(bool unload) {
  const Engine::Ref<GamePlaySystem> self(this);
  CoroutineReceiver::Register(
      [self, unload] {
        if (!self) return;
        std::function<void()>& slot = unload ? self->OnSceneUnloadComplete : self->OnSceneLoadComplete;
        std::function<void()> done = std::move(slot);
        slot = nullptr;
        if (done) done();
      },
      0.1f, true);
}

void GamePlaySystem::ClearCurrentBattleField(bool noDestroy) {
  battleFieldReady = false;
  Engine::Transform* root = spaceRoot();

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
  for (CharacterMap* map : {&enemyDict, &neutralCharacterDict}) {
    const CharacterMap snapshot = *map;
    map->clear();
    for (const auto& [id, c] : snapshot) {
      if (!c) continue;
      destroyed.insert(c.get());
      Engine::Destroy(c->gameObject());
    }
  }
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
  battleTimeCountRecording = hasStage && !stageDataList_[currentStageIndex]->spotList.empty();
  if (BattleField* bf = battleField_.get()) bf->RunOnLoadBattleSpots();
}

void GamePlaySystem::GoNextBattleField() {
  ++currentStageIndex;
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
  if (!shouldUpdate_) return;
  OnGamePlayUpdate.Invoke();
  if (!battleTimeCountRecording) return;
  const float dt = Engine::Time::deltaTime();
  if (isTimeAttackBattle) {
    battleTimeCount -= dt;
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
  const auto all = GetAllCharacter();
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

void GamePlaySystem::GiveUp() { BattleEnd(); }

void GamePlaySystem::ReviveAll() {
  battleTimeCountRecording = true;
  const CharacterMap players = playerDict;
  for (const auto& [id, player] : players)
    if (player) player->Revive();
  ReviveAllReport();
}

void GamePlaySystem::Kill() {
  if (BattleField* bf = battleField_.get()) bf->Kill();
  battleField_.reset();
  OnSceneLoadComplete = nullptr;
  OnSceneUnloadComplete = nullptr;
  if (loadedScene()) Engine::SceneLoader::UnloadSceneAsync(sceneLoadHandle_, true);
  // A load still running is unloaded by its own completion, which finds no system.
  sceneLoadHandle_ = Engine::AssetHandle();
  loadedSceneHandle_ = 0;
  shouldUpdate_ = false;
  battleTimeCountRecording = false;
  if (gameObject() && !gameObject()->IsDestroyPending()) Engine::Destroy(gameObject());
  if (instance.get() == this) instance.reset();
  // The next battle's battlefield must wait for its own ready step.
  battleFieldReady = false;
  if (ObjectPool::ObjectInstancePool* pool = ObjectPool::ObjectInstancePool::instance.get()) pool->Clear();
  ResourcesController::AddressableManager::ReleaseProfile(AddressableProfileName);
}

// ------------------------------------------------------------------ creation

std::shared_ptr<Data::CharacterDataBase> GamePlaySystem::CopyCharacterRecord(int id) const {
  std::shared_ptr<Data::CharacterDataBase> row;
  if (auto db = Game::RuntimeData::GetDatabase()) db->CharacterDataDict().TryGetValue(id, row);
  return row ? row->Clone() : nullptr;
}

CharacterSetup* GamePlaySystem::CreateCharacterHollow(int id, std::shared_ptr<Data::CharacterDataBase>& characterData) {
  characterData = CopyCharacterRecord(id);
  if (!characterData) return nullptr;
  // Under the space root, so the battle's tear-down takes characters no battlefield holds.
  return ResourcesController::CreateAddressable<CharacterSetup>(characterData->resourcePath, spaceRoot());
}

void GamePlaySystem::OnCharacterDataCreated(int, const std::shared_ptr<Data::CharacterDataBase>& characterData,
                                            EntityParty) {
  if (characterData) characterData->SetupRuntime();
}

CharacterBase* GamePlaySystem::AddControl(CharacterSetup* characterRig, const std::string& className,
                                          std::string_view defaultName) {
  Engine::GameObject* go = characterRig->gameObject();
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
  if (!characterRig) {
    Engine::Log::Error("[GamePlaySystem] player character " + std::to_string(id) + " could not be created");
    return nullptr;
  }
  CharacterBase* c = AddControl(characterRig, characterRig->playerClassName, DefaultPlayerControlSignature);
  c->entityParty = EntityParty::Player;
  const int instanceID = GetObjectInstanceID();
  c->instanceID = instanceID;
  c->Setup(instanceID, data, characterRig, this);
  playerDict[instanceID] = c;
  orderedAllEntityList.emplace_back(c);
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
  if (!characterData || !characterRig) return nullptr;
  OnCharacterDataCreated(characterData->id, characterData, EntityParty::Enemy);
  CharacterBase* c = AddControl(characterRig, characterRig->npcClassName, DefaultNPCControlSignature);
  c->entityParty = EntityParty::Enemy;
  const int instanceID = GetObjectInstanceID();
  c->instanceID = instanceID;
  c->Setup(instanceID, characterData, characterRig, this);
  c->gameObject()->SetName(c->gameObject()->name() + " " + std::to_string(instanceID));
  enemyDict[instanceID] = c;
  orderedAllEntityList.emplace_back(c);
  return c;
}

int GamePlaySystem::RegisterSceneObject(EntityBase* sceneObject) {
  if (!sceneObject) return 0;
  sceneObjectList->emplace_back(sceneObject);
  return GetObjectInstanceID();
}

void GamePlaySystem::UnRegisterSceneObject(EntityBase* sceneObject) { EraseEntity(*sceneObjectList, sceneObject); }

// ------------------------------------------------------------------ queries

std::vector<CharacterBase*> GamePlaySystem::GetAllCharacter() const {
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
    case EntityParty::SceneObject: return sceneObjectList;
    default: return nullptr;
  }
  auto list = std::make_shared<EntityList>();
  for (const auto& [id, c] : *map)
    if (c) list->emplace_back(c.get());
  return list;
}

GamePlaySystem::EntityList GamePlaySystem::GetEntityList(const std::vector<EntityParty>& iffList) const {
  EntityList out;
  for (EntityParty party : iffList)
    if (auto list = GetEntityList(party)) out.insert(out.end(), list->begin(), list->end());
  return out;
}

GamePlaySystem::EntityList GamePlaySystem::GetEntityList(EntityPartyMask mask) const {
  std::vector<EntityParty> parties;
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
    for (const auto& e : *list)
      if (e && dynamic_cast<ITargetable*>(e.get()) && e->isActiveAndEnabled()) out.push_back(e);
  }
  return out;
}

GamePlaySystem::EntityList GamePlaySystem::GetOrderedEntityList(const std::vector<EntityParty>& iffList,
                                                                bool isTargetable) const {
  EntityList out;
  for (const auto& e : orderedAllEntityList) {
    if (!e) continue;
    if (std::find(iffList.begin(), iffList.end(), e->entityParty) == iffList.end()) continue;
    if (isTargetable && !dynamic_cast<ITargetable*>(e.get())) continue;
    out.push_back(e);
  }
  return out;
}

// ------------------------------------------------------------------ character reports

void GamePlaySystem::BornReport(EntityBase* entity) {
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

void GamePlaySystem::DieReport(EntityBase* entity, DamageInfo* damageInfo) {
  if (!entity) return;
  const Engine::Ref<GamePlaySystem> self(this);
  const Engine::Ref<EntityBase> victim(entity);
  const bool isPlayer = entity->entityParty == EntityParty::Player;
  if (!isPlayer) RemoveEntityFromAllList(entity);

  // Walked over a snapshot: a death can end the spot, the battlefield and the stage meanwhile.
  const auto all = GetAllCharacter();
  std::vector<Engine::Ref<CharacterBase>> snapshot(all.begin(), all.end());
  auto* dead = dynamic_cast<CharacterBase*>(entity);
  if (dead) {
    if (!isPlayer) corpseList.emplace_back(dead);
    EraseEntity(snapshot, dead);
  }
  for (const auto& c : snapshot)
    if (c && victim) c->OnDieReport(entity, damageInfo);
  if (!victim) return;

  if (dead && dead->entityParty == EntityParty::Enemy) OnEnemyDie(dead);

  if (isPlayer) {
    if (dead) OnPlayerCharacterDie(dead);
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
      isAutoChangeCharacterPending = true;
      CoroutineReceiver::Register(
          [self, next] {
            if (!self) return;
            self->isAutoChangeCharacterPending = false;
            self->ChangePlayerCharacter(next);
          },
          DieChangeCharacterWaitTime, false);
    }
  }

  if (victim)
    if (BattleField* bf = battleField_.get()) bf->OnDieReport(entity);
}

void GamePlaySystem::EnterAttackPhaseReport(CharacterBase* npc, EntityBase* victim) {
  if (auto* c = dynamic_cast<CharacterBase*>(victim)) c->OnEnterAttackPhaseReport(npc);
}

void GamePlaySystem::ExitAttackPhaseReport(CharacterBase* npc, EntityBase* victim) {
  if (auto* c = dynamic_cast<CharacterBase*>(victim)) c->OnExitAttackPhaseReport(npc);
}

void GamePlaySystem::CorpseCollectReport(CharacterBase* corpse) { EraseEntity(corpseList, corpse); }

void GamePlaySystem::RemoveEntityFromAllList(EntityBase* entity) {
  if (!entity) return;
  if (auto* c = dynamic_cast<CharacterBase*>(entity)) {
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
  if (target == current || target->IsOffStagePending() || target->IsDead() || isAutoChangeCharacterPending) return;

  const Engine::Ref<CharacterBase> targetRef(target);
  if (current) {
    const Engine::Ref<CharacterBase> currentRef(current);
    current->OnPlayerOffStage();
    OffStageReport(current);
    // Its cooldowns keep running while it is off stage.
    if (currentRef && !skillCDRefreshTokens_.contains(current->instanceID))
      skillCDRefreshTokens_[current->instanceID] = AddUpdateEvent([currentRef] {
        if (currentRef) currentRef->RefreshAllSkillCD();
      });
    if (!targetRef) return;
    if (currentRef) {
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
    RemoveUpdateEvent(token->second);
    skillCDRefreshTokens_.erase(token);
  }
  if (GamePlayEventHandlerBase* handler = eventHandler()) handler->OnControlCharacterChanged(target);
  character = target;
  PlayerChanged(target);
}

void GamePlaySystem::PlayerChanged(CharacterBase* cc) {
  if (!OnPlayerChanged.Empty()) OnPlayerChanged(cc);
}

// ------------------------------------------------------------------ listeners and reports

void GamePlaySystem::RegisterEventListener(IGamePlayEventListener* listener) {
  if (!listener) return;
  if (std::find(eventListenerList.begin(), eventListenerList.end(), listener) == eventListenerList.end())
    eventListenerList.push_back(listener);
}

void GamePlaySystem::UnRegisterEventListener(IGamePlayEventListener* listener) {
  std::erase(eventListenerList, listener);
}

void GamePlaySystem::ClearAllEventListener() { eventListenerList.clear(); }

template <class HandlerFn, class ListenerFn>
void GamePlaySystem::Report(HandlerFn&& toHandler, ListenerFn&& toListener) {
  const Engine::Ref<GamePlaySystem> self(this);
  if (GamePlayEventHandlerBase* handler = eventHandler()) toHandler(*handler);
  // Listeners added during the report wait for the next one; one removed meanwhile is skipped.
  const std::vector<IGamePlayEventListener*> listeners = eventListenerList;
  for (IGamePlayEventListener* listener : listeners) {
    if (!self) return;
    if (std::find(eventListenerList.begin(), eventListenerList.end(), listener) == eventListenerList.end()) continue;
    toListener(*listener);
  }
}

void GamePlaySystem::SpotStartReport(BattleSpot* spot) {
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
  Report([&](GamePlayEventHandlerBase& h) { h.ResolveDamageInfo(damageInfo); },
         [&](IGamePlayEventListener& l) { l.OnResolveDamageInfo(damageInfo); });
}

}  // namespace Ravik::GamePlay
