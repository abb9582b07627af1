/*
 * Moves tweens through their passes and writes the resulting values. A top-level tween gets time
 * through Update, which spends the delay, starts the tween and hands the rest to AdvanceBy; a
 * nested one is placed by its sequence through GotoElapsed. Both routes end in ApplyChecked, which
 * gives the subclass's Apply the position held in loop and pos. A sequence turns that position
 * into a place on its timeline and moves the children it passes. Callbacks run in the middle of
 * this and may kill the tween, so active is tested again after them.
 */
#include "engine/tween/TweenCore.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/Log.h"

namespace Engine::detail {
namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Passes of an endless tween run in one advance at most (a tiny duration and a long frame).
constexpr int kMaxPassesPerAdvance = 1000;

template <class T>
struct Math {
  static T Lerp(const T& a, const T& b, float e) { return a + (b - a) * e; }
  static T Add(const T& a, const T& b) { return a + b; }
  static T Sub(const T& a, const T& b) { return a - b; }
  static T Increment(const T& v, const T& change, int k) { return v + change * static_cast<float>(k); }
};

template <>
struct Math<int> {
  static int Lerp(int a, int b, float e) {
    // In double, b - a cannot overflow. The result is rounded, not cut: from 0 to 10 at 0.26 gives
    // 2.6, so 3.
    double v = a + (static_cast<double>(b) - a) * e;
    return static_cast<int>(std::lround(v));
  }
  static int Add(int a, int b) { return a + b; }
  static int Sub(int a, int b) { return a - b; }
  static int Increment(int v, int change, int k) { return v + change * k; }
};

template <>
struct Math<Quaternion> {
  static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float e) {
    return Quaternion::SlerpUnclamped(a, b, e);
  }
  // Relative rotations are applied after the start (in its local frame).
  static Quaternion Add(const Quaternion& a, const Quaternion& b) { return a * b; }
  // The turn that takes a to b, applied before a.
  static Quaternion Sub(const Quaternion& b, const Quaternion& a) { return b * Quaternion::Inverse(a); }
  // Repeats the turn k times by multiplying its angle: 90 degrees with k 3 becomes 270 about the
  // same axis. It goes on the left of v because Sub gives the turn that, put before the start,
  // yields the end.
  static Quaternion Increment(const Quaternion& v, const Quaternion& change, int k) {
    Quaternion q = Quaternion::Normalize(change);
    // q and -q are the same rotation; a w of 0 or more keeps the angle within 180 degrees.
    if (q.w < 0) q = Quaternion{-q.x, -q.y, -q.z, -q.w};
    float w = Mathf::Clamp(q.w, -1.0f, 1.0f);
    float angle = 2.0f * std::acos(w) * Mathf::Rad2Deg;
    float s = std::sqrt(std::max(0.0f, 1.0f - w * w));
    // A change this close to none has no usable axis, and dividing by s would blow up.
    if (s < 1e-6f) return v;
    Vector3 axis{q.x / s, q.y / s, q.z / s};
    return Quaternion::AngleAxis(angle * static_cast<float>(k), axis) * v;
  }
};

// Share of the pass covered, turned round on odd Yoyo passes: 0.5 s into pass 1 of a 2 s tween
// gives 0.25, then 0.75. A pass of no length counts as done.
float LoopProgress(const TweenCore& t, int loopIndex, float loopPos) {
  float p = t.duration > 0.0f ? loopPos / t.duration : 1.0f;
  if (t.loopType == LoopType::Yoyo && loopIndex % 2 == 1) p = 1.0f - p;
  return p;
}

// Treats the points as ends of equally long segments, the first beginning at zero offset. With 4
// points and e 0.625, f is 2.5: halfway from points[1] to points[2]. At e 1 the index stays on the
// last segment and local is 1.
Vector3 PathOffset(const std::vector<Vector3>& points, float e) {
  if (points.empty()) return Vector3::zero();
  const int n = static_cast<int>(points.size());
  float f = Mathf::Clamp01(e) * static_cast<float>(n);
  int index = std::min(static_cast<int>(f), n - 1);
  float local = f - static_cast<float>(index);
  Vector3 from = index == 0 ? Vector3::zero() : points[static_cast<size_t>(index - 1)];
  return Vector3::LerpUnclamped(from, points[static_cast<size_t>(index)], local);
}

