/*
 * Turns pointer and touch events into character control and input actions. InputControlArea
 * subscribes to the shared InputController and passes its gestures to the battle character and the
 * joystick, but apart from the end event only while a press that began on the area is active.
 * InputFunctionButton does its own timing from pointer down to pointer up and fires Down, Hold, Up
 * and Tap actions through the same controller. TouchButtonSet compares its flag with the
 * controller's touch mode once at Start and shows or hides its object accordingly.
 */
#include "Programme/UI/GamePlay/GamePlayInputWidgets.h"

#include "combat/GamePlay/Scripts/Character/Control/CharacterControl.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "combat/Input/JoyStickControl.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace Game {

using Ravik::InputSystem::InputController;
using Ravik::InputSystem::TriggerType;

// ------------------------------------------------------------------ touch area

void InputControlArea::Setup() {
  auto* battle = Ravik::GamePlay::GamePlaySystem::GetInstance();
  // Null when there is no battle or its character is not a CharacterControl; the handlers then
  // still drive the joystick and callbacks. The character is looked up only here, so a later
  // change needs another Setup.
  character = battle ? dynamic_cast<Ravik::GamePlay::CharacterControl*>(battle->character.get()) : nullptr;
  if (joyStick) joyStick->Setup_ManualActivation();
  RegisterInputEvent();
}

void InputControlArea::RegisterInputEvent() {
  InputController* input = InputController::GetInstance();
  if (!input) return;
  // Must run before input_ is overwritten, because the old tokens belong to the old controller.
  // Without it a second Setup would deliver each gesture twice.
  if (registered_) UnRegisterInputEvent();
  input_ = input;
  // Each listener holds this Ref and tests it before calling, rather than relying on a bare this
  // pointer.
  Engine::Ref<InputControlArea> self(this);
  tokens_.drag = input->AddListener_OnDrag([self](const DragEventData& d, bool held) {
    if (self) self->OnDrag(d, held);
  });
  tokens_.start = input->AddListener_OnStart([self](Engine::Vector2 p) {
    if (self) self->OnStart(p);
  });
  // A start over UI takes the same path as a plain start; _isActive decides whether it belongs to
  // this area.
  tokens_.startUI = input->AddListener_OnStartUI([self](Engine::Vector2 p) {
    if (self) self->OnStart(p);
  });
  tokens_.stationary = input->AddListener_OnStationary([self](float t, bool dragged) {
    if (self) self->OnStationary(t, dragged);
  });
  tokens_.tap = input->AddListener_OnTap([self] {
    if (self) self->OnTap();
  });
  tokens_.end = input->AddListener_OnEnd([self](Engine::Vector2 p) {
    if (self) self->OnEnd(p);
  });
  tokens_.swipe = input->AddListener_OnSwipe([self](float a) {
    if (self) self->OnSwipe(a);
  });
  tokens_.holdTrigger = input->AddListener_OnHoldTrigger([self] {
    if (self) self->OnHoldTrigger();
  });
  tokens_.hold = input->AddListener_OnHold([self](float t, bool dragged) {
    if (self) self->OnHold(t, dragged);
  });
  tokens_.holdRelease = input->AddListener_OnHoldRelease([self](float t) {
    if (self) self->OnHoldRelease(t);
  });
  registered_ = true;
}

void InputControlArea::UnRegisterInputEvent() {
  InputController* input = input_.get();
  // Without a live controller there is no list to remove from, so the tokens are left alone.
  if (!registered_ || !input) return;
  input->RemoveListener_OnDrag(tokens_.drag);
  input->RemoveListener_OnStart(tokens_.start);
  input->RemoveListener_OnStartUI(tokens_.startUI);
  input->RemoveListener_OnStationary(tokens_.stationary);
  input->RemoveListener_OnTap(tokens_.tap);
  input->RemoveListener_OnEnd(tokens_.end);
  input->RemoveListener_OnSwipe(tokens_.swipe);
  input->RemoveListener_OnHoldTrigger(tokens_.holdTrigger);
  input->RemoveListener_OnHold(tokens_.hold);
  input->RemoveListener_OnHoldRelease(tokens_.holdRelease);
  registered_ = false;
}

void InputControlArea::RunOnce(std::function<void()>& callback) {
  if (!callback) return;
  // Moving the callback out first keeps it alive while it runs and means a nested RunOnce finds
  // the slot empty instead of calling it again.
  std::function<void()> run = std::move(callback);
  callback = nullptr;
  run();
  // What the callback added to itself while running is cleared too.
  callback = nullptr;
}

void InputControlArea::OnPointerDown(Engine::PointerEventData&) {
  // The only place that activates the area, so the controller's start event has an effect only
  // once this has run.
  if (enabled()) _isActive = true;
}

void InputControlArea::OnStart(Engine::Vector2 pos) {
  if (!_isActive) return;
  if (character) character->MouseDown();
  if (joyStick) joyStick->Activate(pos);
  RunOnce(ExtraOneOffOnPointerDownCallback);
}

