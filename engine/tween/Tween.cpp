/*
 * Implements the public tween interface on top of shared TweenCore objects. Factories create a
 * core, fill it in and register it with the current world's manager, then wrap it in a handle.
 * Handles and option setters forward to that core and do nothing when there is none, so chained
 * calls work on an empty handle. Sequences place the cores of existing tweens on their own
 * timeline. The static controls walk the manager's tweens with a predicate and an action and
 * return a count. The one piece of state kept here is the default ease.
 */
#include "engine/tween/Tween.h"

#include <cmath>
#include <limits>

#include "engine/core/BlockPool.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Singletons.h"
#include "engine/tween/TweenCore.h"
#include "engine/tween/TweenManager.h"

namespace Engine {
namespace {

constexpr Ease kResetDefaultEase = Ease::EaseOutQuad;
Ease g_defaultEase = kResetDefaultEase;

// The static initialiser runs once per process, so the reset callback is registered a single time.
// Both the getter and the setter of the default ease call this first, so a changed default cannot
// exist without its reset.
void EnsureResetRegistered() {
  static const bool registered = [] {
    Singletons::Register([] { g_defaultEase = kResetDefaultEase; });
    return true;
  }();
  (void)registered;
}

float SafeDuration(float seconds) { return seconds >= 0.0f ? seconds : 0.0f; }  // NaN too

}  // namespace

namespace detail {

// Hands a new tween to the current world's manager.
void Register(const std::shared_ptr<TweenCore>& core) {
  TweenManager* manager = TweenManager::Current(true);
  if (!manager) {
    Log::Error("Tween: there is no world to run the tween in");
    // The core stays valid but inactive, so the factory can still return a handle, whose IsActive
    // is then false.
    core->active = false;
    return;
  }
  manager->Add(core);
}

// Builds the core for one value type. The ease is resolved now, so a later SetDefaultEase does not
// alter this tween.
template <class T>
std::shared_ptr<TweenCore> MakeValueTween(std::function<T()> getter, std::function<void(T)> setter,
                                          T endValue, float duration) {
  auto core = MakePooledShared<ValueCore<T>>();
  core->getter = std::move(getter);
  core->setter = std::move(setter);
  core->endInput = endValue;
  core->endValue = endValue;
  core->duration = SafeDuration(duration);
  core->easeFn = GetEasingFunction(Tween::DefaultEase());
  Register(core);
  // Tests the core's members because the parameters have been moved from. The tween is already
  // registered at this point, so it is killed rather than dropped, and the caller still gets a
  // non-null core.
  if (!core->getter || !core->setter) {
    Log::Warning("Tween: a value tween needs a getter and a setter");
    core->KillSilently();
  }
  return core;
}

// The template body is only in this source file, so each value type needs its instantiation here;
// a new type without one fails at link time.
template std::shared_ptr<TweenCore> MakeValueTween<float>(std::function<float()>, std::function<void(float)>, float, float);
template std::shared_ptr<TweenCore> MakeValueTween<int>(std::function<int()>, std::function<void(int)>, int, float);
template std::shared_ptr<TweenCore> MakeValueTween<Vector2>(std::function<Vector2()>, std::function<void(Vector2)>, Vector2, float);
template std::shared_ptr<TweenCore> MakeValueTween<Vector3>(std::function<Vector3()>, std::function<void(Vector3)>, Vector3, float);
template std::shared_ptr<TweenCore> MakeValueTween<Vector4>(std::function<Vector4()>, std::function<void(Vector4)>, Vector4, float);
template std::shared_ptr<TweenCore> MakeValueTween<Quaternion>(std::function<Quaternion()>, std::function<void(Quaternion)>, Quaternion, float);
template std::shared_ptr<TweenCore> MakeValueTween<Color>(std::function<Color()>, std::function<void(Color)>, Color, float);

}  // namespace detail

// ---- TweenHandle ---------------------------------------------------------------------------

void TweenHandle::Play() const {
  // The control methods are const because they change the shared core, not the handle; other
  // handles to the same core see the effect.
  if (core_) core_->SetPlaying(true);
}
void TweenHandle::Pause() const {
  if (core_) core_->SetPlaying(false);
}
void TweenHandle::TogglePause() const {
  if (core_) core_->SetPlaying(!core_->playing);
}
void TweenHandle::Restart(bool includeDelay) const {
  if (core_) core_->Restart(includeDelay);
}
void TweenHandle::Renew() const {
  if (core_) core_->Renew();
}
void TweenHandle::Complete(bool withCallbacks) const {
  if (core_) core_->Complete(withCallbacks);
}
void TweenHandle::Kill(bool complete) const {
  if (core_) core_->Kill(complete);
}
// Jumps to a time, skipping whatever is left of the delay, and then plays or pauses. Inactive
// tweens are left alone.
void TweenHandle::Goto(float time, bool andPlay) const {
  detail::TweenCore* c = core_.get();
  if (!c || !c->active) return;
  // The parent sequence drives a nested tween's time, so moving the child by itself is refused.
  if (c->nested()) {
    Log::Warning("Tween: a tween inside a sequence moves with its sequence");
    return;
  }
  // Marks the delay as used up before the jump, so the tween does not wait it out afterwards.
  c->delayElapsed = c->delay;
  c->GotoElapsed(time, false);
  // The jump may have ended the tween, so its state is read again before anything else is done to
  // it.
  if (!c->active) return;
  // Jumping to the end of an auto-kill tween finishes it here, and andPlay then has no effect.
  // Without auto-kill the tween stays and takes the requested play state.
  if (c->complete && c->autoKill) {
    c->Kill(false);
    return;
  }
  c->SetPlaying(andPlay);
}

bool TweenHandle::IsActive() const { return core_ && core_->active; }
bool TweenHandle::IsPlaying() const {
  // The playing flag can remain set on a finished tween that was not auto-killed, so completion is
  // tested as well.
  return core_ && core_->active && core_->playing && !core_->complete;
}
bool TweenHandle::IsComplete() const { return core_ && core_->complete; }
bool TweenHandle::IsStarted() const { return core_ && core_->started; }
float TweenHandle::Elapsed(bool includeLoops) const {
  if (!core_) return 0.0f;
  return includeLoops ? core_->Elapsed() : core_->pos;
}
// The delay is not part of the result. A 2 second tween with 3 loops gives 2, or 6 with
// includeLoops.
float TweenHandle::Duration(bool includeLoops) const {
  if (!core_) return 0.0f;
  if (!includeLoops) return core_->duration;
  // Tested before the product, because the loop count of an endless tween is no usable factor.
  if (core_->endless()) return std::numeric_limits<float>::infinity();
  return core_->duration * static_cast<float>(core_->loops);
}
float TweenHandle::ElapsedPercentage(bool includeLoops) const {
  float d = Duration(includeLoops);
  // An endless total has no meaningful fraction, so 0 is returned; without includeLoops the same
  // tween reports progress within its current cycle.
  if (!core_ || std::isinf(d)) return 0.0f;
  // A zero length would divide by zero, so the completion flag decides between 0 and 1.
  if (d <= 0.0f) return core_->complete ? 1.0f : 0.0f;
  return Mathf::Clamp01(Elapsed(includeLoops) / d);
}
float TweenHandle::Delay() const { return core_ ? core_->delay : 0.0f; }
int TweenHandle::Loops() const { return core_ ? core_->loops : 0; }
int TweenHandle::CompletedLoops() const {
  if (!core_) return 0;
  // A finished tween reports its full loop count instead of relying on the running counter.
  return core_->complete ? core_->loops : core_->loop;
}

// ---- TweenOptions --------------------------------------------------------------------------

template <class Self>
Self& TweenOptions<Self>::SetEase(Ease ease) {
  // The enum and index forms both end in the function overload below, so an unknown index becomes
  // linear with a warning.
  return SetEase(GetEasingFunction(ease));
}
template <class Self>
Self& TweenOptions<Self>::SetEase(int easeIndex) {
  return SetEase(GetEasingFunction(easeIndex));
}
template <class Self>
Self& TweenOptions<Self>::SetEase(EaseFunction ease) {
  if (auto* c = core()) {
    // A null function becomes linear, which keeps easeFn callable. The curve from any earlier call
    // is dropped so that the newest choice counts.
    c->easeFn = ease ? ease : Easing::Linear;
    c->easeCurve.reset();
  }
  return self();
}
template <class Self>
Self& TweenOptions<Self>::SetEase(const AnimationCurve& curve) {
  // The curve is copied, so the caller's object may change or go away afterwards.
  if (auto* c = core()) c->easeCurve = std::make_unique<AnimationCurve>(curve);
  return self();
}
template <class Self>
Self& TweenOptions<Self>::SetDelay(float seconds) {
  auto* c = core();
  if (!c) return self();
  // A started tween has already used its delay, and a nested one has its place in the parent's
  // timeline fixed, so a change now is refused with a warning.
  if (c->started || c->nested()) {
    Log::Warning("Tween: SetDelay is ignored once the tween started or joined a sequence");
    return self();
  }
  c->delay = SafeDuration(seconds);
  return self();
}
template <class Self>
Self& TweenOptions<Self>::SetLoops(int loops, LoopType type) {
  auto* c = core();
  if (!c) return self();
  if (c->started || c->nested()) {
    Log::Warning("Tween: SetLoops is ignored once the tween started or joined a sequence");
    return self();
  }
  // Any negative count is stored as -1 and zero becomes one pass: -5 gives -1, 0 gives 1, 3 stays
  // 3.
  c->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
  c->loopType = type;
  return self();
}
template <class Self>
Self& TweenOptions<Self>::SetUpdate(bool ignoreTimeScale) {
  if (auto* c = core()) c->ignoreTimeScale = ignoreTimeScale;
  return self();
}
template <class Self>
Self& TweenOptions<Self>::SetUpdate(UpdateType type, bool ignoreTimeScale) {
  if (auto* c = core()) {
    c->updateType = type;
    c->ignoreTimeScale = ignoreTimeScale;
  }
  return self();
}
template <class Self>
Self& TweenOptions<Self>::SetTimeScale(float scale) {
  // Negative scales become 0, and so does NaN, because its comparison is false.
  if (auto* c = core()) c->timeScale = scale >= 0.0f ? scale : 0.0f;
  return self();
}
template <class Self>
Self& TweenOptions<Self>::SetId(int id) {
  // A tween has one id, either a number or a text; setting one kind replaces the other.
  if (auto* c = core()) {
    c->id.kind = detail::TweenId::Kind::Int;
    c->id.number = id;
    c->id.text.clear();
  }
  return self();
}
template <class Self>
Self& TweenOptions<Self>::SetId(std::string id) {
  if (auto* c = core()) {
    c->id.kind = detail::TweenId::Kind::String;
    c->id.text = std::move(id);
  }
  return self();
}
template <class Self>
Self& TweenOptions<Self>::SetTarget(const Object* target) {
  if (auto* c = core()) {
    // The key is the address that the static controls compare. The handle is stored beside it to
    // track the object's lifetime, which a bare address cannot do.
    c->targetKey = target;
    c->targetHandle = target ? target->handle() : nullptr;
  }
  return self();
}
template <class Self>
Self& TweenOptions<Self>::SetTarget(const void* target) {
  if (auto* c = core()) {
    c->targetKey = target;
    // A plain pointer carries no lifetime information, so the handle of an earlier Object target
    // must go, or that object would still stand for this tween.
    c->targetHandle.reset();
  }
  return self();
}
template <class Self>
Self& TweenOptions<Self>::SetAutoKill(bool autoKill) {
  if (auto* c = core()) c->autoKill = autoKill;
  return self();
}
template <class Self>
Self& TweenOptions<Self>::OnStart(std::function<void()> fn) {
  // As with the other callback setters, a second call replaces the earlier function instead of
  // adding to it.
  if (auto* c = core()) c->onStart = std::move(fn);
  return self();
}
template <class Self>
Self& TweenOptions<Self>::OnPlay(std::function<void()> fn) {
  if (auto* c = core()) c->onPlay = std::move(fn);
  return self();
}
template <class Self>
Self& TweenOptions<Self>::OnPause(std::function<void()> fn) {
  if (auto* c = core()) c->onPause = std::move(fn);
  return self();
}
template <class Self>
Self& TweenOptions<Self>::OnUpdate(std::function<void()> fn) {
  if (auto* c = core()) c->onUpdate = std::move(fn);
  return self();
}
template <class Self>
Self& TweenOptions<Self>::OnStepComplete(std::function<void()> fn) {
  if (auto* c = core()) c->onStepComplete = std::move(fn);
  return self();
}
template <class Self>
Self& TweenOptions<Self>::OnComplete(std::function<void()> fn) {
  if (auto* c = core()) c->onComplete = std::move(fn);
  return self();
}
template <class Self>
Self& TweenOptions<Self>::OnKill(std::function<void()> fn) {
  if (auto* c = core()) c->onKill = std::move(fn);
  return self();
}

// The option members are defined in this source file, so each class that uses them must be
// instantiated here.
template class TweenOptions<Tween>;
template class TweenOptions<Tweener>;
template class TweenOptions<Sequence>;

// ---- Tweener -------------------------------------------------------------------------------

Tweener& Tweener::From(bool isRelative) {
  if (auto* c = core()) c->MakeFrom(isRelative);
  return *this;
}

Tweener& Tweener::SetRelative(bool relative) {
  if (auto* c = core()) {
    if (c->started)
      Log::Warning("Tween: SetRelative is ignored once the tween has started");
    else
      c->MakeRelative(relative);
  }
  return *this;
}

// ---- Sequence ------------------------------------------------------------------------------

namespace {
// The isSequence flag is what makes the static_cast valid; a null or an ordinary tween gives null,
// and the calling method then does nothing.
detail::SequenceCore* AsSequence(detail::TweenCore* c) {
  return c && c->isSequence ? static_cast<detail::SequenceCore*>(c) : nullptr;
}
}  // namespace

Sequence Sequence::Create() {
  auto core = MakePooledShared<detail::SequenceCore>();
  // Linear rather than the default ease, so the sequence's own time is not bent and its children
  // keep their spacing.
  core->easeFn = Easing::Linear;
  detail::Register(core);
  return Sequence(core);
}

Sequence& Sequence::Append(const TweenHandle& tween) {
  // The current duration is the end of the timeline, so the child starts after everything added so
  // far.
  if (auto* s = AsSequence(core())) s->AddTween(s->duration, tween.sharedCore(), false);
  return *this;
}

// Makes room at the front, then inserts the child at 0. With 3 seconds of content and a 2 second
// child, the old entries move to start 2 later and the duration becomes 5.
Sequence& Sequence::Prepend(const TweenHandle& tween) {
  auto* s = AsSequence(core());
  if (!s || !s->CanEdit("Prepend")) return *this;
  const auto& child = tween.sharedCore();
  float length = 0.0f;
  // An endless child has no finite full length, so one cycle plus its delay is reserved. A missing
  // child gives length 0 and is left for AddTween to turn down.
  if (child) length = child->endless() ? child->delay + child->duration : child->FullDuration();
  s->Shift(length);
  s->duration += length;
  // If the child is not accepted, both the shift and the added duration are undone, leaving the
  // timeline as it was.
  if (!s->AddTween(0.0f, child, false)) {
    s->Shift(-length);
    s->duration -= length;
  }
  return *this;
}

Sequence& Sequence::Insert(float atTime, const TweenHandle& tween) {
  if (auto* s = AsSequence(core())) s->AddTween(atTime, tween.sharedCore(), false);
  return *this;
}

Sequence& Sequence::Join(const TweenHandle& tween) {
  // lastStart is the start of the latest addition, not its end, so the joined tween runs alongside
  // it.
  if (auto* s = AsSequence(core())) s->AddTween(s->lastStart, tween.sharedCore(), true);
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  auto* s = AsSequence(core());
  if (!s || !s->CanEdit("AppendInterval")) return *this;
  // The gap counts as the latest addition. With a duration of 2 and a gap of 1, a following Join
  // starts at 2 and a following Append at 3.
  s->lastStart = s->duration;
  s->duration += SafeDuration(seconds);
  return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
  auto* s = AsSequence(core());
  if (!s || !s->CanEdit("PrependInterval")) return *this;
  float d = SafeDuration(seconds);
  // Entries and total length must move by the same amount, or the last entries would lie past the
  // end.
  s->Shift(d);
  s->duration += d;
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
  if (auto* s = AsSequence(core())) s->AddCallback(s->duration, std::move(callback));
  return *this;
}

Sequence& Sequence::PrependCallback(std::function<void()> callback) {
  if (auto* s = AsSequence(core())) s->AddCallback(0.0f, std::move(callback));
  return *this;
}

Sequence& Sequence::InsertCallback(float atTime, std::function<void()> callback) {
  if (auto* s = AsSequence(core())) s->AddCallback(atTime, std::move(callback));
  return *this;
}

// ---- Tween: factories ----------------------------------------------------------------------

Tweener Tween::ToAlpha(std::function<Color()> getter, std::function<void(Color)> setter,
                       float endAlpha, float duration) {
  // The lambdas below are never empty, even around an empty function, so a missing accessor is
  // passed on as null for MakeValueTween to warn about and kill. Otherwise the first call would
  // throw.
  if (!getter || !setter) {
    return Tweener(detail::MakeValueTween<float>(nullptr, nullptr, endAlpha, duration));
  }
  auto get = [getter] { return getter().a; };
  auto set = [getter, setter](float a) {
    // The colour is read again at each step and only alpha is replaced, so changes made to red,
    // green or blue during the fade survive.
    Color c = getter();
    c.a = a;
    setter(c);
  };
  return Tweener(detail::MakeValueTween<float>(get, set, endAlpha, duration));
}

Tweener Tween::Value(float from, float to, float duration, std::function<void(float)> onValue) {
  if (!onValue) onValue = [](float) {};
  auto core = detail::MakeValueTween<float>([from] { return from; }, std::move(onValue), to, duration);
  // The cast holds because MakeValueTween<float> creates exactly this core type.
  auto* value = static_cast<detail::ValueCore<float>*>(core.get());
  value->startValue = from;
  value->endValue = to;
  // Marks the start as given, so that from is used as the starting value.
  value->startFixed = true;
  return Tweener(core);
}

// The waiting time is the tween's delay and the callback its completion handler. Both are set
// before registration, so the manager receives a finished core.
Tween Tween::DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale) {
  auto core = MakePooledShared<detail::EmptyCore>();
  core->delay = SafeDuration(delay);
  core->ignoreTimeScale = ignoreTimeScale;
  core->onComplete = std::move(callback);
  detail::Register(core);
  return Tween(TweenHandle(core));
}

