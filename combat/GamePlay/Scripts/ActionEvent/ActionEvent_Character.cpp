/*
 * Carries out events that change a character: its aim, dash, health, hurt boxes, control, turning
 * and movement settings, plus the placement of rig objects. The events look up their target
 * through a reference at run time and do nothing when it is gone. ResetAction is the other half of
 * the events that have one: it puts the setting back to a fixed or default value, not to whatever
 * it was before the run. RotateToTarget alone keeps a run going between calls, through an update
 * callback on the battle system and an optional stop coroutine, and both have to be released
 * together. RegisterCharacterActionEventClasses makes the classes known by name.
 */
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_Character.h"

#include <climits>
#include <cmath>
#include <memory>
#include <type_traits>

#include "GeneralModule/Scripts/CoroutineReceiver.h"
#include "GeneralModule/Scripts/EditorDebug.h"
#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimationControl.h"
#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimatorKey.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterMapping.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "combat/GamePlay/Scripts/Character/Control/CharacterControl.h"
#include "combat/GamePlay/Scripts/Character/Skill/BaseSkill.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "combat/GamePlay/Scripts/Core/BattleSystem.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/MessageArg.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace Ravik::GamePlay {

using RavikCommon::EditorDebug;

void ActionEvent_AimClosestTarget::RunActionCore() {
  CharacterBase* c = character.get();
  if (c && (isForce || !c->aimingTarget)) c->AimClosestTarget();
}

// The aiming target need not be a character. The cast gives null for another kind of target, for
// no target and for no bound character, and in each case nothing happens.
void ActionEvent_TargetAimClosestTarget::RunActionCore() {
  CharacterBase* c = character.get();
  if (auto* target = c ? dynamic_cast<CharacterBase*>(c->aimingTarget.get()) : nullptr) target->AimNextTarget();
}

void ActionEvent_ClearExtraForce::RunActionCore() {
  if (CharacterBase* c = character.get()) c->ClearExtraForce();
}

// ControlDash is used only if the bound character and the character of the bound skill control are
// both CharacterControl; otherwise the dash goes straight ahead. A control without a skill module
// still takes the player's path, with swipe angle 0.
void ActionEvent_Dash::RunActionCore() {
  CharacterBase* c = character.get();
  if (!c) return;
  SkillControlBase* control = skillControl.get();
  auto* player = dynamic_cast<CharacterControl*>(c);
  if (player && control && dynamic_cast<CharacterControl*>(control->character.get())) {
    BaseSkill* module = control->skillModule.get();
    player->ControlDash(module ? module->runtimeInfo.swipeAngle : 0.0f);
    return;
  }
  c->ForwardDash();
}

// Passes a null attacker to the battle system. With isPercentDamage, damage is a fraction and not
// a number of percent: 0.25 of 150 maximum HP is 37.5, dealt as 38.
void ActionEvent_DealSelfDamage::RunActionCore() {
  CharacterBase* c = character.get();
  GamePlaySystem* system = c ? c->gpSystem.get() : nullptr;
  if (!system || !system->battleSystem || !c->characterData) return;
  const float amount = isPercentDamage ? damage * static_cast<float>(c->characterData->MaxHP()) : damage;
  const float rounded = std::ceil(amount);
  // Converting a float outside the int range is undefined behaviour, so such amounts, infinities
  // and NaN are refused first. INT_MAX as a float rounds up to 2147483648, which no longer fits an
  // int; hence >= at the upper end but < at the lower, where INT_MIN is exact.
  if (!std::isfinite(rounded) || rounded < static_cast<float>(INT_MIN) || rounded >= static_cast<float>(INT_MAX)) {
    EditorDebug::LogWarning("[ActionEvent_DealSelfDamage] " + name() + ": damage out of range; nothing dealt");
    return;
  }
  system->battleSystem->SimpleResolveBattle(nullptr, c, static_cast<int>(rounded), isSlient);
}

void ActionEvent_DisableAllHurtBox::RunActionCore() {
  if (CharacterBase* c = character.get()) c->DisableAllHurtBox(-1);
}

// Turns on all hurt boxes, including those that were already off before this event ran.
void ActionEvent_DisableAllHurtBox::ResetAction() {
  if (CharacterBase* c = character.get()) c->EnableAllHurtBox();
}