Vector3 Compose(const Vector3& origin, const Vector3& offset) { return origin + offset; }
Quaternion Compose(const Quaternion& origin, const Vector3& offset) {
  return origin * Quaternion::Euler(offset);
}

}  // namespace

// ---- TweenCore -----------------------------------------------------------------------------

float TweenCore::FullDuration() const {
  if (endless()) return kInfinity;
  return delay + duration * static_cast<float>(loops);
}

float TweenCore::Elapsed() const { return static_cast<float>(loop) * duration + pos; }

// A curve wins over easeFn and is stretched to fit the pass: one whose last key is at 2 is read at
// 1 for a progress of 0.5.
float TweenCore::EaseAt(float progress) const {
  if (easeCurve) {
    float length = easeCurve->lastTime();
    return easeCurve->Evaluate(length > 0.0f ? progress * length : progress);
  }
  return easeFn ? easeFn(0.0f, 1.0f, progress) : progress;
}

void TweenCore::Fire(const std::function<void()>& fn) {
  if (fn) fn();
}

bool TweenCore::EnsureStarted() {
  if (started) return active;
  if (!active) return false;
  if (!TargetAlive()) {
    KillSilently();
    return false;
  }
  // A pass of no length uses up no time, so an endless tween of them would get nowhere in
  // AdvanceBy.
  if (endless() && duration <= 0.0f) {
    Log::Warning("Tween: endless loops need a duration above 0; playing it once");
    loops = 1;
  }
  // Set before DoStartup and the callbacks, so a call from OnStart that comes back here does not
  // start the tween twice.
  started = true;
  loop = 0;
  pos = 0.0f;
  complete = false;
  if (!DoStartup()) {
    KillSilently();
    return false;
  }
  Fire(onStart);
  if (!active) return false;
  Fire(onPlay);
  return active;
}

// A callback earlier in the same advance may have destroyed the target. Callers learn of the kill
// from active.
void TweenCore::ApplyChecked(int loopIndex, float loopPos, bool internalCallbacks) {
  if (!TargetAlive()) {
    KillSilently();
    return;
  }
  Apply(loopIndex, loopPos, internalCallbacks);
}

// Spends dt pass by pass. With 3 passes of 1 s, pos 0.5 and dt 1.75, it applies the end of pass 0,
// the end of pass 1, then 0.25 into pass 2; OnStepComplete fires twice and OnUpdate once.
void TweenCore::AdvanceBy(float dt, bool internalCallbacks) {
  // Written this way round so that NaN becomes 0 as well.
  if (!(dt >= 0.0f)) dt = 0.0f;
  bool reachedEnd = false;
  int passes = 0;
  while (active) {
    float remaining = duration - pos;
    if (dt < remaining) {
      pos += dt;
      ApplyChecked(loop, pos, internalCallbacks);
      break;
    }
    dt -= remaining;
    pos = duration;
    ApplyChecked(loop, pos, internalCallbacks);
    if (!active) return;
    if (!endless() && loop >= loops - 1) {
      reachedEnd = true;
      break;
    }
    Fire(onStepComplete);
    if (!active) return;
    ++loop;
    pos = 0.0f;
    BeginLoop(loop);
    if (endless() && ++passes >= kMaxPassesPerAdvance) break;
  }
  if (!active) return;
  Fire(onUpdate);
  if (reachedEnd && active && !complete) {
    complete = true;
    Fire(onStepComplete);
    if (active) Fire(onComplete);
  }
}

void TweenCore::Update(float dt) {
  if (!active || nested() || !playing || complete) return;
  if (!TargetAlive()) {
    KillSilently();
    return;
  }
  dt *= timeScale;
  // What is left of dt after the delay goes into the first pass: delay 1, 0.9 waited and dt 0.3
  // leave 0.2 to play.
  if (delayElapsed < delay) {
    delayElapsed += dt;
    if (delayElapsed < delay) return;
    dt = delayElapsed - delay;
    delayElapsed = delay;
  }
  if (!EnsureStarted()) return;
  AdvanceBy(dt, true);
  if (active && complete && autoKill) Kill(false);
}