// ---- Tween: controls -----------------------------------------------------------------------

namespace {

// Shared walk behind the static controls. Without a manager there are no tweens, so the count is
// 0.
template <class Pred, class Action>
int ForTweens(Pred&& pred, Action&& action) {
  TweenManager* m = TweenManager::Current(false);
  return m ? m->ForEach(std::forward<Pred>(pred), std::forward<Action>(action)) : 0;
}

int KillWhere(const auto& pred, bool complete) {
  return ForTweens(pred, [complete](detail::TweenCore& t) {
    // A tween whose target is gone takes the silent path even when complete is requested, so it is
    // not driven to its end value on behalf of a dead object.
    if (!t.TargetAlive())
      t.KillSilently();
    else
      t.Kill(complete);
  });
}

int CompleteWhere(const auto& pred, bool withCallbacks) {
  // Endless tweens have no end to jump to, and finished ones are left out so that they are neither
  // completed twice nor counted.
  return ForTweens([&](detail::TweenCore& t) { return pred(t) && !t.endless() && !t.complete; },
                   [withCallbacks](detail::TweenCore& t) { t.Complete(withCallbacks); });
}

int PlayWhere(const auto& pred, bool play) {
  // Only tweens whose flag would change are touched, so the result counts real changes and pausing
  // twice returns 0 the second time.
  return ForTweens([&](detail::TweenCore& t) { return pred(t) && t.playing != play; },
                   [play](detail::TweenCore& t) { t.SetPlaying(play); });
}

auto ByTarget(const void* target) {
  // A null target matches nothing; otherwise it would select tweens that have no target at all.
  return [target](const detail::TweenCore& t) { return target && t.targetKey == target; };
}
auto ByInt(int id) {
  return [id](const detail::TweenCore& t) { return t.id.Is(id); };
}
auto ByText(const std::string& id) {
  // The predicate refers to the caller's string without copying it, so it must be used while that
  // string lives. The callers here run it at once.
  return [&id](const detail::TweenCore& t) { return t.id.Is(id); };
}

}  // namespace

