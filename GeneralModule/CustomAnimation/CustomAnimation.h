#pragma once
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Vector.h"
#include "engine/tween/Tween.h"

namespace RavikCommon {

// Moves, turns and scales its object along nine curves (x, y, z of position, rotation and
// scale) as a progress runs from 0 to 1 over `time`: once, looping with a pause, back and forth,
// from a phase offset, or in step with the real-time clock.
class CustomAnimation : public Engine::Component {
 public:
  using Extends = Engine::Extends<CustomAnimation, Engine::Component>;
  float time = 1.0f;  // seconds for one pass
  bool loop = false;
  float loopDelay = 0.0f;  // seconds before each repeat
  bool pingpong = false;   // with loop: forward, then back
  bool autoPlay = false;   // play whenever enabled
  bool synchronize = false;  // with loop: start at a phase taken from the real-time clock
  float autoStartDelay = 0.0f;  // game seconds before the automatic start
  bool ignoreTimescale = false;
  float startOffset = 0.0f;  // added to the progress, wrapping above 1
  bool addOnCurrent_Position_Rotation = true;  // position and rotation curves add to the origin
  bool translation = false;
  bool isLocal_Translation = false;  // move along the object's own axes
  bool useAnchorPosition = false;    // on a screen rectangle, move its anchored position
  Engine::AnimationCurve translation_curveX = Constant(0.0f);
  Engine::AnimationCurve translation_curveY = Constant(0.0f);
  Engine::AnimationCurve translation_curveZ = Constant(0.0f);
  bool rotation = false;
  Engine::AnimationCurve rotation_curveX = Constant(0.0f);  // Euler degrees
  Engine::AnimationCurve rotation_curveY = Constant(0.0f);
  Engine::AnimationCurve rotation_curveZ = Constant(0.0f);
  bool scale = false;
  bool uniformScale = false;  // an editing aid only
  Engine::AnimationCurve scale_curveX = Constant(1.0f);
  Engine::AnimationCurve scale_curveY = Constant(1.0f);
  Engine::AnimationCurve scale_curveZ = Constant(1.0f);
  Engine::Vector3 _originPosition;
  Engine::Vector3 _originRotation;
  Engine::Vector3 _originScale{1, 1, 1};
  std::string callbackFunctionName;  // called with the progress on the object's components
  std::function<void()> onFinsih;     // after each completed pass
  std::function<void(float)> onUpdate;
  Engine::Sequence seq;
  float progressEditor = 0.0f;
  float totalTime = 0.0f;  // time + loopDelay

  // (Re)starts after `delay` seconds; OnComplete runs after each pass, before onFinsih.
  void Play(std::function<void()> OnComplete = {}, float delay = 0.0f);
  // Kills the running sequence; no completion calls follow.
  void Stop();
  // Applies the pose of progress t (clamped to 0..1).
  void Evaluate(float t);
  void SetProgress(float value) { Evaluate(value); }
  // Calls `action` after `wait` game seconds; an exception from it is swallowed.
  void RunAfter(float wait, std::function<void()> action);
  void CleanAction();

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

  // The curves are not listed: the field lists have no curve type yet.
  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("time", time);
    v("loop", loop);
    v("loopDelay", loopDelay);
    v("pingpong", pingpong);
    v("autoPlay", autoPlay);
    v("synchronize", synchronize);
    v("autoStartDelay", autoStartDelay);
    v("ignoreTimescale", ignoreTimescale);
    v("startOffset", startOffset);
    v("addOnCurrent_Position_Rotation", addOnCurrent_Position_Rotation);
    v("translation", translation);
    v("isLocal_Translation", isLocal_Translation);
    v("useAnchorPosition", useAnchorPosition);
    v("rotation", rotation);
    v("scale", scale);
    v("uniformScale", uniformScale);
    v("callbackFunctionName", callbackFunctionName);
  }

 private:
  static Engine::AnimationCurve Constant(float value) { return Engine::AnimationCurve::Linear(0.0f, value, 1.0f, value); }
  Engine::Routine After(float wait, std::function<void()> action);
};

}  // namespace RavikCommon