void ActionEvent_EnableAllHurtBox::RunActionCore() {
  if (CharacterBase* c = character.get()) c->EnableAllHurtBox();
}

void ActionEvent_DisableControl::RunActionCore() {
  if (CharacterBase* c = character.get()) c->DisableControl();
}

void ActionEvent_EnableControl::RunActionCore() {
  if (CharacterBase* c = character.get()) c->EnableControl();
}

void ActionEvent_ForceLookAtTarget::RunActionCore() {
  if (CharacterBase* c = character.get()) c->ForceLookAtTarget();
}

// ---- turning toward the target

void ActionEvent_RotateToTarget::RunActionCore() {
  // The flag is set before the start, and later runs, including those made by the update callback,
  // only turn the character. Without it each update would register the callback anew. It stays set
  // after an automatic stop, so a further run then turns by a single step until ResetAction allows
  // a new start.
  if (!isInited) {
    isInited = true;
    StartAutoRun();
  }
  // The step is scaled by frame time: 30 degrees per second over a 0.02 second frame gives at most
  // 0.6 degrees.
  if (CharacterBase* c = character.get()) c->LerpToLookAtTarget(lerpAnglePerSec * Engine::Time::deltaTime());
}

// Stops a run already in progress first, so one event never holds two registrations. The callback
// needs its own token to unregister, but the token exists only once AddUpdateEvent has returned; a
// shared holder, filled in afterwards, bridges that gap.
void ActionEvent_RotateToTarget::StartAutoRun() {
  StopAutoRun();
  CharacterBase* c = character.get();
  GamePlaySystem* system = c && c->gpSystem ? c->gpSystem.get() : GamePlaySystem::GetInstance();
  if (!system) return;
  // Remembered so that StopAutoRun removes the callback from the same system it was added to, even
  // if the character has gone or changed by then.
  system_ = system;
  // The run holds the event weakly and drops itself once the event is gone.
  auto token = std::make_shared<Engine::Event<>::Token>(0);
  *token = system->AddUpdateEvent(
      [self = Engine::Ref<ActionEvent_RotateToTarget>(this), system = Engine::Ref<GamePlaySystem>(system), token] {
        if (self) {
          self->RunAction();
        } else if (system) {
          system->RemoveUpdateEvent(*token);
        }
      });
  updateToken_ = *token;
  // With the default of -1 no timer starts, and the run lasts until the reset or the event's
  // destruction.
  if (autoStopTime > 0) stopRoutine_ = StartCoroutine(StopAfter(autoStopTime));
}

Engine::Routine ActionEvent_RotateToTarget::StopAfter(float seconds) {
  co_await Engine::Seconds{seconds};
  // Cleared before StopAutoRun, which would otherwise stop the very coroutine that is executing
  // this call.
  stopRoutine_ = {};
  StopAutoRun();
}

// Can be called with nothing running and more than once, because each handle is emptied after use.
// Token 0 means not registered, which is also what IsAutoRunning tests. If the system is already
// gone there is nothing to remove, but the token is still zeroed.
void ActionEvent_RotateToTarget::StopAutoRun() {
  if (stopRoutine_) {
    StopCoroutine(stopRoutine_);
    stopRoutine_ = {};
  }
  if (updateToken_ != 0)
    if (GamePlaySystem* system = system_.get()) system->RemoveUpdateEvent(updateToken_);
  updateToken_ = 0;
  system_ = nullptr;
}

// Clearing isInited is what lets the next run register the callback again.
void ActionEvent_RotateToTarget::ResetAction() {
  StopAutoRun();
  isInited = false;
}

void ActionEvent_RotateToTarget::OnDestroy() { StopAutoRun(); }

// ---- settings undone by the reset

void ActionEvent_SetForceMoveLookAtTarget::RunActionCore() {
  CharacterBase* c = character.get();
  if (!c) return;
  c->currentControlCondition.forceMoveLookAtTarget = toOn;
  if (controlAimMove)
    if (CharacterAnimationControl* anim = c->AnimControl())
      anim->Play(CharacterAnimatorKey::Animator_AimMove, AnimatorValue(toOn ? 1.0f : 0.0f));
}

