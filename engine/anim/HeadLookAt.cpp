/*
 * Each LateUpdate settles the base pose, moves the current amount toward the wanted one, and turns
 * the bone from the base toward the target. The rotation written is remembered, so the next call
 * can tell its own result from a new pose.
 */
#include "engine/anim/HeadLookAt.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"

namespace Engine {

namespace {
float Clamped(float value) { return std::isfinite(value) ? std::clamp(value, 0.0f, 100.0f) : 0.0f; }
bool SameRotation(const Quaternion& a, const Quaternion& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
}  // namespace

void HeadLookAt::SetAmount(float value) { amount = Clamped(value); }

void HeadLookAt::LateUpdate() {
  Transform* bone = Head();
  if (!bone) return;
  // Whatever moved the bone since the last write (a clip, a script) is the new base.
  if (!wrote_ || !SameRotation(bone->localRotation(), written_)) base_ = bone->localRotation();
  const float wanted = Clamped(amount);
  if (current_ < 0 || blendSpeed <= 0 || !std::isfinite(blendSpeed)) {
    current_ = wanted;
  } else {
    const float step = blendSpeed * Time::deltaTime();
    // The min and max stop it overshooting: 40 toward 100 at 50 per second gives 45 after 0.1 s.
    current_ = current_ < wanted ? std::min(wanted, current_ + step) : std::max(wanted, current_ - step);
  }
  // Undoes the last turn first; otherwise maxAngle would be measured from the already turned head.
  bone->SetLocalRotation(base_);
  Quaternion result = base_;
  if (target && current_ > 0) {
    const Vector3 dir = target->position() + targetOffset - bone->position();
    if (dir.sqrMagnitude() > 1e-8f) {
      const Quaternion animated = bone->rotation();
      const Vector3 facing = animated * Vector3::forward();
      Quaternion turn = Quaternion::FromToRotation(facing, dir.normalized());
      const float limit = std::isfinite(maxAngle) ? std::max(0.0f, maxAngle) : 0.0f;
      // Limit first, then blend: a target 90 degrees off with maxAngle 70 and amount 50 turns the
      // head 35 degrees.
      turn = Quaternion::RotateTowards(Quaternion::identity(), turn, limit);
      const Quaternion looked = Quaternion::Slerp(Quaternion::identity(), turn, current_ / 100.0f) * animated;
      bone->SetRotation(looked);
      result = bone->localRotation();
    }
  }
  bone->SetLocalRotation(result);
  written_ = result;
  wrote_ = true;
}

}  // namespace Engine
