/*
 * Runs a battle from set-up to victory, defeat or giving up. Each stage goes through
 * SetupBattleField and OnBattleFieldReady; clearing it leads through StageClear, which raises
 * currentStageIndex, to the ability picks and the next field, or to BattleWin after the last
 * stage. A defeat leads to a revive offer or to its confirmation. Screens, covers and pausing go
 * through BattleFlowHost. Many steps finish in delayed callbacks, which hold an Engine::Ref to the
 * system and test it because the system may have been killed meanwhile.
 */
#include "Programme/GamePlay/Scripts/GamePlaySystem/GamePlaySystem_Project.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>

#include "GeneralModule/Scripts/CoroutineReceiver.h"
#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "Programme/GamePlay/Scripts/Character/Control/CharacterControl_Project.h"
#include "Programme/Core/Scripts/ItemData.h"
#include "Programme/Data/CharacterData.h"
#include "Programme/Data/CharacterServerData.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/Data/RuntimeAbilityData.h"
#include "Programme/Data/TheaterData.h"
#include "Programme/Data/UserData.h"
#include "Programme/Database/RuntimeDB_Project.h"
#include "Programme/GamePlay/Scripts/BattleObjectControl/BattlePortal.h"
#include "Programme/GamePlay/Scripts/BattleObjectControl/StageEndPortal.h"
#include "Programme/GamePlay/Scripts/BattleObjectControl/BattleSpot_Project.h"
#include "Programme/GamePlay/Scripts/CameraController/OrbitCameraController.h"
#include "Programme/GamePlay/Scripts/Character/Control/SupporterControl.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "combat/GamePlay/Data/StageData.h"
#include "combat/GamePlay/Scripts/Battlefield/AnalyticsTracking.h"
#include "combat/GamePlay/Scripts/Battlefield/BattleField.h"
#include "combat/GamePlay/Scripts/Camera/CameraSystem.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "combat/GamePlay/Scripts/Core/DamageInfo.h"
#include "combat/GamePlay/Scripts/Core/GAEvents.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/render/Volume.h"
#include "engine/services/RemoteConfig.h"
#include "engine/templates/TemplateData.h"

