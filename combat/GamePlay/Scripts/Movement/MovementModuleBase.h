/*
 * Moves an object, or only reports a motion to listeners, along curves, circles, arcs, dashes and
 * homing flights, one time step at a time. The base class holds the running flag, an optional
 * extra condition, the listener lists and the completion event; a subclass supplies its motion by
 * overriding Evaluate, and several override Activate too. Gate stays false until isRunning is set,
 * by Activate or, with autoStart, from FirstFrame. MovementModuleSequence chains other modules and
 * keeps completion tokens for them. Designer settings pass through VisitFields, while the state of
 * a run stays out of it.
 */
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace Ravik::GamePlay {

// A designer curve as (time, value) points, read linearly between them and flat beyond the ends.
float EvaluateCurve(const std::vector<Engine::Vector2>& curve, float t);

// A scripted motion over time. Standalone it moves its own object; otherwise it only reports
// each frame's result to its listeners.
class MovementModuleBase : public Engine::Component {
 public:
  using Extends = Engine::Extends<MovementModuleBase, Engine::Component>;
  using PoseListener = std::function<void(Engine::Vector3, Engine::Quaternion)>;

  bool isRunning = false;
  std::function<bool()> IsRunning_Extra;  // empty: always true
  bool standalone = true;
  Engine::Event<Engine::Vector3, Engine::Quaternion> OnEvaluate_Replace;
  Engine::Event<Engine::Vector3, Engine::Quaternion> OnEvaluate_Add;
  Engine::Event<> OnComplete;

  // Starting only sets the flag here; subclasses with more to prepare override this. An override
  // hides the callback overload as well, so those subclasses bring it back with a using
  // declaration; without that, calling Activate with a callback on the subclass would not compile.
  virtual void Activate() { isRunning = true; }
  // Clears the flag and nothing else: OnComplete is not raised, and the listeners stay subscribed
  // for the next run.
  virtual void Deactivate() { isRunning = false; }
  // Replaces every completion listener by `onComplete`, then activates.
  void Activate(std::function<void()> onComplete);
  // There is one slot, so a second predicate replaces the first instead of being combined with it.
  // Passing an empty function lifts the extra condition.
  void SetIsRunning_Extra(std::function<bool()> predicate) { IsRunning_Extra = std::move(predicate); }
  void AddListener_Add(PoseListener l) { OnEvaluate_Add.Subscribe(std::move(l)); }
  void ClearListener_Add() { OnEvaluate_Add.Clear(); }
  void AddListener_Replace(PoseListener l) { OnEvaluate_Replace.Subscribe(std::move(l)); }
  void ClearListener_Replace() { OnEvaluate_Replace.Clear(); }
  // Keep the token to remove this listener alone; ClearListener_OnComplete and the callback form
  // of Activate drop other subscribers' listeners too.
  Engine::Event<>::Token AddListener_OnComplete(std::function<void()> l) { return OnComplete.Subscribe(std::move(l)); }
  void RemoveListener_OnComplete(Engine::Event<>::Token t) { OnComplete.Unsubscribe(t); }
  void ClearListener_OnComplete() { OnComplete.Clear(); }

  // One step of dt seconds; Update calls it with the frame's scaled time.
  void Step(float dt);
  void Update() override;

  // A template cannot be virtual, so the call binds to the static type: through a
  // MovementModuleBase reference only the fields up to this level are visited. A subclass with
  // settings therefore has its own version that calls its parent's first, and a new setting must
  // be added there by hand.
  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("standalone", standalone);
  }

 protected:
  bool started_ = false;
  // Empty by default, like Evaluate, so a subclass overrides just the hook it needs.
  virtual void FirstFrame() {}
  virtual void Evaluate(float dt) {}
  // isRunning is tested first, so the predicate is not called while the module is stopped. The
  // emptiness test has to come before the call, because calling an empty std::function throws
  // std::bad_function_call.
  bool Gate() const { return isRunning && (!IsRunning_Extra || IsRunning_Extra()); }
  // Raises the event and leaves isRunning as it is; a motion that should also stop has to clear
  // the flag separately.
  void Complete() { OnComplete.Invoke(); }
};

// Offsets along three curves over its life; with a cycle time the motion repeats each cycle.
class CurveMovement : public MovementModuleBase {
 public:
  using Extends = Engine::Extends<CurveMovement, MovementModuleBase>;
  bool autoStart = false;
  Engine::Ref<Engine::Transform> standaloneCustomTarget;
  float lifeTime = 0;
  float cycleTime = 0;
  float scalerX = 1, scalerY = 1, scalerZ = 1;
  // By default X and Y read 0 throughout and Z rises evenly: at time 0.25 the three curves read 0,
  // 0 and 0.25, and past time 1 the Z curve stays at 1.
  std::vector<Engine::Vector2> translation_curveX{{0, 0}, {1, 0}};
  std::vector<Engine::Vector2> translation_curveY{{0, 0}, {1, 0}};
  std::vector<Engine::Vector2> translation_curveZ{{0, 0}, {1, 1}};

