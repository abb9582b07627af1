#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"

namespace Engine {

// Turns a head bone toward a followed transform after the animation pass. The look amount
// (0 to 100) blends between the animated pose and the full look; the turn away from the
// animated facing is limited to maxAngle degrees. Without a target, or at amount 0, the head
// keeps its animated pose. The bone's pose before this component's last write is kept as the
// base, so a bone no clip drives does not drift.
class HeadLookAt : public Component {
 public:
  using Extends = Engine::Extends<HeadLookAt, Component>;
  Ref<Transform> head;    // the bone to turn; none: this object's transform
  Ref<Transform> target;  // the followed transform
  float amount = 100;     // 0..100
  float maxAngle = 70;    // degrees from the animated facing
  float blendSpeed = 0;   // amount units per second toward `amount`; 0: at once
  Vector3 targetOffset;   // world offset added to the target's position

  void SetTarget(Transform* t) { target = t; }
  // Kept in 0..100; a value that is not finite reads 0.
  void SetAmount(float value);
  float CurrentAmount() const { return current_; }
  Transform* Head() const { return head ? head.get() : transform(); }

  void LateUpdate() override;

  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("head", head);
    v("target", target);
    v("amount", amount);
    v("maxAngle", maxAngle);
    v("blendSpeed", blendSpeed);
    v("targetOffset", targetOffset);
  }

 private:
  bool wrote_ = false;
  Quaternion base_ = Quaternion::identity();
  Quaternion written_ = Quaternion::identity();
  float current_ = -1;  // below 0: not started
};

}  // namespace Engine
