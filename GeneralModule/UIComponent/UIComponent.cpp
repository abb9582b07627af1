/*
 * Runs the canned motions of UI objects as tweens bound to their transform, so that StopTweens or
 * a later motion can find and end them. Walk-ins record their start in fromPos, and the matching
 * walk-outs return there, which makes that field the link between the two calls. Edge walks first
 * ask GetAnimWorldPosition for a point off screen, taken from an installed provider or measured
 * from a root canvas. Deferred calls go through one coroutine, and UIComponent_Animation adds a
 * sweep between two anchored positions taken from its own fields.
 */
#include "GeneralModule/UIComponent/UIComponent.h"

#include <cmath>

#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UISystem.h"

namespace RavikCommon {

using Engine::Vector3;

namespace {

// A function-local static is built on first use, so a provider can be installed even during static
// initialisation of another unit.
UIComponent::OffScreenPoint& Provider() {
  static UIComponent::OffScreenPoint p;
  return p;
}

// From the first screen-space root canvas: its world position and size in world units.
Vector3 DefaultOffScreenPoint(Direction d, float ratio) {
  // With no suitable canvas both stay zero, and every direction then yields the world origin.
  Vector3 origin{0, 0, 0};
  Engine::Vector2 size{0, 0};
  if (auto* ui = Engine::UISystem::Current())
    for (Engine::Canvas* c : ui->RootCanvases()) {
      // World-space canvases do not describe the screen, and without a rect transform there is no
      // size to read.
      if (c->renderMode == Engine::RenderMode::WorldSpace || !c->transform()->IsRectTransform()) continue;
      origin = c->transform()->position();
      auto* rt = static_cast<Engine::RectTransform*>(c->transform());
      // The rect is in canvas units, so it is multiplied by the scale factor: a width of 1280 at
      // factor 1.5 counts as 1920.
      size = rt->rect().size() * c->scaleFactor();
      break;
    }
  switch (d) {
    case Direction::Left: return {origin.x - size.x * ratio, origin.y, origin.z};
    case Direction::Right: return {origin.x + size.x * ratio, origin.y, origin.z};
    case Direction::Up: return {origin.x, origin.y + size.y * ratio, origin.z};
    case Direction::Down: return {origin.x, origin.y - size.y * ratio, origin.z};
    default: return origin;
  }
}

// The action is taken by value because the coroutine outlives the call that started it; a
// reference would dangle after the first wait. Mode 0 waits for the next frame, 1 for the end of
// this frame, and other values for the given seconds.
Engine::Routine Deferred(std::function<void()> action, int mode, float seconds) {
  if (mode == 0)
    co_await Engine::NextFrame{};
  else if (mode == 1)
    co_await Engine::EndOfFrame{};
  else
    co_await Engine::Seconds{seconds};
  action();
}

}  // namespace

// Passing an empty function brings back the canvas-based default, since GetAnimWorldPosition tests
// the provider on each call.
void UIComponent::SetOffScreenPointProvider(OffScreenPoint provider) { Provider() = std::move(provider); }

Vector3 UIComponent::GetAnimWorldPosition(Direction direction, float ratio) {
  return Provider() ? Provider()(direction, ratio) : DefaultOffScreenPoint(direction, ratio);
}

// Caches the cast on first use. The type test comes before static_cast, so an object with a plain
// transform yields null, and callers such as Sweep must handle that.
Engine::RectTransform* UIComponent::rectT() {
  if (!_rectT && transform()->IsRectTransform()) _rectT = static_cast<Engine::RectTransform*>(transform());
  return _rectT.get();
}

// An empty action starts no coroutine, which also spares Deferred from testing it before the call.
void UIComponent::RunNextFrame(std::function<void()> action) {
  if (action) StartCoroutine(Deferred(std::move(action), 0, 0));
}
void UIComponent::RunWhenEndOfFrame(std::function<void()> action) {
  if (action) StartCoroutine(Deferred(std::move(action), 1, 0));
}
void UIComponent::RunAfter(std::function<void()> action, float second) {
  if (action) StartCoroutine(Deferred(std::move(action), 2, second));
}

// Tweens are looked up by target, and a tween may be bound to the transform, this component or the
// game object, so each is cleared in turn.
void UIComponent::StopTweens() {
  Engine::Tween::Kill(static_cast<const Engine::Object*>(transform()));
  Engine::Tween::Kill(static_cast<const Engine::Object*>(this));
  Engine::Tween::Kill(static_cast<const Engine::Object*>(gameObject()));
}

// Leaves fromPos and running tweens alone, so a later WalkOut does not return to this start. Call
// StopTweens first if another position tween may be running.
Engine::Tweener UIComponent::Move(Vector3 from, Vector3 to, float time, std::function<void()> onComplete) {
  transform()->SetPosition(from);
  auto t = Engine::Tween::Move(transform(), to, time).SetEase(Engine::Ease::EaseInCubic).SetTarget(transform());
  if (onComplete) t.OnComplete(std::move(onComplete));
  return t;
}

void UIComponent::WalkIn(Vector3 from, Vector3 to, std::function<void()> onUpdate, std::function<void()> onComplete) {
  WalkIn(AnimationTime, from, to, std::move(onUpdate), std::move(onComplete));
}

void UIComponent::WalkIn(float time, Vector3 from, Vector3 to, std::function<void()> onUpdate,
                         std::function<void()> onComplete) {
  fromPos = from;
  if ((to - from).sqrMagnitude() > 0.1f) toPos = to;
  // Must come before the new tween is created, because that one has the same target and would be
  // killed with the rest.
  StopTweens();
  transform()->SetPosition(fromPos);
  // Runs on unscaled time, unlike LocalWalkIn and the walk-outs, so screens still enter while the
  // time scale is zero.
  auto t = Engine::Tween::Move(transform(), toPos, time)
               .SetEase(Engine::Ease::EaseOutCubic)
               .SetUpdate(true)
               .SetTarget(transform());
  if (onUpdate) t.OnUpdate(std::move(onUpdate));
  if (onComplete) t.OnComplete(std::move(onComplete));
}

void UIComponent::LocalWalkIn(float time, Vector3 from, Vector3 to, int easeType, std::function<void()> onUpdate,
                              std::function<void()> onComplete, bool forceStop) {
  fromPos = from;
  toPos = to;
  // With forceStop off, running tweens such as a scale pop continue beside the move.
  if (forceStop) StopTweens();
  transform()->SetLocalPosition(from);
  auto t = Engine::Tween::LocalMove(transform(), to, time).SetEase(easeType).SetTarget(transform());
  if (onUpdate) t.OnUpdate(std::move(onUpdate));
  if (onComplete) t.OnComplete(std::move(onComplete));
}

// Goes from the current position to fromPos in world space, so it pairs with WalkIn. After
// LocalWalkIn use LocalWalkOut, as fromPos then holds local coordinates.
void UIComponent::WalkOut(std::function<void()> onComplete) {
  auto t = Engine::Tween::Move(transform(), fromPos, AnimationTime).SetEase(Engine::Ease::EaseInCubic).SetTarget(transform());
  if (onComplete) t.OnComplete(std::move(onComplete));
}

void UIComponent::LocalWalkOut(std::function<void()> onComplete) {
  auto t = Engine::Tween::LocalMove(transform(), fromPos, AnimationTime)
               .SetEase(Engine::Ease::EaseOutCubic)
               .SetTarget(transform());
  if (onComplete) t.OnComplete(std::move(onComplete));
}

// Treats the current position as the destination, so the object must already stand where it should
// end up. Only the axis of travel is taken from the off-screen point: an object at (100, 50)
// entering from the left starts at the off-screen x with y still 50.
void UIComponent::WalkInFrom(Direction d, float ratio, std::function<void()> onComplete, std::function<void()> onUpdate) {
  Vector3 here = transform()->position();
  Vector3 off = GetAnimWorldPosition(d, ratio);
  Vector3 start = here;
  if (d == Direction::Left || d == Direction::Right)
    start.x = off.x;
  else
    start.y = off.y;
  // WalkIn takes onUpdate before onComplete, the reverse of this method's own order.
  WalkIn(AnimationTime, start, here, std::move(onUpdate), std::move(onComplete));
}

void UIComponent::WalkInFromRight_Half(std::function<void()> onUpdate, std::function<void()> onComplete) {
  WalkInFrom(Direction::Right, 1.0f, std::move(onComplete), std::move(onUpdate));
}

void UIComponent::WalkInFromBottom_WithYRatio(std::function<void()> onComplete, float yRatio) {
  Vector3 here = transform()->position();
  Vector3 start = here;
  start.y = GetAnimWorldPosition(Direction::Down, yRatio).y;
  WalkIn(AnimationTime, start, here, {}, std::move(onComplete));
}

// Overwrites fromPos with the exit point, so a later plain WalkOut heads for that point and not
// for the start of the last walk-in.
void UIComponent::WalkOutTo(Direction d, float ratio, std::function<void()> onComplete) {
  Vector3 p = transform()->position();
  Vector3 off = GetAnimWorldPosition(d, ratio);
  if (d == Direction::Left || d == Direction::Right)
    p.x = off.x;
  else
    p.y = off.y;
  fromPos = p;
  WalkOut(std::move(onComplete));
}

Engine::Tweener UIComponent::ScaleIn(std::function<void()> onComplete) {
  // Kills whatever is bound to the transform, so a walk, rotation or value sweep in progress ends
  // here too and not just a scale.
  Engine::Tween::Kill(static_cast<const Engine::Object*>(transform()));
  transform()->SetLocalScale(Vector3::zero());
  auto t = Engine::Tween::Scale(transform(), Vector3::one(), AnimationTime)
               .SetEase(Engine::Ease::EaseOutBack)
               .SetTarget(transform());
  if (onComplete) t.OnComplete(std::move(onComplete));
  return t;
}

Engine::Tweener UIComponent::ScaleOut(std::function<void()> onComplete) {
  Engine::Tween::Kill(static_cast<const Engine::Object*>(transform()));
  auto t = Engine::Tween::Scale(transform(), Vector3::zero(), AnimationTime).SetTarget(transform());
  if (onComplete) t.OnComplete(std::move(onComplete));
  return t;
}

void UIComponent::ScaleFromTo(float from, float to, std::function<void()> onComplete, bool forceStop) {
  ScaleFromTo(Vector3(from, from, from), Vector3(to, to, to), std::move(onComplete), forceStop);
}
void UIComponent::ScaleFromTo(Vector3 from, Vector3 to, std::function<void()> onComplete, bool forceStop) {
  // The shorter overloads fill in duration and ease, then all end in the one that takes a time,
  // where the tween is built.
  ScaleFromTo(AnimationTime, from, to, static_cast<int>(Engine::Ease::EaseOutBack), std::move(onComplete), forceStop);
}
void UIComponent::ScaleFromTo(Vector3 from, Vector3 to, int easeType, std::function<void()> onComplete, bool forceStop) {
  ScaleFromTo(AnimationTime, from, to, easeType, std::move(onComplete), forceStop);
}
void UIComponent::ScaleFromTo(float time, Vector3 from, Vector3 to, int easeType, std::function<void()> onComplete,
                              bool forceStop) {
  if (forceStop) StopTweens();
  transform()->SetLocalScale(from);
  auto t = Engine::Tween::Scale(transform(), to, time).SetEase(easeType).SetTarget(transform());
  if (onComplete) t.OnComplete(std::move(onComplete));
}

void UIComponent::RotateTo(Vector3 finalAngles, float time, bool isLocal, std::function<void()> onComplete,
                           bool forceStop) {
  if (forceStop) StopTweens();
  Engine::Transform* tr = transform();
  // Start angles are read after the stop, so the turn continues from wherever an interrupted
  // rotation left the object.
  Vector3 origin = isLocal ? tr->localEulerAngles() : tr->eulerAngles();
  Vector3 delta;
  for (int i = 0; i < 3; ++i) {
    float target = finalAngles[i];
    // Returning to zero from beyond 180 goes forward through 360: from 270 the delta is 90, not
    // -270. Other targets get no such treatment, so 350 to 10 turns back by 340.
    if (target == 0 && origin[i] > 180) target = 360;
    delta[i] = target - origin[i];
  }
  auto apply = [tr, isLocal](Vector3 e) {
    if (isLocal)
      tr->SetLocalEulerAngles(e);
    else
      tr->SetEulerAngles(e);
  };
  // Tweens a 0 to 1 fraction and applies all three axes from the recorded start, so nothing is
  // read back from the transform and no rounding builds up.
  auto t = Engine::Tween::Value(0, 1, time, [apply, origin, delta](float v) { apply(origin + delta * v); })
               .SetEase(Engine::Ease::Linear)
               .SetTarget(tr);
  // Writes the requested angles exactly, which turns a helper target of 360 back into 0, before
  // the caller's callback runs.
  t.OnComplete([apply, finalAngles, onComplete = std::move(onComplete)] {
    apply(finalAngles);
    if (onComplete) onComplete();
  });
}

void UIComponent::ValueUpdate(float time, float startValue, float finalValue, std::function<void(float)> onUpdate,
                              std::function<void()> onComplete, bool forceStop) {
  if (forceStop) StopTweens();
  // Interpolates by hand from a 0 to 1 fraction: from 100 to 40 at 0.25 the callback receives 85.
  // The copies captured here keep the callback and bounds alive after the method returns.
  auto t = Engine::Tween::Value(0, 1, time, [=](float v) {
             if (onUpdate) onUpdate(startValue + (finalValue - startValue) * v);
           }).SetTarget(transform());
  if (onComplete) t.OnComplete(std::move(onComplete));
}

// ---- UIComponent_Animation

void UIComponent_Animation::Sweep(float v0, float v1, std::function<void()> onComplete) {
  StopTweens();
  Engine::RectTransform* rt = rectT();
  if (!rt) {  // nothing to move: the chain waiting on it goes on
    if (onComplete) onComplete();
    return;
  }
  // Placed at the starting end at once, so the object already waits there during the delay.
  // Callers pass 0 or 1 as v0.
  rt->SetAnchoredPosition3D(v0 == 0 ? from : to);
  Vector3 a = from, b = to;
  auto t = Engine::Tween::Value(v0, v1, time, [rt, a, b](float v) {
             // Clamping keeps the object between the two ends, so an ease that overshoots does not
             // carry it past them. With from.x -300 and to.x 100, a value of 0.25 gives -200.
             float k = std::clamp(v, 0.0f, 1.0f);
             rt->SetAnchoredPosition3D(a + (b - a) * k);
           })
               .SetEase(easeType)
               .SetDelay(delay)
               .SetTarget(transform());
  if (onComplete) t.OnComplete(std::move(onComplete));
}

void UIComponent_Animation::WalkIn(std::function<void()> onComplete) { Sweep(0, 1, std::move(onComplete)); }
// Plays the same sweep backwards, from `to` to `from`, with the same ease, duration and delay.
void UIComponent_Animation::WalkOut(std::function<void()> onComplete, bool) { Sweep(1, 0, std::move(onComplete)); }

void RegisterUIComponentClasses() {
  Engine::ClassRegistry::Register<UIComponent>("RavikCommon.UIComponent");
  Engine::ClassRegistry::Register<UIComponent_Animation>("RavikCommon.UIComponent_Animation");
}

}  // namespace RavikCommon
