#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "combat/GamePlay/Scripts/Character/HitBox/AttackInfo.h"
#include "combat/GamePlay/Scripts/Core/IGamePlayEventListener.h"
#include "combat/GamePlay/Scripts/Entity/GamePlayEnum.h"
#include "engine/assets/AssetHandle.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace Data {
class BattlefieldData;
class CharacterDataBase;
class StageData;
class WaveData;
}  // namespace Data

namespace Engine {
class Camera;
class Scene;
}

namespace Ravik::GamePlay {

class BattleField;
class BattleSpot;
class BattleSystem;
class CameraSystem;
class CharacterBase;
class CharacterSetup;
class DamageInfo;
class EntityBase;
class GamePlayEventHandlerBase;
class GamePlayOption;
class GamePlaySystemSetup;
class HitBox;
class HurtBox;
class InterruptControlBase;
class SceneObject;

// The battle's central component; one instance while a battle runs. It sets the battle up from
// a Setting and a list of stages, builds each stage's battlefield (loading its scene when it has
// one), drives the per-frame loop and the battle timer, keeps the registry of everything that
// fights, delivers the battle reports and tears the battle down.
//
// Player characters and enemies are held as CharacterBase: their controls live in a higher layer
// and reach the battle system through CharacterBase's virtual operations.
class GamePlaySystem : public Engine::Component {
 public:
  using Extends = Engine::Extends<GamePlaySystem, Engine::Component>;
  using IGamePlayEventListener = Ravik::GamePlay::IGamePlayEventListener;
  using StagePtr = std::shared_ptr<const Data::StageData>;
  using EntityList = std::vector<Engine::Ref<EntityBase>>;
  using CharacterMap = std::map<int, Engine::Ref<CharacterBase>>;  // by instance id = creation order

  // A battle's start parameters.
  class Setting {
   public:
    struct CharacterPreset {
      int characterID = 0;
      std::vector<int> skillList;
    };

    virtual ~Setting() = default;

    bool isDevelopment = false;
    std::string theaterID;
    std::string battleID;
    float timeAttackCount = 0;  // above 0: a time-attack battle of this many seconds
    std::vector<int> characterIDList{1};
    Engine::Ref<Engine::Component> baseCamera;
    Engine::Ref<BattleField> battleField;  // a battlefield already in the scene
    Engine::Ref<CharacterSetup> characterSetupOverride;
    int enemyPresetID = 0;
    Engine::Ref<CharacterSetup> enemySetupOverride;
    bool disablePresetAI = false;

    static std::shared_ptr<Setting> CreateDefault();
  };

  static constexpr std::string_view AddressableProfileName = "GamePlay";
  static constexpr std::string_view DefaultBattleSystemSignature = "Ravik.GamePlay.BattleSystem";
  // Controls added to character rigs unless the rig names its own class.
  static constexpr std::string_view DefaultPlayerControlSignature = "Ravik.GamePlay.CharacterControl";
  static constexpr std::string_view DefaultNPCControlSignature = "Ravik.GamePlay.NPCControl";
  static constexpr float DieChangeCharacterWaitTime = 1.5f;

  GamePlaySystem();
  ~GamePlaySystem() override;

  // ---- fields
  Engine::Ref<GamePlaySystemSetup> rig;
  std::vector<IGamePlayEventListener*> eventListenerList;
  std::unique_ptr<BattleSystem> battleSystem;
  std::shared_ptr<Setting> gameSetting;
  bool battleTimeCountRecording = false;
  float battleTimeCount = 0;
  bool isTimeAttackBattle = false;
  int currentStageIndex = 0;
  std::string loadedScenePath;
  std::function<void()> OnSceneLoadComplete;
  std::function<void()> OnSceneUnloadComplete;
  Engine::Event<> OnGamePlaySystemReady;
  Engine::Event<> OnGamePlaySystemReadyExtra;
  Engine::Event<> OnGamePlayUpdate;
  Engine::Event<CharacterBase*> OnPlayerChanged;

  // Registry.
  Engine::Ref<CharacterBase> character;
  CharacterMap playerDict;
  CharacterMap enemyDict;
  CharacterMap allyDict;
  CharacterMap neutralCharacterDict;
  std::shared_ptr<EntityList> sceneObjectList = std::make_shared<EntityList>();
  EntityList orderedAllEntityList;
  std::vector<Engine::Ref<CharacterBase>> corpseList;
  int objectInstanceID = 0;
  bool isAutoChangeCharacterPending = false;

