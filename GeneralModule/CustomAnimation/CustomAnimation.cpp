/*
 * Drives an object's position, rotation and scale from curves sampled at a progress between 0 and
 * 1. Awake records the origin pose and OnEnable may start playback; Play builds a tween sequence
 * whose steps call Evaluate, which writes the pose and then notifies the listeners. A looping
 * animation is not one endless sequence: each completed pass calls Play again. The sequence's
 * callbacks hold a bare this pointer, so OnDestroy kills it.
 */
#include "GeneralModule/CustomAnimation/CustomAnimation.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/ui/RectTransform.h"

namespace RavikCommon {

namespace {

Engine::RectTransform* AsRect(Engine::Transform* t) {
  return t && t->IsRectTransform() ? static_cast<Engine::RectTransform*>(t) : nullptr;
}

}  // namespace

void CustomAnimation::Awake() {
  Engine::Transform* t = transform();
  Engine::RectTransform* rect = AsRect(t);
  _originPosition = useAnchorPosition && rect ? rect->anchoredPosition3D() : t->localPosition();
  // Rotation curves are applied to the local angles, so the origin is taken there too.
  _originRotation = t->localEulerAngles();
  _originScale = t->localScale();
  totalTime = time + loopDelay;
}

void CustomAnimation::OnEnable() {
  if (!autoPlay) return;
  if (autoStartDelay > 0.0f) {
    RunAfter(autoStartDelay, [this] {
      Evaluate(0.0f);
      Play({}, 0.0f);
    });
  } else {
    Evaluate(0.0f);
    Play({}, 0.0f);
  }
}

void CustomAnimation::OnDestroy() { seq.Kill(); }

void CustomAnimation::Play(std::function<void()> OnComplete, float delay) {
  // Killing the old sequence first keeps two of them from writing the same pose.
  seq.Kill();
  seq = Engine::Sequence::Create();
  seq.SetTarget(static_cast<const Engine::Object*>(gameObject())).SetUpdate(ignoreTimescale).SetDelay(delay);
  seq.Append(Engine::Tween::Value(0.0f, 1.0f, time,
                                  [this](float value) {
                                    float p = startOffset + value;
                                    // An offset of 0.3 with value 0.8 gives 1.1, which wraps to
                                    // 0.1; exactly 1 is kept, so a pass without an offset ends on
                                    // the curves' last values.
                                    if (p > 1.0f) p -= std::floor(p);
                                    Evaluate(p);
                                  })
                 .SetEase(Engine::Ease::Linear));
  if (loop) {
    // Two yoyo loops make one pass, forward and back, before the completion callback runs.
    if (pingpong) seq.SetLoops(2, Engine::LoopType::Yoyo);
    // A zero totalTime would make fmod return NaN, hence the test.
    if (synchronize && totalTime > 0.0f) {
      const double phase = std::fmod(Engine::Time::realtimeSinceStartupAsDouble(), static_cast<double>(totalTime));
      seq.Goto(static_cast<float>(phase / totalTime), true);
    }
  }
  seq.OnComplete([this, OnComplete] {
    if (OnComplete) OnComplete();
    if (onFinsih) onFinsih();
    // OnComplete is handed on so that it runs after the next pass too; loopDelay becomes the new
    // sequence's delay.
    if (loop) Play(OnComplete, loopDelay);
  });
}

void CustomAnimation::Stop() { seq.Kill(); }

void CustomAnimation::Evaluate(float t) {
  t = Engine::Mathf::Clamp01(t);
  Engine::Transform* tr = transform();
  if (translation) {
    Engine::Vector3 p = addOnCurrent_Position_Rotation ? _originPosition : Engine::Vector3::zero();
    const float x = translation_curveX.Evaluate(t), y = translation_curveY.Evaluate(t), z = translation_curveZ.Evaluate(t);
    if (isLocal_Translation) {
      // The axes are read before the rotation below is written, so they belong to the pose the
      // object had on entry.
      p = p + tr->right() * x + tr->up() * y + tr->forward() * z;
    } else {
      p = p + Engine::Vector3(x, y, z);
    }
    Engine::RectTransform* rect = AsRect(tr);
    if (useAnchorPosition && rect) {
      rect->SetAnchoredPosition3D(p);
    } else {
      tr->SetLocalPosition(p);
    }
  }
  if (rotation) {
    const Engine::Vector3 base = addOnCurrent_Position_Rotation ? _originRotation : Engine::Vector3::zero();
    tr->SetLocalEulerAngles(base + Engine::Vector3(rotation_curveX.Evaluate(t), rotation_curveY.Evaluate(t),
                                                   rotation_curveZ.Evaluate(t)));
  }
  // The scale curves give the final scale, not a change to _originScale; curves left at 1 set a
  // scale of 1.
  if (scale) tr->SetLocalScale({scale_curveX.Evaluate(t), scale_curveY.Evaluate(t), scale_curveZ.Evaluate(t)});
  if (!callbackFunctionName.empty()) gameObject()->SendMessage(callbackFunctionName, Engine::MessageArg(t));
  if (onUpdate) onUpdate(t);
}

void CustomAnimation::RunAfter(float wait, std::function<void()> action) {
  if (action) StartCoroutine(After(wait, std::move(action)));
}

Engine::Routine CustomAnimation::After(float wait, std::function<void()> action) {
  co_await Engine::Seconds{wait};
  try {
    action();
  } catch (...) {
  }
}

void CustomAnimation::CleanAction() {
  onFinsih = nullptr;
  onUpdate = nullptr;
}

}  // namespace RavikCommon