namespace Ravik::GamePlay {

using RavikCommon::CoroutineReceiver;
using RavikCommon::EditorDebug;
using TriggerTiming = Data::CharacterTheaterDialogueData::TriggerTiming;

namespace {

// The steps are compared by order as well as by equality: set-up accepts steps up to 4 and victory
// drops its wait below 6. Renumbering them changes those rules too.
constexpr int kEnterBattleStep = 1;
constexpr int kLeaveStageAndStartGachaStep = 4;
constexpr int kAddTeamStep = 6;
constexpr std::string_view kTutorialBattleID = "tutorial";

BattleFlowHost& Host() { return BattleFlowHost::Get(); }

bool InTutorial() { return TutorialStateSource::Get().IsInTutorial(); }
int TutorialStep() { return TutorialStateSource::Get().CurrentStep(); }

// Accepts the text only if all of it is one number: "12a", " 12" and "+12" return false. A partial
// match may still write to out ("12a" leaves 12), so callers have to test the result.
bool ParseInt(std::string_view text, long long& out) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

// Pieces that are not plain integers, or do not fit an int, are dropped without a message: "1,x,3"
// gives 1 and 3.
std::vector<int> ReadIntList(const std::string& text) {
  std::vector<int> out;
  std::stringstream in(text);
  std::string piece;
  while (std::getline(in, piece, ',')) {
    long long v = 0;
    if (ParseInt(piece, v) && v >= INT32_MIN && v <= INT32_MAX) out.push_back(static_cast<int>(v));
  }
  return out;
}

// Writes the three base stats and leaves lv alone; callers set the level themselves.
void ApplyStatus(Data::CharacterData& data, const Game::GameCommon::Status& status) {
  data.baseHP = status.HP;
  data.baseAttack = status.ATK;
  data.baseDefence = status.DEF;
}

// Takes a pointer to member so that one null check serves every growth field. Without game
// settings the growth is 0.
float GrowOr(float Data::GameSettingData::*field) {
  const Data::GameSettingDataPtr setting = Game::RuntimeData::Setting();
  return setting ? (*setting).*field : 0.0f;
}

// One row of the once-only analytics table.
struct OnceRow {
  GamePlaySystem_Project::OnceEvent moment;
  std::string_view guard;  // with theater: the middle part of "GA_<part>_<theater>"
  std::string_view event;  // with theater: the last part of "<theater>_<part>"
  bool withTheater;
};
// SendOnce stops at the first row that matches, so a moment needs exactly one row. BattleWin also
// reads the "GA_FirstVictoryStart" guard by its literal text, so a change to it here has to be
// made there too.
constexpr OnceRow kOnceTable[] = {
    {GamePlaySystem_Project::OnceEvent::TutorialSceneLoaded, "GA_tutorialStarted", "Tutorial_SceneLoaded", false},
    {GamePlaySystem_Project::OnceEvent::PickAbilityStarted, "GA_FirstPickAbiStart", "PickSkillView_First_Started", false},
    {GamePlaySystem_Project::OnceEvent::PickAbilityEnded, "GA_FirstPickAbiEnd", "PickSkillView_First_Ended", false},
    {GamePlaySystem_Project::OnceEvent::TutorialVictoryStarted, "GA_FirstVictoryStart", "VictoryView_First_Started",
     false},
    {GamePlaySystem_Project::OnceEvent::TheaterBattleWin, "BattleWin", "BattleWin", true},
    {GamePlaySystem_Project::OnceEvent::TutorialVictoryCompleted, "GA_FirstVictoryComplete", "VictoryView_First_Ended",
     false},
    {GamePlaySystem_Project::OnceEvent::GameOverFirstShown, "GA_GameOver_FirstShown", "GameOver_FirstShown", false},
    {GamePlaySystem_Project::OnceEvent::TheaterConfirmDefeat, "BattleConfirmDefeat", "BattleConfirmDefeat", true},
    {GamePlaySystem_Project::OnceEvent::TheaterFirstRevive, "FirstRevive", "FirstRevive", true},
    {GamePlaySystem_Project::OnceEvent::GameOverBackToMain, "GA_GameOver_BackToMain", "GameOver_BackToMain", false},
};

}  // namespace

// ------------------------------------------------------------------ setting and queries

std::shared_ptr<Data::TheaterData> GamePlaySystem_Project::Setting_Project::TheaterData() const {
  // An id that is set but not found is treated like an empty one: both fall back to the last
  // theater, which may itself be null.
  Game::RuntimeData& runtime = Game::RuntimeData::GetInstance();
  if (!theaterID.empty()) {
    Data::TheaterDataPtr found;
    if (runtime.theaterDict.TryGetValue(theaterID, found) && found) return found;
  }
  return runtime.lastTheater;
}

std::shared_ptr<Data::TheaterData> GamePlaySystem_Project::Theater() const {
  if (const Setting_Project* s = GameSetting()) return s->TheaterData();
  return Game::RuntimeData::GetInstance().lastTheater;
}

// Daily runs follow other end rules: defeat and time-up count as a win, and giving up is refused.
// With no theater the run is not daily.
bool GamePlaySystem_Project::IsDaily() const {
  const auto theater = Theater();
  return theater && theater->isDaily;
}

// Null when the battle has no camera system or uses another kind of controller, so callers test
// the result.
OrbitCameraController* GamePlaySystem_Project::CameraController() const {
  CameraSystem* cs = cameraSystem();
  return cs ? dynamic_cast<OrbitCameraController*>(cs->cameraController.get()) : nullptr;
}

// For a theater "T1", the TheaterBattleWin row gives the guard "GA_BattleWin_T1" and the event
// "T1_BattleWin", so that moment is counted per theater. Rows without a theater use their two
// strings as they stand.
void GamePlaySystem_Project::SendOnce(OnceEvent moment) const {
  for (const OnceRow& row : kOnceTable) {
    if (row.moment != moment) continue;
    if (!row.withTheater) {
      SendOnceOnDevice(row.guard, row.event);
    } else {
      const std::string theater = TheaterID();
      SendOnceOnDevice("GA_" + std::string(row.guard) + "_" + theater, theater + "_" + std::string(row.event));
    }
    return;
  }
}

// The project's own player control does its own release. For any other character the flag is
// cleared here, and the system-wide lock is dropped only if the character is the one the user
// controls.
void GamePlaySystem_Project::ForceReleaseTargetLock(CharacterBase* c) {
  if (!c) return;
  if (auto* player = dynamic_cast<CharacterControl_Project*>(c)) {
    player->ForceReleaseTargetLock();
    return;
  }
  c->isAimingLockOn = false;
  if (c->gpSystem && c->IsMe()) c->gpSystem->UnlockAimTarget();
}

void GamePlaySystem_Project::ForceApplyTargetLock(CharacterBase* c) {
  if (!c) return;
  if (auto* player = dynamic_cast<CharacterControl_Project*>(c)) {
    player->ForceApplyTargetLock();
    return;
  }
  // The flag is set even without an aiming target; the system-wide lock needs one.
  c->isAimingLockOn = true;
  if (c->gpSystem && c->IsMe() && c->aimingTarget) c->gpSystem->LockAimTarget(c->aimingTarget.get());
}

// ------------------------------------------------------------------ set-up

void GamePlaySystem_Project::Setup(std::shared_ptr<Setting> setting, std::vector<StagePtr> stages,
                                   std::function<void()> onGamePlaySystemReady) {
  if (Engine::PlayerPrefs::HasKey(PP_TutorialSeen))
    tutorialSeen = ReadIntList(Engine::PlayerPrefs::GetString(PP_TutorialSeen));
  isGiveUp = false;
  // A null setting is replaced by a default one, so the reads of setting below are valid.
  if (!setting) setting = std::make_shared<Setting_Project>();
  // A cleared record whose report failed waits for the home entry instead of being replaced.
  BattleRecord::SetAsideUnreported();

  // The list is moved into the base set-up on the next line, but the record still needs its length
  // and bosses, so a copy is kept.
  const std::vector<StagePtr> stageList = stages;
  GamePlaySystem::Setup(setting, std::move(stages), std::move(onGamePlaySystemReady));

  // Created once the base set-up has returned. Handlers elsewhere test battleRecord for null
  // before they write to it.
  battleRecord = std::make_shared<BattleRecord>();
  battleRecord->theaterID = setting->theaterID;
  battleRecord->totalStageAmount = static_cast<int>(stageList.size());
  for (size_t i = 0; i < stageList.size(); ++i)
    if (stageList[i] && stageList[i]->HasBoss()) battleRecord->midBossStageIndexList.push_back(static_cast<int>(i));
  battleRecord->battleID = setting->battleID;
  battleRecord->isTimeAttack = setting->timeAttackCount > 0;
  battleRecord->usedCharacterIDList = setting->characterIDList;
  // Saved at once, so a local record exists before the first stage has been completed.
  battleRecord->SaveToLocal();

  if (InTutorial() && TutorialStep() <= kLeaveStageAndStartGachaStep) SendOnce(OnceEvent::TutorialSceneLoaded);
  UpdateRuntimeSetting();
}

void GamePlaySystem_Project::UpdateRuntimeSetting() {
  if (!cameraSystem() || !MainCam()) return;
  if (Engine::Component* volume = cameraVolume()) volume->SetEnabled(Host().VisualEffectOn());
}

void GamePlaySystem_Project::OnAllPlayerCharacterCreated(const CharacterMap& players) {
  GamePlaySystem::OnAllPlayerCharacterCreated(players);
  // A repeated call keeps the existing ability system, and with it the abilities already picked
  // and its level.
  if (runtimeAbilitySystem) return;
  std::vector<CharacterBase*> list;
  for (const auto& [id, c] : players)
    if (c) list.push_back(c.get());
  runtimeAbilitySystem = RuntimeAbilitySystem::CreateInstance(list);
}

// ------------------------------------------------------------------ characters

int GamePlaySystem_Project::StageScaling(int stageIndex) {
  // Rounds to the nearest whole number and, in the default rounding mode, sends halves to the even
  // one: stage index 5 gives 0, 6 gives 1 and 15 gives 2.
  return static_cast<int>(std::nearbyint(static_cast<float>(stageIndex) * 0.1f));
}

// Adds the remote difficulty to the theater's level, then multiplies by the stage scale. With
// enemyLv 10, a remote value of "5" and stage index 10, the level is (10 + 5) * 2 = 30. Until the
// remote configuration is ready, the theater's level is used as it is.
int GamePlaySystem_Project::EnemyLevel(const Data::TheaterData& theater, int stageIndex) {
  long long level = theater.enemyLv;
  if (Engine::RemoteConfig::IsReady()) {
    const std::string key = theater.nameKey + "_Game_diff";
    const std::string text = Engine::RemoteConfig::GetValue(key, "0");
    // "0" is also the default for an absent key, and it skips the stage scale as well as the
    // addition. A value that cannot be parsed is different: it adds nothing but the scale still
    // applies.
    if (text != "0") {
      long long d = 0;
      // An integer as the service writes it: blanks around it and a leading "+" are allowed.
      std::string_view trimmed = text;
      while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.front()))) trimmed.remove_prefix(1);
      while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.back()))) trimmed.remove_suffix(1);
      // ParseInt rejects a leading "+", so one is removed here. "+-5" keeps its plus and therefore
      // fails instead of being read as -5.
      if (trimmed.size() > 1 && trimmed.front() == '+' && trimmed[1] != '-') trimmed.remove_prefix(1);
      if (ParseInt(trimmed, d)) {
        // Both terms fit in 64 bits: d is a long long, the level an int.
        level = (d > 0 && level > INT64_MAX - d) ? INT64_MAX : std::max<long long>(level + d, 1);
      } else {
        Engine::Log::Warning("[GamePlaySystem_Project] remote difficulty \"" + key + "\" is not a valid integer: \"" +
                             text + "\"");
      }
      const long long scale = 1 + StageScaling(stageIndex);
      // Dividing first shows whether the product would overflow, without computing it; a level
      // that is too large goes to the maximum and is clamped below.
      level = level > INT64_MAX / scale ? INT64_MAX : level * scale;
    }
  }
  // The warning reports the level before clamping, so a wrong remote value can be recognised in
  // the log.
  if (level < MinEnemyLevel || level > MaxEnemyLevel) {
    const long long kept = std::clamp<long long>(level, MinEnemyLevel, MaxEnemyLevel);
    Engine::Log::Warning("[GamePlaySystem_Project] enemy level " + std::to_string(level) + " of theater " + theater.id +
                         " is kept at " + std::to_string(kept));
    level = kept;
  }
  return static_cast<int>(level);
}