// Goes back to the character's default condition, while AimMove goes to 0 whatever toOn was. With
// autoResetToDefault off, the change outlasts the reset.
void ActionEvent_SetForceMoveLookAtTarget::ResetAction() {
  CharacterBase* c = character.get();
  if (!c || !autoResetToDefault) return;
  c->currentControlCondition.forceMoveLookAtTarget = c->defaultControlCondition.forceMoveLookAtTarget;
  if (controlAimMove)
    if (CharacterAnimationControl* anim = c->AnimControl())
      anim->Play(CharacterAnimatorKey::Animator_AimMove, AnimatorValue(0.0f));
}

void ActionEvent_SetForceSkipGravity::RunActionCore() {
  if (CharacterBase* c = character.get()) c->ForceSkipGravity = toOn;
}

void ActionEvent_SetForceSkipGravity::ResetAction() {
  if (CharacterBase* c = character.get(); c && autoResetToDefault) c->ForceSkipGravity = false;
}

// The override sits in a single slot of the character's data. A later event replaces the value of
// an earlier one, and a reset by either of them empties the slot for both.
void ActionEvent_SetMoveMaxAnglePerSecondOverride::RunActionCore() {
  CharacterBase* c = character.get();
  if (c && c->characterData) c->characterData->moveMaxAngleDeltaOverride = overrideLerpAnglePerSecond;
}

void ActionEvent_SetMoveMaxAnglePerSecondOverride::ResetAction() {
  CharacterBase* c = character.get();
  if (c && c->characterData && autoResetToDefault) c->characterData->moveMaxAngleDeltaOverride.reset();
}

void ActionEvent_ResetMoveMaxAnglePerSecondOverride::RunActionCore() {
  CharacterBase* c = character.get();
  if (c && c->characterData) c->characterData->moveMaxAngleDeltaOverride.reset();
}

void ActionEvent_DisableMoveAimingInTime::RunActionCore() {
  auto* player = dynamic_cast<CharacterControl*>(character.get());
  if (!player) return;
  player->disableMoveAiming = true;
  // The callback holds the character and not this event, so clearing the flag does not depend on
  // the event still existing. If the character has gone by then, nothing is done.
  RavikCommon::CoroutineReceiver::Register(
      [player = Engine::Ref<CharacterControl>(player)] {
        if (player) player->disableMoveAiming = false;
      },
      resumeInSecond);
}

// ---- rig objects

void ActionEvent_HeadLookAtOnOff::SetAmount(float amount) {
  Engine::Component* lookAt = headLookAt.get();
  if (!lookAt) return;
  const Engine::MethodFn* set = Engine::ClassRegistry::FindMethod(*lookAt, "SetLookAmount");
  if (!set) {
    EditorDebug::LogWarning("[ActionEvent_HeadLookAtOnOff] " + name() + ": the look-at has no SetLookAmount");
    return;
  }
  // The span passed on only points at this local, so it must stay alive for the whole call.
  const Engine::MessageArg arg = amount;
  (*set)(*lookAt, std::span<const Engine::MessageArg>(&arg, 1));
}

void ActionEvent_HeadLookAtOnOff::RunActionCore() { SetAmount(0); }

void ActionEvent_HeadLookAtOnOff::ResetAction() { SetAmount(100); }

// Takes over the bone's position only; the rotation is not copied. A missing target or bone leaves
// everything as it was, so the callers need not check the bone they pass.
void ActionEvent_MoveTransformToMapping::MoveTo(Engine::Transform* bone) {
  Engine::Transform* t = target.get();
  if (!t || !bone) return;
  t->SetPosition(bone->position());
  t->SetParent(bone, true);
}

namespace {
// Folds a missing rig and a rig without a general mapping into one null result, leaving the
// callers a single test.
GeneralCharacterMapping* MappingOf(CharacterSetup* rig) {
  GeneralCharacterMapping* mapping = nullptr;
  return rig && rig->TryGetMapping(mapping) ? mapping : nullptr;
}
}  // namespace

void ActionEvent_MoveTransformToMapping::MoveToHead() {
  if (GeneralCharacterMapping* m = MappingOf(characterSetup.get())) MoveTo(m->HeadOrFallback());
}

void ActionEvent_MoveTransformToMapping::MoveToHandR() {
  if (GeneralCharacterMapping* m = MappingOf(characterSetup.get())) MoveTo(m->Hand_ROrFallback());
}

void ActionEvent_MoveTransformToMapping::MoveToHandL() {
  if (GeneralCharacterMapping* m = MappingOf(characterSetup.get())) MoveTo(m->Hand_LOrFallback());
}

