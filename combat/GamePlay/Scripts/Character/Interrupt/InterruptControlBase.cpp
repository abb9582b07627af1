/*
 * Puts a character into forced states such as being knocked away, staggered, posture-broken,
 * frightened or dead, and brings it out again. _Setup has to run first: it stores the owner that
 * the other methods read and builds the control condition from a copy of the owner's default.
 * OnSetup then reads the parameters and starts the animation, and OnUpdate runs the timer or the
 * movement. The timed kinds share CountDown and leave through QueueSelfRemoval, except BlowOff,
 * which waits for its rise animation. Reset reports the end and lets the kind undo what it changed
 * through OnReset.
 */
#include "combat/GamePlay/Scripts/Character/Interrupt/InterruptControlBase.h"

#include <cmath>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimationControl.h"
#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimatorKey.h"
#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "combat/GamePlay/Scripts/Core/GamePlayOption.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Random.h"

namespace Ravik::GamePlay {

using Key = CharacterAnimatorKey;

// The owner must not be null, as it is read without a check. The default condition is cloned
// before SetupControlCondition, so the switches of this kind change the copy and leave the owner's
// default alone. Both reports come last and therefore see the finished condition.
void InterruptControlBase::_Setup(CharacterBase* owner) {
  character = owner;
  myControlCondition = owner->defaultControlCondition.Clone();
  SetupControlCondition();
  if (GamePlaySystem* system = owner->gpSystem.get()) system->InterruptControlTriggerReport(owner, this);
  // Checked again because the report to the battle system runs other code first, and the reference
  // may be empty by now.
  if (character) character->EventDispatch_OnCharacterInterruptControlTrigger(this);
}

// Reports go out before OnReset, so listeners still find the state in force, for example the hit
// boxes of a PostureBreak still off. Without an owner the reports are skipped but OnReset still
// runs, which is why the OnReset overrides check the character themselves.
void InterruptControlBase::Reset() {
  if (CharacterBase* owner = character.get()) {
    if (GamePlaySystem* system = owner->gpSystem.get()) system->InterruptControlResetReport(owner, this);
    if (character) character->EventDispatch_OnCharacterInterruptControlReset(this);
  }
  OnReset();
}

std::vector<std::string> InterruptControlBase::GetAllInterruptControlInAssembly() {
  std::vector<std::string> names;
  for (const Engine::ClassInfo* info : Engine::ClassRegistry::DerivedFrom<InterruptControlBase>())
    names.push_back(info->shortName);
  return names;
}

// Returns true in one frame only: the time is then below zero, and later calls leave at the first
// line. With 0.01 left and a frame of 0.02 it falls to -0.01 and reports the end. A start of
// exactly 0 runs out on the next frame that takes any time.
bool InterruptControlBase::CountDown(float& time) {
  if (time < 0) return false;
  time -= Engine::Time::deltaTime();
  return time < 0;
}

// Accepts float, double and int, so a whole number given by a caller is not taken for a missing
// one. The timed kinds pass -1 as fallback for their duration, which CountDown never finishes, so
// such an interrupt stays until something else removes it.
float InterruptControlBase::ReadFloat(const ObjectParams& parameters, size_t index, float fallback,
                                       const char* what) const {
  const bool present = index < parameters.size() && (std::holds_alternative<float>(parameters[index]) ||
                                                     std::holds_alternative<double>(parameters[index]) ||
                                                     std::holds_alternative<int>(parameters[index]));
  if (present) return ParamFloat(parameters, index, fallback);
  RavikCommon::EditorDebug::LogWarning("Interrupt " + key + ": no " + what + " given; takes " + std::to_string(fallback));
  return fallback;
}

// Called from OnUpdate, where removing at once would pull the interrupt out while its own method
// is still running. The queued action captures the owner and the interned key but not this, so it
// does not depend on the interrupt when it runs.
void InterruptControlBase::QueueSelfRemoval() {
  CharacterBase* owner = character.get();
  if (!owner) return;
  // The owner runs its own list, so it is alive then; two plain pointers keep the call
  // free of allocation.
  owner->disposableUpdateActionList.push_back([owner, k = CharacterBase::InternInterruptKey(key)] {
    owner->RemoveInterrupt(*k);
  });
}

namespace Character::Interrupt {

namespace {
// Gives null both for a lost character and for one without animation control, so callers need a
// single check.
CharacterAnimationControl* Anim(const Engine::Ref<CharacterBase>& c) { return c ? c->AnimControl() : nullptr; }
}  // namespace

// ---------------------------------------------------------------- BlowOff

int BlowOff::BlowOffStartHash() {
  // Hashed on the first call and kept for the rest of the run, so repeated blow-offs do not hash
  // the name again.
  static const int hash = Engine::AnimatorNameHash(Key::Animator_BlowOffStart);
  return hash;
}

void BlowOff::SetupControlCondition() {
  myControlCondition.disableControl = true;
  myControlCondition.disableLookAtTarget = true;
}

// Works in a fixed order: old triggers are cleared before the start state is played directly, the
// cancel flags go back to off, and then the push and the turn are applied. The animation parts are
// skipped without an animation control, while the push still happens.
void BlowOff::OnSetup(const ObjectParams& parameters) {
  // Missing parameters: no travel, and the blow-off lasts until removed.
  const float distance = ReadFloat(parameters, 0, 0, "blow distance");
  blowingLastTime = ReadFloat(parameters, 1, -1, "blow time");
  Engine::Vector3 direction = ParamVector(parameters, 2, Engine::Vector3::zero());
  if (parameters.size() < 3 || !std::holds_alternative<Engine::Vector3>(parameters[2]))
    RavikCommon::EditorDebug::LogWarning("Interrupt " + key + ": no push direction given; no push");
  CharacterBase* owner = character.get();
  if (!owner) return;
  if (CharacterAnimationControl* anim = Anim(character)) {
    anim->ResetAllTrigger();
    // The sign of the distance picks the side: -3 sets the flag to true, 3 sets it to false.
    anim->Play(Key::Animator_BlowOffInvertSide, AnimatorValue(distance < 0));
    anim->DirectPlay(BlowOffStartHash(), 0);
  }
  cancelReady = false;
  isRisingUp = false;
  if (CharacterAnimationControl* anim = Anim(character)) anim->Play(Key::Animator_CanBlowOffCancel, AnimatorValue(false));
  const Engine::Ease ease = owner->gpSystem && owner->gpSystem->option() ? owner->gpSystem->option()->blowOffEasing
                                                                         : Engine::Ease::EaseOutQuad;
  // Travels the blow distance over the blow time.
  if (blowingLastTime > 0 && distance != 0 && direction.sqrMagnitude() > 0)
    owner->ApplyExtraForce(direction, distance / blowingLastTime, blowingLastTime, ease);
  // Turns the character to face where the push comes from. Height is dropped so that it stays
  // upright, and a zero or purely vertical direction leaves nothing to face, so the turn is
  // skipped.
  const Engine::Vector3 face(-direction.x, 0, -direction.z);
  if (face.sqrMagnitude() > 0) owner->LookAtLerp(face, 360);
  if (owner->rig && owner->rig->isBlowOffImmune) owner->runtimeState->isFallDown = true;
}

// Pairs with the switch to false in OnReset, so the character hears of both ends of the state.
void BlowOff::OnLateSetup(const ObjectParams&) {
  if (character) character->OnBlowOffStateSwitch(true);
}

void BlowOff::OnReset() {
  CharacterBase* owner = character.get();
  if (!owner) return;
  owner->runtimeState->isFallDown = false;
  if (CharacterAnimationControl* anim = Anim(character)) {
    // An end or cancel trigger that the animator has not used up would otherwise still be set at
    // the next blow-off and cut it short.
    anim->ResetTrigger(Key::Animator_BlowOffEnd);
    anim->ResetTrigger(Key::Animator_BlowOffCancel);
  }
  owner->OnBlowOffStateSwitch(false);
}

// Running out of time does not remove the interrupt. It only starts the rise, and
// OnRiseAnimationEnd does the removal. Once isRisingUp is set, by the timer or by Cancel, the
// countdown stops and the end trigger is not played from here again.
void BlowOff::OnUpdate() {
  if (isRisingUp) return;
  if (CountDown(blowingLastTime)) {
    isRisingUp = true;
    if (CharacterAnimationControl* anim = Anim(character)) anim->Play(Key::Animator_BlowOffEnd);
  }
}

// An immune rig refuses, so the running blow-off goes on. Otherwise this one is removed before
// true is returned, which makes its OnReset effects the caller's starting point for the new one.
bool BlowOff::OnOverride(const ObjectParams&) {
  CharacterBase* owner = character.get();
  if (!owner || (owner->rig && owner->rig->isBlowOffImmune)) return false;
  owner->RemoveInterrupt(key);
  return true;
}

// Opens the window for Cancel, which does nothing before this call. The animator flag is set along
// with cancelReady so that both agree; OnSetup closes both again.
void BlowOff::ReadyCancel() {
  cancelReady = true;
  if (CharacterAnimationControl* anim = Anim(character)) anim->Play(Key::Animator_CanBlowOffCancel, AnimatorValue(true));
}

// Skips the remaining blow time, goes straight to rising and stops the push. The interrupt stays
// on the character until OnRiseAnimationEnd.
void BlowOff::Cancel() {
  if (!cancelReady) return;
  isRisingUp = true;
  if (CharacterAnimationControl* anim = Anim(character)) anim->Play(Key::Animator_BlowOffCancel);
  if (character) character->ClearExtraForce();
}

// Zero rather than a negative value, because CountDown ignores negative times. The next update
// with any frame time starts the rise, even for a blow-off that had no time limit.
void BlowOff::ForceEnd() {
  blowingLastTime = 0;
  if (character) character->ClearExtraForce();
}

// Shortens or stretches what is left: 0.8 seconds with a scaler of 0.25 becomes 0.2. The push ends
// at once whatever the scaler is. A negative, unlimited time stays unlimited under a positive
// scaler.
void BlowOff::ForceEnd(float scaler) {
  blowingLastTime *= scaler;
  if (character) character->ClearExtraForce();
}

// The isRisingUp check keeps an animation event that arrives during the flight from ending the
// blow-off early.
void BlowOff::OnRiseAnimationEnd() {
  if (isRisingUp && character) character->RemoveInterrupt(key);
}

// ---------------------------------------------------------------- Stagger

void Stagger::SetupControlCondition() {
  myControlCondition.disableControl = true;
  myControlCondition.disableLookAtTarget = true;
}

// The end trigger is cleared after the start is played, so one left from an earlier stagger cannot
// end this one immediately.
void Stagger::OnSetup(const ObjectParams& parameters) {
  staggerLastTime = ReadFloat(parameters, 0, -1, "stagger time");
  if (CharacterAnimationControl* anim = Anim(character)) {
    anim->Play(Key::Animator_StaggerStart);
    anim->ResetTrigger(Key::Animator_StaggerEnd);
  }
}

void Stagger::OnUpdate() {
  if (!CountDown(staggerLastTime)) return;
  if (CharacterAnimationControl* anim = Anim(character)) anim->Play(Key::Animator_StaggerEnd);
  QueueSelfRemoval();
}

// Removes the running stagger first, so the new one begins with its own full time instead of
// adding to what was left.
bool Stagger::OnOverride(const ObjectParams&) {
  if (character) character->RemoveInterrupt(key);
  return true;
}

// ---------------------------------------------------------------- PostureBreak

namespace {
// No control, no turning toward the target, and the push of the hit ends.
void HoldControl(InterruptControlBase& interrupt) {
  interrupt.myControlCondition.disableControl = true;
  interrupt.myControlCondition.disableLookAtTarget = true;
  if (interrupt.character) interrupt.character->ClearExtraForce();
}
// The order matters: PostureBreak::OnReset removes the first two by position, and the last one is
// left in place on purpose.
constexpr std::string_view kBreakBuffs[] = {"PostureBreakWeaken", "Finishable", "PostureBreakWeakenCounter"};
}  // namespace

void PostureBreak::SetupControlCondition() { HoldControl(*this); }

// The animation starts first, then the buffs are added, and the hit boxes go off last.
void PostureBreak::OnSetup(const ObjectParams& parameters) {
  lastTime = ReadFloat(parameters, 0, -1, "break time");
  CharacterBase* owner = character.get();
  if (!owner) return;
  if (CharacterAnimationControl* anim = Anim(character)) {
    anim->ResetAllTrigger();
    anim->Play(Key::Animator_PostureBreakStart);
    anim->ResetTrigger(Key::Animator_PostureBreakEnd);
  }
  // Adding a buff can run other code, so the character is checked after each one. If it is gone,
  // neither the next buff nor the hit boxes are touched.
  const Engine::Ref<CharacterBase> self(owner);
  if (BuffSystem::BuffControlBase* buffs = owner->BuffControl())
    for (std::string_view buff : kBreakBuffs) {
      buffs->AddBuff(buff, nullptr, 1);
      if (!self) return;
    }
  owner->DisableAllHitBox();
}

void PostureBreak::OnUpdate() {
  if (!CountDown(lastTime)) return;
  if (CharacterAnimationControl* anim = Anim(character)) anim->Play(Key::Animator_PostureBreakEnd);
  QueueSelfRemoval();
}

void PostureBreak::OnReset() {
  CharacterBase* owner = character.get();
  if (!owner) return;
  owner->EnableAllHitBox();
  // The counter buff outlives the break.
  if (BuffSystem::BuffControlBase* buffs = owner->BuffControl()) {
    // Removing the first buff may take the buff control with it, so the second removal depends on
    // this reference.
    const Engine::Ref<BuffSystem::BuffControlBase> con(buffs);
    buffs->RemoveBuff(kBreakBuffs[0]);
    if (con) buffs->RemoveBuff(kBreakBuffs[1]);
  }
}

// ---------------------------------------------------------------- PostureBreakExtend, CounterAttackExtend

void PostureBreakExtend::SetupControlCondition() { HoldControl(*this); }

// Clears the triggers but plays nothing itself, so leftovers cannot break into the animation that
// is driven from elsewhere.
void PostureBreakExtend::OnSetup(const ObjectParams& parameters) {
  lastTime = ReadFloat(parameters, 0, -1, "hold time");
  if (CharacterAnimationControl* anim = Anim(character)) anim->ResetAllTrigger();
  if (character) character->DisableAllHitBox();
}

void PostureBreakExtend::OnUpdate() {
  if (CountDown(lastTime)) QueueSelfRemoval();
}

void PostureBreakExtend::OnReset() {
  if (character) character->EnableAllHitBox();
}

void CounterAttackExtend::SetupControlCondition() { HoldControl(*this); }

void CounterAttackExtend::OnSetup(const ObjectParams& parameters) {
  lastTime = ReadFloat(parameters, 0, -1, "hold time");
}

void CounterAttackExtend::OnUpdate() {
  if (CountDown(lastTime)) QueueSelfRemoval();
}

void CounterAttackExtend::OnReset() {
  if (character) character->EnableAllHitBox();
}

// ---------------------------------------------------------------- Fear

void Fear::OnSetup(const ObjectParams&) {
  if (character) startPoint = character->transform()->position();
  currentPointAFinished = true;
}

// Alternates between two kinds of frame: one that picks a target and sets the run animation
// without moving, and the following ones that move until the point is reached or given up.
void Fear::OnUpdate() {
  CharacterBase* owner = character.get();
  if (!owner) return;
  if (currentPointAFinished) {
    const Engine::Vector2 p = Engine::Random::Shared().insideUnitCircle();
    const float length = p.magnitude();
    // Stretches the random point to the rim of the circle: (0.3, 0.4) has length 0.5, so with
    // radius 5 it is multiplied by 10 and becomes (3, 4). A length near zero would make the
    // division blow up, so the centre is used instead.
    const Engine::Vector2 onCircle = length < 0.00001f ? Engine::Vector2(0, 0) : p * (radius / length);
    currentTargetPoint = startPoint + Engine::Vector3(onCircle.x, 0, onCircle.y);
    currentPointAFinished = false;
    if (CharacterAnimationControl* anim = owner->AnimControl())
      anim->Play(Key::Animator_MovementSpeed, AnimatorValue(1.0f));
    return;
  }
  const float dt = Engine::Time::deltaTime();
  Engine::Transform* t = owner->transform();
  const Engine::Vector3 toPoint = currentTargetPoint - t->position();
  const float distance = toPoint.magnitude();
  const float step = speed * dt;
  // Through the character's movement, so a navigation agent carries it, turning at its move rate.
  if (distance > 0) owner->Move(toPoint, step >= distance ? 1.0f : step / distance, true, -1);
  pointTime += dt;
  const float range2 = pointArriveDetectRange * pointArriveDetectRange;
  // The time limit frees a character that is blocked. It also cuts long runs: points can lie up to
  // 10 apart, but 2.5 seconds at speed 3 cover only 7.5. A negative pointTryTime switches the
  // limit off. Squared lengths are compared to avoid a square root.
  if ((pointTryTime >= 0 && pointTime > pointTryTime) || (currentTargetPoint - t->position()).sqrMagnitude() <= range2) {
    pointTime = 0;
    currentPointAFinished = true;
  }
}

void Fear::OnReset() {
  if (CharacterAnimationControl* anim = Anim(character)) anim->Play(Key::Animator_MovementSpeed, AnimatorValue(0.0f));
}

// ---------------------------------------------------------------- Die

void Die::OnSetup(const ObjectParams&) {
  if (CharacterAnimationControl* anim = Anim(character)) anim->Play(Key::Animator_Die);
}

// The part after the last dot is the short name under which a character holds the interrupt.
// GetAllInterruptControlInAssembly lists what the registry holds, so a new kind needs its own
// registration to appear there.
void RegisterInterruptClasses() {
  using Engine::ClassRegistry;
  ClassRegistry::Register<BlowOff>("Ravik.GamePlay.Character.Interrupt.BlowOff");
  ClassRegistry::Register<Stagger>("Ravik.GamePlay.Character.Interrupt.Stagger");
  ClassRegistry::Register<PostureBreak>("Ravik.GamePlay.Character.Interrupt.PostureBreak");
  ClassRegistry::Register<PostureBreakExtend>("Ravik.GamePlay.Character.Interrupt.PostureBreakExtend");
  ClassRegistry::Register<CounterAttackExtend>("Ravik.GamePlay.Character.Interrupt.CounterAttackExtend");
  ClassRegistry::Register<Fear>("Ravik.GamePlay.Character.Interrupt.Fear");
  ClassRegistry::Register<Stun>("Ravik.GamePlay.Character.Interrupt.Stun");
  ClassRegistry::Register<Die>("Ravik.GamePlay.Character.Interrupt.Die");
}

}  // namespace Character::Interrupt
}  // namespace Ravik::GamePlay