// The stats come from the computed level, while lv keeps the theater's own enemyLv. Rules that
// read lv, such as the level difference in posture damage, therefore do not see the remote or
// stage scaling.
void GamePlaySystem_Project::ApplyEnemyLevel(Data::CharacterData& data, const Data::TheaterData& theater) const {
  const int level = EnemyLevel(theater, currentStageIndex);
  ApplyStatus(data, data.GetLevelStatus_Simple(level, GrowOr(&Data::GameSettingData::characterGrowStatus_HP),
                                               GrowOr(&Data::GameSettingData::characterGrowStatus_ATK),
                                               GrowOr(&Data::GameSettingData::characterGrowStatus_DEF)));
  data.lv = theater.enemyLv;
  data.baseBuffList.insert(data.baseBuffList.end(), theater.enemyBuffList.begin(), theater.enemyBuffList.end());
}

void GamePlaySystem_Project::OnCharacterDataCreated(int id, const std::shared_ptr<Data::CharacterDataBase>& characterData,
                                                    EntityParty party) {
  auto* data = dynamic_cast<Data::CharacterData*>(characterData.get());
  const Setting_Project* setting = GameSetting();
  const bool development = gameSetting && gameSetting->isDevelopment;
  // Development runs and the tutorial battle take the level from the battle setting; the other
  // branch uses the player's inventory and the theater.
  if (development || TutorialStep() == kEnterBattleStep) {
    int level = 0;
    if (setting && party == EntityParty::Player) level = setting->playerCharacterLV;
    if (setting && party == EntityParty::Enemy) level = setting->enemyLV;
    // The level stays 0 without a setting, so setting is known to be non-null inside this block.
    // Level 1 keeps the base stats of the data.
    if (level > 1 && data) {
      const Game::GameCommon::Status status =
          development ? data->GetLevelStatus_Simple(level, setting->characterHpGrow, setting->characterAtkGrow,
                                                    setting->characterDefGrow)
                      : data->GetLevelStatus_Simple(level, GrowOr(&Data::GameSettingData::characterGrowStatus_HP),
                                                    GrowOr(&Data::GameSettingData::characterGrowStatus_ATK),
                                                    GrowOr(&Data::GameSettingData::characterGrowStatus_DEF));
      ApplyStatus(*data, status);
      data->lv = level;
    }
  } else if (characterData) {
    const auto theater = Theater();
    const auto owned = Game::RuntimeData::Inventory()->CharacterDict();
    // The inventory is keyed by an item id built from the item type and the character id, so the
    // bare id would not be found.
    const auto found = owned.find(Data::ItemData::GetStackableItemID(Game::GameEnum::ItemType::Character, id));
    if (found != owned.end() && found->second) {
      Game::GameCommon::Status status;
      std::vector<std::string> buffs;
      std::vector<std::shared_ptr<Data::SubAttributeInfoData>> subAttributes;
      found->second->GetFinalStatus(status, buffs, subAttributes);
      characterData->baseHP = status.HP;
      characterData->baseAttack = status.ATK;
      characterData->baseDefence = status.DEF;
      characterData->lv = found->second->Level();
      if (data) {
        data->baseBuffList.insert(data->baseBuffList.end(), buffs.begin(), buffs.end());
        std::vector<std::string> abilityBuffs;
        if (auto db = Game::RuntimeData::GetDatabase<Game::RuntimeDB_Project>()) {
          // Turns the base abilities, stored as text ids, into buff keys. Ids that do not parse or
          // have no row are skipped, and a buff key shared by several abilities is added once.
          for (const std::string& text : data->baseAbilityList) {
            long long abilityID = 0;
            std::shared_ptr<Data::RuntimeAbilityData> row;
            if (!ParseInt(text, abilityID) || abilityID < INT32_MIN || abilityID > INT32_MAX) continue;
            if (!db->RuntimeAbilityDataDict().TryGetValue(static_cast<int>(abilityID), row) || !row) continue;
            if (std::find(abilityBuffs.begin(), abilityBuffs.end(), row->buffKey) == abilityBuffs.end())
              abilityBuffs.push_back(row->buffKey);
          }
        }
        data->baseBuffList.insert(data->baseBuffList.end(), abilityBuffs.begin(), abilityBuffs.end());
        data->subAttributeBuffList.insert(data->subAttributeBuffList.end(), subAttributes.begin(), subAttributes.end());
        if (theater)
          data->baseBuffList.insert(data->baseBuffList.end(), theater->playerBuffList.begin(),
                                    theater->playerBuffList.end());
      }
      EditorDebug::Log(characterData->key + ": HP " + std::to_string(status.HP) + " ATK " + std::to_string(status.ATK) +
                       " DEF " + std::to_string(status.DEF));
    }
    // A theater level of 1 or less leaves the enemy's stats as they are, and the remote difficulty
    // is not read at all in that case.
    if (party == EntityParty::Enemy && theater && theater->enemyLv > 1 && data) ApplyEnemyLevel(*data, *theater);
  }
  // The base call comes last so that it receives the final stats, level and buff lists.
  GamePlaySystem::OnCharacterDataCreated(id, characterData, party);
}

