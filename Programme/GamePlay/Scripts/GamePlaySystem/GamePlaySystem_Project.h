#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "GeneralModule/ResourceInfo/ResourceInfoAttribute.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/BattleRecord.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/RuntimeAbilitySystem.h"
#include "combat/GamePlay/Scripts/Core/GamePlayOption.h"
#include "engine/anim/HeadLookAt.h"
#include "combat/GamePlay/Scripts/Character/Animation/AnimationEventReceiver.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "engine/templates/EventList.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/BattleFlowHost.h"

namespace Data {
class CharacterData;
class RuntimeAbilityData;
class TheaterData;
}  // namespace Data

namespace Ravik::GamePlay {

class BattlePortal;
class OrbitCameraController;
class StageEndPortal;
class SupporterControl;

// The game's run on the battle core: characters levelled from the player's records and the
// theater, stage after stage with ability picks and portals, victory, defeat with revives,
// giving up, the battle record and the run's analytics.
class GamePlaySystem_Project : public GamePlaySystem {
 public:
  using Extends = Engine::Extends<GamePlaySystem_Project, GamePlaySystem>;
  RESOURCE_INFO(GamePlaySystem_Project, {RavikCommon::ResourceIdentifier::GamePlaySystem, "GamePlay/GamePlaySystem"})

  class Setting_Project : public Setting {
   public:
    struct SupporterPreset {
      int characterID = 0;
      int skillID = 0;
    };
    int playerCharacterLV = 0;
    int enemyLV = 0;
    float characterHpGrow = 0;
    float characterAtkGrow = 0;
    float characterDefGrow = 0;
    std::vector<SupporterPreset> supporterDataList;

    // The runtime data's theater of theaterID, else the last theater entered; may be null.
    std::shared_ptr<Data::TheaterData> TheaterData() const;
  };

  // Moments of the run's once-only analytics events.
  enum class OnceEvent {
    TutorialSceneLoaded,
    PickAbilityStarted,
    PickAbilityEnded,
    TutorialVictoryStarted,
    TheaterBattleWin,
    TutorialVictoryCompleted,
    GameOverFirstShown,
    TheaterConfirmDefeat,
    TheaterFirstRevive,
    GameOverBackToMain,
  };

  static constexpr float PortalGap = 3.0f;
  static constexpr float KillCamWaitTime = 2.0f;
  static constexpr std::string_view PP_TutorialSeen = "TutorialSeen";
  static constexpr int MinEnemyLevel = 1;
  static constexpr int MaxEnemyLevel = 999;

  std::unique_ptr<RuntimeAbilitySystem> runtimeAbilitySystem;
  std::vector<Engine::Ref<BattlePortal>> portalList;
  Engine::Ref<StageEndPortal> stageEndSpot;
  std::shared_ptr<BattleRecord> battleRecord;
  long long apiCallTimestamp = 0;
  std::vector<int> tutorialSeen;
  bool afterFirstBonusRoom = false;
  bool isGiveUp = false;

  Setting_Project* GameSetting() const { return dynamic_cast<Setting_Project*>(gameSetting.get()); }
  std::shared_ptr<Data::TheaterData> Theater() const;
  OrbitCameraController* CameraController() const;
  static GamePlaySystem_Project* GetProjectInstance() { return dynamic_cast<GamePlaySystem_Project*>(GetInstance()); }

  // ---- overrides
  void Setup(std::shared_ptr<Setting> setting, std::vector<StagePtr> stageDataList,
             std::function<void()> onGamePlaySystemReady) override;
  void SetupBattleField(int id, StagePtr stageData) override;
  void OnAllPlayerCharacterCreated(const CharacterMap& players) override;
  void GoNextBattleField() override;
  void OnBattleFieldReady() override;
  void OnCharacterDataCreated(int id, const std::shared_ptr<Data::CharacterDataBase>& characterData,
                              EntityParty party) override;
  void BattleWin() override;
  void BattleDefeated() override;
  void BattleTimeIsUp() override;
  void GiveUp() override;
  void ResolveDamageInfoReport(DamageInfo* damageInfo) override;
  void OnPlayerCharacterDie(CharacterBase* cc) override;
  void OnEnemyDie(CharacterBase* enemy) override;
  void OnDamageDealed(DamageInfo* damageInfo) override;
  // After the first player character: one hidden supporter per preset of the setting.
  void OnCharacterSetuped(CharacterBase* mainCharacter) override;

