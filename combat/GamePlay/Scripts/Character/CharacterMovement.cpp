// Movement, turning and forces of CharacterBase.
#include <cmath>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "combat/GamePlay/Scripts/Core/GamePlayOption.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace Ravik::GamePlay {

namespace {
bool IsFinite(const Engine::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

// Guards the inputs of movement: one NaN added to a position would stay in it. The caller must
// drop the value when this returns false.
bool CharacterBase::Finite(const Engine::Vector3& v, const char* what) const {
  if (IsFinite(v)) return true;
  RavikCommon::EditorDebug::LogWarning(std::string("[CharacterBase] ") + what + " is not finite; ignored");
  return false;
}

float CharacterBase::MoveMaxAnglePerSecond() const {
  if (!characterData) return 360;
  return characterData->moveMaxAngleDeltaOverride ? *characterData->moveMaxAngleDeltaOverride
                                                  : characterData->moveMaxAngleDeltaPerSec;
}

// Degrees allowed in this frame: 90 per second at a 0.02 s frame gives 1.8.
float CharacterBase::MoveMaxAngleDelta() const { return MoveMaxAnglePerSecond() * Engine::Time::deltaTime(); }

// The single step that Move and both force steps go through. It takes a displacement, not a speed,
// and moves the agent, the rigid body or the transform, in that order of preference.
void CharacterBase::_Move(Engine::Vector3 dir) {
  // This also holds back forces. Their timers keep running in the step methods, so the distance
  // blocked meanwhile is lost, not made up later.
  if (currentControlCondition.disableMovement) return;
  if (!Finite(dir, "a move")) return;
  if (Engine::NavMeshAgent* agent = rig ? rig->navMeshAgent.get() : nullptr) {
    // A switched-off agent (its battlefield going or not yet there) has nowhere to move.
    if (agent->isActiveAndEnabled()) agent->Move(dir);
  } else if (Engine::Rigidbody* body = rig ? rig->rigidBody.get() : nullptr) {
    body->MovePosition(body->position() + dir);
  } else {
    transform()->SetPosition(transform()->position() + dir);
  }
  // The vertical part is also added to the jump root, whose local height decides whether the
  // character is in the air.
  if (Engine::Transform* jump = rig ? rig->jumpRoot.get() : nullptr) {
    Engine::Vector3 local = jump->localPosition();
    const float h0 = local.y;
    local.y = h0 + dir.y;
    const GamePlayOption* option = gpSystem ? gpSystem->option() : nullptr;
    const float threshold = option ? option->leaveGroundYThreshold : 0.5f;
    bool left = false;
    // Only an upward crossing counts: with a threshold of 0.5, going from 0.4 to 0.6 leaves the
    // ground, and going from 0.6 to 0.8 does not fire again.
    if (h0 <= threshold && local.y > threshold) {
      runtimeState->isInAir = true;
      left = true;
    }
    if (!rig->canJumpRootBeNegative && local.y < 0) local.y = 0;
    jump->SetLocalPosition(local);
    // Invoked after the new height is stored, so listeners read the height that triggered them.
    if (left) rig->OnLeaveGroundCallback.Invoke();
  }
  // Makes ShouldStickToGround return false for a moved character unless a blow is running.
  isMovedInFrame = true;
}

// Turns the character, then moves it by dir * scaler. No frame time is applied to that product, so
// the caller must pass a distance for this call.
void CharacterBase::Move(Engine::Vector3 dir, float scaler, bool applyRotation, float lookAtLerpAnglePerSecond) {
  if (!std::isfinite(scaler) || !std::isfinite(lookAtLerpAnglePerSecond)) {
    RavikCommon::EditorDebug::LogWarning("[CharacterBase] a move speed is not finite; ignored");
    return;
  }
  // A negative rate selects the character's own turning limit; zero is a real value and means no
  // turning.
  const float limit =
      lookAtLerpAnglePerSecond >= 0 ? lookAtLerpAnglePerSecond * Engine::Time::deltaTime() : MoveMaxAngleDelta();
  // Facing the target wins over facing the move, even when applyRotation is false.
  if (currentControlCondition.forceMoveLookAtTarget && aimingTarget)
    LerpToLookAtTarget(limit);
  else if (applyRotation && !currentControlCondition.disableMoveRotationLerp)
    LookAtLerp(dir, limit);
  _Move(dir * scaler);
}

void CharacterBase::Move_LocalDir(Engine::Vector3 localDir, float scaler, bool applyRotation,
                                  float lookAtLerpAnglePerSecond) {
  // The direction is converted with the rotation held before this move turns the character.
  Move(transform()->rotation() * localDir, scaler, applyRotation, lookAtLerpAnglePerSecond);
}

void CharacterBase::Move_ForwardWorldPos(Engine::Vector3 worldPos, float scaler, bool applyRotation,
                                         float lookAtLerpAnglePerSecond) {
  const Engine::Vector3 diff = worldPos - transform()->position();
  // The direction has unit length, so the step is scaler long however near the target is. The
  // length test avoids normalizing a vector of almost zero.
  const Engine::Vector3 dir = diff.magnitude() > 1e-5f ? diff.normalized() : Engine::Vector3::zero();
  Move(dir, scaler, applyRotation, lookAtLerpAnglePerSecond);
}

// Places the character at once, without the disableMovement check and without touching the jump
// root or isMovedInFrame.
void CharacterBase::WarpTo(const Engine::Vector3& worldPos) {
  if (!Finite(worldPos, "a warp position")) return;
  // An inactive agent (a member off stage) is not on a mesh: it is placed where its transform
  // stands when it comes back.
  Engine::NavMeshAgent* agent = rig ? rig->navMeshAgent.get() : nullptr;
  if (agent && agent->isActiveAndEnabled())
    agent->Warp(worldPos);
  else if (agent)
    transform()->SetPosition(worldPos);
  else if (Engine::Rigidbody* body = rig ? rig->rigidBody.get() : nullptr)
    body->SetPosition(worldPos);
  else
    transform()->SetPosition(worldPos);
}

void CharacterBase::LookAtLerp(Engine::Vector3 worldDir, float angleDelta) {
  if (!Finite(worldDir, "a look direction") || !std::isfinite(angleDelta)) return;
  // Height is dropped so the character turns about the vertical axis and does not tilt.
  const Engine::Vector3 flat(worldDir.x, 0, worldDir.z);
  const Engine::Quaternion goal =
      flat.sqrMagnitude() > 0 ? Engine::Quaternion::LookRotation(flat, Engine::Vector3::up()) : Engine::Quaternion::identity();
  const Engine::Quaternion current = transform()->rotation();
  // A quaternion and its negative are the same rotation, so the sign of the dot product is dropped
  // to get the shorter angle.
  const float dot = std::fabs(Engine::Quaternion::Dot(current, goal));
  // The dot is the cosine of half the angle: 0.7071 gives 2 * 45 = 90 degrees. Rounding can push
  // it just above 1, where acos would return NaN.
  const float angle = 2.0f * std::acos(std::min(dot, 1.0f)) * Engine::Mathf::Rad2Deg;
  // Snapping when nearly aligned also keeps the division below away from a zero angle.
  if (dot > 0.999999f || angle == 0) {
    transform()->SetRotation(goal);
    return;
  }
  // With 90 degrees to go and 30 allowed, the factor is 1/3; the cap at 1 stops the turn at the
  // goal.
  transform()->SetRotation(Engine::Quaternion::SlerpUnclamped(current, goal, std::min(1.0f, angleDelta / angle)));
}

void CharacterBase::LerpToLookAtTarget(float lerpAngle) {
  if (currentControlCondition.disableLookAtTarget || !aimingTarget) return;
  LookAtLerp(aimingTarget->transform()->position() - transform()->position(), lerpAngle);
}

void CharacterBase::Dash(Engine::Vector3 dir, float magnitude, float lastingTime) {
  // No turn exceeds 180 degrees, so a limit of 360 faces the dash at once. A character held on its
  // target keeps facing it.
  if (!(currentControlCondition.forceMoveLookAtTarget && aimingTarget)) LookAtLerp(dir, 360);
  const GamePlayOption* option = gpSystem ? gpSystem->option() : nullptr;
  ApplyExtraForce(dir, magnitude, lastingTime, option ? option->dashEasing : Engine::Ease::EaseOutQuad);
}

void CharacterBase::ForwardDash() {
  if (!characterData) return;
  Dash(transform()->forward(), characterData->dashSpeedPerSecond, characterData->dashLasting);
}

// Holds one force at a time: a new one replaces the old and restarts its path. Magnitude is the
// average speed, so 6 for 0.5 s ends 3 units away, and a negative magnitude pulls backwards.
void CharacterBase::ApplyExtraForce(Engine::Vector3 dir, float magnitude, float lastingTime, Engine::Ease ease) {
  if (!Finite(dir, "a force direction") || !std::isfinite(magnitude) || !std::isfinite(lastingTime)) {
    RavikCommon::EditorDebug::LogWarning("[CharacterBase] a force is not finite; ignored");
    return;
  }
  extraForce = dir.normalized() * magnitude;
  extraForceEndPoint = extraForce * lastingTime;
  extraForceTime = extraForceMaxTime = lastingTime;
  lastExtraForcePos = Engine::Vector3::zero();
  extraForceEasing = Engine::GetEasingFunction(ease);
}

void CharacterBase::ClearExtraForce() {
  extraForce = lastExtraForcePos = extraForceEndPoint = Engine::Vector3::zero();
  extraForceTime = extraForceMaxTime = 0;
}

// Eases along the path to the end point and moves by the difference from the last position.
// Linear, with 3 units over 0.5 s and 0.3 s left, p is 0.4 and the position 1.2.
void CharacterBase::ExtraForceStep(float dt) {
  if (extraForce.sqrMagnitude() <= 0 || extraForceTime <= 0 || extraForceMaxTime <= 0) return;
  const float p = 1 - extraForceTime / extraForceMaxTime;
  // The clamp keeps an easing that overshoots from carrying the character past the end point or
  // behind the start.
  const float t = std::clamp(extraForceEasing ? extraForceEasing(0, 1, p) : p, 0.0f, 1.0f);
  const Engine::Vector3 position = extraForceEndPoint * t;
  _Move(position - lastExtraForcePos);
  lastExtraForcePos = position;
  extraForceTime = std::max(0.0f, extraForceTime - dt);
}

void CharacterBase::ApplyExternalForce(Engine::Vector3 dir, float magnitude, float lastingTime, int handlerID) {
  if (!Finite(dir, "a push direction") || !std::isfinite(magnitude) || !std::isfinite(lastingTime)) {
    RavikCommon::EditorDebug::LogWarning("[CharacterBase] a push is not finite; ignored");
    return;
  }
  ExternalForce force{handlerID, dir.normalized() * magnitude, lastingTime};
  // A handler with an id of 0 or more owns one entry, and pushing again replaces it. Negative ids
  // are appended each time, so such pushes add up.
  if (handlerID >= 0)
    for (ExternalForce& existing : externalForceList)
      if (existing.handlerID == handlerID) {
        existing = force;
        return;
      }
  externalForceList.push_back(force);
}

void CharacterBase::ClearExternalForce(int handlerID) {
  // Removes the first match only, which matters for negative ids, as several entries may share
  // one.
  for (auto it = externalForceList.begin(); it != externalForceList.end(); ++it)
    if (it->handlerID == handlerID) {
      externalForceList.erase(it);
      return;
    }
}

void CharacterBase::ExternalForceStep(float dt) {
  if (externalForceList.empty()) return;
  bool dropped = false;
  // By index: a move's callbacks may push more.
  for (size_t i = 0; i < externalForceList.size(); ++i) {
    if (externalForceList[i].extraForceTime <= 0) continue;
    _Move(externalForceList[i].extraForce * dt);
    // The move's callbacks may also have cleared entries, so the index is checked again before
    // use.
    if (i >= externalForceList.size()) break;
    externalForceList[i].extraForceTime -= dt;
    if (externalForceList[i].extraForceTime < 0) dropped = true;
  }
  // Erasing waits until the loop is over so that indices do not shift under it.
  if (dropped) std::erase_if(externalForceList, [](const ExternalForce& f) { return f.extraForceTime < 0; });
}

bool CharacterBase::ShouldStickToGround() {
  if (ForceSkipGravity) return false;
  // A blow moves the character yet must still let it fall, so this test comes before the moved
  // check.
  if (interruptDict.contains("BlowOff")) return true;
  return !isMovedInFrame;
}

void CharacterBase::StickJumpRootToGround() {
  Engine::Transform* jump = rig ? rig->jumpRoot.get() : nullptr;
  if (!jump) return;
  Engine::Vector3 local = jump->localPosition();
  // Gravity's y is normally negative: -9.81 over 0.02 s is about -0.196, taking a height of 1 to
  // 0.804. The speed does not build up between frames.
  const float g = Engine::Physics::gravity().y * Engine::Time::deltaTime();
  if (local.y > 0) {
    local.y = std::max(0.0f, local.y + g);
    jump->SetLocalPosition(local);
    // Landing is reported only after a real take-off; a hop that stayed under the threshold never
    // set isInAir.
    if (local.y == 0 && runtimeState->isInAir) {
      runtimeState->isInAir = false;
      rig->OnReachGroundCallback.Invoke();
    }
  } else if (local.y < 0) {
    // Subtracting the negative step raises a sunken root back to 0, with no landing callback.
    local.y = std::min(0.0f, local.y - g);
    jump->SetLocalPosition(local);
  }
}

}  // namespace Ravik::GamePlay