// ------------------------------------------------------------------ battlefields

void GamePlaySystem_Project::SetupBattleField(int id, StagePtr stageData) {
  if (Host().IsBattleViewCurrent()) {
    Host().DisableControlArea();
    Host().StartLoadScene();
  }
  EditorDebug::Log("SetupBattleField()");
  // The first stage is set up at once. Later ones wait until the loading cover has faded in, so
  // the change of field happens behind it.
  if (currentStageIndex == 0) {
    GamePlaySystem::SetupBattleField(id, std::move(stageData));
    return;
  }
  const Engine::Ref<GamePlaySystem_Project> self(this);
  Host().FadeInLoadingCover(0.4f, [self, id, stageData] {
    if (!self) return;
    // Assets of the previous field that nothing refers to any more are released before the next
    // field is set up, so the two need not be held together.
    Engine::Assets::ReleaseUnreferenced();
    self->GamePlaySystem::SetupBattleField(id, stageData);
  });
}

void GamePlaySystem_Project::OnBattleFieldReady() {
  GamePlaySystem::OnBattleFieldReady();
  EditorDebug::Log("OnBattleFieldReady()");
  const int stages = static_cast<int>(stageDataList().size());
  Host().ShowStageProgress(currentStageIndex + 1, stages);
  // Portals of the previous stage must be gone from the list before new ones are added, because
  // SetupBattlePortal aims the players at the first entry.
  for (const auto& portal : portalList)
    if (portal) Engine::Destroy(portal->gameObject());
  portalList.clear();
  stageEndSpot.reset();
  if (Host().IsBattleViewCurrent()) Host().EndLoadScene();

  const StagePtr stage =
      currentStageIndex >= 0 && currentStageIndex < stages ? stageDataList()[currentStageIndex] : nullptr;
  if (stage && !stage->spotList.empty()) {
    std::vector<int> ids;
    for (const Data::SpotData& spot : stage->spotList) {
      const std::vector<int> spotIDs = spot.GetAllEnemyIDList();
      ids.insert(ids.end(), spotIDs.begin(), spotIDs.end());
    }
    if (!ids.empty()) {
      // Fires for the first field that has enemies, which need not be stage 0. The flag is set
      // before the call so that later fields do not repeat the dialogue.
      if (!afterFirstBonusRoom) {
        afterFirstBonusRoom = true;
        Host().CheckDisplayDialogue(TriggerTiming::AfterFirstBonusRoom, nullptr);
      }
      // Spawning later finds the templates loaded.
      if (auto db = Game::RuntimeData::GetDatabase<Game::RuntimeDB_Project>()) {
        for (int id : ids) {
          std::shared_ptr<Data::CharacterData> row;
          if (db->TryGetCharacterData(id, row) && row)
            RavikCommon::ResourcesController::LoadAsset_Addressable<Engine::TemplateAsset>(row->resourcePath,
                                                                                          AddressableProfileName);
        }
      }
    }
  }

  // The ready callback belongs to the start of the battle, so it is limited to stage 0 and to a
  // rig with the project's extension.
  if (currentStageIndex == 0 && character && character->rig)
    if (auto* ex = dynamic_cast<CharacterSetupEx_Project*>(character->rig->setupEX.get()))
      ex->OnFirstBattleReadyCallback.Invoke();

  const Engine::Ref<GamePlaySystem_Project> self(this);
  // Runs after the cover has faded out, so the battlefield is fetched again and the system tested.
  // The progress display is taken from the first spot, and the character-change tutorial needs at
  // least two playable characters.
  Host().FadeOutLoadingCover(0, [self] {
    if (!self) return;
    BattleField* bf = self->battleField();
    if (bf && !bf->battleSpotList.empty())
      if (auto* spot = dynamic_cast<BattleSpot_Project*>(bf->battleSpotList.front().get())) spot->UpdateWaveProgressUI();
    if (self->playerDict.size() >= 2 && Host().IsBattleViewCurrent()) Host().ShowChangeCharacterTutorial();
  });
}

// Clears the stage, waits out the kill camera, offers one ability pick and then opens the portal.
// The pause button is disabled from the clear until the pick is over. After the last stage
// StageClear goes to BattleWin and none of this runs.
void GamePlaySystem_Project::GoNextBattleField() {
  const Engine::Ref<GamePlaySystem_Project> self(this);
  StageClear([self] {
    if (!self) return;
    if (Host().IsBattleViewCurrent()) Host().DisablePauseButton();
    CoroutineReceiver::Register(
        [self] {
          if (!self) return;
          self->PickStageAbility_Recursive(1, [self] {
            if (!self) return;
            Host().EnablePauseButton();
            self->SetupBattlePortal();
            // StageClear has already raised the index, so the stage just finished is one less:
            // after stage 0 the index is 1 and 0 is passed.
            Host().AdvanceStageProgress(self->currentStageIndex - 1);
            Host().UpdateCollectedCoinText();
          });
        },
        KillCamWaitTime, false);
  });
}

