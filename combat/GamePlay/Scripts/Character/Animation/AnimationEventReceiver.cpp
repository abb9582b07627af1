/*
 * Passes animation events and root motion from an animated object on to a character or another
 * transform. OnAnimatorMove is the entry for motion: it checks the switch and the animator, then
 * calls the virtual ApplyRootMotion of the variant in use. The variants take the animator's
 * position and rotation steps for the frame, and without a target they log a warning and drop the
 * motion.
 */
#include "combat/GamePlay/Scripts/Character/Animation/AnimationEventReceiver.h"

#include <cmath>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace Ravik::GamePlay {

void AnimationEventReceiver::Setup(CharacterBase* owner) { character = owner; }

void AnimationEventReceiver::Receive(const AnimationTriggerEvent& ev, int skillID) {
  if (CharacterBase* c = character.get()) c->OnAnimationEventTrigger(ev, skillID);
}

}  // namespace Ravik::GamePlay

namespace Ravik::GamePlay {

void RootMotionTransferBase::Reset() {
  // An animator that is already assigned is kept.
  if (!animator && gameObject()) animator = gameObject()->GetComponent<Engine::Animator>();
}

void RootMotionTransferBase::OnAnimatorMove(Engine::Animator&) {
  if (applyRootMotion && animator) ApplyRootMotion();
}

Engine::Vector3 RootMotionTransferBase::ApplyIgnoreAxis(Engine::Vector3 v, int flags) {
  // The flags are bits, so 5 clears x and z and leaves y.
  if (flags & static_cast<int>(IgnoreAxis::X)) v.x = 0;
  if (flags & static_cast<int>(IgnoreAxis::Y)) v.y = 0;
  if (flags & static_cast<int>(IgnoreAxis::Z)) v.z = 0;
  return v;
}

Engine::Vector3 RootMotionTransferBase::TurnAngles(Engine::Quaternion q, int flags) {
  Engine::Vector3 e = q.eulerAngles();
  auto wrap = [](float a) {
    // fmod keeps the sign of its input: -370 becomes -10 here and 350 on the next line.
    a = std::fmod(a, 360.0f);
    return a < 0 ? a + 360.0f : a;
  };
  return ApplyIgnoreAxis({wrap(e.x), wrap(e.y), wrap(e.z)}, flags);
}

void RootMotionTransfer_Character::Setup(CharacterBase* character) { transferTarget = character; }

void RootMotionTransfer_Character::ApplyRootMotion() {
  // Checked again because this method is public and can be called without going through
  // OnAnimatorMove.
  if (!applyRootMotion || !animator) return;
  CharacterBase* target = transferTarget.get();
  if (!target) {
    RavikCommon::EditorDebug::LogWarning("[RootMotionTransfer_Character] Target is null");
    return;
  }
  target->Move(ApplyIgnoreMovement(animator->deltaPosition(), ignoreMovement), 1, false, -1);
  const Engine::Vector3 turn = TurnAngles(animator->deltaRotation(), ignoreEulerAngle);
  Engine::Transform* t = target->transform();
  t->SetRotation(t->rotation() * Engine::Quaternion::Euler(turn));
}

void RootMotionTransfer_Transform::ApplyRootMotion() {
  Engine::Transform* target = transferTarget.get();
  if (!target) {
    RavikCommon::EditorDebug::LogWarning("[RootMotionTransfer_Transform] Target is null");
    return;
  }
  // When the target is this object's own transform the animator applies the motion itself, and
  // neither applyYOnSelf nor ignoreEulerAngle has a say.
  if (target == transform()) {
    animator->ApplyBuiltinRootMotion();
    return;
  }
  const Engine::Vector3 d = animator->deltaPosition();
  float yStep = d.y;
  if (applyYOnSelf) {
    transform()->SetLocalPosition(transform()->localPosition() + Engine::Vector3(0, d.y, 0));
    // The rise has gone to this object, so the target must not get it too. A step of (1, 2, 3)
    // moves this object by (0, 2, 0) and the target by (1, 0, 3).
    yStep = 0;
  }
  target->SetLocalPosition(target->localPosition() + Engine::Vector3(d.x, yStep, d.z));
  const Engine::Vector3 turn = TurnAngles(animator->deltaRotation(), ignoreEulerAngle);
  target->SetLocalRotation(target->localRotation() * Engine::Quaternion::Euler(turn));
}

}  // namespace Ravik::GamePlay