  // The current battlefield has become ready.
  static bool battleFieldReady;

  // ---- properties
  static GamePlaySystem* GetInstance() { return instance.get(); }
  static bool ShouldUpdate();
  static void SetShouldUpdate(bool value);
  // This system's own update switch.
  bool IsUpdating() const { return shouldUpdate_; }

  BattleField* battleField() const;
  void SetBattleField(BattleField* value);
  const std::vector<StagePtr>& stageDataList() const { return stageDataList_; }
  void SetStageDataList(std::vector<StagePtr> value) { stageDataList_ = std::move(value); }
  int StageID_WhenSetup() const { return stageIDWhenSetup_; }
  std::string StageKey_WhenSetup() const;
  // The additively loaded battlefield scene while it is loaded, else null.
  Engine::Scene* loadedScene() const;
  bool IsGamePlaySystemReady() const { return isGamePlaySystemReady_; }

  GamePlayOption* option() const;
  GamePlayEventHandlerBase* eventHandler() const;
  Engine::Component* cameraVolume() const;
  Engine::Transform* spaceRoot() const;
  CameraSystem* cameraSystem() const;
  // The camera system's battle base camera; none without a camera system.
  Engine::Camera* MainCam() const;
  // The camera world-space battle canvases face: also the battle base camera.
  Engine::Camera* GamePlayUICam() const { return MainCam(); }
  // The player character's aim target changed: the camera controller follows.
  void LockAimTarget(EntityBase* aimTarget);
  void UnlockAimTarget();

  // Switches the battle view's control area off at the battle's end; the battle screens
  // install it.
  static std::function<void()> disableBattleViewControlArea;

  // ---- per-frame event
  Engine::Event<>::Token AddUpdateEvent(std::function<void()> action);
  void RemoveUpdateEvent(Engine::Event<>::Token token);
  // Empties the per-frame event (the argument is not used).
  void ClearUpdateEvent(Engine::Event<>::Token = 0);

  // ---- set-up and life cycle
  virtual void Setup(std::shared_ptr<Setting> setting, std::vector<StagePtr> stageDataList,
                     std::function<void()> onGamePlaySystemReady);
  void SetupBattleSystem(const std::string& battleSystemOverride);
  virtual void SetupBattleField(int id, StagePtr stageData);
  void SetupBattleField(BattleField* bf, StagePtr stageData);
  virtual void OnAllPlayerCharacterCreated(const CharacterMap& players) {}
  virtual void GoNextBattleField();
  virtual void OnBattleFieldReady();
  // The theater of a game battle; the core's own battles have none.
  virtual std::string TheaterID() const { return {}; }
  void ClearCurrentBattleField(bool noDestroy);
  void LoadScene(const std::string& sceneName, std::function<void()> onComplete);
  void UnloadScene(Engine::Scene* current, std::function<void()> onComplete);

  // ---- creation and registration
  int GetObjectInstanceID() { return ++objectInstanceID; }
  CharacterBase* CreatePlayer(int id, CharacterSetup* setupOverride);
  virtual CharacterSetup* CreateCharacterHollow(int id, std::shared_ptr<Data::CharacterDataBase>& characterData);
  virtual void OnCharacterDataCreated(int id, const std::shared_ptr<Data::CharacterDataBase>& characterData,
                                      EntityParty party);
  virtual void ReviveAll();
  virtual void OnCharacterSetuped(CharacterBase* mainCharacter) {}
  CharacterBase* CreateEnemy(int id, bool isBoss);
  CharacterBase* CreateEnemy(int id, CharacterSetup* rig, bool isBoss);
  CharacterBase* CreateEnemy(std::shared_ptr<Data::CharacterDataBase> characterData, CharacterSetup* rig,
                             bool isBoss);
  // Appends the scene object and returns the next instance id, which its own set-up takes.
  int RegisterSceneObject(EntityBase* sceneObject);
  void UnRegisterSceneObject(EntityBase* sceneObject);

  // ---- end operations
  virtual void BattleEnd();
  virtual void BattleWin();
  virtual void BattleDefeated();
  virtual void BattleTimeIsUp();
  virtual void GiveUp();

