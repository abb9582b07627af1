/*
 * Runs the player's side of a finisher, from the tap or attack input that finds a "Finishable"
 * enemy to the moment control comes back. The input goes through TryFinishAimTarget to
 * FinishTarget, which switches control off, starts the move and turn tweens, marks the victim,
 * casts the skill and arms a safety timer. EnableControl disarms that timer and forgets the active
 * finisher, so whichever route gives control back first ends the other. The swipe variant does a
 * shorter finisher with an instant warp and no tweens. Calls into base classes, buffs and skills
 * can destroy the character, so methods hold an Engine::Ref to themselves and test it before going
 * on.
 */
#include "Programme/GamePlay/Scripts/Character/Control/CharacterControl_FinishAttack.h"

#include <cmath>
#include <exception>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "Programme/GamePlay/Scripts/Character/CharacterMappingProject.h"
#include "Programme/GamePlay/Scripts/Character/Control/CharacterControl_Forestall.h"
#include "Programme/GamePlay/Scripts/Character/Control/WeaponAppearence.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/BattleFlowHost.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/GamePlaySystem_Project.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_AnimatorTime.h"
#include "combat/GamePlay/Scripts/Camera/CameraSystem.h"
#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimationControl.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "combat/GamePlay/Scripts/Character/Control/CharacterControlStates.h"
#include "combat/GamePlay/Scripts/Character/HitBox/HitBox.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "combat/GamePlay/Scripts/Core/DamageInfo.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "combat/GamePlay/Scripts/Core/TimeScaleController.h"
#include "combat/Input/InputController.h"
#include "engine/anim/Animator.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/json/NumberText.h"
#include "engine/math/Random.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/render/Camera.h"
#include "engine/services/RemoteConfig.h"

