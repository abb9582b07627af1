/*
 * Declares the component that gives screens and widgets their shared motion and deferred-call
 * helpers, and a subclass whose motion is set by fields. The public walk helpers reduce to a
 * direction and a ratio, pass through WalkInFrom or WalkOutTo, and end in a tween on the
 * transform. fromPos carries the start of a walk-in over to the later walk-out, so the two calls
 * have to use the same coordinate space. The off-screen provider is static and thus shared by
 * every instance.
 */
#pragma once
#include <functional>

#include "GeneralModule/Scripts/CommonEnumExtension.h"
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"

namespace RavikCommon {

// Base of screens and widgets: its cached rect transform, deferred calls on itself and canned
// moves (walk-ins and walk-outs from the screen edges, scale pops, rotations, value sweeps).
class UIComponent : public Engine::Component {
 public:
  using Extends = Engine::Extends<UIComponent, Engine::Component>;
  // Duration in seconds of the walks, scale pops and ScaleFromTo overloads that take no time
  // argument.
  static constexpr float AnimationTime = 0.2f;

  int UIID = 0;
  // World coordinates after WalkIn or WalkOutTo, local ones after LocalWalkIn. Until one of them
  // runs, a walk-out heads for this default.
  Engine::Vector3 fromPos{-1, -1, -1};
  Engine::Vector3 toPos{1, 1, 1};

  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("UIID", UIID);
  }

  // Null when the object has a plain transform instead of a rect transform.
  Engine::RectTransform* rectT();

  // The point off screen towards `direction` at `ratio` screen sizes from the UI root (the scene
  // root takes this over; by default measured from the first screen-space root canvas).
  using OffScreenPoint = std::function<Engine::Vector3(Direction direction, float ratio)>;
  // Applies to all components at once; an empty provider restores the default measurement.
  static void SetOffScreenPointProvider(OffScreenPoint provider);
  static Engine::Vector3 GetAnimWorldPosition(Direction direction, float ratio);

  // Deferred calls; they end with the object (deactivated or destroyed).
  void RunNextFrame(std::function<void()> action);
  void RunWhenEndOfFrame(std::function<void()> action);
  // Unlike the two calls above, the wait is given in seconds.
  void RunAfter(std::function<void()> action, float second);

  // Every running tween of this object.
  void StopTweens();

  Engine::Tweener Move(Engine::Vector3 from, Engine::Vector3 to, float time, std::function<void()> onComplete = {});
  void WalkIn(Engine::Vector3 from, Engine::Vector3 to, std::function<void()> onUpdate = {},
              std::function<void()> onComplete = {});
  void WalkIn(float time, Engine::Vector3 from, Engine::Vector3 to, std::function<void()> onUpdate = {},
              std::function<void()> onComplete = {});
  // Positions are relative to the parent. The ease is the caller's choice, and forceStop false
  // keeps other tweens running.
  void LocalWalkIn(float time, Engine::Vector3 from, Engine::Vector3 to, int easeType,
                   std::function<void()> onUpdate = {}, std::function<void()> onComplete = {}, bool forceStop = true);
  void WalkOut(std::function<void()> onComplete = {});
  void LocalWalkOut(std::function<void()> onComplete = {});

