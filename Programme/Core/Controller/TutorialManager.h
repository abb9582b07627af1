#pragma once
#include <optional>

#include "Programme/Core/Scripts/TutorialRecord.h"

namespace Game {

// The tutorial's persistent record: loaded from the device key "tutorial" on first use, saved
// there on every change, sent to the server on request. Also the battle's tutorial source.
class TutorialManager {
 public:
  TutorialManager() = delete;
  using TutorialStep = TutorialRecord::TutorialStep;

  static constexpr const char* PP_Key = "tutorial";

  // The record, loaded on first use; none when the device holds none.
  static const std::optional<TutorialRecord>& GetTutorialRecord();
  static bool HasTutorialRecord();
  // True without a record, or when it is completed.
  static bool IsTutorialCompleted();
  // With a record: completes it and saves it on the device.
  static void SetTutorialCompleted(bool value);
  static bool IsInTutorial();
  static TutorialStep CurrentStep();
  // With a record: the new step, saved and sent to the server.
  static void SetCurrentStep(TutorialStep step);

  // A new record at EnterBattle becomes the current one and is saved.
  static void StartTutorial();
  static void ReplaceTutorialRecord(const TutorialRecord& newRecord);
  // Sends the record (with the waiting indicator); nothing without one.
  static void API_UpdateTutorialRecord();
  static const std::optional<TutorialRecord>& LoadTutorialRecord();
  static void SaveToLoacl();
  // Drops the record from memory; the device copy stays.
  static void Clear();
  static void SetupTutorial() { LoadTutorialRecord(); }
  // Lifts the input restriction of the tutorial's focus.
  static void LostFocus();

  // Makes the battle read the tutorial from here.
  static void InstallStateSource();
};

}  // namespace Game
