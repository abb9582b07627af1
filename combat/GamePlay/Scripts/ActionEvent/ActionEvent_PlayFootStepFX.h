#pragma once
#include <span>

#include "combat/GamePlay/Scripts/ActionEvent/ActionEventBase.h"
#include "combat/GamePlay/Scripts/Scene/SceneEventController.h"
#include "engine/core/MessageArg.h"

namespace Ravik::GamePlay {

// The footstep action event: asks the scene's event controller to play the step of one foot
// for its character. Its character is the one it was bound to, else the character above it.
//
// By-name calls: "Run" (a character argument steps that character) and "PlayFootStepFX", the
// clip-event form, whose argument chooses the foot ("L"/"R", or the call code 1/2) and
// otherwise leaves `leftOrRight`. "RunAction" plays the step of `leftOrRight`.
class ActionEvent_PlayFootStepFX : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_PlayFootStepFX, OwnedActionEvent>;
  using SceneEventCall = SceneEventController::SceneEventCall;

  enum class LR { L = 0, R = 1 };
  LR leftOrRight = LR::L;

  SceneEventCall EventCall() const { return leftOrRight == LR::R ? SceneEventCall::StepFX_R : SceneEventCall::StepFX_L; }

  CharacterBase* Character() const;
  // Plays the step of `ev` (StepFX_L or StepFX_R) for `character` (none: its own); nothing
  // without a scene controller.
  void Run(SceneEventCall ev, CharacterBase* character);
  void Run() { Run(EventCall(), nullptr); }
  void RunActionCore() override { Run(); }

  // The by-name calls (see above).
  static void RegisterMethods();

  template <class V>
  void VisitFields(V& v) {
    OwnedActionEvent::VisitFields(v);
    v("leftOrRight", leftOrRight);
  }
};

}  // namespace Ravik::GamePlay

template <>
struct Engine::EnumNames<Ravik::GamePlay::ActionEvent_PlayFootStepFX::LR> {
  static constexpr std::pair<Ravik::GamePlay::ActionEvent_PlayFootStepFX::LR, std::string_view> entries[] = {
      {Ravik::GamePlay::ActionEvent_PlayFootStepFX::LR::L, "L"}, {Ravik::GamePlay::ActionEvent_PlayFootStepFX::LR::R, "R"}};
};
