#pragma once
#include <optional>
#include <string_view>
#include <utility>

#include "Programme/Core/Scripts/TutorialRecord.h"
#include "engine/core/EnumNames.h"

namespace RavikCommon {
class ButtonExBase;
}
namespace Engine {
class RectTransform;
}

namespace Game {

// The tutorial's state for the whole client: the persistent record (device key "tutorial",
// saved on every change and sent to the server), the sub-step of each main step (memory only),
// the one-off lesson flags on the device, and the focus helpers that let one button take input
// under the focus mask. Also the battle's tutorial source. Main thread only.
class TutorialManager {
 public:
  TutorialManager() = delete;
  using TutorialStep = TutorialRecord::TutorialStep;

  // Used for EnterBattle and, as the purple sub-step, for PurpleTutorial.
  enum class BattleSubStep {
    NONE = 0,
    DragMessage = 1,
    TapMessage = 2,
    StartTap = 3,
    BeatAllEnemy = 4,
    PickAbility = 5,
    PickAbilityEnd = 6,
    End = 7,
    KorvaneTap_Instruct = 11,
    KorvaneTap = 12,
    KorvaneExq_Instruct = 13,
    KorvaneDeflect_Instruct = 14,
    KorvaneDeflect = 15,
    KorvaneBeatAllEnemy = 16,
    KorvaneBoss = 17,
    KorvanePurpleLight = 20,
  };
  enum class LevelUpCharacterSubStep {
    NONE = 0,
    ClickCharacterNavi = 1,
    ClickCharacterViewUnit = 2,
    ClickCharacterLevelUpSubTab = 3,
    ClickCharacterExpItem = 4,
    ClickConfirmButton = 5,
    End = 6,
  };
  enum class GoStageCatalogSubStep {
    NONE = 0,
    ClickGoBattle = 1,
    ClickNormalStageCatalog = 2,
    ClickNormalStageSubPage_1 = 3,
    ClickNormalStageSubPage_2 = 4,
    ClickNormalStageStartButton = 5,
    StartStage = 6,
    End = 7,
  };
  enum class LeaveStageAndStartGachaSubStep {
    NONE = 0,
    StageEndMessage = 1,
    EnterSummonView = 2,
    ConfirmSummon = 3,
    StartSummon = 4,
    GotoEquipment = 5,
    End = 6,
    FinishGacha = 7,
  };
  enum class AddTeamSubStep { NONE = 0, ClickEditTeamButton = 1, ClickEmptySlot = 2, ClickNewCharacterIcon = 3, End = 4 };

  static constexpr const char* PP_Key = "tutorial";
  static constexpr const char* PP_DailyTutorial_Key = "tutorial_Daily";
  static constexpr const char* PP_SkillReadyTutorial_Key = "tutorial_SkillReady";
  static constexpr const char* PP_ChangeCharacterTutorial_Key = "tutorial_ChangeCharacter";
  static constexpr const char* PP_TeamSkillTreeTutorial_Key = "tutorial_TeamSkillTree";
  static constexpr const char* PP_DeflectTutorial_Key = "tutorial_Deflect";
  static constexpr const char* PP_PurpleDeflectTutorial_Key = "tutorial_PurpleDeflect";
  static constexpr const char* PP_PurpleDeflectTutorialStart_Key = "tutorial_PurpleDeflectStart";
  static constexpr const char* GA_EventCatalog = "Tutorial";
  static constexpr const char* TrackingKeyAfterTutorial = "StartBattle";
  static constexpr int DeflectTutorialMaxCount = 1;

  // The record, loaded on first use; none when the device holds none.
  static const std::optional<TutorialRecord>& GetTutorialRecord();
  static bool HasTutorialRecord();
  // True without a record, or when it is completed.
  static bool IsTutorialCompleted();
  // True with a record: "CompletedTutorial" tracked, then completed, saved and sent to the server.
  // False, or without a record, does nothing.
  static void SetTutorialCompleted(bool value);
  static bool IsInTutorial();
  static TutorialStep CurrentStep();
  // With a record: the new step, tracked under its own name, saved and sent to the server.
  static void SetCurrentStep(TutorialStep step);
  // The record's flag (false without one); setting saves and sends the record.
  static bool isSkillTreeTutorialCompleted();
  static void SetIsSkillTreeTutorialCompleted(bool value);