  // State of the current run from here on. VisitFields does not pass it to the visitor, unlike the
  // settings above.
  float normalizedTime = 0, currentTime = 0;
  int currentCycle = 0;
  Engine::Vector3 startPos, localDelta, lastEvaluatePosition, newEvaluatePosition;

  void Activate() override;
  using MovementModuleBase::Activate;
  // A Ref to a destroyed object tests false, so this falls back to the module's own transform both
  // when no custom target was set and when the one set has since been destroyed. Ask again on each
  // use instead of keeping the pointer.
  Engine::Transform* Target() { return standaloneCustomTarget ? standaloneCustomTarget.get() : transform(); }

  template <class V>
  void VisitFields(V& v) {
    MovementModuleBase::VisitFields(v);
    v("autoStart", autoStart);
    v("standaloneCustomTarget", standaloneCustomTarget);
    v("lifeTime", lifeTime);
    v("cycleTime", cycleTime);
    v("scalerX", scalerX);
    v("scalerY", scalerY);
    v("scalerZ", scalerZ);
    v("translation_curveX", translation_curveX);
    v("translation_curveY", translation_curveY);
    v("translation_curveZ", translation_curveZ);
  }

 protected:
  void FirstFrame() override {
    if (autoStart) isRunning = true;
  }
  void Evaluate(float dt) override;
};

// The explicit values keep each axis on its number even if the names are reordered, which matters
// because the field is handed to visitors.
enum class OrbitAxis { X = 0, Y = 1, Z = 2 };

// Circles its start point.
class OrbitMovement : public MovementModuleBase {
 public:
  using Extends = Engine::Extends<OrbitMovement, MovementModuleBase>;
  bool autoStart = false;
  Engine::Ref<Engine::Transform> standaloneCustomTarget;
  float lifeTime = -1;
  OrbitAxis axis = OrbitAxis::X;
  float anglePerSecond = 180;
  float distance = 1;
  bool acceptRotation = true;

  float currentLifeTime = 0, normalizedTime = 0, currentAngle = 0;
  Engine::Vector3 startPos, currentEvaluateValue, lastEvaluateValue, deltaValue;

  void Activate() override;
  using MovementModuleBase::Activate;
  Engine::Transform* Target() { return standaloneCustomTarget ? standaloneCustomTarget.get() : transform(); }

  template <class V>
  void VisitFields(V& v) {
    MovementModuleBase::VisitFields(v);
    v("autoStart", autoStart);
    v("standaloneCustomTarget", standaloneCustomTarget);
    v("lifeTime", lifeTime);
    v("axis", axis);
    v("anglePerSecond", anglePerSecond);
    v("distance", distance);
    v("acceptRotation", acceptRotation);
  }

 protected:
  void FirstFrame() override {
    // Goes through the virtual Activate, so an automatic start runs the same preparation as a
    // manual one, including that of a further subclass.
    if (autoStart) Activate();
  }
  void Evaluate(float dt) override;
};

// An arc forward over its life.
class ParabolaMovement : public MovementModuleBase {
 public:
  using Extends = Engine::Extends<ParabolaMovement, MovementModuleBase>;
  bool autoStart = false;
  Engine::Ref<Engine::Transform> standaloneCustomTarget;
  float lifeTime = 0;
  float height = 0;
  float forwardDistance = 0;
  bool useExtraHeight = false;
  float extraHeight = 0;

  float currentLifeTime = 0, normalizedTime = 0;
  Engine::Vector3 startPos, currentEvaluateValue, lastEvaluateValue, deltaValue;

  void Activate() override;
  using MovementModuleBase::Activate;
  // Needs both the switch and a nonzero value: switched on with 0 it is false, while a negative
  // height such as -2 still counts.
  bool ExtraHeightValid() const { return useExtraHeight && extraHeight != 0; }
  // The arc's offset at normalised time t.
  Engine::Vector3 ValueAt(float t) const;
  Engine::Transform* Target() { return standaloneCustomTarget ? standaloneCustomTarget.get() : transform(); }

  template <class V>
  void VisitFields(V& v) {
    MovementModuleBase::VisitFields(v);
    v("autoStart", autoStart);
    v("standaloneCustomTarget", standaloneCustomTarget);
    v("lifeTime", lifeTime);
    v("height", height);
    v("forwardDistance", forwardDistance);
    v("useExtraHeight", useExtraHeight);
    v("extraHeight", extraHeight);
  }