// The finished stage is recorded before the index moves on. With three stages, clearing index 2
// raises it to 3, which calls BattleWin; onNextStageExist is then dropped without being called.
void GamePlaySystem_Project::StageClear(std::function<void()> onNextStageExist) {
  if (battleRecord) battleRecord->RecordCompletedStage(StageID_WhenSetup());
  AnalyticsTracking::FirstTimeBattleTracking(AnalyticsTracking::FirstBattleEvent::FinishStageBattle, 0);
  ++currentStageIndex;
  if (currentStageIndex >= static_cast<int>(stageDataList().size())) {
    BattleWin();
    return;
  }
  if (onNextStageExist) onNextStageExist();
}

// ------------------------------------------------------------------ portals

Engine::Vector3 GamePlaySystem_Project::GetBattlePortalPosition(const BattleField* bf, int index) {
  if (!bf) return Engine::Vector3(0, 0, 0);
  const auto& ends = bf->endPointList;
  // An end point set for this index is used directly. Otherwise the position is worked out from an
  // anchor: the first end point, then the last key spot, then the battlefield itself.
  if (index >= 0 && index < static_cast<int>(ends.size()) && ends[index]) return ends[index]->position();
  const Engine::Transform* anchor = !ends.empty() && ends.front() ? ends.front().get() : nullptr;
  if (!anchor && bf->lastKeyBattleSpot) anchor = bf->lastKeyBattleSpot->transform();
  if (!anchor) anchor = bf->transform();
  if (index <= 0) return anchor->position();
  // Extra portals alternate to the two sides of the anchor with growing distance: index 1 is one
  // gap to the left, 2 one gap to the right, 3 two gaps to the left. The offset is turned with the
  // anchor's rotation.
  float x = std::ceil(static_cast<float>(index) * 0.5f) * PortalGap;
  if (index % 2 == 1) x = -x;
  return anchor->position() + anchor->rotation() * Engine::Vector3(x, 0, 0);
}

void GamePlaySystem_Project::SetupBattlePortal() {
  BattleField* bf = battleField();
  if (!bf) {
    Engine::Log::Error("[GamePlaySystem_Project] no battlefield to open a portal in");
    return;
  }
  BattlePortal* portal = BattlePortal::CreateInstace(bf->transform());
  if (!portal) {
    Engine::Log::Error("[GamePlaySystem_Project] the battle portal could not be made");
    return;
  }
  Engine::Vector3 position = GetBattlePortalPosition(bf, 0);
  int areaMask = Engine::NavMesh::AllAreas;
  // The search uses the areas the player's agent may walk on, so the portal is not snapped to
  // ground the player cannot enter. If nothing is found within 5 units, the unsnapped position is
  // kept.
  if (character && character->rig && character->rig->navMeshAgent) areaMask = character->rig->navMeshAgent->areaMask;
  Engine::NavMeshHit hit;
  if (Engine::NavMesh::SamplePosition(position, hit, 5.0f, areaMask)) position = hit.position;
  portal->transform()->SetPosition(position);
  const Engine::Ref<GamePlaySystem_Project> self(this);
  portal->Setup(this, [self](BattlePortal* p, CharacterBase* player) {
    if (self) self->OnPortalReached(p, player);
  });
  portalList.emplace_back(portal);
  // The lock on the last enemy is released before the players' aim is moved to the portal.
  ForceReleaseTargetLock(character.get());
  for (const auto& [id, player] : playerDict)
    if (player) player->aimingTarget = portalList.front().get();
}

void GamePlaySystem_Project::SetupStageEndSpot(StageEndPortal* endSpot) {
  if (!endSpot) return;
  stageEndSpot = endSpot;
  const Engine::Ref<GamePlaySystem_Project> self(this);
  endSpot->Setup(this, [self](BattlePortal* p, CharacterBase* player) {
    if (self) self->OnPortalReached(p, player);
  });
  // A hidden end spot is set up without turning the camera, so its position is not given away.
  // Otherwise the orbit takes 1 second and starts after 2.
  if (!endSpot->isHidingEndSpot) OrbitLookAt(endSpot->transform(), 1, 2, true);
}

// Serves both kinds of portal. An end portal clears the stage itself, then offers its picks and
// loads the next field. For an ordinary portal GoNextBattleField has already cleared the stage and
// raised the index, so the field at the current index is loaded directly.
void GamePlaySystem_Project::OnPortalReached(BattlePortal* portal, CharacterBase*) {
  for (const auto& [id, player] : playerDict)
    if (player) player->aimingTarget.reset();
  if (OrbitCameraController* camera = CameraController()) {
    camera->OnForceUnlockAimTarget();
    camera->ResetCameraOffSet();
  }
  if (auto* endPortal = dynamic_cast<StageEndPortal*>(portal)) {
    const Engine::Ref<GamePlaySystem_Project> self(this);
    const int picks = endPortal->abilityPickCount;
    // On the last stage StageClear ends in victory instead, so the picks of that end portal are
    // not offered.
    StageClear([self, picks] {
      if (!self) return;
      self->PickStageAbility_Recursive(picks, [self] {
        if (!self) return;
        const int count = static_cast<int>(self->stageDataList().size());
        const int index = self->currentStageIndex;
        if (index < 0 || index >= count || !self->stageDataList()[index]) return;
        const StagePtr next = self->stageDataList()[index];
        self->SetupBattleField(next->battleFieldID, next);
      });
    });
    return;
  }
  AnalyticsTracking::FirstTimeBattleTracking(AnalyticsTracking::FirstBattleEvent::EnterDoor, 0);
  const int stages = static_cast<int>(stageDataList().size());
  const StagePtr stage =
      currentStageIndex >= 0 && currentStageIndex < stages ? stageDataList()[currentStageIndex] : nullptr;
  if (!stage) {
    Engine::Log::Error("[GamePlaySystem_Project] a portal was reached with no stage " +
                       std::to_string(currentStageIndex) + " to go to");
    return;
  }
  SetupBattleField(stage->battleFieldID, stage);
}

// ------------------------------------------------------------------ ability picks