void TweenCore::GotoElapsed(float elapsed, bool internalCallbacks) {
  if (!EnsureStarted()) return;
  if (!(elapsed >= 0.0f)) elapsed = 0.0f;
  if (!endless() && elapsed >= duration * static_cast<float>(loops)) {
    if (!complete) AdvanceBy(kInfinity, internalCallbacks);
    return;
  }
  float current = Elapsed();
  if (elapsed >= current && !complete) {
    AdvanceBy(elapsed - current, internalCallbacks);
    return;
  }
  // Going back sets loop and pos directly, with no OnStepComplete: 3 s with 2 s passes is pass 1
  // at 1 s.
  int newLoop = duration > 0.0f ? static_cast<int>(std::floor(elapsed / duration)) : 0;
  if (!endless()) newLoop = std::min(newLoop, loops - 1);
  loop = std::max(newLoop, 0);
  pos = Mathf::Clamp(elapsed - static_cast<float>(loop) * duration, 0.0f, duration);
  complete = false;
  ApplyChecked(loop, pos, internalCallbacks);
  if (active) Fire(onUpdate);
}

void TweenCore::Complete(bool withCallbacks) {
  if (!active || nested() || endless() || complete) return;
  delayElapsed = delay;
  if (!EnsureStarted()) return;
  AdvanceBy(kInfinity, withCallbacks);
  if (active && complete && autoKill) Kill(false);
}

void TweenCore::Restart(bool includeDelay) {
  if (!active || nested()) return;
  delayElapsed = includeDelay ? 0.0f : delay;
  if (started) {
    // Must come before the move: a sequence arms its callbacks at time 0 again here.
    OnRestart();
    complete = false;
    GotoElapsed(0.0f, false);
    if (!active) return;
  }
  if (!playing) {
    playing = true;
    Fire(onPlay);
  }
}

void TweenCore::Renew() {
  if (!active) return;
  if (nested()) {
    Log::Warning("Tween: a tween inside a sequence is renewed with its sequence, not on its own");
    return;
  }
  if (isSequence) {  // its children have started; a restart rewinds them
    Restart(true);
    return;
  }
  started = false;
  complete = false;
  playing = true;
  delayElapsed = 0.0f;
  loop = 0;
  pos = 0.0f;
}

void TweenCore::Kill(bool completeFirst) {
  if (!active) return;
  if (nested()) {
    Log::Warning("Tween: a tween inside a sequence is killed with its sequence, not on its own");
    return;
  }
  if (completeFirst) Complete(false);
  // Complete may have killed the tween already, through autoKill or a callback; OnKill must not
  // fire twice.
  if (!active) return;
  active = false;
  playing = false;
  OnKilled();
  Fire(onKill);
}

void TweenCore::KillSilently() {
  if (!active) return;
  active = false;
  playing = false;
  OnKilled();
}

void TweenCore::SetPlaying(bool play) {
  if (!active || nested() || playing == play) return;
  playing = play;
  Fire(play ? onPlay : onPause);
}

void TweenCore::Release() {
  onStart = onPlay = onPause = onUpdate = onStepComplete = onComplete = onKill = nullptr;
  easeCurve.reset();
  targetHandle.reset();
}

void TweenCore::MakeFrom(bool) { Log::Warning("Tween: From applies to value tweens only"); }
void TweenCore::MakeRelative(bool) { Log::Warning("Tween: SetRelative applies to value tweens only"); }

// ---- ValueCore -----------------------------------------------------------------------------

template <class T>
void ValueCore<T>::MakeFrom(bool isRelative) {
  if (started || !active) {
    Log::Warning("Tween: From is ignored once the tween has started");
    return;
  }
  if (!getter) return;
  T current = getter();
  // With a current value of 5 and endInput 3, the tween runs 3 to 5, or 8 to 5 when relative.
  startValue = isRelative ? Math<T>::Add(current, endInput) : endInput;
  endValue = current;
  startFixed = true;
  if (setter && TargetAlive()) setter(startValue);
}

template <class T>
bool ValueCore<T>::DoStartup() {
  if (!startFixed) {
    if (!getter) return false;
    startValue = getter();
    if (endAtStartup)
      endValue = endAtStartup(startValue);
    else
      endValue = relative ? Math<T>::Add(startValue, endInput) : endInput;
  }
  changeValue = Math<T>::Sub(endValue, startValue);
  return true;
}