 protected:
  void FirstFrame() override {
    if (autoStart) Activate();
  }
  void Evaluate(float dt) override;
};

// A dash to a point placed relative to a target, chosen once at activation.
class TargetRelativePositionMovement : public MovementModuleBase {
 public:
  using Extends = Engine::Extends<TargetRelativePositionMovement, MovementModuleBase>;
  Engine::Ref<Engine::Transform> target;
  std::vector<Engine::Vector3> targetPointList;
  bool forceNewPointIndex = false;
  bool useRandom = false;
  Engine::Vector2 randomAngleRange;
  Engine::Vector2 randomDistanceRange;
  float moveSpeed = 1;
  std::vector<Engine::Vector2> speedCurve{{0, 1}, {1, 1}};
  float giveUpTime = 3;
  float targetEndDistance = 0.2f;
  bool lerpToTarget = false;

  // True while target is a dummy made for a point and not an object supplied by a caller. Only
  // such a dummy is this module's to remove, so the flag must change together with target.
  bool isDummyTarget = false;
  // -1 matches no index of targetPointList, so at first no point counts as the previous one.
  int lastPointIndex = -1;
  float currentTime = 0, targetEndDistanceSquare = 0;
  Engine::Vector3 startPos, lastPos, lastLocalDelta, targetPos, newPos;
  Engine::Quaternion startRotation, lookQuaternion;
  Engine::Ref<Engine::Transform> referenceTransform;

  void Activate() override;
  using MovementModuleBase::Activate;
  // A real target replaces (and removes) a dummy made for a point.
  void SetTarget(Engine::Transform* t);
  void SetTarget(Engine::Vector3 worldPos);
  void SetReferenceTransform(Engine::Transform* t) { referenceTransform = t; }
  Engine::Vector3 GetLocalPoint();
  Engine::Vector3 GetRandomWorldPoint(Engine::Transform* t);
  // Overwrites the stored destination and touches no other state. The pointer is passed on
  // unchecked, so any null handling is up to GetRandomWorldPoint.
  void UpdateTargetInfo(Engine::Transform* t) { targetPos = GetRandomWorldPoint(t); }
  void EndMovement();
  void OnDestroy() override;

  template <class V>
  void VisitFields(V& v) {
    MovementModuleBase::VisitFields(v);
    v("target", target);
    v("targetPointList", targetPointList);
    v("forceNewPointIndex", forceNewPointIndex);
    v("useRandom", useRandom);
    v("randomAngleRange", randomAngleRange);
    v("randomDistanceRange", randomDistanceRange);
    v("moveSpeed", moveSpeed);
    v("speedCurve", speedCurve);
    v("giveUpTime", giveUpTime);
    v("targetEndDistance", targetEndDistance);
    v("lerpToTarget", lerpToTarget);
  }

 protected:
  void Evaluate(float dt) override;
};

// Homing flight towards a target, turning at most angularSpeed degrees per second.
class TraceTargetMovement : public MovementModuleBase {
 public:
  using Extends = Engine::Extends<TraceTargetMovement, MovementModuleBase>;
  enum class EndType { LifeTime = 0, TargetDistance = 1 };

  Engine::Ref<Engine::Transform> traceTarget;
  float moveSpeed = 1;
  // Low by default: at 5 degrees per second, turning right round to a target behind takes at least
  // 36 seconds.
  float angularSpeed = 5;
  EndType endType = EndType::LifeTime;
  float lifeTime = 3;
  float targetEndDistance = 0.5f;
  bool endDistanceIgnoreY = false;
  bool stopAtTargetEndDistance = false;
  bool stopRotationAtTargetEndDistance = false;
  float lostHomingTime = -1;
  bool lockY = true;

  bool isDummyTarget = false;
  float currentTime = 0, targetEndDistanceSquare = 0;
  bool skipHoming = false;
  Engine::Vector3 startPos, lastPos, newPos;
  Engine::Quaternion lastRotation, newRotation;
  Engine::Ref<Engine::Transform> referenceTransform;

  void Activate() override;
  using MovementModuleBase::Activate;
  void SetTarget(Engine::Transform* t);
  void SetTarget(Engine::Vector3 worldPos);
  void SetReferenceTransform(Engine::Transform* t) { referenceTransform = t; }
  // There are two results, the returned vector and the rotation, which is passed by non-const
  // reference so that an override can change it as well.
  virtual Engine::Vector3 EvaluateDelta(Engine::Quaternion& rotation);
  // Lets a subclass vary the speed without rewriting EvaluateDelta. The two curve variants below
  // override EvaluateDelta instead and inherit this unchanged.
  virtual float CalculateMoveSpeed() { return moveSpeed; }
  void EndMovement();
  void OnDestroy() override;