void GamePlaySystem_Project::PickRuntimeAbility(std::function<void(const Data::RuntimeAbilityData&)> onAbilityPicked_Extra,
                                                std::function<void()> onNothingOffered) {
  // Ends in one of the two callbacks for as long as the system exists: onAbilityPicked_Extra after
  // a pick, onNothingOffered when there is no ability system or the view returns null. Each of
  // these paths first resumes the game paused here.
  SendOnce(OnceEvent::PickAbilityStarted);
  // Paused before the view opens, so a view that answers at once leaves the game running.
  Host().PauseGame();
  if (!runtimeAbilitySystem) {
    Engine::Log::Warning("[GamePlaySystem_Project] no ability system: the pick is skipped");
    Host().ResumePauseGame();
    if (onNothingOffered) onNothingOffered();
    return;
  }
  const Engine::Ref<GamePlaySystem_Project> self(this);
  Host().ShowRollRuntimeAbility(*runtimeAbilitySystem, [self, onAbilityPicked_Extra,
                                                       onNothingOffered](const Data::RuntimeAbilityData* data) {
    if (!self) return;
    if (!data) {
      Host().ResumePauseGame();
      if (onNothingOffered) onNothingOffered();
      return;
    }
    // Copied so that the steps below do not depend on the view's pointer staying valid.
    const Data::RuntimeAbilityData picked = *data;
    if (InTutorial()) self->SendOnce(OnceEvent::PickAbilityEnded);
    self->runtimeAbilitySystem->Pick(picked);
    ++self->runtimeAbilitySystem->currentLevel;
    self->runtimeAbilitySystem->ApplyBuff(picked.buffKey);
    // The game is resumed before the extra callback because that callback may open the next pick,
    // which pauses again. In the other order this resume would undo the new pause.
    Host().ResumePauseGame();
    if (self->battleRecord) self->battleRecord->RecordRewardRuntimeAbility(self->StageID_WhenSetup(), {picked.id});
    if (onAbilityPicked_Extra) onAbilityPicked_Extra(picked);
  });
}

// Chains picks one after another: a count of 2 offers a pick, calls itself with 1, offers another,
// and at 0 calls onExit. A count of 0 or less calls onExit straight away.
void GamePlaySystem_Project::PickStageAbility_Recursive(int remainCoint, std::function<void()> onExit) {
  if (remainCoint <= 0) {
    if (onExit) onExit();
    return;
  }
  const Engine::Ref<GamePlaySystem_Project> self(this);
  auto next = [self, remainCoint, onExit] {
    if (self) self->PickStageAbility_Recursive(remainCoint - 1, onExit);
  };
  // The same continuation serves both outcomes, so a pick with nothing to offer uses up its turn
  // and the chain still reaches onExit.
  PickRuntimeAbility([next](const Data::RuntimeAbilityData&) { next(); }, next);
}

// ------------------------------------------------------------------ victory

void GamePlaySystem_Project::BattleWin() {
  GamePlaySystem::BattleWin();
  if (battleRecord) battleRecord->DebugPrint();
  const Engine::Ref<GamePlaySystem_Project> self(this);
  // Development runs send no report and show no result: the local record is deleted and the test
  // end screen follows after 2.3 seconds.
  if (gameSetting && gameSetting->isDevelopment) {
    CoroutineReceiver::Register(
        [self] {
          if (self) self->TestBuildGameEnd();
        },
        2.3f, false);
    BattleRecord::DeleteLocalRecord();
    return;
  }
  if (InTutorial()) {
    // Has to stay ahead of SendOnce, which works with the same guard. The pref is written only
    // while that guard has no value of 0 or more.
    if (Engine::PlayerPrefs::GetInt("GA_FirstVictoryStart", -1) < 0)
      Engine::PlayerPrefs::SetInt("GA_TutorialPlayerHPRemain", 1);
    SendOnce(OnceEvent::TutorialVictoryStarted);
  } else {
    SendOnce(OnceEvent::TheaterBattleWin);
  }
  if (battleRecord) {
    // Taken just before the report is sent, because FinishVictory measures from it how long the
    // answer took.
    apiCallTimestamp = Host().NowSeconds();
    const std::shared_ptr<BattleRecord> record = battleRecord;
    Host().SendBattleReport(*record, [self](BattleFlowHost::ResultPtr result) {
      if (self) self->FinishVictory(std::move(result));
    });
  } else {
    // Without a record there is nothing to report, so the battle closes straight to the menu.
    Host().FadeInLandmarkCover(0, [self] {
      if (!self) return;
      self->Kill();
      Host().BackGameMenu();
    });
  }
  // Done without waiting for the report's answer, so the win is noted even if that answer comes
  // late.
  Host().SetLastBattleWin(true);
  if (TutorialStep() == kEnterBattleStep) Host().SetTutorialStep(kLeaveStageAndStartGachaStep);
}

void GamePlaySystem_Project::FinishVictory(BattleFlowHost::ResultPtr result) {
  float wait = Host().NowSeconds() - apiCallTimestamp == 1 ? 1.0f : 2.0f;
  // Tutorial victories before the team step go on without the extra wait.
  if (InTutorial() && TutorialStep() < kAddTeamStep) wait = 0;
  const Engine::Ref<GamePlaySystem_Project> self(this);
  CoroutineReceiver::Register(
      [self, result] {
        if (!self) return;
        // Leaves the battle in one of two ways: the tutorial battle returns to the menu with no
        // result screen, while other battles show the server's result first. It is kept as a
        // function because it runs either from the victory cover or directly.
        auto leave = [self, result] {
          if (!self) return;
          if (self->gameSetting && self->gameSetting->battleID == kTutorialBattleID) {
            Host().FadeInLoadingCover(0, [self] {
              if (!self) return;
              self->SendOnce(OnceEvent::TutorialVictoryCompleted);
              self->Kill();
              Host().BackGameMenu();
            });
            return;
          }
          Host().FadeInOutLoadingCover(
              1.0f,
              [self, result] {
                if (!self) return;
                // The record and theater id are taken before Kill, since the system must not be
                // relied on afterwards. The local shared pointer keeps the record alive while its
                // raw pointer is passed to the result screen.
                const std::shared_ptr<BattleRecord> record = self->battleRecord;
                const std::string theaterID = self->TheaterID();
                self->Kill();
                // With no result to show, the flow still ends in the menu.
                if (!result) {
                  Host().BackGameMenu();
                  return;
                }
                Host().ShowGameVictoryResult(result, theaterID, record.get(), [] { Host().BackGameMenu(); });
              },
              nullptr);
        };
        // Without the battle view there is no cover to wait for.
        if (Host().IsBattleViewCurrent())
          Host().ShowVictoryCover(0, leave);
        else
          leave();
      },
      wait, false);
}