template <class T>
void ValueCore<T>::Apply(int loopIndex, float loopPos, bool) {
  if (!setter) return;
  float e = EaseAt(LoopProgress(*this, loopIndex, loopPos));
  T value = Math<T>::Lerp(startValue, endValue, e);
  // Shifts the pass by the change of those before it: from 0 to 10, halfway through pass 2 gives 5
  // + 20 = 25.
  if (loopType == LoopType::Incremental && loopIndex > 0)
    value = Math<T>::Increment(value, changeValue, loopIndex);
  setter(value);
}

template <class T>
void ValueCore<T>::Release() {
  TweenCore::Release();
  getter = nullptr;
  setter = nullptr;
  endAtStartup = nullptr;
}

template class ValueCore<float>;
template class ValueCore<int>;
template class ValueCore<Vector2>;
template class ValueCore<Vector3>;
template class ValueCore<Vector4>;
template class ValueCore<Quaternion>;
template class ValueCore<Color>;

// ---- PathCore ------------------------------------------------------------------------------

template <class T>
bool PathCore<T>::DoStartup() {
  if (!getter) return false;
  origin = getter();
  return true;
}

template <class T>
void PathCore<T>::Apply(int loopIndex, float loopPos, bool) {
  if (!setter) return;
  float e = EaseAt(LoopProgress(*this, loopIndex, loopPos));
  setter(Compose(origin, PathOffset(points, e)));
}

template <class T>
void PathCore<T>::Release() {
  TweenCore::Release();
  getter = nullptr;
  setter = nullptr;
}

template class PathCore<Vector3>;
template class PathCore<Quaternion>;

// ---- SequenceCore --------------------------------------------------------------------------

bool SequenceCore::CanEdit(const char* operation) const {
  if (!active) return false;
  // MoveTimeline holds references into items while callbacks run, so the list must not change once
  // started.
  if (started) {
    Log::Warning(std::string("Sequence: ") + operation + " after the sequence started is ignored");
    return false;
  }
  return true;
}

void SequenceCore::Insert(Item item) {
  auto it = std::upper_bound(items.begin(), items.end(), item.start,
                             [](float start, const Item& other) { return start < other.start; });
  items.insert(it, std::move(item));
}

bool SequenceCore::AddTween(float at, const std::shared_ptr<TweenCore>& tween, bool asJoin) {
  (void)asJoin;
  if (!CanEdit("adding a tween")) return false;
  if (!tween || !tween->active) {
    Log::Warning("Sequence: a killed or empty tween cannot be added");
    return false;
  }
  if (tween.get() == this) {
    Log::Warning("Sequence: a sequence cannot contain itself");
    return false;
  }
  // Looks up the whole parent chain, so a loop through several levels is caught too.
  for (const SequenceCore* p = this; p; p = p->parent) {
    if (p == tween.get()) {
      Log::Warning("Sequence: a sequence cannot contain its own parent");
      return false;
    }
  }
  if (tween->nested()) {
    Log::Warning("Sequence: the tween is already in a sequence");
    return false;
  }
  if (tween->started) {
    Log::Warning("Sequence: the tween has already started and cannot be added");
    return false;
  }
  if (tween->endless()) {
    Log::Warning("Sequence: a tween with endless loops plays once inside a sequence");
    tween->loops = 1;
  }
  if (!(at >= 0.0f)) at = 0.0f;
  // From now on the manager skips the tween and drops its reference; the Item keeps it alive.
  tween->parent = this;
  tween->playing = true;
  Item item;
  item.tween = tween;
  item.start = at;
  // Fixed here, delay included. The child's timeScale plays no part, as Update alone applies it.
  item.length = tween->FullDuration();
  item.order = nextOrder++;
  duration = std::max(duration, at + item.length);
  lastStart = at;
  Insert(std::move(item));
  return true;
}

void SequenceCore::AddCallback(float at, std::function<void()> callback) {
  if (!CanEdit("adding a callback")) return;
  if (!callback) return;
  if (!(at >= 0.0f)) at = 0.0f;
  Item item;
  item.callback = std::move(callback);
  item.start = at;
  item.order = nextOrder++;
  duration = std::max(duration, at);
  lastStart = at;
  Insert(std::move(item));
}

