#pragma once
// The tween state machine behind the Tween handles. Not for direct use.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Math.h"
#include "engine/tween/Easing.h"
#include "engine/tween/TweenTypes.h"

namespace Engine {
class TweenManager;
namespace detail {

class SequenceCore;

struct TweenId {
  enum class Kind : unsigned char { None, Int, String };
  Kind kind = Kind::None;
  int number = 0;
  std::string text;
  bool Is(int id) const { return kind == Kind::Int && number == id; }
  bool Is(const std::string& id) const { return kind == Kind::String && text == id; }
};

// One tween: timing, loops, ease, callbacks and play state. Subclasses apply a position.
//
// Position is (loop, pos): the pass being played and the seconds into it (0..duration). A
// Yoyo tween plays its odd passes backwards. A tween starts (captures its start values and
// fires OnStart) when its delay has passed and it is first advanced.
class TweenCore {
 public:
  explicit TweenCore(bool isSequence) : isSequence(isSequence) {}
  virtual ~TweenCore() = default;
  TweenCore(const TweenCore&) = delete;
  TweenCore& operator=(const TweenCore&) = delete;

  // Options.
  const bool isSequence;
  float delay = 0.0f;
  float duration = 0.0f;  // one pass
  float timeScale = 1.0f;
  int loops = 1;          // -1: endless
  LoopType loopType = LoopType::Restart;
  EaseFunction easeFn = Easing::Linear;
  std::unique_ptr<AnimationCurve> easeCurve;  // replaces easeFn when set
  UpdateType updateType = UpdateType::Normal;
  bool ignoreTimeScale = false;
  bool autoKill = true;
  TweenId id;
  const void* targetKey = nullptr;
  std::shared_ptr<ObjectHandle> targetHandle;  // set for scene-object targets
  std::function<void()> onStart, onPlay, onPause, onUpdate, onStepComplete, onComplete, onKill;

  // State.
  bool active = true;    // false once killed
  bool playing = true;
  bool started = false;
  bool complete = false;
  SequenceCore* parent = nullptr;  // set while nested in a sequence
  TweenManager* manager = nullptr;
  float delayElapsed = 0.0f;
  int loop = 0;
  float pos = 0.0f;

  bool nested() const { return parent != nullptr; }
  bool TargetAlive() const { return !targetHandle || targetHandle->alive(); }
  bool endless() const { return loops < 0; }
  // Delay plus all passes; infinity for endless loops.
  float FullDuration() const;
  // Seconds played, without the delay.
  float Elapsed() const;
  float EaseAt(float progress) const;

  // Advances a top-level tween by `dt` seconds of its clock (delay first).
  void Update(float dt);
  // Moves to `elapsed` seconds (without delay), starting the tween first when needed.
  // Forward moves pass loop ends (OnStepComplete) and may complete it.
  void GotoElapsed(float elapsed, bool internalCallbacks);
  void Complete(bool withCallbacks);
  void Restart(bool includeDelay);
  // Back to unstarted: it plays again as if just made (values read anew when it starts).
  void Renew();
  void Kill(bool complete);
  void SetPlaying(bool play);
  // Killed without OnKill (its target is gone, or its world is).
  void KillSilently();
  // Drops captured functions once nothing runs on the tween any more.
  virtual void Release();

  // Starts the tween if it has not started: false when it could not (target gone).
  bool EnsureStarted();

  // Value tweens only (others log a warning).
  virtual void MakeFrom(bool isRelative);
  virtual void MakeRelative(bool relative);
  // The offsets of a shake or punch; null for other tweens.
  virtual std::vector<Vector3>* PathPoints() { return nullptr; }

 protected:
  virtual bool DoStartup() = 0;
  // Puts the tween at (loop, pos).
  virtual void Apply(int loopIndex, float loopPos, bool internalCallbacks) = 0;
  // Entering pass `loopIndex` (a sequence rewinds for a restart).
  virtual void BeginLoop(int loopIndex) { (void)loopIndex; }
  virtual void OnKilled() {}
  virtual void OnRestart() {}

