#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/math/AnimationCurve.h"
#include "engine/math/Math.h"
#include "engine/tween/Easing.h"
#include "engine/tween/TweenTypes.h"

// Frame-stepped tweens: value tweens through getter/setter pairs, transform shortcuts, shakes,
// punches and sequences. Tweens belong to the current world (its TweenManager steps them) and
// die with it. They start playing when created and advance from the next step of their
// update phase; the start value is read when a tween starts (after its delay).
//
//   Engine::Tween::To([&] { return x; }, [&](float v) { x = v; }, 10.0f, 0.5f)
//       .SetEase(Engine::Ease::EaseOutBack).SetDelay(0.2f).OnComplete([] { ... });
//   Engine::Sequence seq = Engine::Sequence::Create();
//   seq.Append(Engine::Tween::Move(t, {0, 2, 0}, 1)).AppendInterval(0.5f).AppendCallback(done);
//
// Handles are cheap shared references; every call on an empty or killed handle does nothing.
// A tween with a target that is a scene object is killed (without callbacks) once the target
// is destroyed; transform shortcuts take their transform as target. Value tweens default to
// Tween::DefaultEase(), sequences, shakes and punches to Linear. A callback that throws is
// logged and kills its tween.
namespace Engine {

class Object;
class Transform;
class RectTransform;
class Tweener;
class Sequence;

namespace detail {
class TweenCore;
template <class T>
inline constexpr bool kTweenable =
    std::is_same_v<T, float> || std::is_same_v<T, int> || std::is_same_v<T, Vector2> ||
    std::is_same_v<T, Vector3> || std::is_same_v<T, Vector4> || std::is_same_v<T, Quaternion> ||
    std::is_same_v<T, Color>;
template <class Getter>
using GetterValue = std::decay_t<std::invoke_result_t<Getter&>>;
// Defined for the kTweenable types.
template <class T>
std::shared_ptr<TweenCore> MakeValueTween(std::function<T()> getter, std::function<void(T)> setter,
                                          T endValue, float duration);
}  // namespace detail

// A reference to a tween of any kind, with its controls.
class TweenHandle {
 public:
  TweenHandle() = default;
  explicit TweenHandle(std::shared_ptr<detail::TweenCore> core) : core_(std::move(core)) {}

  void Play() const;
  void Pause() const;
  void TogglePause() const;
  // Back to the start (values too) and playing; with includeDelay the delay runs again.
  void Restart(bool includeDelay = true) const;
  // Jumps to the end and fires OnComplete (no effect on endless loops). Callbacks placed in a
  // sequence are fired on the way only withCallbacks.
  void Complete(bool withCallbacks = false) const;
  // Stops for good and fires OnKill; with complete it completes first.
  void Kill(bool complete = false) const;
  // Plays it again as if just made, keeping its options and callbacks: the delay runs again,
  // the start value is read anew when it starts (OnStart fires again). For a tween kept with
  // SetAutoKill(false) and played over and over without making a new one; a sequence restarts.
  void Renew() const;
  // Jumps to `time` seconds (without delay, across loops); pauses unless andPlay.
  void Goto(float time, bool andPlay = false) const;

  bool IsActive() const;    // not killed
  bool IsPlaying() const;   // active and not paused or complete
  bool IsComplete() const;
  bool IsStarted() const;   // its delay has passed and it has begun
  float Elapsed(bool includeLoops = true) const;   // seconds played, without delay
  float Duration(bool includeLoops = true) const;  // one pass, or all (infinity if endless)
  float ElapsedPercentage(bool includeLoops = true) const;  // 0..1
  float Delay() const;
  int Loops() const;
  int CompletedLoops() const;

  explicit operator bool() const { return IsActive(); }
  friend bool operator==(const TweenHandle& a, const TweenHandle& b) { return a.core_ == b.core_; }
  void reset() { core_.reset(); }
  detail::TweenCore* core() const { return core_.get(); }
  const std::shared_ptr<detail::TweenCore>& sharedCore() const { return core_; }