  // Each sub-step reads NONE outside its main step; the battle and purple setters track the
  // sub-step being left.
  static BattleSubStep CurrentBattleSubStep();
  static void SetCurrentBattleSubStep(BattleSubStep value);
  static BattleSubStep CurrentPurpleSubStep();
  static void SetCurrentPurpleSubStep(BattleSubStep value);
  static LevelUpCharacterSubStep CurrentLevelUpCharacterSubStep();
  static void SetCurrentLevelUpCharacterSubStep(LevelUpCharacterSubStep value);
  static GoStageCatalogSubStep CurrentGoStageCatalogCharacterSubStep();
  static void SetCurrentGoStageCatalogCharacterSubStep(GoStageCatalogSubStep value);
  static LeaveStageAndStartGachaSubStep CurrentLeaveStageAndStartGachaSubStep();
  static void SetCurrentLeaveStageAndStartGachaSubStep(LeaveStageAndStartGachaSubStep value);
  static AddTeamSubStep CurrentAddTeamSubStep();
  static void SetCurrentAddTeamSubStep(AddTeamSubStep value);

  // Deflect lessons shown in the current battle (memory only).
  static int DeflectTutorialCount();
  static void SetDeflectTutorialCount(int value);
  // Read from the count; the setter writes or deletes "tutorial_Deflect".
  static bool IsDeflectTutorialCompleted();
  static void SetDeflectTutorialCompleted(bool value);
  // One-off lessons: the device key exists; true writes 1, false deletes the key.
  static bool IsDailyTutorialCompleted();
  static void SetDailyTutorialCompleted(bool value);
  static bool IsPurpleDeflectTutorialCompleted();
  static void SetPurpleDeflectTutorialCompleted(bool value);
  static bool IsPurpleDeflectTutorialStarted();
  static void SetPurpleDeflectTutorialStarted(bool value);
  static bool IsSkillReadyTutorialCompleted();
  static void SetSkillReadyTutorialCompleted(bool value);
  static bool IsChangeCharacterTutorialCompleted();
  static void SetChangeCharacterTutorialCompleted(bool value);
  static bool IsTeamSkillTreeTutorialCompleted();
  static void SetTeamSkillTreeTutorialCompleted(bool value);

  // A new record at EnterBattle becomes the current one and is saved.
  static void StartTutorial();
  static void ReplaceTutorialRecord(const TutorialRecord& newRecord);
  // Sends the record (with the waiting indicator); nothing without one.
  static void API_UpdateTutorialRecord();
  // Loads the device copy when none is in memory: unreadable text is dropped with a warning.
  static const std::optional<TutorialRecord>& LoadTutorialRecord();
  static void SaveToLoacl();
  // Drops the record from memory (the device copy stays) and sets the sub-steps back to their
  // first values; the purple sub-step and the deflect count stay.
  static void Clear();
  static void SetupTutorial() { LoadTutorialRecord(); }

  // Only `target` takes input; the mask lifts `focusRectTrans`, or the target's own rectangle.
  static void FocusButton(RavikCommon::ButtonExBase* target, Engine::RectTransform* focusRectTrans = nullptr);
  // No input restriction; the mask lifts the button's rectangle, or the given one.
  static void FocusAndUnlock(RavikCommon::ButtonExBase* target);
  static void FocusAndUnlock(Engine::RectTransform* rectT);
  // No input restriction and no mask.
  static void LostFocus();
  // No input restriction; the mask's black screen blocks all input.
  static void BlockWithBlackScreen();

  // Makes the battle read the tutorial from here, and dialogs set up under it (a dialog shown
  // under a focus lifts it until the last such dialog closes; the summon confirmation moves the
  // focus to its second button).
  static void InstallStateSource();
};

}  // namespace Game

template <>
struct Engine::EnumNames<Game::TutorialManager::BattleSubStep> {
  using S = Game::TutorialManager::BattleSubStep;
  static constexpr std::pair<S, std::string_view> entries[] = {
      {S::NONE, "NONE"},
      {S::DragMessage, "DragMessage"},
      {S::TapMessage, "TapMessage"},
      {S::StartTap, "StartTap"},
      {S::BeatAllEnemy, "BeatAllEnemy"},
      {S::PickAbility, "PickAbility"},
      {S::PickAbilityEnd, "PickAbilityEnd"},
      {S::End, "End"},
      {S::KorvaneTap_Instruct, "KorvaneTap_Instruct"},
      {S::KorvaneTap, "KorvaneTap"},
      {S::KorvaneExq_Instruct, "KorvaneExq_Instruct"},
      {S::KorvaneDeflect_Instruct, "KorvaneDeflect_Instruct"},
      {S::KorvaneDeflect, "KorvaneDeflect"},
      {S::KorvaneBeatAllEnemy, "KorvaneBeatAllEnemy"},
      {S::KorvaneBoss, "KorvaneBoss"},
      {S::KorvanePurpleLight, "KorvanePurpleLight"},
  };
};