void SequenceCore::Shift(float seconds) {
  for (Item& item : items) item.start += seconds;
  lastStart += seconds;
}

// Children do not start here but when the timeline reaches them, so they read their start values
// after earlier items have moved the target.
bool SequenceCore::DoStartup() {
  timeline_ = 0.0f;
  includeStartCallbacks_ = true;
  return true;
}

float SequenceCore::TimelineAt(int loopIndex, float loopPos) const {
  if (duration <= 0.0f) return 0.0f;
  return duration * Mathf::Clamp01(EaseAt(LoopProgress(*this, loopIndex, loopPos)));
}

void SequenceCore::Apply(int loopIndex, float loopPos, bool internalCallbacks) {
  float to = TimelineAt(loopIndex, loopPos);
  float from = timeline_;
  timeline_ = to;
  MoveTimeline(from, to, internalCallbacks);
}

void SequenceCore::BeginLoop(int loopIndex) {
  (void)loopIndex;
  if (loopType == LoopType::Yoyo) {
    // The next pass turns back from where this one ended; its callbacks there have fired.
    includeStartCallbacks_ = false;
    return;
  }
  float from = timeline_;
  timeline_ = 0.0f;
  // Rewinds the children without firing callback items; those at 0 are then allowed again for the
  // new pass.
  if (from > 0.0f) MoveTimeline(from, 0.0f, false);
  includeStartCallbacks_ = true;
}

// local counts from the item's start and includes the child's delay. Inside the delay an unstarted
// child is left alone and a started one goes back to its beginning.
void SequenceCore::MoveChild(TweenCore& child, float local, bool internalCallbacks) {
  if (!child.active) return;
  float t = local - child.delay;
  if (t < 0.0f) {
    if (!child.started) return;
    t = 0.0f;
  }
  if (!child.started) {
    child.delayElapsed = child.delay;
    if (!child.EnsureStarted()) return;
    // Elapsed is 0 as well here, so the test below would skip the move and the start value would
    // not be written.
    if (t == 0.0f) {
      child.GotoElapsed(0.0f, internalCallbacks);
      return;
    }
  }
  if (t == child.Elapsed()) return;
  child.GotoElapsed(t, internalCallbacks);
}

// In both directions a callback at `to` fires and one at `from` does not, so one at 2 fires on 1
// to 2 and not again on 2 to 3. internalCallbacks holds back these items alone; the children's own
// callbacks still fire.
void SequenceCore::MoveTimeline(float from, float to, bool internalCallbacks) {
  if (to >= from) {
    const bool inclusive = includeStartCallbacks_;
    // A silent move that goes nowhere, as in a restart, leaves callbacks at the start waiting for
    // the first real step.
    if (internalCallbacks || to > from) includeStartCallbacks_ = false;
    for (size_t i = 0; i < items.size() && active; ++i) {
      Item& item = items[i];
      if (!item.tween) {
        bool crossed = (item.start > from || (inclusive && item.start == from)) && item.start <= to;
        if (internalCallbacks && crossed) Fire(item.callback);
        continue;
      }
      float end = item.start + item.length;
      // An item jumped over whole is still visited: one at 1..2 is taken to its full length on a
      // move from 0 to 5.
      if (to < item.start || end < from) continue;
      MoveChild(*item.tween, std::min(to - item.start, item.length), internalCallbacks);
    }
  } else {
    // Last to first, so that where several tweens drive one value, the earliest writes last and
    // its value stays.
    for (size_t i = items.size(); i-- > 0 && active;) {
      Item& item = items[i];
      if (!item.tween) {
        bool crossed = item.start >= to && item.start < from;
        if (internalCallbacks && crossed) Fire(item.callback);
        continue;
      }
      float end = item.start + item.length;
      if (from < item.start || end < to) continue;
      MoveChild(*item.tween, std::max(to - item.start, 0.0f), internalCallbacks);
    }
  }
}

void SequenceCore::OnKilled() {
  for (Item& item : items)
    if (item.tween) item.tween->KillSilently();
}

void SequenceCore::Release() {
  for (Item& item : items)
    if (item.tween) item.tween->Release();
  items.clear();
  TweenCore::Release();
}

}  // namespace Engine::detail