  // ---- supporters, by character id
  std::map<int, Engine::Ref<SupporterControl>> supporterDict;
  // A new hidden supporter of that character under the space root; null when one exists or the
  // character cannot be made.
  SupporterControl* CreateSupporter(int id);
  // The supporter of that character plays the skill beside the current player character.
  void PlaySupporterSkill(int characterID, int skillID);

  // ---- the run
  void UpdateRuntimeSetting();
  void ShowCurrentCharacterTutorial(bool autoResumePause);
  void ShowCharacterTutorial(int instanceID, bool autoResumePause);
  void CreateMapNavigation(Engine::Transform*) {}
  void RemoveMapNavigation(Engine::Transform*) {}
  void OrbitLookAt(Engine::Transform* targetT, float orbitLasting, float delay, bool forceReleaseTargetLock);
  // onNothingOffered runs in place of the extra callback when there was nothing to pick.
  void PickRuntimeAbility(std::function<void(const Data::RuntimeAbilityData&)> onAbilityPicked_Extra,
                          std::function<void()> onNothingOffered = {});
  void PickStageAbility_Recursive(int remainCoint, std::function<void()> onExit);
  void OnPortalReached(BattlePortal* portal, CharacterBase* enterPlayer);
  void StageClear(std::function<void()> onNextStageExist);
  void SetupBattlePortal();
  // A stage end portal that starts in the battlefield: set up with OnPortalReached, and the
  // camera turned to it unless way points come first.
  void SetupStageEndSpot(StageEndPortal* endSpot);
  static Engine::Vector3 GetBattlePortalPosition(const BattleField* bf, int index);
  void BattleDefeatUIQuick();
  void TestBuildGameEnd();
  void Retry() {}
  void CheckAndShowTutorial(CharacterBase*) {}

  // The enemy level rule: the theater's level, moved by the remote difficulty and scaled by the
  // stage reached, kept within MinEnemyLevel..MaxEnemyLevel.
  static int EnemyLevel(const Data::TheaterData& theater, int stageIndex);
  // round-half-even(stageIndex x 0.1): the stage scaling of the enemy level.
  static int StageScaling(int stageIndex);
  // Sends the moment's design event when its guard (default -1) is negative, then sets it to 1.
  void SendOnce(OnceEvent moment) const;

  // The player's target lock: the game's player control's own, else the plain flag and camera.
  static void ForceReleaseTargetLock(CharacterBase* c);
  static void ForceApplyTargetLock(CharacterBase* c);

 private:
  void ApplyEnemyLevel(Data::CharacterData& data, const Data::TheaterData& theater) const;
  void BackHome(float wait, bool deleteRecord, bool fromDefeatView);
  void ConfirmDefeat();
  void Revive();
  void QuickConfirmDefeat();
  void OfferReviveOrConfirm(std::function<void()> confirm, std::function<void()> revive);
  void FinishVictory(BattleFlowHost::ResultPtr result);
  bool IsDaily() const;
  std::string TheaterID() const override { return gameSetting ? gameSetting->theaterID : std::string(); }
};

// The game's battle tuning: the target marker template the player control places on targets.
class GamePlayOption_Project : public GamePlayOption {
 public:
  using Extends = Engine::Extends<GamePlayOption_Project, GamePlayOption>;
  std::string targetPie;

  template <class V>
  void VisitFields(V& v) {
    GamePlayOption::VisitFields(v);
    v("targetPie", targetPie);
  }
};

// The game's rig extension: what the rig runs when the run's first battlefield is ready, and
// the head look-at that follows the aim target.
class CharacterSetupEx_Project : public CharacterSetupExBase {
 public:
  using Extends = Engine::Extends<CharacterSetupEx_Project, CharacterSetupExBase>;
  Engine::EventList OnFirstBattleReadyCallback;
  Engine::Ref<Engine::HeadLookAt> headLookAt;

  template <class V>
  void VisitFields(V& v) {
    CharacterSetupExBase::VisitFields(v);
    v("OnFirstBattleReadyCallback", OnFirstBattleReadyCallback);
    v("headLookAt", headLookAt);
  }
};

// The game's animation-event receiver; nothing of its own yet.
class AnimationEventReceiver_Project : public AnimationEventReceiver {
 public:
  using Extends = Engine::Extends<AnimationEventReceiver_Project, AnimationEventReceiver>;
};

}  // namespace Ravik::GamePlay