void InputControlArea::OnTap() {
  if (!_isActive) return;
  if (character) character->Tap();
  RunOnce(ExtraOneOffOnTapCallback);
}

void InputControlArea::OnStationary(float heldTime, bool isDragged) {
  if (_isActive && character) character->MouseStationary(heldTime, isDragged);
}

void InputControlArea::OnDrag(const DragEventData& dragEventData, bool isHeld) {
  if (!_isActive) return;
  if (character) character->Drag(dragEventData, isHeld);
  RunOnce(ExtraOneOffOnDragCallback);
}

void InputControlArea::OnEnd(Engine::Vector2 pos) {
  // Cleared without testing it first, so the character and joystick are released even if the press
  // began elsewhere. Tap, swipe and hold release count only when they arrive before this.
  _isActive = false;
  if (character) character->MouseUp(pos);
  if (joyStick) joyStick->Deactivate();
}

void InputControlArea::OnSwipe(float angle) {
  if (_isActive && character) character->Swipe(angle);
}

void InputControlArea::OnHoldTrigger() {
  if (_isActive && character) character->HoldTrigger();
}

void InputControlArea::OnHold(float heldTime, bool isDragged) {
  if (!_isActive) return;
  if (character) character->Hold(heldTime, isDragged);
  RunOnce(ExtraOneOffOnHoldCallback);
}

void InputControlArea::OnHoldRelease(float heldTime) {
  if (_isActive && character) character->HoldRelease(heldTime);
}

void InputControlArea::OnDestroy() {
  // Drops the listeners while the component's own members are still intact, before the base class
  // tears down.
  UnRegisterInputEvent();
  Component::OnDestroy();
}

// ------------------------------------------------------------------ function button

float InputFunctionButton::Now() const { return useUnscaledTime ? Engine::Time::unscaledTime() : Engine::Time::time(); }

InputController* InputFunctionButton::Input() {
  // Looks the controller up again when Awake found none or the reference has since emptied.
  if (!_input) _input = InputController::GetInstance();
  return _input.get();
}

float InputFunctionButton::GetHoldThreshold() const {
  // A positive custom value wins, then the controller's threshold, then 0.2 when there is no
  // controller.
  if (customHoldThreshold > 0) return customHoldThreshold;
  InputController* input = _input ? _input.get() : InputController::GetInstance();
  return input ? input->holdTimeThreshold : 0.2f;
}

void InputFunctionButton::Awake() {
  Button::Awake();
  _input = InputController::GetInstance();
}

// Maps the button's function and the trigger type to an action and sends it; without a controller
// the event is dropped.
void InputFunctionButton::Fire(TriggerType type, const Ravik::GamePlay::ObjectParams& params) {
  if (InputController* input = Input())
    input->FireEvent(InputController::InputFunctionToInputActionConfiguration(inputFunction, type), params);
}

void InputFunctionButton::OnPointerDown(Engine::PointerEventData& eventData) {
  Button::OnPointerDown(eventData);
  // The _pressed test keeps a second down before the release from starting the shrink again.
  if (!_pressed && scaleDownWhenPressed && targetToScale)
    Engine::Tween::Scale(targetToScale.get(), scaleFactor, scaleSpeed).SetUpdate(true);
  _pressed = true;
  _holdSent = false;
  // Restarts the hold timing. Update and OnPointerUp measure from here through Now, so switching
  // useUnscaledTime during a press would mix two clocks.
  _downTimestamp = Now();
  Fire(TriggerType::Down, {});
}

void InputFunctionButton::Update() {
  // _holdSent limits Hold to one per press, even though Update keeps running while the button is
  // down.
  if (!_pressed || _holdSent || !Input()) return;
  const float elapsed = Now() - _downTimestamp;
  if (elapsed < GetHoldThreshold()) return;
  _holdSent = true;
  // Carries the real time held, not the threshold: with a threshold of 0.2 and a frame at 0.23,
  // Hold is sent with 0.23.
  Fire(TriggerType::Hold, {elapsed});
}

void InputFunctionButton::OnPointerUp(Engine::PointerEventData& eventData) {
  const float elapsed = Now() - _downTimestamp;
  if (Input()) {
    Fire(TriggerType::Up, {elapsed});
    // Tap follows Up only for a short press. With a threshold of 0.2, a release at 0.1 sends Up
    // and Tap, and one at 0.3 only Up. The time test also covers a long press released before
    // Update could send Hold.
    if (!_holdSent && elapsed < GetHoldThreshold()) Fire(TriggerType::Tap, {});
  }
  if (_pressed && scaleDownWhenPressed && targetToScale)
    Engine::Tween::Scale(targetToScale.get(), 1.0f, scaleSpeed).SetUpdate(true);
  // Reset only after the Tap and scale checks above, which still need both flags.
  _pressed = false;
  _holdSent = false;
  Button::OnPointerUp(eventData);
}

// ------------------------------------------------------------------ touch mode set

void TouchButtonSet::Start() { gameObject()->SetActive(not_ == InputController::EnableOldTouchMode); }

}  // namespace Game