  // The ratio is measured from the root's position, not from its edge. With the default measure, a
  // root at x 960 that is 1920 wide puts the left start at 960 - 2880 = -1920.
  void WalkInFromLeft(std::function<void()> onComplete = {}) { WalkInFrom(Direction::Left, 1.5f, onComplete); }
  void WalkInFromRight(std::function<void()> onComplete = {}) { WalkInFrom(Direction::Right, 1.5f, onComplete); }
  void WalkInFromTop(std::function<void()> onComplete = {}) { WalkInFrom(Direction::Up, 1.5f, onComplete); }
  void WalkInFromBottom(std::function<void()> onComplete = {}) { WalkInFrom(Direction::Down, 1.5f, onComplete); }
  // The _Half variants use ratio 1.0 instead of 1.5, so the object starts nearer and covers less
  // distance in the same time.
  void WalkInFromLeft_Half(std::function<void()> onComplete = {}) { WalkInFrom(Direction::Left, 1.0f, onComplete); }
  void WalkInFromTop_Half(std::function<void()> onComplete = {}) { WalkInFrom(Direction::Up, 1.0f, onComplete); }
  void WalkInFromBottom_Half(std::function<void()> onComplete = {}) { WalkInFrom(Direction::Down, 1.0f, onComplete); }
  // Takes onUpdate first, unlike its siblings: a single callback passed here runs on each step of
  // the tween and not at its end.
  void WalkInFromRight_Half(std::function<void()> onUpdate = {}, std::function<void()> onComplete = {});
  void WalkInFromBottom_WithYRatio(std::function<void()> onComplete, float yRatio);
  // The exits replace fromPos with their destination before they start.
  void WalkOutToLeft(std::function<void()> onComplete = {}) { WalkOutTo(Direction::Left, 1.5f, onComplete); }
  void WalkOutToRight(std::function<void()> onComplete = {}) { WalkOutTo(Direction::Right, 1.5f, onComplete); }
  void WalkOutToTop(std::function<void()> onComplete = {}) { WalkOutTo(Direction::Up, 1.5f, onComplete); }
  void WalkOutToBottom(std::function<void()> onComplete = {}) { WalkOutTo(Direction::Down, 1.5f, onComplete); }
  void WalkOutToLeft_Half(std::function<void()> onComplete = {}) { WalkOutTo(Direction::Left, 1.0f, onComplete); }
  void WalkOutToRight_Half(std::function<void()> onComplete = {}) { WalkOutTo(Direction::Right, 1.0f, onComplete); }
  void WalkOutToTop_Half(std::function<void()> onComplete = {}) { WalkOutTo(Direction::Up, 1.0f, onComplete); }
  void WalkOutToBottom_Half(std::function<void()> onComplete = {}) { WalkOutTo(Direction::Down, 1.0f, onComplete); }

  // The returned tween can be configured further by the caller; the void motions give no handle,
  // so StopTweens is the way to end them.
  Engine::Tweener ScaleIn(std::function<void()> onComplete = {});
  Engine::Tweener ScaleOut(std::function<void()> onComplete = {});
  void ScaleFromTo(float from, float to, std::function<void()> onComplete = {}, bool forceStop = true);
  void ScaleFromTo(Engine::Vector3 from, Engine::Vector3 to, std::function<void()> onComplete = {},
                   bool forceStop = true);
  void ScaleFromTo(Engine::Vector3 from, Engine::Vector3 to, int easeType, std::function<void()> onComplete = {},
                   bool forceStop = true);
  void ScaleFromTo(float time, Engine::Vector3 from, Engine::Vector3 to, int easeType,
                   std::function<void()> onComplete = {}, bool forceStop = true);
  // Angles are in degrees, and isLocal selects rotation relative to the parent or in world space.
  void RotateTo(Engine::Vector3 finalAngles, float time, bool isLocal, std::function<void()> onComplete = {},
                bool forceStop = true);
  // Bound to the transform like the motions, so a StopTweens call ends it as well, and by default
  // it stops them when it starts.
  void ValueUpdate(float time, float startValue, float finalValue, std::function<void(float)> onUpdate,
                   std::function<void()> onComplete = {}, bool forceStop = true);
  // Does nothing here; a subclass that has to face a camera overrides it.
  virtual void LookAtCamera(Engine::Component* camera) {}

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  // The callbacks are in the opposite order to WalkIn, which takes onUpdate first.
  void WalkInFrom(Direction d, float ratio, std::function<void()> onComplete, std::function<void()> onUpdate = {});
  void WalkOutTo(Direction d, float ratio, std::function<void()> onComplete);
  // Filled by the first rectT() call that finds a rect transform, so use the accessor and not this
  // field.
  Engine::Ref<Engine::RectTransform> _rectT;
};

// Walk-in and walk-out between two anchored positions with an ease, duration and delay set on
// the template.
class UIComponent_Animation : public UIComponent {
 public:
  using Extends = Engine::Extends<UIComponent_Animation, UIComponent>;
  // Both ends are anchored positions, not world ones, and are separate from the inherited fromPos
  // and toPos.
  Engine::Vector3 from{0, 0, 0};
  Engine::Vector3 to{0, 0, 0};
  int easeType = 0;
  float time = 0.3f;
  float delay = 0.0f;
  template <class V>
  void VisitFields(V& v) {
    UIComponent::VisitFields(v);
    v("from", from);
    v("to", to);
    v("easeType", easeType);
    v("time", time);
    v("delay", delay);
  }
  // Hides the inherited WalkIn overloads, so the from/to forms need a UIComponent:: qualifier on
  // this type. It is not virtual: a call through a UIComponent pointer reaches the base versions.
  void WalkIn(std::function<void()> onComplete = {});
  void WalkOut(std::function<void()> onComplete = {}, bool isLocal = false);

 private:
  void Sweep(float v0, float v1, std::function<void()> onComplete);
};

void RegisterUIComponentClasses();

}  // namespace RavikCommon