  void Fire(const std::function<void()>& fn);
  void ApplyChecked(int loopIndex, float loopPos, bool internalCallbacks);
  void AdvanceBy(float dt, bool internalCallbacks);
};

// Tween of a value through a getter and a setter. Math<T> gives the interpolation.
template <class T>
class ValueCore final : public TweenCore {
 public:
  ValueCore() : TweenCore(false) {}
  std::function<T()> getter;
  std::function<void(T)> setter;
  T startValue{}, endValue{}, changeValue{};
  T endInput{};           // as given (relative: the change)
  bool relative = false;
  bool startFixed = false;  // From(): start already set
  std::function<T(const T& start)> endAtStartup;  // computes the end when the tween starts

  void MakeFrom(bool isRelative) override;
  void MakeRelative(bool isRelative) override { relative = isRelative; }
  void Release() override;

 protected:
  bool DoStartup() override;
  void Apply(int loopIndex, float loopPos, bool internalCallbacks) override;
};

// A shake or punch: a path of offsets from the value at start, ending on zero offset.
// Compose(origin, offset) gives the value.
template <class T>
class PathCore final : public TweenCore {
 public:
  PathCore() : TweenCore(false) {}
  std::function<T()> getter;
  std::function<void(T)> setter;
  std::vector<Vector3> points;  // offsets of the ends of the segments; the last is zero
  T origin{};

  void Release() override;
  std::vector<Vector3>* PathPoints() override { return &points; }

 protected:
  bool DoStartup() override;
  void Apply(int loopIndex, float loopPos, bool internalCallbacks) override;
};

// Draw the offsets of a shake or punch into `points`, reusing its storage.
void DrawShakePath(std::vector<Vector3>& points, float duration, Vector3 strength, int vibrato,
                   float randomness, bool fadeOut, ShakeRandomnessMode mode);
void DrawPunchPath(std::vector<Vector3>& points, Vector3 punch, float duration, int vibrato,
                   float elasticity);

// Tween of nothing: a delayed call or a plain interval.
class EmptyCore final : public TweenCore {
 public:
  EmptyCore() : TweenCore(false) {}

 protected:
  bool DoStartup() override { return true; }
  void Apply(int, float, bool) override {}
};

// A timeline of nested tweens and callbacks.
class SequenceCore final : public TweenCore {
 public:
  SequenceCore() : TweenCore(true) {}

  struct Item {
    std::shared_ptr<TweenCore> tween;  // null for a callback
    std::function<void()> callback;
    float start = 0.0f;
    float length = 0.0f;
    int order = 0;
  };
  std::vector<Item> items;  // sorted by start, then by insertion
  float lastStart = 0.0f;   // where Join puts the next tween
  int nextOrder = 0;

  bool CanEdit(const char* operation) const;
  bool AddTween(float at, const std::shared_ptr<TweenCore>& tween, bool asJoin);
  void AddCallback(float at, std::function<void()> callback);
  void Shift(float seconds);  // moves every item later
  void Release() override;

 protected:
  bool DoStartup() override;
  void Apply(int loopIndex, float loopPos, bool internalCallbacks) override;
  void BeginLoop(int loopIndex) override;
  void OnKilled() override;
  void OnRestart() override { includeStartCallbacks_ = true; }

 private:
  void Insert(Item item);
  float TimelineAt(int loopIndex, float loopPos) const;
  void MoveTimeline(float from, float to, bool internalCallbacks);
  void MoveChild(TweenCore& child, float local, bool internalCallbacks);

  float timeline_ = 0.0f;
  bool includeStartCallbacks_ = true;
};

// Hands a new tween to the current world's manager (kills it when there is no world).
void Register(const std::shared_ptr<TweenCore>& core);

}  // namespace detail
}  // namespace Engine