namespace Ravik::GamePlay {

using RavikCommon::EditorDebug;

namespace {
constexpr std::string_view Shielding = "Shielding";
constexpr std::string_view ShieldBuff = "ShieldBuff";
constexpr std::string_view Finishable = "Finishable";
constexpr std::string_view Finishing = "Finishing";
// Names an interrupt, not a buff: FinishTarget adds it to hold the victim and FinishSafetyCleanup
// lifts it by the same key.
constexpr std::string_view PostureBreakExtendKey = "PostureBreakExtend";

// A missing state counts as not blown off, so after a true result the caller can use the current
// state without a null test.
bool InBlowOff(const CharacterControl* c) { return dynamic_cast<BlowOffStateBase*>(c->CurrentState()) != nullptr; }

// A missing character or buff control reads as "does not have the buff".
bool HasBuff(const CharacterBase* c, std::string_view key) {
  BuffSystem::BuffControlBase* buffs = c ? c->BuffControl() : nullptr;
  return buffs && buffs->GetBuffEntry(key);
}

// Null when the character, its rig or the project mapping is missing; the callers take that as
// "cannot be finished".
CharacterMappingProject* ProjectMapping(const CharacterBase* c) {
  CharacterMappingProject* mapping = nullptr;
  if (c && c->rig) c->rig->TryGetMapping(mapping);
  return mapping;
}

// Plays a state by name straight on the animator, going round the animation control's own Play.
// The numbered finisher pairs need this, as their names are put together at run time.
void PlayState(const CharacterBase* c, const std::string& state) {
  CharacterAnimationControl* anim = c ? c->AnimControl() : nullptr;
  if (Engine::Animator* animator = anim ? anim->animator.get() : nullptr) animator->Play(state, 0);
}

void Trace(const std::string& step, const std::string& extra = {}) {
  EditorDebug::Log("[CharacterFinish] " + step + (extra.empty() ? std::string() : " " + extra));
}

std::string Text(Engine::Vector3 v) {
  return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}
}  // namespace

// The hash is worked out on the first call and kept; the key is a compile-time constant, so it
// cannot go stale.
int CharacterControl_FinishAttack::FinishAttackAnimKeyHash() {
  static const int hash = Engine::Animator::StringToHash(FinishAttackAnimKey);
  return hash;
}

// This class does not derive from CharacterControl_FinishAttack, so it keeps its own hash of the
// same key text.
int CharacterControl_FinishAttackSwipe::FinishAttackAnimKeyHash() {
  static const int hash = Engine::Animator::StringToHash(FinishAttackAnimKey);
  return hash;
}

// ------------------------------------------------------------------ set-up and control

void CharacterControl_FinishAttack::Setup(int id, std::shared_ptr<Data::CharacterDataBase> data, CharacterSetup* characterRig,
                                          GamePlaySystem* system) {
  const Engine::Ref<CharacterControl_FinishAttack> self(this);
  CharacterControl_Project::Setup(id, std::move(data), characterRig, system);
  if (!self) return;
  if (mpBar) mpBar->ModifyValue(mpBar->MaxValue(), {});
  // The control condition keeps turning toward the target: the shipped skills carry no events of
  // their own that face the target, so with turning off every attack would miss.
  InputSystem::InputController::EnableOldTouchMode = true;
  // The hit-stop of the interactive speed events lasts this factor longer; text that is not a
  // number gives 0 (no hit-stop).
  float modifier = 0;
  // Without a configured value the text is "1", which leaves the hit-stop at its normal length.
  // The factor is reset to 0 on failure, whatever the parser may have left in it, and is then
  // stored in a static that every interactive speed event shares.
  if (!Engine::ParseFloat(Engine::RemoteConfig::GetValue(RedEyeSpeedEffectTimeModifierKey, "1"), modifier)) modifier = 0;
  ActionEvent_AnimatorSpeed_Interactive::RedEyeSpeedEffectTimeModifier = modifier;
}

// Clearing the trigger after the base call keeps a finisher trigger set earlier from firing while
// control is off.
void CharacterControl_FinishAttack::DisableControl() {
  CharacterControl_Project::DisableControl();
  if (CharacterAnimationControl* anim = AnimControl()) anim->ResetTrigger(FinishAttackAnimKeyHash());
}

// The normal end of a finisher as well as the timed one. Killing the timer here stops it from
// acting later on a player who already has control. The victim's buff and hold are not touched;
// only FinishSafetyCleanup removes those.
void CharacterControl_FinishAttack::EnableControl() {
  CharacterControl_Project::EnableControl();
  try {
    // Control is already back at this point, so a failing Kill must not keep the handle and the
    // active key from being cleared.
    _finishSafetyTween.Kill();
  } catch (const std::exception&) {
  }
  _finishSafetyTween = {};
  _activeFinisherKey.reset();
}

// The tween callbacks reach back into this character, so all four are stopped before the base
// class tears it down.
void CharacterControl_FinishAttack::OnDestroy() {
  _finishSafetyTween.Kill();
  finishMoveTween_.Kill();
  finishTurnTween_.Kill();
  stageEndRun_.Kill();
  CharacterControl_Project::OnDestroy();
}

void CharacterControl_FinishAttack::OnDieReport(EntityBase* victim, DamageInfo* damageInfo) {
  const Engine::Ref<CharacterControl_FinishAttack> self(this);
  CharacterControl_Project::OnDieReport(victim, damageInfo);
  // With a maximum of 200 each report gives 8 MP. Unlike the finisher's own gain, this one is not
  // scaled by MPGainMultiplier.
  if (self && mpBar) IncreaseAccumulateStatus(MP, mpBar->MaxValue() / 25.0f);
}

// ------------------------------------------------------------------ gestures

void CharacterControl_FinishAttack::SetShielding(bool on) {
  // Sets only the animator's pose flag; the shield buff is dropped separately by the gesture
  // handlers.
  if (CharacterAnimationControl* anim = AnimControl()) anim->Play(Shielding, AnimatorValue(on));
}

void CharacterControl_FinishAttack::DropShieldBuff() {
  if (BuffSystem::BuffControlBase* buffs = BuffControl()) buffs->PopOrPendBuffByKey(ShieldBuff);
}

void CharacterControl_FinishAttack::Drag(const DragEventData& dragEvent, bool isHeld) {
  // A drag ends any hit-stop at once.
  ActionEvent_AnimatorSpeed::ResetAnimatorSpeed(this);
  const Engine::Ref<CharacterControl_FinishAttack> self(this);
  // Only the movement depends on input being on. The shield pose and buff are dropped by any drag,
  // so moving always ends the guard.
  if (isReceivingInput) CharacterControl_Project::Drag(dragEvent, isHeld);
  if (!self) return;
  SetShielding(false);
  DropShieldBuff();
}

// Same as Drag, except that a joystick move leaves a running hit-stop alone.
void CharacterControl_FinishAttack::JoyDrag(Engine::Vector2 joyDir, bool isHeld) {
  const Engine::Ref<CharacterControl_FinishAttack> self(this);
  if (isReceivingInput) CharacterControl_Project::JoyDrag(joyDir, isHeld);
  if (!self) return;
  SetShielding(false);
  DropShieldBuff();
}

void CharacterControl_FinishAttack::MouseDown() {
  const Engine::Ref<CharacterControl_FinishAttack> self(this);
  CharacterControl_Project::MouseDown();
  if (self) SetShielding(true);
}

void CharacterControl_FinishAttack::MouseUp(Engine::Vector2 pos) {
  const Engine::Ref<CharacterControl_FinishAttack> self(this);
  CharacterControl_Project::MouseUp(pos);
  if (!self) return;
  SetShielding(false);
  // The entry is looked up first, so RemoveBuff is called only while the buff is there. The buff
  // control is fetched again because the base call may have changed it.
  if (BuffControl() && BuffControl()->GetBuffEntry(ShieldBuff)) BuffControl()->RemoveBuff(ShieldBuff);
}

void CharacterControl_FinishAttack::HoldRelease(float heldTime) {
  // Without an animation control the whole release is ignored, the base handling included.
  if (!AnimControl()) return;
  SetShielding(false);
  const Engine::Ref<CharacterControl_FinishAttack> self(this);
  // Unlike MouseUp, the shield goes before the base sees the release, so whatever the base starts
  // from it begins unshielded. Removing the buff can destroy the character, hence the test before
  // the base call.
  if (BuffControl() && BuffControl()->GetBuffEntry(ShieldBuff)) BuffControl()->RemoveBuff(ShieldBuff);
  if (self) CharacterControl_Project::HoldRelease(heldTime);
}

// Decides whether a tap becomes a finisher. If the aimed enemy A is finishable, it is finished and
// the result is Started, which tells the caller to stop. If A is not but enemy B is, B is finished
// and the result is still None, so the caller also passes the tap on. When the aim is not a
// character or has no project mapping, no other enemy is looked for.
CharacterControl_FinishAttack::FinisherTap CharacterControl_FinishAttack::TryFinishAimTarget() {
  auto* target = dynamic_cast<CharacterBase*>(aimingTarget.get());
  CharacterMappingProject* mapping = ProjectMapping(target);
  if (!target || !mapping) return FinisherTap::None;
  const Engine::Ref<CharacterBase> original(target);
  if (!HasBuff(target, Finishable)) {
    // Another finishable enemy becomes the aim and is finished; the tap goes on.
    if (EntityBase* found = FindAimTargetWithBuff(GetTargetIFF(false), Finishable)) {
      // The aim moves before the mapping is looked up, so the found enemy stays the aim even if it
      // turns out to have no finisher.
      _OnAimTargetChanged(found);
      auto* other = dynamic_cast<CharacterBase*>(found);
      if (CharacterMappingProject* otherMapping = ProjectMapping(other)) FinishTarget(other, otherMapping);
    }
    return FinisherTap::None;
  }
  if (!original) return FinisherTap::None;
  // FinishTarget can still refuse, for example when the enemy has no finisher number; the tap then
  // acts as an ordinary one.
  return FinishTarget(target, mapping) ? FinisherTap::Started : FinisherTap::None;
}

void CharacterControl_FinishAttack::Tap() {
  // Setup turns this mode on. While it is off a tap does nothing at all, not even lower the
  // shield.
  if (!InputSystem::InputController::EnableOldTouchMode) return;
  SetShielding(false);
  isAimingLockOn = true;
  CharacterState* state = CurrentState();
  // Checked before isReceivingInput, so a blown-off player's tap reaches that state even while
  // input is off.
  if (InBlowOff(this)) {
    state->Tap();
    return;
  }
  if (!isReceivingInput) return;
  const Engine::Ref<CharacterControl_FinishAttack> self(this);
  if (TryFinishAimTarget() == FinisherTap::Started || !self) return;
  // The state is read again because a finisher on another enemy may have changed it since the
  // start of the tap.
  if (CharacterState* now = CurrentState()) now->Tap();
}

void CharacterControl_FinishAttack::TriggerInputEvent(const InputSystem::InputActionConfiguration& inputEvent,
                                                      const ObjectParams& paramArray) {
  EditorDebug::LogError("CharacterFinish: TriggerInputEvent " + std::to_string(inputEvent.inputFunction));
  // Only the first attack input outside a blow-off can start a finisher; every other event goes
  // straight to the base. With input off the attack is dropped here and the base never sees it.
  if (inputEvent.inputFunction == InputFunction_Attack1 && !InBlowOff(this)) {
    if (!isReceivingInput) return;
    const Engine::Ref<CharacterControl_FinishAttack> self(this);
    if (TryFinishAimTarget() == FinisherTap::Started || !self) return;
  }
  CharacterControl_Project::TriggerInputEvent(inputEvent, paramArray);
}

// ------------------------------------------------------------------ the finisher

bool CharacterControl_FinishAttack::FinishTarget(CharacterBase* target, CharacterMappingProject* mapping) {
  // These tests come before anything is changed, so a false from here leaves the player in
  // control. A false further down means that the character itself is gone.
  if (!AnimControl() || !target || !mapping) return false;
  // No finisher number: this enemy is never finished (checked before control goes off).
  if (mapping->finishAttackNo.empty()) return false;
  // The upper bound is the list size, so it must be exclusive for the index to fit. With numbers
  // {1, 3} the index is 0 or 1; index 1 gives suffix "3", so the victim plays "Finished3" and the
  // player "FinishAttack3".
  const int index = Engine::Random::Range(0, static_cast<int>(mapping->finishAttackNo.size()));
  const int number = mapping->finishAttackNo[static_cast<size_t>(index)];
  const std::string suffix = std::to_string(number);
  // The tween callbacks below run after this call has returned, so they capture these references
  // and test them instead of using raw pointers.
  const Engine::Ref<CharacterControl_FinishAttack> self(this);
  const Engine::Ref<CharacterBase> victim(target);

  // Must be cleared before the turn tween starts, or the latch from the last finisher would snap
  // the player round on the first update.
  lerpFinishingTarget = false;
  DisableControl();
  if (!self) return false;
  Engine::Transform* point = mapping->finishAttackPos.get();
  Trace("Start", "mappingPos=" + (point ? Text(point->position()) : std::string("none")));

  finishMoveTween_.Kill();
  if (point) {
    // Both ends are copied, so the slide goes to where the point was at the start even if the
    // victim moves meanwhile. From x = 0 to x = 2, t = 0.5 puts the player at x = 1.
    const Engine::Vector3 from = transform()->position();
    const Engine::Vector3 to = point->position();
    finishMoveTween_ = Engine::Tween::Value(0, 1, FinishMoveTime, [self, from, to](float t) {
      if (self) self->WarpTo(Engine::Vector3::Lerp(from, to, t));
    });
    finishMoveTween_.SetTarget(static_cast<const Engine::Object*>(this));
    // The facing is taken at once while the position still slides. Without a finisher point the
    // player stays in place and only the turn tween below can face the victim.
    transform()->SetRotation(point->rotation());
  }
  finishTurnTween_.Kill();
  // The timer carries no meaning of its own: it gives the tween a value to run on for
  // FinishTurnTime, and the real work is in OnUpdate. It goes back to 0 because the tween starts
  // from what the getter returns.
  finishTurnTimer_ = 0;
  finishTurnTween_ = Engine::Tween::To([self] { return self ? self->finishTurnTimer_ : 0.0f; },
                                       [self](float v) {
                                         if (self) self->finishTurnTimer_ = v;
                                       },
                                       1.0f, FinishTurnTime);
  finishTurnTween_.SetTarget(static_cast<const Engine::Object*>(this));
  finishTurnTween_.OnUpdate([self, victim] {
    if (!self || !victim) return;
    Engine::Vector3 dir = victim->transform()->position() - self->transform()->position();
    // Height is ignored so that the player turns only about the vertical axis and never tilts
    // toward a taller or lower victim.
    dir.y = 0;
    // Standing almost exactly on the victim gives no usable direction, so the present facing is
    // kept for this update.
    if (dir.sqrMagnitude() < 1e-10f) return;
    const Engine::Quaternion q = Engine::Quaternion::LookRotation(dir.normalized());
    const Engine::Quaternion r = self->transform()->rotation();
    // A quaternion and its negative are the same rotation, hence the absolute value. Above
    // 0.999999 the rotations are within about 0.16 degrees of each other and count as equal, which
    // also avoids rounding trouble near 1.
    const float dot = std::fabs(q.x * r.x + q.y * r.y + q.z * r.z + q.w * r.w);
    const float angle = dot > 0.999999f ? 0.0f : Engine::Quaternion::Angle(q, r);
    // A latch: being 5 degrees off leaves the point's own facing alone, but one update at 8
    // degrees makes this and every later update of the tween face the victim exactly, even when
    // the error is then only 2 degrees.
    if (angle > 7.0f) self->lerpFinishingTarget = true;
    if (self->lerpFinishingTarget) self->transform()->SetRotation(q);
  });
  // Ends any slow motion, so that the finisher plays at normal speed.
  TimeScaleController::SetTimeScale(1);

  PlayState(target, "Finished" + suffix);
  if (BuffSystem::BuffControlBase* buffs = target->BuffControl()) {
    // Finishing goes on before Finishable comes off, so the victim is never without both. Losing
    // Finishable is what stops a second tap from finishing the same enemy again. Adding the buff
    // may destroy the victim, so it is tested once more.
    buffs->AddBuff(Finishing, nullptr, 1);
    if (victim && target->BuffControl()) target->BuffControl()->RemoveBuff(Finishable);
  }
  // The hold is longer than the safety timeout, 4 s against 3.5 s, so the cleanup lifts it by hand
  // when the timer fires.
  if (victim) target->AddInterrupt(PostureBreakExtendKey, {FinishHoldTime});
  Trace("Applied_Finishing");
  if (!self) return false;

  // The qualified call skips any override of ForceSkillAttack. The skill is the fixed
  // FinishSkillID, with no lookup by animator key and no range test as in the swipe variant.
  CharacterBase::ForceSkillAttack(FinishSkillID, true);
  if (!self) return false;
  // FinishSafetyCleanup gives control back only while this is set, and EnableControl clears it. It
  // is set after the cast, so an EnableControl during the cast cannot wipe it.
  _activeFinisherKey = std::string(FinishAttackAnimKey) + suffix;
  // The skill's own trigger would take the animator to the first pair; this finisher's pair plays.
  if (CharacterAnimationControl* anim = AnimControl()) anim->ResetTrigger(FinishAttackAnimKeyHash());
  PlayState(this, *_activeFinisherKey);
  Trace("Attacker_Play");

  // A multiplier of 1.5 gives 15 MP. A failure here is swallowed because the safety timer still
  // has to be armed below; without it nothing here would guarantee that control returns.
  try {
    IncreaseAccumulateStatus(MP, FinishMPGain * MPGainMultiplier());
  } catch (const std::exception&) {
  }
  try {
    // An earlier timer is stopped first, so that only one can be pending and it belongs to this
    // victim. The last argument makes it run on real time, so slow motion cannot put it off.
    _finishSafetyTween.Kill();
    _finishSafetyTween = Engine::Tween::DelayedCall(
        FinishSafetyTimeout,
        [self, victim] {
          if (self) self->FinishSafetyCleanup(victim);
        },
        true);
    _finishSafetyTween.SetTarget(static_cast<const Engine::Object*>(this));
  } catch (const std::exception&) {
  }
  Trace("End");
  return true;
}

void CharacterControl_FinishAttack::FinishSafetyCleanup(Engine::Ref<CharacterBase> target) {
  // This runs from inside that tween, so the handle is emptied first; EnableControl then has
  // nothing to kill.
  _finishSafetyTween = {};
  // Does nothing for the player when no finisher is active or when control is already fully back.
  if (_activeFinisherKey && (currentControlCondition.disableControl || !isReceivingInput)) EnableControl();
  if (target) {
    try {
      // The victim is released whether or not the player needed help. It is tested again
      // afterwards because removing the buff may destroy it.
      if (BuffSystem::BuffControlBase* buffs = target->BuffControl(); buffs && buffs->GetBuffEntry(Finishing))
        buffs->RemoveBuff(Finishing);
      if (target) target->RemoveInterrupt(PostureBreakExtendKey);
    } catch (const std::exception&) {
    }
  }
  Trace("SafetyCleanup");
}

void CharacterControl_FinishAttack::FinishTargetPrepare(EntityBase* target) {
  if (!AnimControl()) return;
  AnimControl()->Play("FinishPrepare");
  if (CharacterMappingProject* mapping = ProjectMapping(dynamic_cast<CharacterBase*>(target)); mapping && mapping->finishAttackPos)
    transform()->SetRotation(mapping->finishAttackPos->rotation());
  // Nothing is finished yet and control stays on. Aiming at this enemy, even one without a
  // mapping, makes the next tap's TryFinishAimTarget look at it first.
  _OnAimTargetChanged(target);
}

void CharacterControl_FinishAttack::ResolveDamageInfoEffect(DamageInfo* damageInfo) {
  if (!AnimControl() || !damageInfo || !damageInfo->hitBox) return;
  const Engine::Ref<CharacterControl_FinishAttack> self(this);
  CharacterControl_Project::ResolveDamageInfoEffect(damageInfo);
  // The base handling may have destroyed the character or cleared the hit box, so both are tested
  // again.
  if (!self || !damageInfo->hitBox) return;
  const Engine::Vector3 d = damageInfo->hitBox->CurrentIndicatorDirection();
  Engine::Vector3 f;
  CameraSystem* cameras = gpSystem ? gpSystem->cameraSystem() : nullptr;
  if (Engine::Camera* cam = cameras ? cameras->gamePlayBaseCamera.get() : nullptr) {
    // The hit direction is wanted relative to the view, so the camera's forward is flattened to
    // the ground. A camera looking straight down leaves almost no length; the axis is then zero
    // and so are both animator values.
    f = cam->transform()->forward();
    f.y = 0;
    const float length = f.magnitude();
    f = length > 0.00001f ? f / length : Engine::Vector3::zero();
  }
  // The right-hand axis on the ground: forward (0, 0, 1) gives right (1, 0, 0).
  const Engine::Vector3 r(f.z, 0, -f.x);
  float y = Engine::Vector3::Dot(d, f);
  float x = Engine::Vector3::Dot(d, r);
  // Only the direction matters to the animator, so the pair is scaled to length 1. A hit along (3,
  // 0, 4) with forward (0, 0, 1) gives x = 3, y = 4, which become 0.6 and 0.8.
  const float length = std::sqrt(x * x + y * y);
  if (length > 0.00001f) {
    x /= length;
    y /= length;
  } else {
    x = y = 0;
  }
  // The signs are flipped so that the values point back against the hit: -0.6 and -0.8 in that
  // example.
  AnimControl()->Play("DeflectDirectionX", AnimatorValue(-x));
  AnimControl()->Play("DeflectDirectionY", AnimatorValue(-y));
}

// ------------------------------------------------------------------ the stage-end run

void CharacterControl_FinishAttack::MoveToTargetPosition(Engine::Transform* target, float, std::function<void()> onEnd) {
  if (!AnimControl() || !target) return;
  const Engine::Ref<CharacterControl_FinishAttack> self(this);
  // Control stays off for the whole sequence; its last callback turns it on again.
  DisableControl();
  if (!self) return;
  PlayState(this, "WinAnimation");
  BattleFlowHost& host = BattleFlowHost::Get();
  if (host.IsBattleViewCurrent()) host.PopChestNoti();
  const Engine::Ref<Engine::Transform> goal(target);
  stageEndRun_.Kill();
  stageEndRun_ = Engine::Sequence::Create();
  stageEndRun_.SetTarget(static_cast<const Engine::Object*>(this));
  // Times from the start: the run begins at 2.0 s, the turn ends at 2.5 s and the agent slows at
  // 2.8 s. Changing any interval shifts all the later steps.
  stageEndRun_.AppendInterval(2.0f);
  stageEndRun_.AppendCallback([self, goal] {
    // A goal that has vanished only cancels the run. The later steps test just the character, so
    // control still comes back.
    if (!self || !goal) return;
    PlayState(self.get(), "ChangeSceneRun");
    if (Engine::NavMeshAgent* agent = self->NavMeshAgent()) {
      agent->speed = 9;
      agent->SetDestination(goal->position());
    }
    if (CharacterAnimationControl* anim = self->AnimControl()) anim->Play("MovementSpeed", AnimatorValue(1.0f));
  });
  // Taken now, not when the turn starts 2 s later, and at the player's own height so that the turn
  // stays level.
  Engine::Vector3 look = target->position();
  look.y = transform()->position().y;
  stageEndRun_.Append(Engine::Tween::LookAt(transform(), look, 0.5f).SetEase(Engine::Ease::EaseOutBack));
  stageEndRun_.AppendInterval(0.1f);
  stageEndRun_.AppendCallback([self] {
    if (!self) return;
    // Under any other kind of game system no portal is reported, and the sequence carries on.
    if (auto* run = dynamic_cast<GamePlaySystem_Project*>(self->gpSystem.get()))
      run->OnPortalReached(nullptr, self.get());
  });
  stageEndRun_.AppendInterval(0.2f);
  stageEndRun_.AppendCallback([self] {
    if (!self) return;
    if (Engine::NavMeshAgent* agent = self->NavMeshAgent()) agent->speed = 2;
  });
  stageEndRun_.AppendInterval(0.5f);
  // The end callback runs before control returns and may destroy the character, hence the second
  // test. If the character is already gone, onEnd is not called.
  stageEndRun_.AppendCallback([self, onEnd] {
    if (!self) return;
    if (CharacterAnimationControl* anim = self->AnimControl()) anim->Play("MovementSpeed", AnimatorValue(0.0f));
    PlayState(self.get(), "Spawn");
    if (onEnd) onEnd();
    if (self) self->EnableControl();
  });
}

// ------------------------------------------------------------------ the swipe variant

void CharacterControl_FinishAttackSwipe::DisableControl() {
  // Tap calls this before casting the skill, so an old trigger is cleared without losing the one
  // that the cast sets.
  CharacterControl_Project::DisableControl();
  if (CharacterAnimationControl* anim = AnimControl()) anim->ResetTrigger(FinishAttackAnimKeyHash());
}

void CharacterControl_FinishAttackSwipe::Swipe(float angle) {
  if (CharacterAnimationControl* anim = AnimControl()) {
    // Degrees to radians. An angle of 0 gives (0, 1) and 90 gives (1, 0). The values are set
    // before the base handles the swipe, so an attack it starts already has its direction.
    constexpr float Rad = 0.017453292f;
    anim->Play("SwipeDirectionX", AnimatorValue(std::sin(angle * Rad)));
    anim->Play("SwipeDirectionY", AnimatorValue(std::cos(angle * Rad)));
  }
  CharacterControl_Project::Swipe(angle);
}

void CharacterControl_FinishAttackSwipe::Tap() {
  CharacterState* state = CurrentState();
  if (InBlowOff(this)) {
    state->Tap();
    return;
  }
  if (!isReceivingInput) return;
  auto* target = dynamic_cast<CharacterBase*>(aimingTarget.get());
  CharacterMappingProject* mapping = ProjectMapping(target);
  // Only the aimed enemy counts here; no other finishable enemy is looked for.
  if (target && mapping && HasBuff(target, Finishable)) {
    const Engine::Ref<CharacterControl_FinishAttackSwipe> self(this);
    DisableControl();
    if (!self) return;
    if (mapping->finishAttackPos) {
      WarpTo(mapping->finishAttackPos->position());
      transform()->SetRotation(mapping->finishAttackPos->rotation());
    }
    TimeScaleController::SetTimeScale(1);
    // Uses the plain "Finished" key through the animation control, as this variant has no numbered
    // pairs.
    if (CharacterAnimationControl* anim = target->AnimControl()) anim->Play("Finished");
    if (BuffSystem::BuffControlBase* buffs = target->BuffControl()) buffs->RemoveBuff(Finishable);
    if (!self) return;
    const int skillID = GetSkillIDByAnimatorKey(FinishAttackAnimKey);
    SkillControlBase* skill = skillID > 0 ? GetSkillControl(skillID) : nullptr;
    // The range is tested after the warp, so it is measured from the finisher point when there is
    // one. On success the method returns with control still off while the skill plays.
    if (skill && skill->IsTargetInRange()) {
      CharacterBase::ForceSkillAttack(skillID, true);
      return;
    }
    // No finisher skill, or its target out of reach: the player gets control back.
    EnableControl();
    return;
  }
  if (CharacterState* now = CurrentState()) now->Tap();
}

// ------------------------------------------------------------------ registration

void RegisterProjectCharacterControlClasses() {
  using Engine::ClassRegistry;
  // The text is what each class is registered under and is separate from its C++ name, so renaming
  // a class must not change it by accident.
  ClassRegistry::Register<CharacterControl_Project>("Ravik.GamePlay.CharacterControl_Project");
  ClassRegistry::Register<CharacterControl_FinishAttack>("Ravik.GamePlay.CharacterControl_FinishAttack");
  ClassRegistry::Register<CharacterControl_FinishAttackSwipe>("Ravik.GamePlay.CharacterControl_FinishAttackSwipe");
  ClassRegistry::Register<CharacterControl_Forestall>("Ravik.GamePlay.CharacterControl_Forestall");
  ClassRegistry::Register<WeaponAppearence>("Ravik.GamePlay.WeaponAppearence");
}

}  // namespace Ravik::GamePlay
