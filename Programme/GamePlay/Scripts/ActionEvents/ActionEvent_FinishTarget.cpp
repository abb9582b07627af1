/*
 * Starts a finisher on the character the owner is aiming at. Action first asks the installed
 * position source whether that target can be finished, and leaves with a warning if not. Otherwise
 * it moves this event's transform to the finisher position, swaps the target's buffs, then forces
 * the skill and plays its animator state. The calls can end any object involved, so the method
 * retests its references as it goes.
 */
#include "Programme/GamePlay/Scripts/ActionEvents/ActionEvent_FinishTarget.h"

#include <string>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimationControl.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Core/TimeScaleController.h"
#include "combat/GamePlay/Scripts/Entity/ITargetable.h"
#include "engine/anim/Animator.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Singletons.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"

namespace Ravik::GamePlay {

std::function<Engine::Transform*(CharacterBase*)> ActionEvent_FinishTarget::finishPositionSource;

namespace {
// Hands Singletons a callback that empties the static source; once it has run, Action takes its
// warning exit until a source is installed again.
const bool g_registered = [] {
  Engine::Singletons::Register([] { ActionEvent_FinishTarget::finishPositionSource = nullptr; });
  return true;
}();
}  // namespace

void ActionEvent_FinishTarget::Action() {
  CharacterBase* self = character.get();
  auto* target = self ? dynamic_cast<CharacterBase*>(self->aimingTarget.get()) : nullptr;
  // The source is tested before the call because calling an empty std::function throws.
  Engine::Transform* finishPos = target && finishPositionSource ? finishPositionSource(target) : nullptr;
  // Checked before anything changes: without a finishable target nothing happens.
  if (!finishPos) {
    RavikCommon::EditorDebug::LogWarning("[ActionEvent_FinishTarget] " + name() +
                                         ": no character target with a finisher position");
    return;
  }
  // Raw pointers cannot tell that their object is gone, so these references are tested after calls
  // that may run other code.
  const Engine::Ref<ActionEvent_FinishTarget> alive(this);
  const Engine::Ref<CharacterBase> heldSelf(self), heldTarget(target);
  if (auto* marked = dynamic_cast<ITargetable*>(target)) marked->OnTargeted_Off();
  if (!alive || !heldSelf || !heldTarget) return;
  self->DisableControl();
  if (!alive || !heldSelf || !heldTarget) return;

  Engine::Tween::Move(transform(), finishPos->position(), MoveTime);
  transform()->SetRotation(finishPos->rotation());
  TimeScaleController::SetTimeScale(1);

  if (BuffSystem::BuffControlBase* buffs = target->BuffControl()) {
    buffs->RemoveBuff("Finishable");
    buffs->AddBuff("Finishing", nullptr, 1);
  }
  if (!heldTarget) return;
  target->AddInterrupt("PostureBreakExtend", {PostureBreakExtendTime});
  if (!alive || !heldSelf) return;
  self->ForceSkillAttack(finishAttackID, true);
  if (!alive || !heldSelf) return;
  // The default finishno of 9 plays the state "FinishAttack9".
  if (CharacterAnimationControl* anim = self->AnimControl())
    if (Engine::Animator* animator = anim->animator.get()) animator->Play("FinishAttack" + std::to_string(finishno), 0);
}

void RegisterFinishTargetActionEventClass() {
  Engine::ClassRegistry::Register<ActionEvent_FinishTarget>("Ravik.GamePlay.ActionEvent.ActionEvent_FinishTarget");
}

}  // namespace Ravik::GamePlay