void GamePlaySystem_Project::TestBuildGameEnd() {
  if (GetInstance()) Host().ShowTestBuildGameEnd();
}

// ------------------------------------------------------------------ defeat

void GamePlaySystem_Project::BattleDefeated() {
  // The clock stops first, so the time spent on the kill camera and the revive offer is not
  // counted. A daily run then ends as a win with its time set to 0.
  battleTimeCountRecording = false;
  if (IsDaily()) {
    battleTimeCount = 0;
    BattleWin();
    return;
  }
  BattleDefeatedReport();
  const Engine::Ref<GamePlaySystem_Project> self(this);
  CoroutineReceiver::Register(
      [self] {
        // The player may give up during the wait; the revive offer must then not open over the
        // exit.
        if (!self || !GetInstance() || self->isGiveUp) return;
        self->OfferReviveOrConfirm([self] { if (self) self->ConfirmDefeat(); },
                                   [self] { if (self) self->Revive(); });
      },
      KillCamWaitTime, false);
}

// Exactly one of the two callbacks is meant to follow: confirm at once when no revive is possible,
// otherwise whichever the view chooses.
void GamePlaySystem_Project::OfferReviveOrConfirm(std::function<void()> confirm, std::function<void()> revive) {
  const Data::UserDataPtr user = Game::RuntimeData::UserData();
  const Data::GameSettingDataPtr setting = Game::RuntimeData::Setting();
  // A revive needs either an ad revive left, or a gem revive left together with enough gems. With
  // a cost of 50, 60 gems and no revives left of either kind, defeat is confirmed directly.
  // Without settings the cost is 0, but a revive must still be left.
  const int cost = setting ? setting->reviveGemCost : 0;
  const bool canRevive =
      user && (user->ReviveCount_Ad() > 0 || (user->TotalGem() >= cost && user->ReviveCount_Gem() > 0));
  if (!canRevive) {
    if (confirm) confirm();
    return;
  }
  const BattleFlowHost::WaveProgress& progress = Host().waveProgress;
  BattleFlowHost::DefeatReviveParam param;
  param.currEnemyKilled = progress.currentCount;
  param.maxEnemy = progress.maxCount;
  param.currWave = progress.currentWave;
  param.maxWave = progress.maxWave;
  param.currStage = currentStageIndex;
  param.stages = static_cast<int>(stageDataList().size());
  param.onConfirmDefeat = std::move(confirm);
  param.onRevive = std::move(revive);
  param.isDevelopment = gameSetting && gameSetting->isDevelopment;
  Host().ShowDefeatReviveView(std::move(param));
}

void GamePlaySystem_Project::ConfirmDefeat() {
  if (battleRecord) battleRecord->DebugPrint();
  SendOnce(OnceEvent::GameOverFirstShown);
  SendOnce(OnceEvent::TheaterConfirmDefeat);
  const Engine::Ref<GamePlaySystem_Project> self(this);
  // The defeat view opens once the report has been answered. Without a record it is called
  // directly with a null result.
  auto show = [self](BattleFlowHost::ResultPtr result) {
    if (!self) return;
    BattleFlowHost::DefeatParam param;
    param.onConfirmDefeat = [self] {
      // The local record is not deleted on this path, unlike in QuickConfirmDefeat.
      if (self) self->BackHome(1.0f, false, true);
    };
    param.resultData = std::move(result);
    param.isDevelopment = self->gameSetting && self->gameSetting->isDevelopment;
    Host().ShowDefeatView(std::move(param));
  };
  if (battleRecord)
    Host().SendBattleReport(*battleRecord, show);
  else
    show(nullptr);
}

void GamePlaySystem_Project::BackHome(float wait, bool deleteRecord, bool fromDefeatView) {
  if (fromDefeatView) SendOnce(OnceEvent::GameOverBackToMain);
  const Engine::Ref<GamePlaySystem_Project> self(this);
  // The clean-up runs behind the cover. BattleEnd must come before Kill, and after Kill only the
  // host is used.
  Host().FadeInOutCover(
      wait,
      [self, deleteRecord] {
        if (!self) return;
        if (deleteRecord) BattleRecord::DeleteLocalRecord();
        self->BattleEnd();
        self->Kill();
        Host().BackGameMenu();
      },
      nullptr);
}

void GamePlaySystem_Project::Revive() {
  SendOnce(OnceEvent::TheaterFirstRevive);
  ReviveAll();
}

// The short way out: no report and no defeat view, and the local record is deleted.
void GamePlaySystem_Project::QuickConfirmDefeat() {
  SendOnce(OnceEvent::TheaterConfirmDefeat);
  BackHome(0.01f, true, false);
}

// Applies the same daily rule and revive offer as BattleDefeated, but without the defeat report or
// the kill-camera wait.
void GamePlaySystem_Project::BattleDefeatUIQuick() {
  if (IsDaily()) {
    battleTimeCount = 0;
    BattleWin();
    return;
  }
  const Engine::Ref<GamePlaySystem_Project> self(this);
  OfferReviveOrConfirm([self] { if (self) self->QuickConfirmDefeat(); }, [self] { if (self) self->Revive(); });
}

// A daily run that uses up its time is a win and, unlike one lost in battle, keeps its time count.
void GamePlaySystem_Project::BattleTimeIsUp() {
  battleTimeCountRecording = false;
  if (IsDaily()) {
    BattleWin();
    return;
  }
  GamePlaySystem::BattleTimeIsUp();
}