  // ---- queries
  std::vector<CharacterBase*> GetAllCharacter() const;
  // A new list of the party's characters; the registry's own scene-object list for
  // SceneObject; null for any other value.
  std::shared_ptr<EntityList> GetEntityList(EntityParty iff) const;
  EntityList GetEntityList(const std::vector<EntityParty>& iffList) const;
  EntityList GetEntityList(EntityPartyMask mask) const;
  EntityList GetTargetableList(EntityParty iff) const;
  EntityList GetTargetableList(const std::vector<EntityParty>& iffList) const;
  EntityList GetOrderedEntityList(const std::vector<EntityParty>& iffList, bool isTargetable) const;

  // ---- hits
  // A hit box's owner hit a hurt box's owner: the character path of the battle system (then
  // OnDamageDealed) for a character victim, the scene-object path otherwise; nothing without
  // a character attacker.
  void ResolveBattle(EntityBase* attacker, EntityBase* victim, const AttackInfoPtr& attackInfo, HitBox* sControl,
                     HurtBox* mControl);

  // ---- character reports
  void BornReport(EntityBase* entity);
  void DieReport(EntityBase* entity, DamageInfo* damageInfo);
  void OffStageReport(EntityBase* entity);
  void EnterAttackPhaseReport(CharacterBase* npc, EntityBase* victim);
  void ExitAttackPhaseReport(CharacterBase* npc, EntityBase* victim);
  void CorpseCollectReport(CharacterBase* corpse);
  void RemoveEntityFromAllList(EntityBase* entity);

  // ---- player switching
  void ChangePlayerCharacter(int instanceID);
  virtual void PlayerChanged(CharacterBase* cc);
  virtual void OnPlayerCharacterDie(CharacterBase* cc) {}
  virtual void OnEnemyDie(CharacterBase* enemy) {}
  virtual void OnDamageDealed(DamageInfo* damageInfo) {}

  // ---- listeners and battle reports
  void RegisterEventListener(IGamePlayEventListener* listener);
  void UnRegisterEventListener(IGamePlayEventListener* listener);
  void ClearAllEventListener();

  void SpotStartReport(BattleSpot* spot);
  void SpotEndReport(BattleSpot* spot);
  void WaveStartReport(const Data::WaveData* waveData, const std::vector<int>& enemyInstanceIDList);
  void BossWaveReport(const Data::WaveData* waveData, const std::vector<int>& bossInstanceIDList);
  void BossKillReport(CharacterBase* boss);
  void EnemyKillReport(CharacterBase* enemy);
  void SpotLastKillReport(CharacterBase* character);
  void WaveLastKillReport(CharacterBase* character);
  void BattleFieldEndReport(BattleField* battleField);
  void BattleWinReport();
  void BattleDefeatedReport();
  void ReviveAllReport();
  void InterruptControlTriggerReport(CharacterBase* character, InterruptControlBase* interrupt);
  void InterruptControlResetReport(CharacterBase* character, InterruptControlBase* interrupt);
  virtual void ResolveDamageInfoReport(DamageInfo* damageInfo);

  // Tears the battle down: battlefield, loaded scene, this object, the pools and the "GamePlay"
  // asset profile.
  virtual void Kill();

  // Creation makes this the current instance.
  void Awake() override;
  // The battle frame.
  void Update() override;
  void OnDestroy() override;

 protected:
  static Engine::Ref<GamePlaySystem> instance;
  bool shouldUpdate_ = false;

 private:
  void BuildBattleField(std::shared_ptr<const Data::BattlefieldData> record, StagePtr stageData, bool loadScene);
  // Delivers one report: the rig's event handler first, then the listeners registered when
  // the report began, in registration order.
  template <class HandlerFn, class ListenerFn>
  void Report(HandlerFn&& toHandler, ListenerFn&& toListener);
  CharacterBase* AddControl(CharacterSetup* rig, const std::string& className, std::string_view defaultName);
  std::shared_ptr<Data::CharacterDataBase> CopyCharacterRecord(int id) const;
  void RunSceneCompletion(bool unload);

  Engine::Ref<BattleField> battleField_;
  std::vector<StagePtr> stageDataList_;
  int stageIDWhenSetup_ = 0;
  bool isGamePlaySystemReady_ = false;
  Engine::AssetHandle sceneLoadHandle_;
  int loadedSceneHandle_ = 0;  // the world's handle of the loaded scene; 0 for none
  std::map<int, Engine::Event<>::Token> skillCDRefreshTokens_;  // off-stage players by instance id
};

}  // namespace Ravik::GamePlay
