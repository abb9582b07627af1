#pragma once
#include <functional>

#include "combat/Input/InputController.h"
#include "combat/Input/InputTypes.h"
#include "combat/Input/JoyStickControl.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

namespace Ravik::GamePlay {
class CharacterControl;
}
namespace Ravik::InputSystem {
class JoyStickControl;
}

namespace Game {

// The battle view's touch area: the gestures of a press that began on it go to the controlled
// character, the joystick follows the press, and the tutorial's one-off callbacks run after
// the gesture they wait for.
class InputControlArea : public Engine::Component, public Engine::IPointerDownHandler {
 public:
  using Extends = Engine::Extends<InputControlArea, Engine::Component>;
  using DragEventData = Ravik::InputSystem::DragEventData;
  Engine::Ref<Engine::Button> detectArea;
  Engine::Ref<Ravik::InputSystem::JoyStickControl> joyStick;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("detectArea", detectArea);
    v("joyStick", joyStick);
  }
  Engine::Ref<Ravik::GamePlay::CharacterControl> character;
  std::function<void()> ExtraOneOffOnTapCallback, ExtraOneOffOnDragCallback, ExtraOneOffOnPointerDownCallback,
      ExtraOneOffOnHoldCallback;
  bool isActive() const { return _isActive; }

  void Setup();
  void RegisterInputEvent();
  void UnRegisterInputEvent();

  void OnStart(Engine::Vector2 pos);
  void OnTap();
  void OnStationary(float heldTime, bool isDragged);
  void OnDrag(const DragEventData& dragEventData, bool isHeld);
  void OnEnd(Engine::Vector2 pos);
  void OnSwipe(float angle);
  void OnHoldTrigger();
  void OnHold(float heldTime, bool isDragged);
  void OnHoldRelease(float heldTime);
  void OnPointerDown(Engine::PointerEventData& eventData) override;
  void OnDestroy() override;

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  static void RunOnce(std::function<void()>& callback);
  bool _isActive = false;
  Engine::Ref<Ravik::InputSystem::InputController> input_;
  struct Tokens {
    Ravik::InputSystem::InputController::Token drag = 0, start = 0, startUI = 0, stationary = 0, tap = 0, end = 0,
                                                swipe = 0, holdTrigger = 0, hold = 0, holdRelease = 0;
  } tokens_;
  bool registered_ = false;
};

// An on-screen button for one input function: its press goes out as the function's Down,
// Hold (once, past the threshold), Up and Tap actions through the input controller.
class InputFunctionButton : public Engine::Button {
 public:
  using Extends = Engine::Extends<InputFunctionButton, Engine::Button>;
  Ravik::InputSystem::InputFunction inputFunction = Ravik::InputSystem::InputFunction::Attack1;
  float customHoldThreshold = -1;
  bool useUnscaledTime = true;
  bool scaleDownWhenPressed = false;
  Engine::Ref<Engine::RectTransform> targetToScale;
  float scaleFactor = 0.8f;
  float scaleSpeed = 0.1f;
  template <class V>
  void VisitFields(V& v) {
    Button::VisitFields(v);
    v("inputFunction", inputFunction);
    v("customHoldThreshold", customHoldThreshold);
    v("useUnscaledTime", useUnscaledTime);
    v("scaleDownWhenPressed", scaleDownWhenPressed);
    v("targetToScale", targetToScale);
    v("scaleFactor", scaleFactor);
    v("scaleSpeed", scaleSpeed);
  }
  bool _pressed = false, _holdSent = false;
  float _downTimestamp = 0;
  Engine::Ref<Ravik::InputSystem::InputController> _input;

  float Now() const;
  float GetHoldThreshold() const;
  void Awake() override;
  void Update() override;
  void OnPointerDown(Engine::PointerEventData& eventData) override;
  void OnPointerUp(Engine::PointerEventData& eventData) override;

 protected:
  bool ReceivesUpdates() const override { return true; }

 private:
  Ravik::InputSystem::InputController* Input();
  void Fire(Ravik::InputSystem::TriggerType type, const Ravik::GamePlay::ObjectParams& params);
};

// Shows its object in one touch mode: the old mode when `not` is set, the other when not.
class TouchButtonSet : public Engine::Component {
 public:
  using Extends = Engine::Extends<TouchButtonSet, Engine::Component>;
  bool not_ = false;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("not", not_);
  }
  void Start() override;

 protected:
  bool ReceivesUpdates() const override { return true; }
};

}  // namespace Game
