/*
 * Turns a footstep action into a call on the scene's event controller, with the character as its
 * one argument. Direct runs and both by-name calls end in the two-argument `Run`, which fills in a
 * missing character; the callers choose the foot.
 */
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_PlayFootStepFX.h"

#include <string>
#include <variant>

#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"

namespace Ravik::GamePlay {

CharacterBase* ActionEvent_PlayFootStepFX::Character() const {
  if (CharacterBase* owner = character.get()) return owner;
  return GetComponentInParent<CharacterBase>(true);
}

void ActionEvent_PlayFootStepFX::Run(SceneEventCall ev, CharacterBase* character) {
  SceneEventController* controller = SceneEventController::Instance();
  if (!controller) return;
  if (!character) character = Character();
  // The character can still be null here, when none is bound and none is found above; the call is
  // made all the same.
  const Engine::MessageArg args[] = {Engine::Ref<Engine::Object>(character)};
  controller->CallEvent(ev, std::span<const Engine::MessageArg>(args));
}

void ActionEvent_PlayFootStepFX::RegisterMethods() {
  using Engine::MessageArg;
  Engine::ClassRegistry::RegisterMethod<ActionEvent_PlayFootStepFX>(
      "Run", [](ActionEvent_PlayFootStepFX& e, std::span<const MessageArg> args) {
        e.Run(e.EventCall(), args.empty() ? nullptr : Engine::ArgAs<CharacterBase>(args[0]));
      });
  Engine::ClassRegistry::RegisterMethod<ActionEvent_PlayFootStepFX>(
      "PlayFootStepFX", [](ActionEvent_PlayFootStepFX& e, std::span<const MessageArg> args) {
        // Starts from the event's own foot, so an argument that matches nothing, such as "l",
        // keeps it.
        SceneEventCall ev = e.EventCall();
        if (!args.empty()) {
          if (const auto* text = std::get_if<std::string>(&args[0])) {
            if (*text == "L") ev = SceneEventCall::StepFX_L;
            else if (*text == "R") ev = SceneEventCall::StepFX_R;
          } else if (const auto* code = std::get_if<int>(&args[0])) {
            // Checked before the cast, so that no other number can trigger a different scene
            // event.
            if (*code == static_cast<int>(SceneEventCall::StepFX_L) ||
                *code == static_cast<int>(SceneEventCall::StepFX_R))
              ev = static_cast<SceneEventCall>(*code);
          }
        }
        e.Run(ev, nullptr);
      });
}

}  // namespace Ravik::GamePlay
