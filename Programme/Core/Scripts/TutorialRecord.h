#pragma once
#include <cstdint>
#include <string_view>
#include <utility>

#include "engine/core/EnumNames.h"
#include "engine/json/JSONNode.h"

namespace Game {

// The player's progress through the scripted tutorial, kept on the device and on the server.
class TutorialRecord {
 public:
  enum class TutorialStep : std::int32_t {
    NONE = 0,
    EnterBattle = 1,
    LevelUpCharacter = 2,
    GoStageCatalog = 3,
    LeaveStageAndStartGacha = 4,
    FinishGacha = 5,
    AddTeam = 6,
    FinishAddTeam = 7,
    GotoEquipment = 8,
    DirectEnterStage = 9,
    SkillTutorial = 10,
    PurpleTutorial = 11,
    SkillTreeTutorial = 12,
  };

  bool isCompleted = false;
  TutorialStep step = TutorialStep::EnterBattle;
  bool isSkillTreeTutorialCompleted = false;

  // Without its key, the skill tree tutorial counts as done exactly when the step is past PurpleTutorial.
  struct SkillTreeDone {
    const TutorialStep& step;
    void Read(const Engine::JSONNode& value, bool& field) const {
      field = value.Exists() ? value.AsBool() : static_cast<int>(step) > static_cast<int>(TutorialStep::PurpleTutorial);
    }
  };
  // A step this client does not know reads as the missing one (NONE), with a warning; the
  // rest of the record stands.
  struct KnownStep {
    void Read(const Engine::JSONNode& value, TutorialStep& field) const;
  };
  template <class V>
  void VisitFields(V& v) {
    v("isCompleted", isCompleted);
    v("step", step, KnownStep{});
    v("isSkillTreeTutorialCompleted", isSkillTreeTutorialCompleted, SkillTreeDone{step});
  }

  // "step" (missing or unknown: 0), "isCompleted" (missing: false); "isSkillTreeTutorialCompleted" when
  // present, else true exactly when the step is past PurpleTutorial.
  static TutorialRecord DecodeFromJson(const Engine::JSONNode& node);
  static TutorialRecord DecodeFromJson(std::string_view jsonText);
  // {"isCompleted":..,"step":..,"isSkillTreeTutorialCompleted":..}
  static Engine::JSONNode EncodeToJson(const TutorialRecord& record);
};

}  // namespace Game

template <>
struct Engine::EnumNames<Game::TutorialRecord::TutorialStep> {
  using S = Game::TutorialRecord::TutorialStep;
  static constexpr std::pair<S, std::string_view> entries[] = {
      {S::NONE, "NONE"},
      {S::EnterBattle, "EnterBattle"},
      {S::LevelUpCharacter, "LevelUpCharacter"},
      {S::GoStageCatalog, "GoStageCatalog"},
      {S::LeaveStageAndStartGacha, "LeaveStageAndStartGacha"},
      {S::FinishGacha, "FinishGacha"},
      {S::AddTeam, "AddTeam"},
      {S::FinishAddTeam, "FinishAddTeam"},
      {S::GotoEquipment, "GotoEquipment"},
      {S::DirectEnterStage, "DirectEnterStage"},
      {S::SkillTutorial, "SkillTutorial"},
      {S::PurpleTutorial, "PurpleTutorial"},
      {S::SkillTreeTutorial, "SkillTreeTutorial"},
  };
};