int Tween::Kill(const Object* target, bool complete) {
  // The cast selects the address overload; without it this function would call itself without end.
  // The same holds for the other Object forms below.
  return Kill(static_cast<const void*>(target), complete);
}
int Tween::Kill(const void* target, bool complete) { return KillWhere(ByTarget(target), complete); }
int Tween::KillById(int id, bool complete) { return KillWhere(ByInt(id), complete); }
int Tween::KillById(const std::string& id, bool complete) { return KillWhere(ByText(id), complete); }
int Tween::KillAll(bool complete) {
  return KillWhere([](const detail::TweenCore&) { return true; }, complete);
}

int Tween::Complete(const Object* target, bool withCallbacks) {
  return Complete(static_cast<const void*>(target), withCallbacks);
}
int Tween::Complete(const void* target, bool withCallbacks) {
  return CompleteWhere(ByTarget(target), withCallbacks);
}
int Tween::CompleteById(int id, bool withCallbacks) { return CompleteWhere(ByInt(id), withCallbacks); }
int Tween::CompleteById(const std::string& id, bool withCallbacks) {
  return CompleteWhere(ByText(id), withCallbacks);
}

int Tween::Pause(const Object* target) { return Pause(static_cast<const void*>(target)); }
int Tween::Pause(const void* target) { return PlayWhere(ByTarget(target), false); }
int Tween::PauseById(int id) { return PlayWhere(ByInt(id), false); }
int Tween::PauseById(const std::string& id) { return PlayWhere(ByText(id), false); }
int Tween::Play(const Object* target) { return Play(static_cast<const void*>(target)); }
int Tween::Play(const void* target) { return PlayWhere(ByTarget(target), true); }
int Tween::PlayById(int id) { return PlayWhere(ByInt(id), true); }
int Tween::PlayById(const std::string& id) { return PlayWhere(ByText(id), true); }

