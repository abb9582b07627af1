/*
 * Implements action events that change animator speed, the global time scale, animator parameters
 * and root motion, and that put a remembered value back in ResetAction. The speed events share one
 * table of original speeds per character, filled when an event is bound or, failing that, when it
 * first runs. Running a speed or time-scale event starts two countdowns: Update finishes the
 * delay, applies the change, then counts the lasting time and resets. The time-scale events share
 * a single origin value taken in Awake. A reset is only as good as the value captured, so the
 * capture has to come before the change.
 */
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_AnimatorTime.h"

#include <algorithm>

#include "combat/GamePlay/Scripts/Character/Animation/AnimationEventReceiver.h"
#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimationControl.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Core/TimeScaleController.h"
#include "engine/anim/Animator.h"
#include "engine/anim/LegacyAnimation.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Singletons.h"
#include "engine/core/Time.h"

namespace Ravik::GamePlay {

namespace {

struct SpeedRecord {
  Engine::Ref<CharacterBase> character;
  float speed = 1;
};

// The speed each character had when an animator-speed event was bound to it; for the process.
std::vector<SpeedRecord>& OriginalSpeeds() {
  // The vector is allocated and not deleted, so the registered callback can still clear it at
  // shutdown, whatever the order of static destruction.
  static std::vector<SpeedRecord>* speeds = [] {
    auto* v = new std::vector<SpeedRecord>();
    Engine::Singletons::Register([v] { v->clear(); });
    return v;
  }();
  return *speeds;
}

SpeedRecord* FindSpeed(const CharacterBase* character) {
  // Needed for more than speed: a record whose character has been destroyed also resolves to null
  // and would match a null argument.
  if (!character) return nullptr;
  for (SpeedRecord& r : OriginalSpeeds())
    if (r.character.get() == character) return &r;
  return nullptr;
}

Engine::Animator* AnimatorOf(const CharacterBase* character) {
  CharacterAnimationControl* control = character ? character->AnimControl() : nullptr;
  return control ? control->animator.get() : nullptr;
}

}  // namespace

// ------------------------------------------------------------------ animator speed

Engine::Animator* ActionEvent_AnimatorSpeed::CharacterAnimator() const { return AnimatorOf(character.get()); }

std::optional<float> ActionEvent_AnimatorSpeed::OriginalSpeed(const CharacterBase* c) {
  if (const SpeedRecord* r = FindSpeed(c)) return r->speed;
  return std::nullopt;
}

// Binding passes replace as true and takes the current speed as the new original; running passes
// false and only fills a gap. If 1 is recorded and another event has slowed the animator to 0.2, a
// run keeps the 1, so the reset returns to 1 and not to 0.2.
void ActionEvent_AnimatorSpeed::RecordSpeed(CharacterBase* c, float speed, bool replace) {
  if (!c) return;
  if (SpeedRecord* r = FindSpeed(c)) {
    if (replace) r->speed = speed;
    return;
  }
  auto& speeds = OriginalSpeeds();
  // Records of destroyed characters are removed whenever a new one is added, which keeps the table
  // from growing. This moves records, so a pointer from FindSpeed must not be kept across it.
  std::erase_if(speeds, [](const SpeedRecord& r) { return !r.character; });
  speeds.push_back({Engine::Ref<CharacterBase>(c), speed});
}

void ActionEvent_AnimatorSpeed::InitWithOwner(CharacterBase* owner, int skillID, const SharedActionEventList& childList) {
  OwnedActionEvent::InitWithOwner(owner, skillID, childList);
  // Whatever speed the animator has at this moment becomes the one later resets return to, so
  // binding belongs at a time when the character plays at its normal speed.
  if (Engine::Animator* animator = AnimatorOf(owner)) RecordSpeed(owner, animator->speed, true);
}

void ActionEvent_AnimatorSpeed::RunActionCore() {
  if (lastingTime <= 0) return;
  // Wired into a list nobody binds (an attack's hit list): the character it sits under.
  if (!character) character = GetComponentInParent<CharacterBase>(true);
  // A character never bound to this family (the hit-driven variant's player) is recorded now.
  if (Engine::Animator* animator = CharacterAnimator()) RecordSpeed(character.get(), animator->speed, false);
  // Tells ResetAction that this event has run; it is set even while the change still waits for its
  // delay.
  activated_ = true;
  // The countdown works on a copy, so the authored lastingTime serves the next run too. With a
  // delay of 0.5 and a lasting time of 2, the speed changes after about 0.5 seconds and returns
  // about 2 seconds later.
  effectiveTime = lastingTime;
  currentDelayTime_ = delayTime;
  if (delayTime <= 0) ModifyAnimatorSpeed();
}

void ActionEvent_AnimatorSpeed::ModifyAnimatorSpeed() {
  if (Engine::Animator* animator = CharacterAnimator()) animator->speed = targetPlaybackSpeed;
}

void ActionEvent_AnimatorSpeed::ResetAction() {
  effectiveTime = 0;
  currentDelayTime_ = 0;  // a pending change is dropped with it
  // An event that has not run leaves the animator alone, so resetting it cannot undo a change made
  // by another event.
  if (activated_) {
    Engine::Animator* animator = CharacterAnimator();
    if (const SpeedRecord* r = FindSpeed(character.get()); r && animator) animator->speed = r->speed;
  }
  activated_ = false;
}

void ActionEvent_AnimatorSpeed::Step(float dt) {
  if (currentDelayTime_ > 0) {
    currentDelayTime_ -= dt;
    if (currentDelayTime_ <= 0) {
      currentDelayTime_ = 0;
      ModifyAnimatorSpeed();
    }
    // The step that ends the delay does not count toward the lasting time. With steps of 0.1 and a
    // delay of 0.25, the change comes on the third step and the lasting time starts to fall on the
    // fourth.
    return;
  }
  if (effectiveTime > 0) {
    effectiveTime -= dt;
    if (effectiveTime <= 0) ResetAction();
  }
}

void ActionEvent_AnimatorSpeed::Update() { Step(Engine::Time::deltaTime()); }

// Needs no event instance, but does nothing for a character without a recorded speed.
void ActionEvent_AnimatorSpeed::ResetAnimatorSpeed(CharacterBase* c) {
  const SpeedRecord* r = FindSpeed(c);
  Engine::Animator* animator = AnimatorOf(c);
  if (r && animator) animator->speed = r->speed;
}

void ActionEvent_AnimatorSpeed::ResetAllAnimatorSpeeds() {
  // Destroyed characters still in the table resolve to null, have no animator and are passed over.
  for (const SpeedRecord& r : OriginalSpeeds())
    if (Engine::Animator* animator = AnimatorOf(r.character.get())) animator->speed = r.speed;
}

// ------------------------------------------------------------------ interactive variant

float ActionEvent_AnimatorSpeed_Interactive::RedEyeSpeedEffectTimeModifier = 0;

void ActionEvent_AnimatorSpeed_Interactive::ModifyAnimatorSpeed() {
  // Scales this firing's countdown only; the authored lasting time stays as it is.
  effectiveTime *= RedEyeSpeedEffectTimeModifier;
  // A lasting time of 2 with a modifier of 0.5 leaves 1 second. With the modifier at its initial
  // 0, nothing remains, and the animator speed is not touched.
  if (effectiveTime <= 0) {
    effectiveTime = 0;
    return;
  }
  ActionEvent_AnimatorSpeed::ModifyAnimatorSpeed();
}

void ActionEvent_AnimatorSpeed_Interactive::Update() {
  // effectiveTime is already set while the delay is pending, so the buff on the aiming target can
  // also cancel a change that has not been applied yet.
  if (effectiveTime > 0 && character) {
    auto* target = dynamic_cast<CharacterBase*>(character->aimingTarget.get());
    BuffSystem::BuffControlBase* buffs = target ? target->BuffControl() : nullptr;
    if (buffs && buffs->GetBuffEntry(stopWhenBuffName)) ResetAction();
  }
  ActionEvent_AnimatorSpeed::Update();
}

// ------------------------------------------------------------------ time scale

std::optional<float> ActionEvent_TimeScale::originTimeScale;

void ActionEvent_TimeScale::Awake() {
  static const bool registered = [] {
    Engine::Singletons::Register([] { originTimeScale.reset(); });
    return true;
  }();
  (void)registered;
  // Only the first Awake captures the scale. Later instances share that value, even if the scale
  // is altered when they awake.
  if (!originTimeScale) originTimeScale = Engine::Time::timeScale();
}

void ActionEvent_TimeScale::Restore() {
  // Falls back to 1 when no origin is held, as after the singletons have been cleared.
  TimeScaleController::SetTimeScale(originTimeScale.value_or(1.0f), false);
}

void ActionEvent_TimeScale::RunActionCore() {
  // Only exactly zero is skipped. A negative time applies the scale without a countdown, so Update
  // does not end it and it holds until ResetAction.
  if (lastingTime == 0) return;
  // Returning to the origin first means that a delayed change waits at the origin scale and not at
  // one left by an earlier event.
  Restore();
  effectiveTime_ = lastingTime;
  currentDelayTime_ = delayTime;
  if (delayTime <= 0) TimeScaleController::SetTimeScale(targetTimeScale, false);
}

void ActionEvent_TimeScale::ResetAction() {
  effectiveTime_ = 0;
  currentDelayTime_ = 0;  // a pending change is dropped with it
  Restore();
}

void ActionEvent_TimeScale::Update() {
  if (currentDelayTime_ > 0) {
    // The delay runs on scaled time, so it stands still while the time scale is 0.
    currentDelayTime_ -= Engine::Time::deltaTime();
    if (currentDelayTime_ <= 0) {
      currentDelayTime_ = 0;
      TimeScaleController::SetTimeScale(targetTimeScale, false);
    }
    return;
  }
  if (effectiveTime_ > 0) {
    // The lasting time runs on unscaled time, because the event itself slows the scaled clock. At
    // a scale of 0.1, a lasting time of 0.5 ends after 0.5 real seconds instead of 5, and at a
    // scale of 0 it still ends.
    effectiveTime_ -= Engine::Time::unscaledDeltaTime();
    if (effectiveTime_ <= 0) ResetAction();
  }
}

// ------------------------------------------------------------------ animator parameters

void ActionEvent_AnimatorParameter::RunActionCore() {
  CharacterAnimationControl* control = character ? character->AnimControl() : nullptr;
  if (!control) return;
  using K = Engine::AnimatorControllerParameterType;
  // Kept for ResetAction, which takes a hash of 0 to mean that the event has not run.
  targetHash = animatorParam.Hash();
  // The value the parameter holds now is the one to put back.
  Engine::Animator* animator = control->animator.get();
  // The parameter must be read before Play overwrites it. Without an animator, a zero of the
  // matching type is stored; a trigger has no value to keep and stores none.
  switch (animatorParam.keyType) {
    case K::Float: targetOriginValue = animator ? animator->GetFloat(targetHash) : 0.0f; break;
    case K::Int: targetOriginValue = animator ? animator->GetInteger(targetHash) : 0; break;
    case K::Bool: targetOriginValue = animator ? animator->GetBool(targetHash) : false; break;
    default: targetOriginValue = std::monostate{}; break;
  }
  control->Play(animatorParam);
}

void ActionEvent_AnimatorParameter::ResetAction() {
  if (targetHash == 0 || !autoRestoreValue) return;
  CharacterAnimationControl* control = character ? character->AnimControl() : nullptr;
  if (!control) return;
  // A trigger has no earlier value to play back, so restoring it means clearing it if it is still
  // pending.
  if (animatorParam.keyType == Engine::AnimatorControllerParameterType::Trigger) control->ResetTrigger(targetHash);
  else control->Play(targetHash, targetOriginValue);
}

void ActionEvent_ClearTrigger::RunActionCore() {
  if (CharacterAnimationControl* control = character ? character->AnimControl() : nullptr)
    control->ResetTrigger(animatorParam);
}

void ActionEvent_ApplyRootMotion::InitWithOwner(CharacterBase* owner, int skillID, const SharedActionEventList& childList) {
  OwnedActionEvent::InitWithOwner(owner, skillID, childList);
  // The state to return to is taken at binding, not at each run, so repeated runs do not replace
  // it with toOn. Without a root motion component, startIsOn keeps its previous value.
  if (RootMotionTransferBase* rm = owner ? owner->RootMotionTransfer() : nullptr) startIsOn = rm->applyRootMotion;
}

void ActionEvent_ApplyRootMotion::RunActionCore() {
  if (RootMotionTransferBase* rm = character ? character->RootMotionTransfer() : nullptr) rm->applyRootMotion = toOn;
}

void ActionEvent_ApplyRootMotion::ResetAction() {
  if (RootMotionTransferBase* rm = character ? character->RootMotionTransfer() : nullptr) rm->applyRootMotion = startIsOn;
}

void ActionEvent_PlayAnimation::RunActionCore() {
  // Empty entries are skipped, and the remaining animations are all started in the same call.
  for (const auto& animation : m_animation)
    if (animation) animation->Play();
}

void RegisterAnimatorTimeActionEventClasses() {
  using Engine::ClassRegistry;
  ClassRegistry::Register<ActionEvent_AnimatorSpeed>("Ravik.GamePlay.ActionEvent.ActionEvent_AnimatorSpeed");
  ClassRegistry::Register<ActionEvent_AnimatorSpeed_Interactive>(
      "Ravik.GamePlay.ActionEvent.ActionEvent_AnimatorSpeed_Interactive");
  ClassRegistry::Register<ActionEvent_TimeScale>("Ravik.GamePlay.ActionEvent.ActionEvent_TimeScale");
  ClassRegistry::Register<ActionEvent_AnimatorParameter>("Ravik.GamePlay.ActionEvent.ActionEvent_AnimatorParameter");
  ClassRegistry::Register<ActionEvent_ClearTrigger>("Ravik.GamePlay.ActionEvent.ActionEvent_ClearTrigger");
  ClassRegistry::Register<ActionEvent_ApplyRootMotion>("Ravik.GamePlay.ActionEvent.ActionEvent_ApplyRootMotion");
  ClassRegistry::Register<ActionEvent_PlayAnimation>("Ravik.GamePlay.ActionEvent.ActionEvent_PlayAnimation");
}

}  // namespace Ravik::GamePlay
