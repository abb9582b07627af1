/*
 * Behaviour-tree tasks that drive an NPC: picking and using skills, turning, tracing the target
 * and walking around it. The tasks cooperate through NPCControl: the pick tasks store
 * currentActiveSkillID, and the attack and trace tasks look up the skill control from it, so a
 * pick has to come first. OnStart sets up a task's state, OnUpdate reports its status, and OnEnd,
 * where defined here, undoes what was started. Continuous motion runs in callbacks registered
 * through step_, separately from OnUpdate.
 */
#include "combat/GamePlay/Scripts/AI/AIActions.h"

#include <algorithm>
#include <cmath>

#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Scripts/Character/Control/NPCControl.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Random.h"

namespace Ravik::GamePlay {

using Engine::Bt::TaskStatus;

namespace {
double Now() { return Engine::Time::timeAsDouble(); }
// `c` must not be null; a character without data turns at 360 per second.
float AimTurnRate(const CharacterBase* c) { return c->characterData ? c->characterData->aimMaxAngleDeltaPerSec : 360.0f; }
}  // namespace

// ------------------------------------------------------------------ set-up and skills

void AI_Setup::OnStart() {
  SharedNPCControl* variable = npc.Get(*this);
  // An already assigned value is kept; the component is looked up only while the shared variable
  // is empty.
  if (variable && !variable->value)
    if (Engine::GameObject* go = gameObject()) variable->value = go->GetComponent<NPCControl>();
}

TaskStatus AI_Setup::OnUpdate() { return npc.Get(*this) ? TaskStatus::Success : TaskStatus::Failure; }

void AI_SimplePickSkill::OnStart() {
  if (NPCControl* n = NPC()) n->currentActiveSkillID = n->SimplePickNextSkillID();
}

TaskStatus AI_SimplePickSkill::OnUpdate() {
  NPCControl* n = NPC();
  // An id of 0 or less stands for no skill, so the task fails when the pick found nothing.
  return n && n->currentActiveSkillID > 0 ? TaskStatus::Success : TaskStatus::Failure;
}

void AI_PickSkill_ByAnimatorKey::OnStart() {
  NPCControl* n = NPC();
  if (!n) return;
  // A configured positive id takes precedence over the animator key. A looked-up id is stored in
  // the field, so later starts reuse it without another lookup.
  if (skillID <= 0) skillID = n->GetSkillIDByAnimatorKey(animatorKey);
  n->currentActiveSkillID = skillID;
  if (UseDirectly) n->ForceSkillAttack(n->currentActiveSkillID, true);
}

TaskStatus AI_PickSkill_ByAnimatorKey::OnUpdate() {
  NPCControl* n = NPC();
  return n && n->currentActiveSkillID > 0 ? TaskStatus::Success : TaskStatus::Failure;
}

void AI_Attack::OnStart() {
  NPCControl* n = NPC();
  if (!n) return;
  skillCon = n->GetSkillControl(n->currentActiveSkillID);
  n->ForceSkillAttack(n->currentActiveSkillID, true);
}

TaskStatus AI_Attack::OnUpdate() {
  NPCControl* n = NPC();
  if (!n) return TaskStatus::Failure;
  // Looked up again on each tick because the active skill may have changed since OnStart; the task
  // then follows the new skill's control.
  SkillControlBase* now = n->GetSkillControl(n->currentActiveSkillID);
  if (now != skillCon.get()) skillCon = now;
  if (!now) return TaskStatus::Failure;
  // Success says only that the skill is no longer on, not that it hit anything.
  return now->skillOn ? TaskStatus::Running : TaskStatus::Success;
}

void AI_EnterAttackPhase::OnStart() {
  if (NPCControl* n = NPC()) n->EnterAttackPhase();
}

TaskStatus AI_EnterAttackPhase::OnUpdate() { return NPC() ? TaskStatus::Success : TaskStatus::Failure; }

// ------------------------------------------------------------------ turning

void AI_LookAtTarget::OnStart() {
  if (NPCControl* n = NPC()) step_.Start(n, [this](CharacterBase* c) { LerpToLookAtTarget(c); });
}

void AI_LookAtTarget::LerpToLookAtTarget(CharacterBase* c) {
  if (!c) return;
  c->LerpToLookAtTarget(overrideDataRotateAngle ? rotateAngle : AimTurnRate(c) * Engine::Time::deltaTime());
}

// ------------------------------------------------------------------ navigation trace

float AI_TraceTarget::DeltaTime() { return Engine::Time::deltaTime(); }

bool AI_TraceTarget::IsMovementDisabled() {
  NPCControl* n = NPC();
  return !n || n->currentControlCondition.disableMovement;
}

void AI_TraceTarget::OnStart() {
  nextUpdatePathTime = -1;  // the first tick sets the path
  // The turning step subscribes on the task's first start, switched off until the target is
  // to be faced: the first turn, a minute into a battle, allocates nothing then.
  if (NPCControl* n = NPC(); n && !isLerping) {
    step_.Start(n, [this](CharacterBase* c) { LerpToLookAtTarget(c); });
    step_.Stop();
  }
  if (traceGiveUpTime > 0)
    nextGiveUpTime = Now() + traceGiveUpTime;
  else
    nextGiveUpTime.reset();
}

// Succeeds only when the target is both in range and in arc. In range but out of arc, the NPC
// stands and turns; out of range, it traces. The early Failure returns leave the trace and the
// turn as they are, and OnEnd stops both.
TaskStatus AI_TraceTarget::OnUpdate() {
  NPCControl* n = NPC();
  if (!n) return TaskStatus::Failure;
  if (nextGiveUpTime && *nextGiveUpTime < Now()) return TaskStatus::Failure;
  // Every trace needs the target's position.
  if (!n->aimingTarget) return TaskStatus::Failure;
  if (Now() > nextUpdatePathTime) StartTrace();
  SkillControlBase* skill = n->currentActiveSkillID > 0 ? n->GetSkillControl(n->currentActiveSkillID) : nullptr;
  if (!skill) return TaskStatus::Failure;
  const bool inRange = skill->IsTargetInRange();
  const bool inArc = skill->IsTargetInArc();
  if (inRange) {
    StopTrace();
    if (inArc)
      StopLookAtTarget();
    else
      StartLookAtTarget();
  } else {
    StartTrace();
    // With movement disabled the NPC cannot walk towards the target, so it turns on the spot
    // instead. If it can move and the target is out of arc, neither branch runs and the turning
    // state stays as it was.
    if (IsMovementDisabled() && !inArc)
      StartLookAtTarget();
    else if (inArc)
      StopLookAtTarget();
  }
  return inRange && inArc ? TaskStatus::Success : TaskStatus::Running;
}

void AI_TraceTarget::OnEnd() {
  StopTrace();
  StopLookAtTarget();
}

void AI_TraceTarget::StartTrace() {
  // Covers movement being disabled in the middle of a trace: the running trace is stopped, not
  // merely left without updates.
  if (IsMovementDisabled()) {
    StopTrace();
    return;
  }
  NPCControl* n = NPC();
  if (!n || !n->aimingTarget) return;
  nextUpdatePathTime = Now() + updatePathCD;
  // The flag is true only for the first call after a stop; later calls pass false until StopTrace
  // resets isMoving.
  n->StartTrace(n->aimingTarget->transform()->position(), !isMoving);
  isMoving = true;
}

void AI_TraceTarget::StopTrace() {
  isMoving = false;
  if (NPCControl* n = NPC()) n->StopTrace();
}

void AI_TraceTarget::StartLookAtTarget() {
  // OnUpdate can call this on tick after tick while the target is out of arc, so a turn in
  // progress is ended before the next begins.
  if (isLerping) StopLookAtTarget();
  if (NPCControl* n = NPC()) step_.Start(n, [this](CharacterBase* c) { LerpToLookAtTarget(c); });
  isLerping = true;
}

void AI_TraceTarget::StopLookAtTarget() {
  isLerping = false;
  step_.Stop();
}

void AI_TraceTarget::LerpToLookAtTarget(CharacterBase* c) {
  if (!c) return;
  // The override and the data's rate are both per second here: 360 with a step of 0.02 s allows a
  // turn of 7.2.
  c->LerpToLookAtTarget((overrideDataRotateAngle ? rotateAngle : AimTurnRate(c)) * DeltaTime());
}

// ------------------------------------------------------------------ movement-module trace

float AI_TraceTarget_MovementModule::DeltaTime() { return Engine::Time::deltaTime(); }

bool AI_TraceTarget_MovementModule::IsMovementDisabled() {
  NPCControl* n = NPC();
  return !n || n->currentControlCondition.disableMovement;
}

void AI_TraceTarget_MovementModule::StartTrace() {
  NPCControl* n = NPC();
  if (!n) return;
  const float speed = overrideDataMoveAngularSpeed ? angularSpeedPerSecond : n->MoveMaxAnglePerSecond();
  n->StartTrace_MovementModule(speed, !isMoving);
  isMoving = true;
}

void AI_TraceTarget_MovementModule::StopTrace() {
  isMoving = false;
  if (NPCControl* n = NPC()) n->StopTrace_MovementModule();
}

TaskStatus AI_TraceTarget_MovementModule::OnUpdate() {
  NPCControl* n = NPC();
  if (!n) return TaskStatus::Failure;
  // Disabled movement ends this task at once, whereas AI_TraceTarget keeps running and turns on
  // the spot.
  if (IsMovementDisabled()) {
    StopTrace();
    return TaskStatus::Failure;
  }
  SkillControlBase* skill = n->currentActiveSkillID > 0 ? n->GetSkillControl(n->currentActiveSkillID) : nullptr;
  if (!skill) return TaskStatus::Failure;
  return skill->IsTargetInRange() && skill->IsTargetInArc() ? TaskStatus::Success : TaskStatus::Running;
}

// ------------------------------------------------------------------ walking

Engine::Vector3 NPCWalkAction::DirectionOf(float angle) {
  // Degrees measured from +z towards +x: 0 gives (0, 0, 1), 90 gives (1, 0, 0) and 180 gives (0,
  // 0, -1), apart from rounding.
  const double r = double(angle) * 3.14159265358979323846 / 180.0;
  return Engine::Vector3(static_cast<float>(std::sin(r)), 0, static_cast<float>(std::cos(r)));
}

// Callers set their direction first, because the step registered here runs MoveUpdate, which asks
// for WalkDirection.
void NPCWalkAction::StartWalking() {
  NPCControl* n = NPC();
  if (n) {
    n->StartMoveAroundTarget();
    step_.Start(n, [this](CharacterBase* c) { MoveUpdate(c); });
  }
  startTime = Now();
  // Without a timeout endTime merely equals startTime; TimedOut tests maxTimeout first, so the
  // walk does not end at once.
  endTime = maxTimeout > 0 ? startTime + maxTimeout : startTime;
}

bool NPCWalkAction::TimedOut() const { return maxTimeout > 0 && Now() > endTime; }

void NPCWalkAction::MoveUpdate(CharacterBase* c) {
  auto* n = dynamic_cast<NPCControl*>(c);
  if (!n) return;
  float speed = moveSpeedPerSecond > 0 ? moveSpeedPerSecond : n->currentMovementSpeed;
  speed *= SpeedScaler();
  // Ramps the speed up linearly from the start: with a lerp time of 0.5 s, a speed of 4 is 1.6
  // after 0.2 s and the full 4 from 0.5 s on. The guard also prevents a division by zero.
  if (speedLerpTime > 0) speed *= std::clamp(static_cast<float>((Now() - startTime) / speedLerpTime), 0.0f, 1.0f);
  const float turn = lerpAnglePerSecond > 0 ? lerpAnglePerSecond : AimTurnRate(n);
  n->UpdateMoveAroundTarget(WalkDirection(), speed, turn);
}

void NPCWalkAction::OnEnd() {
  // The step is stopped first so that no further MoveUpdate follows StopMoveAroundTarget.
  step_.Stop();
  if (NPCControl* n = NPC()) n->StopMoveAroundTarget();
}

namespace {
// |angle| widened by the random offsets when either is set.
float RandomisedAngle(float angle, float lower, float upper) {
  if (lower == 0 && upper == 0) return std::fabs(angle);
  // The signs of all three inputs are dropped: 90 with offsets 20 and 10 draws from 70 to 100, and
  // so does -90.
  return Engine::Random::Range(std::fabs(angle) - std::fabs(lower), std::fabs(angle) + std::fabs(upper));
}
}  // namespace

void AI_WalkAroundTarget::OnStart() {
  // Works on a copy so that the configured moveAngle is the same on the next start.
  moveAngle_ = moveAngle;
  if (randomOffset_Lower != 0 || randomOffset_Upper != 0) {
    moveAngle_ = RandomisedAngle(moveAngle, randomOffset_Lower, randomOffset_Upper);
    // Restores the side that RandomisedAngle dropped: for -90, a draw of 95 becomes -95. The
    // left-right coin flip comes afterwards and may mirror it again.
    if (moveAngle < 0) moveAngle_ = -moveAngle_;
  }
  if (randomLeftRight && Engine::Random::value() < 0.5f) moveAngle_ = -moveAngle_;
  dir = DirectionOf(moveAngle_);
  StartWalking();
}

TaskStatus AI_WalkAroundTarget::OnUpdate() {
  // Tested before the target, so a walk that has run its full time succeeds even if the target is
  // gone. AI_MoveToFavourDistance treats a timeout as Failure instead.
  if (TimedOut()) return TaskStatus::Success;
  NPCControl* n = NPC();
  return n && n->aimingTarget ? TaskStatus::Running : TaskStatus::Failure;
}

void AI_BS_WalkAroundTarget::OnStart() {
  moveAngle_ = RandomisedAngle(moveAngle, randomOffset_Lower, randomOffset_Upper);
  dir_Left = DirectionOf(-moveAngle_);
  dir_Right = DirectionOf(moveAngle_);
  // Stays zero when UpdateMoveDir finds no battle situation to choose a side from.
  moveDir = Engine::Vector3::zero();
  UpdateMoveDir();
  StartWalking();
}

void AI_BS_WalkAroundTarget::UpdateMoveDir() {
  NPCControl* n = NPC();
  if (!n || !n->battleSituation) return;
  switch (n->battleSituation->WalkAroundDirectionToFaceCamera(30)) {
    case RavikCommon::Direction::Right: moveDir = dir_Right; break;
    case RavikCommon::Direction::Left: moveDir = dir_Left; break;
    // Any answer other than left or right leaves the choice to the ally counts.
    default: moveDir = GetMoveDir_LeftRightAllyCountLogic(); break;
  }
}

Engine::Vector3 AI_BS_WalkAroundTarget::GetMoveDir_LeftRightAllyCountLogic() {
  NPCControl* n = NPC();
  const BattleSituation* bs = n ? n->battleSituation.get() : nullptr;
  if (!bs) return Engine::Vector3::zero();
  // Walks to the side with fewer allies: 2 left and 1 right gives right. An equal non-zero count
  // gives left, and only 0 and 0 is decided by chance.
  if (bs->allyAtLeft != 0 || bs->allyAtRight != 0) return bs->allyAtLeft > bs->allyAtRight ? dir_Right : dir_Left;
  return Engine::Random::value() < 0.5f ? dir_Left : dir_Right;
}

TaskStatus AI_BS_WalkAroundTarget::OnUpdate() {
  if (TimedOut()) return TaskStatus::Success;
  NPCControl* n = NPC();
  return n && n->aimingTarget ? TaskStatus::Running : TaskStatus::Failure;
}

// ------------------------------------------------------------------ favoured distance

float AI_MoveToFavourDistance::GetFavourDistance() {
  NPCControl* n = NPC();
  return n && n->characterData ? n->characterData->favourDistance : 0.0f;
}

// The qualified call reaches the base version; unqualified, it would recurse into this method. A
// favoured distance of 5 gives 9 here.
float AI_MoveToColdZoneDistance::GetFavourDistance() { return 1.8f * AI_MoveToFavourDistance::GetFavourDistance(); }

AI_MoveToFavourDistance::TargetDistanceStatus AI_MoveToFavourDistance::CheckTargetDistance(
    const Engine::Transform* me, const Engine::Transform* target, float checkDistanceSqr, float minRangeSqr,
    float maxRangeSqr) {
  // Squared distances spare a square root, so all three limits must be squared too.
  // checkDistanceSqr matters only outside the band; both callers pass a value within it, so they
  // agree on the side.
  const float d2 = (target->position() - me->position()).sqrMagnitude();
  if (minRangeSqr <= d2 && d2 <= maxRangeSqr) return TargetDistanceStatus::Appropriate;
  return d2 < checkDistanceSqr ? TargetDistanceStatus::TooClose : TargetDistanceStatus::TooFar;
}

void AI_MoveToFavourDistance::OnStart() {
  // Written as a negation so that NaN also falls back to 0.1. A positive margin keeps the band
  // from shrinking to a single distance.
  if (!(appropriateMargin > 0)) appropriateMargin = 0.1f;
  speedExtraScaler_Forward = std::max(0.0f, speedExtraScaler_Forward);
  speedExtraScaler_Backward = std::max(0.0f, speedExtraScaler_Backward);
  // Staying below 90 keeps a forward component in every approach and a backward one in every
  // retreat.
  maxSlopeAngle = std::clamp(maxSlopeAngle, 0.0f, 89.0f);
  const float f = GetFavourDistance();
  favourDistanceSqr = f * f;
  // The band reaches outwards only: distance 5 with margin 0.5 accepts 5 to 5.5, that is 25 to
  // 30.25 squared, with an average of 27.625.
  appropriateMarginSqr_Min = f * f;
  appropriateMarginSqr_Max = (f + appropriateMargin) * (f + appropriateMargin);
  appropriateMarginSqr_Average = (appropriateMarginSqr_Min + appropriateMarginSqr_Max) / 2;
  UpdateMoveDir();
  StartWalking();
}

void AI_MoveToFavourDistance::UpdateMoveDir() {
  // 90 is a purely sideways walk, used when there is no target or the distance already fits.
  float angle = 90;
  NPCControl* n = NPC();
  if (n && n->aimingTarget) {
    distanceStatus = CheckTargetDistance(n->transform(), n->aimingTarget->transform(), favourDistanceSqr,
                                         appropriateMarginSqr_Min, appropriateMarginSqr_Max);
    if (distanceStatus != TargetDistanceStatus::Appropriate) {
      const float s = Engine::Random::Range(0.0f, maxSlopeAngle);
      // With s = 30, a target too far away gives 30, mostly forward, and one too close gives 150,
      // mostly backward; the coin flip below then picks the side.
      angle = distanceStatus == TargetDistanceStatus::TooClose ? 180 - s : s;
      if (Engine::Random::value() < 0.5f) angle = -angle;
    }
  }
  dir = DirectionOf(angle);
}

TaskStatus AI_MoveToFavourDistance::OnUpdate() {
  if (TimedOut()) return TaskStatus::Failure;
  NPCControl* n = NPC();
  if (!n || !n->aimingTarget) return TaskStatus::Failure;
  const TargetDistanceStatus now = CheckTargetDistance(n->transform(), n->aimingTarget->transform(),
                                                       appropriateMarginSqr_Average, appropriateMarginSqr_Min,
                                                       appropriateMarginSqr_Max);
  if (now == TargetDistanceStatus::Appropriate) return TaskStatus::Success;
  // A new random direction is drawn only when the status changes, for example on overshooting the
  // band, so the heading stays steady between such changes.
  if (now != distanceStatus) UpdateMoveDir();
  return TaskStatus::Running;
}

}  // namespace Ravik::GamePlay
