/*
 * Turns hits and action events into camera shakes, camera targets and controller vibration. Hit
 * data is first reduced to one strength number by HitStrength, which then sets the impulse force
 * or picks the haptic effect. The camera events point a virtual camera or a target group at the
 * centre of a character. The registration at the end decides from the type of a message's first
 * argument which overload runs.
 */
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_CameraShake.h"

#include <algorithm>
#include <string>

#include "combat/GamePlay/Scripts/ActionEvent/HitStrength.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Core/DamageInfo.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/VirtualCamera.h"
#include "engine/services/Haptics.h"

namespace Ravik::GamePlay {

namespace {

// Returns null for an empty argument list, which lets the handlers below fall back to another
// call.
const DamageInfo* HitArg(std::span<const Engine::MessageArg> args) {
  return args.empty() ? nullptr : Engine::ArgAs<DamageInfo>(args[0]);
}

}  // namespace

// ------------------------------------------------------------------ shakes

void ActionEvent_CameraShake::RunActionCore() {
  if (impluseSource) impluseSource->GenerateImpulse();
}

// Reuses a source already on the object, so running it again doesn't add a second one.
void ActionEvent_CameraShake::EditorReset() {
  impluseSource = gameObject()->GetComponent<Engine::CameraImpulseSource>();
  if (!impluseSource) impluseSource = gameObject()->AddComponent<Engine::CameraImpulseSource>();
}

void ActionEvent_CameraShake_Project::RunAction(const DamageInfo* damageInfo) { ImpluseShake(HitStrength::Of(damageInfo)); }

void ActionEvent_CameraShake_Project::ImpluseShake(float shake) {
  if (!impluseSource) return;
  // The cap applies before the scaling: with a maxShake of 0.05, a shake of 0.2 gives a force of
  // 5, and a negative shake gives 0.
  impluseSource->GenerateImpulseWithForce(shake < 0 ? 0.0f : std::min(shake, maxShake) * 100.0f);
}

// Clears the impulses of the whole world, not just those from this object.
void ActionEvent_CameraShakeCanceler::RunActionCore() { Engine::CameraImpulseSource::ClearAllImpulses(gameObject()->world()); }

void ActionEvent_SetCameraFollow::RunAction(CharacterBase* characterBase) {
  // The condition gates only RunActionCore; the camera is retargeted either way.
  if (IsConditionValid()) RunActionCore();
  if (!virtualCamera || !characterBase) return;
  Engine::Transform* centre = characterBase->CenterRoot();
  // Both targets are set before the camera is enabled, so it never becomes active with the
  // previous character's. A character without a centre clears them.
  virtualCamera->follow = centre;
  virtualCamera->lookAt = centre;
  virtualCamera->SetEnabled(true);
  Engine::Log::Error("SetCameraFollow: aim look-at point of " + characterBase->gameObject()->name() +
                     (characterBase->AimLookAtPoint() ? " set" : " none") + ", follow " +
                     (centre ? centre->gameObject()->name() : std::string("none")));
}

void ActionEvent_TargetGroupFollow::RunAction(CharacterBase* characterBase) {
  if (IsConditionValid()) RunActionCore();
  if (!targetGroup) return;
  // Emptied first, so repeated calls replace the members instead of piling them up. The player
  // goes in ahead of the given character, and either may be missing.
  targetGroup->targets.clear();
  GamePlaySystem* system = GamePlaySystem::GetInstance();
  CharacterBase* player = system ? system->character.get() : nullptr;
  if (player) targetGroup->targets.push_back({Engine::Ref<Engine::Transform>(player->CenterRoot()), 50.0f, 0.0f});
  if (characterBase)
    targetGroup->targets.push_back({Engine::Ref<Engine::Transform>(characterBase->CenterRoot()), 1.0f, 0.0f});
}

// ------------------------------------------------------------------ haptics

bool ActionEvent_Haptics::VibrationEnable = true;

const Engine::HapticClip* ActionEvent_Haptics::Clip() {
  if (!clipLoaded_ && !hapticClip.empty()) {
    clip_ = Engine::HapticClip::Load(hapticClip);
    // Set even when the load returned nothing, so a failed load isn't repeated at each hit. An
    // empty name doesn't set it, so a name filled in later is still loaded.
    clipLoaded_ = true;
  }
  return clip_.get();
}

void ActionEvent_Haptics::ImpluseShake(const DamageInfo* damageInfo) { ImpluseShake(HitStrength::Of(damageInfo)); }

// Strengths above 0.1 play the clip; weaker ones play a single emphasis computed from the
// strength. At 0.01, a is 0.1 and the arguments are 0.7 and 0.45. The first argument reaches its
// cap of 1 at a strength of 0.0175, the second its floor of 0.1 at 0.08. A strength of 0 still
// plays one, with 0.3 and 0.5.
void ActionEvent_Haptics::ImpluseShake(float strength) {
  const float a = strength * 10.0f;
  if (a > 1.0f) {
    PlayHapticClip();
    return;
  }
  Engine::Haptics::PlayEmphasis(std::min(4.0f * a + 0.3f, 1.0f), std::max(0.5f - 0.5f * a, 0.1f));
}

void ActionEvent_Haptics::PlayHapticClip() {
  if (const Engine::HapticClip* clip = Clip()) Engine::Haptics::PlayClip(clip);
}

void RegisterCameraShakeActionEventClasses() {
  using Engine::ClassRegistry;
  using Engine::MessageArg;
  // The engine's camera classes are registered from here, ahead of the events that work with them.
  Engine::RegisterVirtualCameraClasses();
  const std::string ns = "Ravik.GamePlay.ActionEvent.";
  ClassRegistry::Register<ActionEvent_CameraShake>(ns + "ActionEvent_CameraShake");
  ClassRegistry::Register<ActionEvent_CameraShake_Project>(ns + "ActionEvent_CameraShake_Project");
  ClassRegistry::RegisterMethod<ActionEvent_CameraShake_Project>(
      "RunAction", [](ActionEvent_CameraShake_Project& e, std::span<const MessageArg> args) {
        // Without a hit the message runs the plain action of the base class, and the qualified
        // name selects that version.
        if (const DamageInfo* hit = HitArg(args)) e.RunAction(hit);
        else e.ActionEventBase::RunAction();
      });
  ClassRegistry::RegisterMethod<ActionEvent_CameraShake_Project>(
      "ImpluseShake", [](ActionEvent_CameraShake_Project& e, std::span<const MessageArg> args) {
        // Only a float counts: an argument of another type is treated like a missing one and gives
        // a shake of 0.
        const float* f = args.empty() ? nullptr : std::get_if<float>(&args[0]);
        e.ImpluseShake(f ? *f : 0.0f);
      });
  ClassRegistry::Register<ActionEvent_CameraShakeCanceler>(ns + "ActionEvent_CameraShakeCanceler");
  ClassRegistry::Register<ActionEvent_SetCameraFollow>(ns + "ActionEvent_SetCameraFollow");
  ClassRegistry::RegisterMethod<ActionEvent_SetCameraFollow>(
      "RunAction", [](ActionEvent_SetCameraFollow& e, std::span<const MessageArg> args) {
        // A null character still lets RunActionCore run if the condition holds; only the
        // retargeting is skipped.
        e.RunAction(args.empty() ? nullptr : Engine::ArgAs<CharacterBase>(args[0]));
      });
  ClassRegistry::Register<ActionEvent_TargetGroupFollow>(ns + "ActionEvent_TargetGroupFollow");
  ClassRegistry::RegisterMethod<ActionEvent_TargetGroupFollow>(
      "RunAction", [](ActionEvent_TargetGroupFollow& e, std::span<const MessageArg> args) {
        e.RunAction(args.empty() ? nullptr : Engine::ArgAs<CharacterBase>(args[0]));
      });
  ClassRegistry::Register<ActionEvent_Haptics>(ns + "ActionEvent_Haptics");
  ClassRegistry::RegisterMethod<ActionEvent_Haptics>("ImpluseShake",
                                                    [](ActionEvent_Haptics& e, std::span<const MessageArg> args) {
                                                      if (args.empty()) return;
                                                      // The float is tested first, as a strength given
                                                      // directly. Any other argument is taken as a hit,
                                                      // and a message without arguments does nothing.
                                                      if (const float* f = std::get_if<float>(&args[0])) e.ImpluseShake(*f);
                                                      else e.ImpluseShake(HitArg(args));
                                                    });
  ClassRegistry::RegisterMethod<ActionEvent_Haptics>(
      "PlayHapticClip", [](ActionEvent_Haptics& e, std::span<const MessageArg>) { e.PlayHapticClip(); });
}

}  // namespace Ravik::GamePlay