bool Tween::IsTweening(const Object* target, bool alsoCheckIfPlaying) {
  return IsTweening(static_cast<const void*>(target), alsoCheckIfPlaying);
}
bool Tween::IsTweening(const void* target, bool alsoCheckIfPlaying) {
  auto match = ByTarget(target);
  return ForTweens(
             [&](const detail::TweenCore& t) {
               // Tweens with a dead target do not count, although they may still be in the
               // manager. Paused tweens count unless alsoCheckIfPlaying is set.
               return match(t) && t.TargetAlive() &&
                      (!alsoCheckIfPlaying || (t.playing && !t.complete));
             },
             [](detail::TweenCore&) {}) > 0;
}

int Tween::ActiveCount() {
  // The action is empty because only the number of matches is wanted.
  return ForTweens([](const detail::TweenCore&) { return true; }, [](detail::TweenCore&) {});
}
int Tween::PlayingCount() {
  return ForTweens([](const detail::TweenCore& t) { return t.playing && !t.complete; },
                   [](detail::TweenCore&) {});
}

Ease Tween::DefaultEase() {
  EnsureResetRegistered();
  return g_defaultEase;
}
void Tween::SetDefaultEase(Ease ease) {
  EnsureResetRegistered();
  // Affects value tweens created from now on; existing ones keep the function they resolved, and
  // sequences start out linear regardless.
  g_defaultEase = ease;
}

}  // namespace Engine