 protected:
  std::shared_ptr<detail::TweenCore> core_;
};

// Options shared by every kind of tween; each returns the handle for chaining.
template <class Self>
class TweenOptions : public TweenHandle {
 public:
  using TweenHandle::TweenHandle;

  Self& SetEase(Ease ease);
  Self& SetEase(int easeIndex);  // an ease number from design data
  Self& SetEase(EaseFunction ease);
  // The curve is sampled over its keys from time 0 to its last key's time.
  Self& SetEase(const AnimationCurve& curve);
  Self& SetDelay(float seconds);                 // before it starts
  Self& SetLoops(int loops, LoopType type = LoopType::Restart);  // -1: endless
  Self& SetUpdate(bool ignoreTimeScale);
  Self& SetUpdate(UpdateType type, bool ignoreTimeScale = false);
  Self& SetTimeScale(float scale);
  Self& SetId(int id);
  Self& SetId(std::string id);
  Self& SetTarget(const Object* target);  // killed once the target is destroyed
  Self& SetTarget(const void* target);    // any key for Kill(target)
  Self& SetTarget(std::nullptr_t) { return SetTarget(static_cast<const void*>(nullptr)); }
  Self& SetAutoKill(bool autoKill = true);  // killed when complete (default)

  Self& OnStart(std::function<void()> fn);         // once, when it first starts
  Self& OnPlay(std::function<void()> fn);          // when it starts and when resumed
  Self& OnPause(std::function<void()> fn);
  Self& OnUpdate(std::function<void()> fn);        // after each advance
  Self& OnStepComplete(std::function<void()> fn);  // at the end of each pass
  Self& OnComplete(std::function<void()> fn);      // at the end of the last pass
  Self& OnKill(std::function<void()> fn);

 protected:
  Self& self() { return static_cast<Self&>(*this); }
};

// Any tween, and the tweening library's entry points.
class Tween : public TweenOptions<Tween> {
 public:
  Tween() = default;
  Tween(const TweenHandle& other) : TweenOptions(other.sharedCore()) {}
  using TweenHandle::Complete;
  using TweenHandle::Kill;
  using TweenHandle::Pause;
  using TweenHandle::Play;

  // Value tween of float, int, Vector2/3/4, Quaternion (slerp) or Color from the getter's value
  // at start to endValue.
  template <class Getter, class Setter>
  static Tweener To(Getter&& getter, Setter&& setter, detail::GetterValue<Getter> endValue,
                    float duration);
  // The alpha of a colour, keeping its other channels.
  static Tweener ToAlpha(std::function<Color()> getter, std::function<void(Color)> setter,
                         float endAlpha, float duration);
  // A value of its own from `from` to `to`, reported to onValue at every step.
  static Tweener Value(float from, float to, float duration, std::function<void(float)> onValue);
  // Calls `callback` after `delay` seconds (real time unless ignoreTimeScale is false).
  static Tween DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale = true);

