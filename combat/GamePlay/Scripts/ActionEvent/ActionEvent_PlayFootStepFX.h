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
// otherwise leaves `eventCall`.
class ActionEvent_PlayFootStepFX : public OwnedActionEvent {
 public:
  using SceneEventCall = SceneEventController::SceneEventCall;

  SceneEventCall eventCall = SceneEventCall::StepFX_L;

  CharacterBase* Character() const;
  // Plays the step of `ev` (StepFX_L or StepFX_R) for `character` (none: its own); nothing
  // without a scene controller.
  void Run(SceneEventCall ev, CharacterBase* character);
  void Run() { Run(eventCall, nullptr); }

  // The by-name calls (see above).
  static void RegisterMethods();

  template <class V>
  void VisitFields(V& v) {
    OwnedActionEvent::VisitFields(v);
    v("eventCall", eventCall);
  }
};

}  // namespace Ravik::GamePlay
