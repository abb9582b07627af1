/*
 * Moves objects frame by frame along curves, orbits and arcs or toward targets, and can play such
 * modules in sequence. Update hands the frame time to Step, which runs FirstFrame once, asks Gate
 * and then calls Evaluate. Activate records the start and resets the clock, so it comes before the
 * first Evaluate. Evaluate moves the transform itself only when standalone, but sends its result
 * to the OnEvaluate_Add and OnEvaluate_Replace listeners either way. A listener may destroy the
 * module, so a reference to itself is tested after these calls before members are touched again.
 */
#include "combat/GamePlay/Scripts/Movement/MovementModuleBase.h"

#include <cmath>

#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Random.h"

namespace Ravik::GamePlay {

using Engine::Quaternion;
using Engine::Vector3;

// Joins the points by straight lines; their x must not fall. Outside the points the first or last
// y holds, and an empty curve gives 0. With (0, 0) and (2, 10), t = 0.5 gives 10 * 0.5 / 2 = 2.5.
// Where two points share an x, the earlier one gives the value at that x.
float EvaluateCurve(const std::vector<Engine::Vector2>& curve, float t) {
  if (curve.empty()) return 0;
  if (t <= curve.front().x) return curve.front().y;
  for (size_t i = 1; i < curve.size(); ++i) {
    const Engine::Vector2 a = curve[i - 1], b = curve[i];
    if (t <= b.x) return b.x > a.x ? a.y + (b.y - a.y) * (t - a.x) / (b.x - a.x) : b.y;
  }
  return curve.back().y;
}

namespace {
Quaternion LevelLook(Vector3 dir) {
  // A direction of almost no length has no heading to look along. Any height in dir is kept, so
  // the result can pitch.
  if (dir.sqrMagnitude() < 1e-12f) return Quaternion::identity();
  return Quaternion::LookRotation(dir);
}
}  // namespace

void MovementModuleBase::Activate(std::function<void()> onComplete) {
  // Listeners from before are dropped even when onComplete is empty. The new one is in place
  // before the motion starts.
  OnComplete.Clear();
  if (onComplete) OnComplete.Subscribe(std::move(onComplete));
  Activate();
}

void MovementModuleBase::Update() { Step(Engine::Time::deltaTime()); }

void MovementModuleBase::Step(float dt) {
  // This comes before Gate, so FirstFrame runs even if the module is not active yet, and it can
  // install a check that Gate then uses.
  if (!started_) {
    started_ = true;
    FirstFrame();
  }
  if (!Gate()) return;
  Evaluate(dt);
}

// ---- CurveMovement

void CurveMovement::Activate() {
  startPos = Target()->position();
  currentTime = 0;
  // The last offset starts at zero, so a curve that begins at 1 with scaler 1 makes a step of 1 in
  // the first frame.
  localDelta = newEvaluatePosition = lastEvaluatePosition = Vector3::zero();
  isRunning = true;
}

void CurveMovement::Evaluate(float dt) {
  Engine::Transform* target = Target();
  currentTime += dt;
  float t;
  if (cycleTime != 0) {
    // With cycleTime 2 and currentTime 5 the remainder is 1, so normalizedTime is 0.5, and cycle
    // is floor(2.5) = 2.
    normalizedTime = std::fmod(currentTime, cycleTime) / cycleTime;
    const int cycle = static_cast<int>(std::floor(currentTime / cycleTime));
    if (cycle > currentCycle) {
      startPos = target->localPosition();
      // Measuring from zero again keeps the first step of a cycle from undoing the cycle before,
      // so the steps add up over the cycles.
      lastEvaluatePosition = Vector3::zero();
    }
    currentCycle = cycle;
    t = normalizedTime;
  } else {
    // A life of 0 or less would divide by zero: the motion is at its end at once.
    t = lifeTime > 0 ? currentTime / lifeTime : 1.0f;
  }
  // The last frame usually runs past lifeTime; the clamp makes it land on the curve's end value.
  t = std::clamp(t, 0.0f, 1.0f);
  normalizedTime = t;
  newEvaluatePosition = Vector3(EvaluateCurve(translation_curveX, t) * scalerX, EvaluateCurve(translation_curveY, t) * scalerY,
                                EvaluateCurve(translation_curveZ, t) * scalerZ);
  localDelta = newEvaluatePosition - lastEvaluatePosition;
  const Quaternion rot = target->rotation();
  if (standalone) target->SetPosition(target->position() + rot * localDelta);
  const Engine::Ref<CurveMovement> self(this);
  // The step goes out unrotated, in the target's own axes; the standalone move above turns it by
  // rot itself.
  OnEvaluate_Add.Invoke(localDelta, Quaternion::identity());
  if (!self) return;
  OnEvaluate_Replace.Invoke(startPos + rot * newEvaluatePosition, rot);
  if (!self) return;
  lastEvaluatePosition = newEvaluatePosition;
  // lifeTime decides the end in cycle mode too. isRunning is cleared before Complete so that a
  // listener may activate the module again without being overruled.
  if (currentTime > lifeTime) {
    isRunning = false;
    Complete();
  }
}

// ---- OrbitMovement

void OrbitMovement::Activate() {
  startPos = Target()->position();
  currentLifeTime = 0;
  currentAngle = 0;
  // The start position is the centre, not a point on the circle: about Y with distance 3, the
  // first step leads out to roughly (0, 0, 3).
  lastEvaluateValue = Vector3::zero();
  isRunning = true;
}

void OrbitMovement::Evaluate(float dt) {
  Engine::Transform* target = Target();
  currentLifeTime += dt;
  normalizedTime = lifeTime != 0 ? currentLifeTime / lifeTime : 0;
  // Whole turns within one frame are dropped: 800 degrees per second over 0.5 s is 400, which adds
  // 40 and ends at the same point.
  currentAngle += std::fmod(anglePerSecond * dt, 360.0f);
  const float a = currentAngle * 3.14159265358979f / 180.0f, d = distance;
  Vector3 offset;
  switch (axis) {
    case OrbitAxis::X: offset = {0, std::cos(a) * d, std::sin(a) * d}; break;
    case OrbitAxis::Y: offset = {std::sin(a) * d, 0, std::cos(a) * d}; break;
    case OrbitAxis::Z: offset = {std::sin(a) * d, std::cos(a) * d, 0}; break;
  }
  // The orbit plane tilts with the target, but the angle about the orbit axis is zeroed so that
  // the target's own spin is not added to the orbit's angle.
  if (acceptRotation) {
    Vector3 e = target->rotation().eulerAngles();
    if (axis == OrbitAxis::X) e.x = 0;
    if (axis == OrbitAxis::Y) e.y = 0;
    if (axis == OrbitAxis::Z) e.z = 0;
    offset = Quaternion::Euler(e) * offset;
  }
  currentEvaluateValue = offset;
  deltaValue = offset - lastEvaluateValue;
  if (standalone) target->SetPosition(target->position() + deltaValue);
  const Engine::Ref<OrbitMovement> self(this);
  OnEvaluate_Add.Invoke(deltaValue, Quaternion::identity());
  if (!self) return;
  // The offset goes out relative to the centre; startPos is not added.
  OnEvaluate_Replace.Invoke(offset, Quaternion::identity());
  if (!self) return;
  lastEvaluateValue = offset;
  // A lifeTime of 0 or less orbits without end.
  if (lifeTime > 0 && currentLifeTime > lifeTime) {
    Complete();
    if (self) Deactivate();
  }
}

// ---- ParabolaMovement

void ParabolaMovement::Activate() {
  startPos = Target()->position();
  currentLifeTime = 0;
  lastEvaluateValue = Vector3::zero();
  isRunning = true;
}

Vector3 ParabolaMovement::ValueAt(float t) const {
  const float tc = std::clamp(t, 0.0f, 1.0f);
  // p is 0 at both ends and 1 in the middle: t = 0.25 gives 4 * (0.25 - 0.0625) = 0.75.
  const float p = 4 * (tc - tc * tc);
  float y = height * p;
  if (ExtraHeightValid()) {
    // The extra height moves the end of the arc up or down, and the halves meet at t = 0.5. With
    // height 2 and e = 1, y peaks at 3 and ends at 1; with e = -1 it peaks at 2 and ends at -1.
    const float e = extraHeight;
    if (e >= 0)
      y = tc <= 0.5f ? p * (height + e) : p * height + e;
    else
      y = tc <= 0.5f ? p * height : p * height + (1 - p) * e;
  }
  return {0, y, forwardDistance * tc};
}

void ParabolaMovement::Evaluate(float dt) {
  currentLifeTime += dt;
  // A life of 0 or less would divide by zero: the arc is at its end at once.
  normalizedTime = lifeTime > 0 ? currentLifeTime / lifeTime : 1.0f;
  currentEvaluateValue = ValueAt(normalizedTime);
  deltaValue = currentEvaluateValue - lastEvaluateValue;
  const Quaternion rot = transform()->rotation();
  // The step is turned by the present rotation, so an object that turns in flight bends its path.
  if (standalone) transform()->SetPosition(transform()->position() + rot * deltaValue);
  const Engine::Ref<ParabolaMovement> self(this);
  OnEvaluate_Add.Invoke(deltaValue, rot);
  if (!self) return;
  OnEvaluate_Replace.Invoke(startPos + currentEvaluateValue, rot);
  if (!self) return;
  lastEvaluateValue = currentEvaluateValue;
  // ValueAt clamps the time, so the frame that passes lifeTime lands exactly on the end of the
  // arc.
  if (currentLifeTime > lifeTime) {
    Complete();
    if (self) Deactivate();
  }
}

// ---- TargetRelativePositionMovement

namespace {
// The new object belongs to the calling module, which has to destroy it when it takes another
// target or is destroyed itself.
Engine::Transform* MakeDummy(Engine::Component* owner, const char* name, Vector3 pos) {
  Engine::GameObject* go = owner->gameObject()->world().CreateGameObject(name);
  go->transform()->SetPosition(pos);
  return go->transform();
}
}  // namespace

void TargetRelativePositionMovement::SetTarget(Engine::Transform* t) {
  // Only a dummy made here is destroyed; a transform from a caller is not owned. Passing the dummy
  // itself back in keeps it alive, but from then on it is no longer treated as owned.
  if (isDummyTarget && target && target.get() != t) Engine::Destroy(target->gameObject());
  isDummyTarget = false;
  target = t;
}

void TargetRelativePositionMovement::SetTarget(Vector3 worldPos) {
  // An existing dummy is moved, so repeated calls do not pile up objects.
  if (isDummyTarget && target) {
    target->SetPosition(worldPos);
    return;
  }
  target = MakeDummy(this, "TargetRelativePositionDummy", worldPos);
  isDummyTarget = true;
}

void TargetRelativePositionMovement::OnDestroy() {
  if (isDummyTarget && target) Engine::Destroy(target->gameObject());
}

Vector3 TargetRelativePositionMovement::GetLocalPoint() {
  if (useRandom) {
    // The angle turns from forward toward right: 90 degrees at distance 2 gives (2, 0, 0).
    const float angle = Engine::Random::Range(randomAngleRange.x, randomAngleRange.y) * 3.14159265358979f / 180.0f;
    const float dist = Engine::Random::Range(randomDistanceRange.x, randomDistanceRange.y);
    return {dist * std::sin(angle), 0, dist * std::cos(angle)};
  }
  if (targetPointList.empty()) return Vector3::zero();
  const int n = static_cast<int>(targetPointList.size());
  if (!forceNewPointIndex) return targetPointList[static_cast<size_t>(Engine::Random::Range(0, n))];
  if (n == 1) return targetPointList[0];
  // Draws from one value fewer and steps over the last index, so a point never comes twice in a
  // row. With 4 points and last index 1, the draws 0, 1, 2 become 0, 2, 3. A single point is
  // returned earlier because there is no other to choose.
  int index = Engine::Random::Range(0, n - 1);
  if (lastPointIndex >= 0 && index >= lastPointIndex) ++index;
  lastPointIndex = index;
  return targetPointList[static_cast<size_t>(index)];
}

Vector3 TargetRelativePositionMovement::GetRandomWorldPoint(Engine::Transform* t) {
  return t->position() + t->rotation() * GetLocalPoint();
}

void TargetRelativePositionMovement::Activate() {
  currentTime = 0;
  targetEndDistanceSquare = targetEndDistance * targetEndDistance;
  startPos = lastPos = transform()->position();
  lastLocalDelta = Vector3::zero();
  startRotation = transform()->rotation();
  // Without a target the method leaves before isRunning is set, so SetTarget has to come first.
  if (!target) return;
  UpdateTargetInfo(target.get());
  isRunning = true;
}

void TargetRelativePositionMovement::Evaluate(float dt) {
  currentTime += dt;
  // When something else carries the object, the step starts from where the reference really is,
  // not from the remembered position.
  if (referenceTransform) lastPos = referenceTransform->position();
  // The limit of 360 degrees exceeds any possible turn, so the look is straight at targetPos at
  // once.
  lookQuaternion = Quaternion::RotateTowards(startRotation, LevelLook(targetPos - lastPos), 360);
  // Here the curve is read in seconds since Activate: speed 4, curve value 0.5 and dt 0.02 give a
  // step of 0.04.
  const Vector3 local = Vector3::forward() * (moveSpeed * dt * EvaluateCurve(speedCurve, currentTime));
  lastLocalDelta = local;
  Vector3 displacement;
  if (lerpToTarget) {
    // o is the share of the remaining way covered this frame, read over giveUpTime: a curve value
    // of 0.8 covers a fifth. moveSpeed plays no part, and a giveUpTime of 0 leaves the object in
    // place.
    const float o = giveUpTime != 0 ? std::clamp(1 - EvaluateCurve(speedCurve, currentTime / giveUpTime), 0.0f, 1.0f) : 0.0f;
    newPos = lastPos + (targetPos - lastPos) * o;
    displacement = newPos - lastPos;
  } else {
    displacement = lookQuaternion * local;
    newPos = lastPos + displacement;
  }
  if (standalone) transform()->SetPosition(newPos);
  const Engine::Ref<TargetRelativePositionMovement> self(this);
  OnEvaluate_Add.Invoke(displacement, Quaternion::identity());
  if (!self) return;
  OnEvaluate_Replace.Invoke(newPos, Quaternion::identity());
  if (!self) return;
  lastPos = newPos;
  if ((newPos - targetPos).sqrMagnitude() <= targetEndDistanceSquare) EndMovement();
  // The arrival above may have destroyed the module, hence the test of self. A giveUpTime of 0 or
  // less sets no time limit.
  if (self && giveUpTime > 0 && currentTime >= giveUpTime) EndMovement();
}

void TargetRelativePositionMovement::EndMovement() {
  if (!isRunning) return;
  const Engine::Ref<TargetRelativePositionMovement> self(this);
  Complete();
  if (self) Deactivate();
}

// ---- TraceTargetMovement

void TraceTargetMovement::SetTarget(Engine::Transform* t) {
  // As in TargetRelativePositionMovement, only a dummy made here is destroyed, and not when it is
  // itself the new target.
  if (isDummyTarget && traceTarget && traceTarget.get() != t) Engine::Destroy(traceTarget->gameObject());
  isDummyTarget = false;
  traceTarget = t;
}

void TraceTargetMovement::SetTarget(Vector3 worldPos) {
  if (isDummyTarget && traceTarget) {
    traceTarget->SetPosition(worldPos);
    return;
  }
  traceTarget = MakeDummy(this, "TraceTargetDummyTarget", worldPos);
  isDummyTarget = true;
}

void TraceTargetMovement::OnDestroy() {
  if (isDummyTarget && traceTarget) Engine::Destroy(traceTarget->gameObject());
}

void TraceTargetMovement::Activate() {
  currentTime = 0;
  targetEndDistanceSquare = targetEndDistance * targetEndDistance;
  startPos = lastPos = transform()->position();
  lastRotation = newRotation = transform()->rotation();
  skipHoming = false;
  isRunning = true;
}

Quaternion TraceTargetMovement::HomingRotation(float dt) {
  Quaternion r = lastRotation;
  // Dropping the x angle removes the pitch, so the heading stays level.
  if (lockY) {
    Vector3 e = r.eulerAngles();
    r = Quaternion::Euler(0, e.y, e.z);
  }
  // Without a target, or once homing is lost, it keeps flying along its present heading.
  if (!traceTarget || skipHoming) return LevelLook(r * Vector3::forward());
  Vector3 d = traceTarget->position() - lastPos;
  if (lockY) d.y = 0;
  // Directly at the target there is no direction to turn to, so the heading stays.
  if (d.sqrMagnitude() < 1e-12f) return r;
  // angularSpeed is in degrees per second: 180 at dt 0.02 allows a turn of 3.6 degrees this frame.
  return Quaternion::RotateTowards(r, Quaternion::LookRotation(d), angularSpeed * dt);
}

// Returns the step in local space and gives the new heading through rotation. Both depend on dt_,
// so Evaluate stores the frame time before it calls this; the variants below replace only this
// part.
Vector3 TraceTargetMovement::EvaluateDelta(Quaternion& rotation) {
  rotation = HomingRotation(dt_);
  return Vector3::forward() * (CalculateMoveSpeed() * dt_);
}

Vector3 TraceTargetMovement_CurveSpeed::EvaluateDelta(Quaternion& rotation) {
  rotation = HomingRotation(dt_);
  return Vector3::forward() * (moveSpeed * EvaluateCurve(speedCurve, currentTime) * dt_);
}

void TraceTargetMovement_YCurve::Activate() {
  lastCurveY = 0;
  yCurveRandomScaler = Engine::Random::Range(yCurveRandomScalerRange.x, yCurveRandomScalerRange.y);
  // Height comes from yLifeCurve alone, so homing must not pitch; this overrides whatever lockY
  // held before.
  lockY = true;
  TraceTargetMovement::Activate();
}

Vector3 TraceTargetMovement_YCurve::EvaluateDelta(Quaternion& rotation) {
  rotation = HomingRotation(dt_);
  const Vector3 f = Vector3::forward();
  const float step = moveSpeed * EvaluateCurve(speedCurve, currentTime) * dt_;
  const float y = EvaluateCurve(yLifeCurve, currentTime) * yCurveRandomScaler;
  // The curve gives a height, not a speed, so the step is the change since the last frame: from
  // 1.0 to 1.3 it rises by 0.3.
  const Vector3 delta(f.x * step, y - lastCurveY, f.z * step);
  lastCurveY = y;
  return delta;
}

void TraceTargetMovement::Evaluate(float dt) {
  bool arrived = false;
  // The distance is measured only where arrival has an effect: it either ends the motion or, with
  // LifeTime, holds position or rotation.
  if (endType == EndType::TargetDistance ||
      (endType == EndType::LifeTime && (stopAtTargetEndDistance || stopRotationAtTargetEndDistance))) {
    if (traceTarget) {
      Vector3 d = traceTarget->position() - transform()->position();
      if (endDistanceIgnoreY) d.y = 0;
      arrived = d.sqrMagnitude() <= targetEndDistanceSquare;
    }
  }
  if (endType == EndType::TargetDistance && arrived) {
    EndMovement();
    return;
  }
  // Tested before the clock advances and before any step, so the ending frame does not move the
  // object. A lifeTime of 0 or less does not expire.
  if (lifeTime > 0 && currentTime >= lifeTime) {
    EndMovement();
    return;
  }
  currentTime += dt;
  // Once lost, homing stays off until the next Activate. A lostHomingTime of 0 or less never
  // switches it off.
  if (!skipHoming && lostHomingTime > 0 && currentTime >= lostHomingTime) skipHoming = true;
  if (referenceTransform) {
    lastPos = referenceTransform->position();
    lastRotation = referenceTransform->rotation();
  }
  dt_ = dt;
  Vector3 local = EvaluateDelta(newRotation);
  newPos = lastPos + newRotation * local;
  // With LifeTime, arrival does not end the motion. It is tested afresh each frame, so the object
  // moves on when the target leaves the end distance.
  if (endType == EndType::LifeTime && arrived) {
    if (stopAtTargetEndDistance) {
      local = Vector3::zero();
      newPos = lastPos;
    }
    if (stopRotationAtTargetEndDistance) newRotation = lastRotation;
  }
  if (standalone) {
    transform()->SetPosition(newPos);
    transform()->SetRotation(newRotation);
  }
  const Engine::Ref<TraceTargetMovement> self(this);
  // The step is in local space, while newRotation is the whole heading and not a change of it.
  OnEvaluate_Add.Invoke(local, newRotation);
  if (!self) return;
  OnEvaluate_Replace.Invoke(newPos, newRotation);
  if (!self) return;
  lastPos = newPos;
  lastRotation = newRotation;
}

void TraceTargetMovement::EndMovement() {
  // A module that is no longer running does not report its end again.
  if (!isRunning) return;
  const Engine::Ref<TraceTargetMovement> self(this);
  Complete();
  if (self) Deactivate();
}

// ---- MovementModuleSequence

MovementModuleBase* MovementModuleSequence::CurrentMovementModule() const {
  if (currentIndex < 0 || currentIndex >= static_cast<int>(movementModuleList.size())) return nullptr;
  return movementModuleList[static_cast<size_t>(currentIndex)].get();
}

void MovementModuleSequence::Activate() {
  // Listeners from an earlier activation go first; otherwise one completion would call PlayNext
  // twice and skip a module.
  for (auto& [module, token] : playNextTokens_)
    if (module) module->RemoveListener_OnComplete(token);
  playNextTokens_.clear();
  for (auto& m : movementModuleList)
    if (m) playNextTokens_.emplace_back(m, m->AddListener_OnComplete([this] { PlayNext(); }));
  isRunning = true;
  // Begins at currentIndex as it stands, so activating after a Deactivate resumes with the same
  // module.
  if (MovementModuleBase* current = CurrentMovementModule()) current->Activate();
}

void MovementModuleSequence::Deactivate() {
  isRunning = false;
  if (MovementModuleBase* current = CurrentMovementModule()) current->Deactivate();
}

void MovementModuleSequence::PlayNext() {
  if (currentIndex + 1 < static_cast<int>(movementModuleList.size())) {
    // The current module is stopped before the index moves, since CurrentMovementModule reads that
    // index. With three modules the index goes 0, 1, 2, and the next completion deactivates the
    // sequence.
    if (MovementModuleBase* current = CurrentMovementModule()) current->Deactivate();
    ++currentIndex;
    if (MovementModuleBase* next = CurrentMovementModule()) next->Activate();
  } else {
    Deactivate();
  }
}

void GamePlayMovementModule::FirstFrame() {
  // Step calls this ahead of its first Gate, so the check is in place from the first frame.
  IsRunning_Extra = [] { return GamePlaySystem::ShouldUpdate(); };
}

void RegisterMovementClasses() {
  using Engine::ClassRegistry;
  ClassRegistry::Register<MovementModuleBase>("Ravik.GamePlay.MovementModuleBase");
  ClassRegistry::Register<CurveMovement>("Ravik.GamePlay.CurveMovement");
  ClassRegistry::Register<OrbitMovement>("Ravik.GamePlay.OrbitMovement");
  ClassRegistry::Register<ParabolaMovement>("Ravik.GamePlay.ParabolaMovement");
  ClassRegistry::Register<TargetRelativePositionMovement>("Ravik.GamePlay.TargetRelativePositionMovement");
  ClassRegistry::Register<TraceTargetMovement>("Ravik.GamePlay.TraceTargetMovement");
  ClassRegistry::Register<TraceTargetMovement_CurveSpeed>("Ravik.GamePlay.TraceTargetMovement_CurveSpeed");
  ClassRegistry::Register<TraceTargetMovement_YCurve>("Ravik.GamePlay.TraceTargetMovement_YCurve");
  ClassRegistry::Register<MovementModuleSequence>("Ravik.GamePlay.MovementModuleSequence");
  ClassRegistry::Register<RandomInCircleMovement>("Ravik.GamePlay.RandomInCircleMovement");
  ClassRegistry::Register<GamePlayMovementModule>("Ravik.GamePlay.GamePlayMovementModule");
}

}  // namespace Ravik::GamePlay