void RegisterCharacterActionEventClasses() {
  using Engine::ClassRegistry;
  using Engine::MessageArg;
  // The tag is a typed null pointer, never dereferenced; it only lets the lambda deduce which
  // class to register.
  auto owned = [](auto* tag, const char* fullName, const char* display) {
    using T = std::remove_pointer_t<decltype(tag)>;
    ClassRegistry::Register<T>(fullName);
    ActionEventInfoAttribute::Record(fullName, ActionEventInfoAttribute(Path::CharacterControl, display));
  };
// Builds both names from the class name. Adding 12 skips the prefix "ActionEvent_", so
// ActionEvent_Dash is displayed as "Dash"; a class without that exact prefix would get a wrongly
// cut name.
#define KORVANE_CHARACTER_EVENT(T) owned(static_cast<T*>(nullptr), "Ravik.GamePlay.ActionEvent." #T, #T + 12)
  KORVANE_CHARACTER_EVENT(ActionEvent_AimClosestTarget);
  KORVANE_CHARACTER_EVENT(ActionEvent_TargetAimClosestTarget);
  KORVANE_CHARACTER_EVENT(ActionEvent_ClearExtraForce);
  KORVANE_CHARACTER_EVENT(ActionEvent_Dash);
  KORVANE_CHARACTER_EVENT(ActionEvent_DealSelfDamage);
  KORVANE_CHARACTER_EVENT(ActionEvent_DisableAllHurtBox);
  KORVANE_CHARACTER_EVENT(ActionEvent_EnableAllHurtBox);
  KORVANE_CHARACTER_EVENT(ActionEvent_DisableControl);
  KORVANE_CHARACTER_EVENT(ActionEvent_EnableControl);
  KORVANE_CHARACTER_EVENT(ActionEvent_ForceLookAtTarget);
  KORVANE_CHARACTER_EVENT(ActionEvent_RotateToTarget);
  KORVANE_CHARACTER_EVENT(ActionEvent_SetForceMoveLookAtTarget);
  KORVANE_CHARACTER_EVENT(ActionEvent_SetForceSkipGravity);
  KORVANE_CHARACTER_EVENT(ActionEvent_SetMoveMaxAnglePerSecondOverride);
  KORVANE_CHARACTER_EVENT(ActionEvent_ResetMoveMaxAnglePerSecondOverride);
  KORVANE_CHARACTER_EVENT(ActionEvent_DisableMoveAimingInTime);
#undef KORVANE_CHARACTER_EVENT
  // Written out by hand, with the same two calls as the lambda. The full name must be identical in
  // both, since it is what ties the display entry to the class.
  ClassRegistry::Register<ActionEvent_HeadLookAtOnOff>("Ravik.GamePlay.ActionEvent.ActionEvent_HeadLookAtOnOff");
  ActionEventInfoAttribute::Record("Ravik.GamePlay.ActionEvent.ActionEvent_HeadLookAtOnOff",
                                   ActionEventInfoAttribute(Path::CharacterControl, "HeadLookAtOnOff"));
  ClassRegistry::Register<ActionEvent_MoveTransformToMapping>(
      "Ravik.GamePlay.ActionEvent.ActionEvent_MoveTransformToMapping");
  ActionEventInfoAttribute::Record("Ravik.GamePlay.ActionEvent.ActionEvent_MoveTransformToMapping",
                                   ActionEventInfoAttribute(Path::Transform, "MoveTransformToMapping"));
  // This event does its work in three separate methods, so each is registered under the name by
  // which a list calls it. The arguments are ignored.
  ClassRegistry::RegisterMethod<ActionEvent_MoveTransformToMapping>(
      "MoveToHead", [](ActionEvent_MoveTransformToMapping& e, std::span<const MessageArg>) { e.MoveToHead(); });
  ClassRegistry::RegisterMethod<ActionEvent_MoveTransformToMapping>(
      "MoveToHandR", [](ActionEvent_MoveTransformToMapping& e, std::span<const MessageArg>) { e.MoveToHandR(); });
  ClassRegistry::RegisterMethod<ActionEvent_MoveTransformToMapping>(
      "MoveToHandL", [](ActionEvent_MoveTransformToMapping& e, std::span<const MessageArg>) { e.MoveToHandL(); });
}

}  // namespace Ravik::GamePlay