  template <class V>
  void VisitFields(V& v) {
    MovementModuleBase::VisitFields(v);
    v("traceTarget", traceTarget);
    v("moveSpeed", moveSpeed);
    v("angularSpeed", angularSpeed);
    v("endType", endType);
    v("lifeTime", lifeTime);
    v("targetEndDistance", targetEndDistance);
    v("endDistanceIgnoreY", endDistanceIgnoreY);
    v("stopAtTargetEndDistance", stopAtTargetEndDistance);
    v("stopRotationAtTargetEndDistance", stopRotationAtTargetEndDistance);
    v("lostHomingTime", lostHomingTime);
    v("lockY", lockY);
  }

 protected:
  void Evaluate(float dt) override;
  Engine::Quaternion HomingRotation(float dt);
  float dt_ = 0;
};

// Hooks in at EvaluateDelta alone, so target handling, activation and ending are those of
// TraceTargetMovement.
class TraceTargetMovement_CurveSpeed : public TraceTargetMovement {
 public:
  using Extends = Engine::Extends<TraceTargetMovement_CurveSpeed, TraceTargetMovement>;
  std::vector<Engine::Vector2> speedCurve{{0, 1}, {1, 1}};
  Engine::Vector3 EvaluateDelta(Engine::Quaternion& rotation) override;
  template <class V>
  void VisitFields(V& v) {
    TraceTargetMovement::VisitFields(v);
    v("speedCurve", speedCurve);
  }
};

// A sibling of TraceTargetMovement_CurveSpeed, not a subclass of it: speedCurve is a separate
// field here, and a change to the other class's EvaluateDelta does not reach this one.
class TraceTargetMovement_YCurve : public TraceTargetMovement {
 public:
  using Extends = Engine::Extends<TraceTargetMovement_YCurve, TraceTargetMovement>;
  std::vector<Engine::Vector2> speedCurve{{0, 1}, {1, 1}};
  // Reads 0 at every time by default, so the curve adds no height until a designer edits it.
  std::vector<Engine::Vector2> yLifeCurve{{0, 0}, {1, 0}};
  // Equal ends leave 1 as the only value in the range, which is also the initial
  // yCurveRandomScaler.
  Engine::Vector2 yCurveRandomScalerRange{1, 1};
  float lastCurveY = 0, yCurveRandomScaler = 1;
  void Activate() override;
  using MovementModuleBase::Activate;
  Engine::Vector3 EvaluateDelta(Engine::Quaternion& rotation) override;
  template <class V>
  void VisitFields(V& v) {
    TraceTargetMovement::VisitFields(v);
    v("speedCurve", speedCurve);
    v("yLifeCurve", yLifeCurve);
    v("yCurveRandomScalerRange", yCurveRandomScalerRange);
  }
};

// Plays its modules one after the other; raises no completion of its own.
class MovementModuleSequence : public MovementModuleBase {
 public:
  using Extends = Engine::Extends<MovementModuleSequence, MovementModuleBase>;
  // Refs do not keep the modules alive: an entry whose module was destroyed reads null, so test it
  // before use.
  std::vector<Engine::Ref<MovementModuleBase>> movementModuleList;
  int currentIndex = 0;

  void Activate() override;
  using MovementModuleBase::Activate;
  // The base version clears only the sequence's own flag and knows nothing of the listed modules,
  // so reaching the module being played needs an override.
  void Deactivate() override;
  MovementModuleBase* CurrentMovementModule() const;
  void PlayNext();

  template <class V>
  void VisitFields(V& v) {
    MovementModuleBase::VisitFields(v);
    v("movementModuleList", movementModuleList);
  }

 private:
  // Each token is stored with the module whose OnComplete issued it, because removing the listener
  // later needs both.
  std::vector<std::pair<Engine::Ref<MovementModuleBase>, Engine::Event<>::Token>> playNextTokens_;
};

// No motion of its own; what its settings describe is not settled.
class RandomInCircleMovement : public MovementModuleBase {
 public:
  using Extends = Engine::Extends<RandomInCircleMovement, MovementModuleBase>;
  float radius = 0, pointDistance = 0;
  template <class V>
  void VisitFields(V& v) {
    MovementModuleBase::VisitFields(v);
    v("radius", radius);
    v("pointDistance", pointDistance);
  }
};

// Halts with the battle: its gate is the battle's update permission.
class GamePlayMovementModule : public MovementModuleBase {
 public:
  using Extends = Engine::Extends<GamePlayMovementModule, MovementModuleBase>;
 protected:
  // The base version is empty, so overriding it without calling it loses nothing.
  void FirstFrame() override;
};

void RegisterMovementClasses();

}  // namespace Ravik::GamePlay
