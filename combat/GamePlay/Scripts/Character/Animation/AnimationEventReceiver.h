#pragma once
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace Ravik::GamePlay {

class CharacterBase;

// One named animation event, given to the character.
struct AnimationTriggerEvent {
  float normalizeTime = 0.4f;
  bool useTimeRange = false;
  Engine::Vector2 normalizeTimeRange{0.4f, 0.6f};
  std::string animationEventKey;
  bool forceUseNonLoopNormalizeTime = false;
  float triggerNormalizeTime = 0;
  unsigned char fired = 0;  // run time, for the trigger playing it: 1 start fired, 2 end fired (this loop)

  template <class V>
  void VisitFields(V& v) {
    v("normalizeTime", normalizeTime);
    v("useTimeRange", useTimeRange);
    v("normalizeTimeRange", normalizeTimeRange);
    v("animationEventKey", animationEventKey);
    v("forceUseNonLoopNormalizeTime", forceUseNonLoopNormalizeTime);
  }
};

// On the animated object: hands animation events to its character.
class AnimationEventReceiver : public Engine::Component {
 public:
  using Extends = Engine::Extends<AnimationEventReceiver, Engine::Component>;
  Engine::Ref<CharacterBase> character;

  void Setup(CharacterBase* owner);
  // To the character's routing, with no skill id (-1) or the given one; nothing without a character.
  void Receive(const AnimationTriggerEvent& ev) { Receive(ev, -1); }
  void Receive(const AnimationTriggerEvent& ev, int skillID);

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// Which axes a root-motion transfer leaves out; combinable.
enum class IgnoreAxis : int { None = 0, X = 1, Y = 2, Z = 4 };

// Next to the animator: takes the root motion the animator extracts, on its move hook.
class RootMotionTransferBase : public Engine::Component, public Engine::AnimatorMoveHandler {
 public:
  using Extends = Engine::Extends<RootMotionTransferBase, Engine::Component>;
  Engine::Ref<Engine::Animator> animator;
  bool applyRootMotion = true;

  void Awake() override { Reset(); }
  // The animator on the same object.
  void Reset();
  virtual void ApplyRootMotion() {}
  void OnAnimatorMove(Engine::Animator& a) override;
  static Engine::Vector3 ApplyIgnoreAxis(Engine::Vector3 v, int flags);
  static Engine::Vector3 ApplyIgnoreMovement(Engine::Vector3 v, int flags) { return ApplyIgnoreAxis(v, flags); }

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("applyRootMotion", applyRootMotion);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }
  // The delta rotation's Euler angles in [0, 360) with the flagged ones cleared.
  static Engine::Vector3 TurnAngles(Engine::Quaternion q, int flags);
};

// Hands the root motion to a character through its movement primitive.
class RootMotionTransfer_Character : public RootMotionTransferBase {
 public:
  using Extends = Engine::Extends<RootMotionTransfer_Character, RootMotionTransferBase>;
  Engine::Ref<CharacterBase> transferTarget;
  int ignoreEulerAngle = 0;  // IgnoreAxis flags
  int ignoreMovement = 0;

  void Setup(CharacterBase* character);
  void ApplyRootMotion() override;

  template <class V>
  void VisitFields(V& v) {
    RootMotionTransferBase::VisitFields(v);
    v("ignoreEulerAngle", ignoreEulerAngle);
    v("ignoreMovement", ignoreMovement);
  }
};

// Hands the root motion to another transform.
class RootMotionTransfer_Transform : public RootMotionTransferBase {
 public:
  using Extends = Engine::Extends<RootMotionTransfer_Transform, RootMotionTransferBase>;
  Engine::Ref<Engine::Transform> transferTarget;
  bool applyYOnSelf = false;
  int ignoreEulerAngle = 0;

  void ApplyRootMotion() override;

  template <class V>
  void VisitFields(V& v) {
    RootMotionTransferBase::VisitFields(v);
    v("transferTarget", transferTarget);
    v("applyYOnSelf", applyYOnSelf);
    v("ignoreEulerAngle", ignoreEulerAngle);
  }
};

}  // namespace Ravik::GamePlay