  // Transform shortcuts (target: the transform).
  static Tweener Move(Transform* t, Vector3 to, float duration);
  static Tweener MoveX(Transform* t, float to, float duration);
  static Tweener MoveY(Transform* t, float to, float duration);
  static Tweener MoveZ(Transform* t, float to, float duration);
  static Tweener LocalMove(Transform* t, Vector3 to, float duration);
  static Tweener LocalMoveX(Transform* t, float to, float duration);
  static Tweener LocalMoveY(Transform* t, float to, float duration);
  static Tweener LocalMoveZ(Transform* t, float to, float duration);
  static Tweener Rotate(Transform* t, Vector3 toEuler, float duration, RotateMode mode = RotateMode::Fast);
  static Tweener LocalRotate(Transform* t, Vector3 toEuler, float duration,
                             RotateMode mode = RotateMode::Fast);
  static Tweener RotateQuaternion(Transform* t, Quaternion to, float duration);
  static Tweener LocalRotateQuaternion(Transform* t, Quaternion to, float duration);
  // Turns to look at a world point (the end rotation is taken when the tween starts).
  static Tweener LookAt(Transform* t, Vector3 worldPosition, float duration,
                        Vector3 up = Vector3::up());
  static Tweener Scale(Transform* t, Vector3 to, float duration);
  static Tweener Scale(Transform* t, float to, float duration);
  static Tweener ScaleX(Transform* t, float to, float duration);
  static Tweener ScaleY(Transform* t, float to, float duration);
  static Tweener ScaleZ(Transform* t, float to, float duration);
  static Tweener AnchorPos(RectTransform* t, Vector2 to, float duration);
  static Tweener AnchorPosX(RectTransform* t, float to, float duration);
  static Tweener AnchorPosY(RectTransform* t, float to, float duration);
  static Tweener SizeDelta(RectTransform* t, Vector2 to, float duration);

  // Shakes: `vibrato` swings per second, each turned by up to `randomness` degrees from the
  // reverse of the last; `strength` is the largest offset per axis (degrees for rotation);
  // with fadeOut the swings shrink to nothing. Ends exactly on the starting value. Directions
  // come from the shared Engine::Random, drawn when the shake is created.
  static Tweener ShakePosition(Transform* t, float duration, Vector3 strength, int vibrato = 10,
                               float randomness = 90.0f, bool fadeOut = true,
                               ShakeRandomnessMode mode = ShakeRandomnessMode::Full);
  static Tweener ShakePosition(Transform* t, float duration, float strength = 1.0f, int vibrato = 10,
                               float randomness = 90.0f, bool fadeOut = true,
                               ShakeRandomnessMode mode = ShakeRandomnessMode::Full);
  static Tweener ShakeRotation(Transform* t, float duration, Vector3 strength, int vibrato = 10,
                               float randomness = 90.0f, bool fadeOut = true,
                               ShakeRandomnessMode mode = ShakeRandomnessMode::Full);
  static Tweener ShakeRotation(Transform* t, float duration, float strength = 90.0f, int vibrato = 10,
                               float randomness = 90.0f, bool fadeOut = true,
                               ShakeRandomnessMode mode = ShakeRandomnessMode::Full);
  static Tweener ShakeScale(Transform* t, float duration, Vector3 strength, int vibrato = 10,
                            float randomness = 90.0f, bool fadeOut = true,
                            ShakeRandomnessMode mode = ShakeRandomnessMode::Full);
  static Tweener ShakeScale(Transform* t, float duration, float strength = 1.0f, int vibrato = 10,
                            float randomness = 90.0f, bool fadeOut = true,
                            ShakeRandomnessMode mode = ShakeRandomnessMode::Full);
  // Punches: out by `punch`, back past the start by `elasticity` (0..1) of the swing, and so
  // on, `vibrato` swings per second shrinking to nothing; ends on the starting value.
  static Tweener PunchPosition(Transform* t, Vector3 punch, float duration, int vibrato = 10,
                               float elasticity = 1.0f);
  static Tweener PunchRotation(Transform* t, Vector3 punch, float duration, int vibrato = 10,
                               float elasticity = 1.0f);
  static Tweener PunchScale(Transform* t, Vector3 punch, float duration, int vibrato = 10,
                            float elasticity = 1.0f);
  // The same on any 3D value.
  static Tweener Shake(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                       float duration, Vector3 strength, int vibrato = 10, float randomness = 90.0f,
                       bool fadeOut = true, ShakeRandomnessMode mode = ShakeRandomnessMode::Full);
  static Tweener Punch(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                       Vector3 punch, float duration, int vibrato = 10, float elasticity = 1.0f);