void GamePlaySystem_Project::GiveUp() {
  // Giving up has no effect in the tutorial battle or in a daily run.
  if (TutorialStep() == kEnterBattleStep || IsDaily()) return;
  // Set before the cover starts to fade, so that a defeat callback already waiting sees it and
  // opens no revive offer.
  isGiveUp = true;
  const Engine::Ref<GamePlaySystem_Project> self(this);
  Host().FadeInLoadingCover(0, [self] {
    if (!self) return;
    BattleRecord::DeleteLocalRecord();
    self->BattleEnd();
    self->Kill();
    Host().BackGameMenu();
  });
}

// ------------------------------------------------------------------ tutorials and camera

void GamePlaySystem_Project::ShowCurrentCharacterTutorial(bool autoResumePause) {
  if (character) ShowCharacterTutorial(character->instanceID, autoResumePause);
}

void GamePlaySystem_Project::ShowCharacterTutorial(int instanceID, bool autoResumePause) {
  // Paused before the view opens, as with the ability pick.
  Host().PauseGame();
  const auto found = playerDict.find(instanceID);
  if (found == playerDict.end() || !found->second) return;
  auto data = std::dynamic_pointer_cast<Data::CharacterData>(found->second->characterData);
  // Without autoResumePause the view receives an empty action, so the caller has to resume the
  // game itself.
  Host().ShowTutorialVideo(data, autoResumePause ? BattleFlowHost::Action([] { Host().ResumePauseGame(); })
                                                 : BattleFlowHost::Action());
}

void GamePlaySystem_Project::OrbitLookAt(Engine::Transform* targetT, float orbitLasting, float delay,
                                         bool forceReleaseTargetLock) {
  // The lock is released at once, while the orbit itself starts after the delay.
  if (forceReleaseTargetLock) ForceReleaseTargetLock(character.get());
  const Engine::Ref<GamePlaySystem_Project> self(this);
  // The target is held as a Ref as well, because it may be destroyed during the delay; the orbit
  // is then skipped.
  const Engine::Ref<Engine::Transform> target(targetT);
  CoroutineReceiver::Register(
      [self, target, orbitLasting] {
        if (!self || !target) return;
        if (OrbitCameraController* camera = self->CameraController())
          camera->OrbitFreeCamToCatchTargetAtCenter(target.get(), orbitLasting, Engine::Ease::EaseOutQuart);
      },
      delay, false);
}

// ------------------------------------------------------------------ record keeping

void GamePlaySystem_Project::OnPlayerCharacterDie(CharacterBase* cc) {
  GamePlaySystem::OnPlayerCharacterDie(cc);
  if (battleRecord) battleRecord->RecordPlayerCharacterDead(cc);
}

void GamePlaySystem_Project::OnEnemyDie(CharacterBase* enemy) {
  GamePlaySystem::OnEnemyDie(enemy);
  if (!battleRecord) return;
  battleRecord->RecordEnemyKill();
  // A boss counts twice: once among the enemy kills and once as a boss kill.
  if (enemy && enemy->characterData && enemy->characterData->isBoss) battleRecord->RecordBossKill();
}

void GamePlaySystem_Project::OnDamageDealed(DamageInfo* damageInfo) {
  GamePlaySystem::OnDamageDealed(damageInfo);
  if (!battleRecord || !damageInfo || !damageInfo->attacker) return;
  // Goes by the attacker's party, so hits by supporters count too, since they are created in the
  // player's party.
  if (damageInfo->attacker->entityParty == EntityParty::Player) battleRecord->RecordDamageDealed(damageInfo->damage);
}

void GamePlaySystem_Project::ResolveDamageInfoReport(DamageInfo* damageInfo) {
  GamePlaySystem::ResolveDamageInfoReport(damageInfo);
  if (!battleRecord || !damageInfo || !damageInfo->victimBase) return;
  if (damageInfo->victimBase->entityParty != EntityParty::Player) return;
  // An immune hit on the player's side is recorded as a bonus action and not as damage. A hit of 0
  // without immunity is not recorded.
  if (damageInfo->IsImmunitated())
    battleRecord->RecordBonusAction();
  else if (damageInfo->damage > 0)
    battleRecord->RecordDamageReceived(damageInfo->damage);
}

}  // namespace Ravik::GamePlay

namespace Ravik::GamePlay {

// ------------------------------------------------------------------ supporters

void GamePlaySystem_Project::OnCharacterSetuped(CharacterBase* mainCharacter) {
  GamePlaySystem::OnCharacterSetuped(mainCharacter);
  if (Setting_Project* setting = GameSetting())
    for (const Setting_Project::SupporterPreset& preset : setting->supporterDataList) CreateSupporter(preset.characterID);
}

// Returns null both when creation fails and when the supporter already exists, so a null result
// does not by itself mean an error.
SupporterControl* GamePlaySystem_Project::CreateSupporter(int id) {
  if (supporterDict.contains(id)) return nullptr;
  std::shared_ptr<Data::CharacterDataBase> data;
  CharacterSetup* characterRig = CreateCharacterHollow(id, data);
  if (!characterRig || !data) {
    Engine::Log::Error("[GamePlaySystem_Project] supporter " + std::to_string(id) + " could not be created");
    return nullptr;
  }
  // Stats and buffs are written into the data before the supporter's Setup receives it. Passing
  // the player's party gives the supporter the same inventory treatment as a playable character.
  OnCharacterDataCreated(id, data, EntityParty::Player);
  auto* supporter = characterRig->gameObject()->AddComponent<SupporterControl>();
  supporter->entityParty = EntityParty::Player;
  const int instanceID = GetObjectInstanceID();
  supporter->instanceID = instanceID;
  supporter->Setup(instanceID, data, characterRig, this);
  supporter->transform()->SetParent(spaceRoot(), true);
  // The supporter is kept inactive after set-up. It is stored by character id, not by instance id,
  // because PlaySupporterSkill looks it up that way.
  supporter->gameObject()->SetActive(false);
  supporterDict[id] = supporter;
  return supporter;
}

void GamePlaySystem_Project::PlaySupporterSkill(int characterID, int skillID) {
  const auto it = supporterDict.find(characterID);
  SupporterControl* supporter = it != supporterDict.end() ? it->second.get() : nullptr;
  // An id without a supporter is ignored. The current player character is passed along with the
  // skill.
  if (supporter) supporter->PlaySupporterSkill(character.get(), skillID);
}

}  // namespace Ravik::GamePlay