  // Controls over the current world's tweens (nested tweens are controlled by their
  // sequence); each returns how many tweens it touched.
  static int Kill(const Object* target, bool complete = false);
  static int Kill(const void* target, bool complete = false);
  static int KillById(int id, bool complete = false);
  static int KillById(const std::string& id, bool complete = false);
  static int KillAll(bool complete = false);
  static int Complete(const Object* target, bool withCallbacks = false);
  static int Complete(const void* target, bool withCallbacks = false);
  static int CompleteById(int id, bool withCallbacks = false);
  static int CompleteById(const std::string& id, bool withCallbacks = false);
  static int Pause(const Object* target);
  static int Pause(const void* target);
  static int PauseById(int id);
  static int PauseById(const std::string& id);
  static int Play(const Object* target);
  static int Play(const void* target);
  static int PlayById(int id);
  static int PlayById(const std::string& id);
  static bool IsTweening(const Object* target, bool alsoCheckIfPlaying = false);
  static bool IsTweening(const void* target, bool alsoCheckIfPlaying = false);
  static int ActiveCount();   // live top-level tweens
  static int PlayingCount();

  // Ease of new tweens that set none (sequences default to Linear). Reset: EaseOutQuad.
  static Ease DefaultEase();
  static void SetDefaultEase(Ease ease);
};

// A value tween.
class Tweener : public TweenOptions<Tweener> {
 public:
  Tweener() = default;
  explicit Tweener(std::shared_ptr<detail::TweenCore> core) : TweenOptions(std::move(core)) {}
  // Plays from the end value (or the current value plus it, when relative) to the current
  // value; the value jumps to its new start at once. Before the tween starts only.
  Tweener& From(bool isRelative = false);
  // The end value is a change added to the start value.
  Tweener& SetRelative(bool relative = true);
  // A shake or punch takes a new path, drawn as the shortcuts draw it (a shake from new random
  // directions), and the new duration; the path's storage is reused. Before the tween starts
  // only: Renew a kept one first.
  Tweener& ChangeShake(float duration, Vector3 strength, int vibrato = 10, float randomness = 90.0f,
                       bool fadeOut = true, ShakeRandomnessMode mode = ShakeRandomnessMode::Full);
  Tweener& ChangePunch(Vector3 punch, float duration, int vibrato = 10, float elasticity = 1.0f);
};

// A timeline of tweens and callbacks, played as one tween. It is built before it starts
// (in the frame it is made); a tween added to it must not have started and is then stepped
// only by the sequence.
class Sequence : public TweenOptions<Sequence> {
 public:
  Sequence() = default;
  static Sequence Create();

  Sequence& Append(const TweenHandle& tween);   // at the end
  Sequence& Prepend(const TweenHandle& tween);  // at 0, moving everything later
  Sequence& Insert(float atTime, const TweenHandle& tween);
  Sequence& Join(const TweenHandle& tween);     // with the last tween added
  Sequence& AppendInterval(float seconds);
  Sequence& PrependInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> callback);
  Sequence& PrependCallback(std::function<void()> callback);
  Sequence& InsertCallback(float atTime, std::function<void()> callback);

 private:
  explicit Sequence(std::shared_ptr<detail::TweenCore> core) : TweenOptions(std::move(core)) {}
};

template <class Getter, class Setter>
Tweener Tween::To(Getter&& getter, Setter&& setter, detail::GetterValue<Getter> endValue,
                  float duration) {
  using T = detail::GetterValue<Getter>;
  static_assert(detail::kTweenable<T>,
                "Tween::To tweens float, int, Vector2, Vector3, Vector4, Quaternion or Color");
  return Tweener(detail::MakeValueTween<T>(std::function<T()>(std::forward<Getter>(getter)),
                                           std::function<void(T)>(std::forward<Setter>(setter)),
                                           endValue, duration));
}

extern template class TweenOptions<Tween>;
extern template class TweenOptions<Tweener>;
extern template class TweenOptions<Sequence>;

}  // namespace Engine
