/*
 * Turns touch and gamepad state into gameplay input, once per frame from Update. Recognised
 * gestures go through the Send functions, which call the subscribers first and then the matching
 * public event; gamepad buttons take a separate route that reaches subscribers only. The stick and
 * the fingers share isCurrentInputStartInArea, so whichever began last decides for all of them.
 * Handlers run in the middle of this work and may unsubscribe or disable the controller, which is
 * why lists are blanked instead of shrunk and finger records are looked up again after calls.
 */
#include "combat/Input/InputController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "combat/Input/ButtonEventChecker.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/math/Mathf.h"
#include "engine/render/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"

namespace Ravik::InputSystem {

using RavikCommon::EditorDebug;

InputMethod InputController::LastInputMethod = InputMethod::None;
bool InputController::EnableOldTouchMode = true;

namespace {
InputController* g_instance = nullptr;

// Runs during static initialisation and hands the singleton registry a callback that puts both
// public statics back to their initial values; g_instance is left alone.
const bool g_registered = [] {
  Engine::Singletons::Register([] {
    InputController::LastInputMethod = InputMethod::None;
    InputController::EnableOldTouchMode = true;
  });
  return true;
}();

Engine::Vector2 ParamVector2(const GamePlay::ObjectParams& params, size_t index) {
  const Engine::Vector3 v = GamePlay::ParamVector(params, index, Engine::Vector3::zero());
  return {v.x, v.y};
}
// A missing index or a value of another type reads as false; numbers are not converted.
bool ParamBool(const GamePlay::ObjectParams& params, size_t index) {
  if (index >= params.size()) return false;
  if (auto* b = std::get_if<bool>(&params[index])) return *b;
  return false;
}
}  // namespace

// ------------------------------------------------------------------ value helpers

Engine::Vector2 DragEventData::GetAngleXY_Coordinate() const { return InputController::GetDirectionFronAngle(angle); }

// Flattens the camera's forward onto the ground plane, so its pitch has no effect, then turns it
// about the up axis. A null camera, or one looking straight up or down with no horizontal part to
// normalise, gives zero.
Engine::Vector3 DragEventData::ProjectedForward(const Engine::Transform* camera, float angle) {
  if (!camera) return Engine::Vector3::zero();
  Engine::Vector3 forward = camera->forward();
  forward.y = 0;
  if (forward.magnitude() <= 1e-5f) return Engine::Vector3::zero();
  forward = forward.normalized();
  return Engine::Quaternion::AngleAxis(angle, Engine::Vector3::up()) * forward;
}

// Moves the origin to the screen centre: at 1920x1080, (960, 540) becomes (0, 0) and (0, 0)
// becomes (-960, -540).
Engine::Vector2 InputController::ToCenterBasePos(Engine::Vector2 p) {
  return {p.x - Engine::Screen::width() * 0.5f, p.y - Engine::Screen::height() * 0.5f};
}

// Degrees measured from straight up, positive towards +x. A step of (1, 0) gives acos(0) = 90;
// (-1, 0) gives -90, or 270 with fullClock, whose range is 0 up to but not including 360.
float InputController::GetInputAngle(Engine::Vector2 startPos, Engine::Vector2 endPos, bool fullClock) {
  const Engine::Vector2 d = endPos - startPos;
  const float length = std::sqrt(d.x * d.x + d.y * d.y);
  float angle = 0;
  // Coinciding points or a non-finite distance keep the angle at 0 instead of dividing. The clamp
  // stops a quotient rounded just past 1 from making acos return NaN.
  if (length >= 1e-15f && std::isfinite(length))
    angle = std::acos(std::clamp(d.y / length, -1.0f, 1.0f)) * Engine::Mathf::Rad2Deg;
  if (d.x < 0) angle = -angle;
  if (fullClock) angle = std::fmod(angle + 360.0f, 360.0f);
  return angle;
}

// The inverse of GetInputAngle, hence sine for x: 0 gives (0, 1) and 90 gives (1, 0).
Engine::Vector2 InputController::GetDirectionFronAngle(float angle) {
  const float r = angle * Engine::Mathf::Deg2Rad;
  return {std::sin(r), std::cos(r)};
}

// ------------------------------------------------------------------ life cycle

InputController::InputController() {
  // UpdateTouches caps the records at this size, so adding a finger does not reallocate.
  activeTouches_.reserve(kMaxTouches);
  subscriberList_.reserve(8);
  debugText_.reserve(256);
}

InputController::~InputController() {
  // A newer controller may have taken over in Awake; its pointer must survive the end of an older
  // one.
  if (g_instance == this) g_instance = nullptr;
}

InputController* InputController::GetInstance() { return g_instance; }

void InputController::Awake() {
  g_instance = this;
  EditorDebug::LogWarning("[InputController] enabling enhanced touch support");
  Engine::Input::SetEnhancedTouchEnabled(true);
}

// OnDisable switches touch support off, so a controller that is enabled again has to switch it
// back on here; Awake does not run a second time.
void InputController::OnEnable() {
  const bool on = Engine::Input::enhancedTouchEnabled();
  EditorDebug::LogWarning(std::string("[InputController] enhanced touch support is ") + (on ? "on" : "off"));
  if (!on) {
    EditorDebug::LogWarning("[InputController] enabling enhanced touch support");
    Engine::Input::SetEnhancedTouchEnabled(true);
  }
}

void InputController::Start() { eventSystem_ = Engine::EventSystem::current(); }

// Drops the finger records and their sample slots together, without sending end events.
// UpdateTouches may be on the stack when a handler causes this; it notices through the disabled
// touch support and the shorter list.
void InputController::OnDisable() {
  if (Engine::Input::enhancedTouchEnabled()) Engine::Input::SetEnhancedTouchEnabled(false);
  activeTouches_.clear();
  samplesInUse_.reset();
}

void InputController::OnDestroy() {
  if (g_instance == this) g_instance = nullptr;
}

Engine::GameObject* InputController::currentSelectedGameObject() const {
  return eventSystem_ ? eventSystem_->currentSelectedGameObject() : nullptr;
}

float InputController::ScreenDiagonalLength() {
  // Kept after the first positive result; while the screen has no size it stays 0 and is computed
  // again on the next call. 1920x1080 gives about 2203.
  if (screenDiagonalLength_ <= 0) {
    const float w = static_cast<float>(Engine::Screen::width());
    const float h = static_cast<float>(Engine::Screen::height());
    screenDiagonalLength_ = std::sqrt(w * w + h * h);
  }
  return screenDiagonalLength_;
}

// Makes the drag and swipe thresholds independent of resolution: 110 pixels on a 2203 pixel
// diagonal is about 0.05. Without a usable diagonal the result is 0, which warns once.
float InputController::DiagonalFraction(float pixels) {
  const float diagonal = ScreenDiagonalLength();
  if (diagonal > 0 && std::isfinite(diagonal)) return pixels / diagonal;
  if (!warnedDiagonal_) {
    warnedDiagonal_ = true;
    Engine::Log::Warning("[InputController] the screen has no size; drags and swipes read 0");
  }
  return 0;
}

// ------------------------------------------------------------------ subscribers

void InputController::RegisterInterface(IControllable* subscriber) {
  if (!subscriber) return;
  // Duplicates are accepted: a subscriber added twice is called twice and needs two removals. One
  // added during a dispatch is first called by the next one.
  subscriberList_.push_back(subscriber);
  char line[96];
  std::snprintf(line, sizeof line, "[InputController] RegisterInterface: %p. Total subscribers: %zu",
                static_cast<const void*>(subscriber), SubscriberCount());
  EditorDebug::Log(line);
}

void InputController::UnregisterInterface(IControllable* subscriber) {
  auto it = std::find(subscriberList_.begin(), subscriberList_.end(), subscriber);
  // The null test matters during a dispatch, when a null argument would match a slot that is
  // already blanked.
  if (it == subscriberList_.end() || !subscriber) return;
  // Erasing during a dispatch would shift later entries under the running index and skip one, so
  // the slot is blanked and ForEachSubscriber removes it afterwards.
  if (walking_ > 0) {
    *it = nullptr;
    subscribersDirty_ = true;
  } else {
    subscriberList_.erase(it);
  }
}

void InputController::ClearAllInterface() {
  if (walking_ > 0) {
    std::fill(subscriberList_.begin(), subscriberList_.end(), nullptr);
    subscribersDirty_ = true;
  } else {
    subscriberList_.clear();
  }
}

// Blanked slots remain until the dispatch ends, so the vector's size would count too many.
std::size_t InputController::SubscriberCount() const {
  return static_cast<std::size_t>(std::count_if(subscriberList_.begin(), subscriberList_.end(),
                                                [](IControllable* s) { return s != nullptr; }));
}

bool InputController::IsRegistered(const IControllable* subscriber) const {
  return subscriber && std::find(subscriberList_.begin(), subscriberList_.end(), subscriber) != subscriberList_.end();
}

template <class F>
void InputController::ForEachSubscriber(F&& call) {
  // A depth counter, not a flag, because a handler can fire another event and start a nested walk.
  // The length is fixed up front and entries are reached by index, since a handler that registers
  // may reallocate the vector.
  ++walking_;
  const size_t n = subscriberList_.size();
  for (size_t i = 0; i < n; ++i)
    if (IControllable* s = subscriberList_[i]) call(*s);
  // Only the outermost walk compacts the list; an inner one would move entries that the outer loop
  // still has to visit.
  if (--walking_ == 0 && subscribersDirty_) {
    std::erase(subscriberList_, nullptr);
    subscribersDirty_ = false;
  }
}

// ------------------------------------------------------------------ dispatch

void InputController::SendStart(Engine::Vector2 p) {
  // MouseDown carries no position; listeners of OnStart do receive it.
  ForEachSubscriber([](IControllable& s) { s.MouseDown(); });
  OnStart.Invoke(p);
}
void InputController::SendStationary(float held, bool dragged) {
  ForEachSubscriber([&](IControllable& s) { s.MouseStationary(held, dragged); });
  OnStationary.Invoke(held, dragged);
}
void InputController::SendHoldTrigger() {
  ForEachSubscriber([](IControllable& s) { s.HoldTrigger(); });
  OnHoldTrigger.Invoke();
}
void InputController::SendHold(float held, bool dragged) {
  ForEachSubscriber([&](IControllable& s) { s.Hold(held, dragged); });
  OnHold.Invoke(held, dragged);
}
void InputController::SendDrag(const DragEventData& sample, bool isHeld) {
  ForEachSubscriber([&](IControllable& s) { s.Drag(sample, isHeld); });
  OnDrag.Invoke(sample, isHeld);
}
void InputController::SendHoldRelease(float held) {
  ForEachSubscriber([&](IControllable& s) { s.HoldRelease(held); });
  OnHoldRelease.Invoke(held);
}
void InputController::SendEnd(Engine::Vector2 p) {
  ForEachSubscriber([&](IControllable& s) { s.MouseUp(p); });
  OnEnd.Invoke(p);
}
void InputController::SendSwipe(float angle) {
  ForEachSubscriber([&](IControllable& s) { s.Swipe(angle); });
  OnSwipe.Invoke(angle);
}
void InputController::SendTap() {
  ForEachSubscriber([](IControllable& s) { s.Tap(); });
  OnTap.Invoke();
}
void InputController::SendJoyDrag(Engine::Vector2 stick, bool isHeld) {
  ForEachSubscriber([&](IControllable& s) { s.JoyDrag(stick, isHeld); });
  OnJoyDrag.Invoke(stick, isHeld);
}

// Applies the area flag and nothing else; EnableOldTouchMode is not consulted on this path.
void InputController::FireEvent(InputEventType ev, const GamePlay::ObjectParams& paramArray) {
  if (isCurrentInputStartInArea) _FireEvent(ev, paramArray);
}

// Unpacks the untyped list by position, without any gate. OnHold, for example, expects the held
// time at 0 and the dragged flag at 1.
void InputController::_FireEvent(InputEventType ev, const GamePlay::ObjectParams& p) {
  switch (ev) {
    case InputEventType::OnStart: SendStart(ParamVector2(p, 0)); break;
    case InputEventType::OnStartUI: OnStartUI.Invoke(ParamVector2(p, 0)); break;
    case InputEventType::OnStationary: SendStationary(GamePlay::ParamFloat(p, 0, 0), ParamBool(p, 1)); break;
    case InputEventType::OnHoldTrigger: SendHoldTrigger(); break;
    case InputEventType::OnHold: SendHold(GamePlay::ParamFloat(p, 0, 0), ParamBool(p, 1)); break;
    case InputEventType::OnDrag:
      EditorDebug::LogWarning("[InputController] a drag is fired with its sample (FireDrag); ignored");
      break;
    case InputEventType::OnHoldRelease: SendHoldRelease(GamePlay::ParamFloat(p, 0, 0)); break;
    case InputEventType::OnEnd: SendEnd(ParamVector2(p, 0)); break;
    case InputEventType::OnSwipe: SendSwipe(GamePlay::ParamFloat(p, 0, 0)); break;
    case InputEventType::OnTap: SendTap(); break;
    case InputEventType::OnJoyDrag: SendJoyDrag(ParamVector2(p, 0), ParamBool(p, 1)); break;
  }
}

void InputController::FireDrag(const DragEventData& sample, bool isHeld) {
  if (isCurrentInputStartInArea) SendDrag(sample, isHeld);
}

// Not tied to the input area, so mapped gamepad buttons work wherever the last touch began.
void InputController::FireEvent(const InputActionConfiguration& configuration, const GamePlay::ObjectParams& paramArray) {
  ForEachSubscriber([&](IControllable& s) { s.TriggerInputEvent(configuration, paramArray); });
}

// ------------------------------------------------------------------ input area

void InputController::CreateInputArea(Engine::Button* button) {
  inputEnableArea = button;
  buttonEvent = nullptr;
  if (!button) return;
  Engine::GameObject* go = button->gameObject();
  // Reuses a checker already on the object, so repeated calls with the same button do not stack
  // components.
  ButtonEventChecker* checker = go->GetComponent<ButtonEventChecker>();
  if (!checker) checker = go->AddComponent<ButtonEventChecker>();
  buttonEvent = checker;
}

void InputController::RemoveInputArea() {
  inputEnableArea = nullptr;
  buttonEvent = nullptr;
}

// Without an area the whole screen counts as inside.
bool InputController::IsInInputArea() const { return !buttonEvent || buttonEvent->HoveredThisFrame(); }

// With EnableOldTouchMode off, drags still pass while start, stationary, hold and swipe events are
// held back. Taps and ends do not come through here; their callers test just the area flag.
bool InputController::TouchGate(InputEventType ev) const {
  return isCurrentInputStartInArea && (ev == InputEventType::OnDrag || EnableOldTouchMode);
}

// ------------------------------------------------------------------ the frame

void InputController::Update() {
  if (skipUpdate) return;
  if (Engine::Input::gamepad()) {
    UpdateGamepadButtons();
    UpdateGamepadStick();
  }
  // Tested again because a gamepad handler may have set it a moment ago.
  if (!skipUpdate) UpdateTouches();
}

void InputController::UpdateGamepadButtons() {
  const Engine::Gamepad* pad = Engine::Input::gamepad();
  const float dt = Engine::Time::unscaledDeltaTime();
  const GamePlay::ObjectParams none;
  for (const JoyInputEventMapping& mapping : joyInputEventMappings) {
    const auto b = static_cast<size_t>(mapping.gamepadButton);
    if (b >= buttonHoldTimes_.size()) continue;
    if (pad->WasPressedThisFrame(mapping.gamepadButton)) {
      LastInputMethod = InputMethod::Gamepad;
      buttonsPressed_.set(b);
      buttonHoldTimes_[b] = 0;
      FireEvent(MakeConfiguration(mapping.inputFunction, TriggerType::Down), none);
    }
    if (pad->IsPressed(mapping.gamepadButton)) {
      buttonHoldTimes_[b] += dt;
      // The held bit makes Hold fire once per press. With a threshold of 0.5 s, a press of 0.3 s
      // sends Down, Up and Tap; one of 0.8 s sends Down, Hold and Up.
      if (buttonHoldTimes_[b] >= holdTimeThreshold && !buttonsHeld_[b]) {
        buttonsHeld_.set(b);
        FireEvent(MakeConfiguration(mapping.inputFunction, TriggerType::Hold), {buttonHoldTimes_[b]});
      }
    }
    // The second test catches a release whose own frame was not processed, for instance while
    // skipUpdate was set.
    if (pad->WasReleasedThisFrame(mapping.gamepadButton) || (buttonsPressed_[b] && !pad->IsPressed(mapping.gamepadButton))) {
      // The time is copied and the state cleared before the handlers run; Up and Tap both need the
      // old value.
      const float t = buttonHoldTimes_[b];
      buttonsPressed_.reset(b);
      buttonsHeld_.reset(b);
      buttonHoldTimes_[b] = 0;
      FireEvent(MakeConfiguration(mapping.inputFunction, TriggerType::Up), {t});
      if (t < holdTimeThreshold) FireEvent(MakeConfiguration(mapping.inputFunction, TriggerType::Tap), none);
    }
  }
}

void InputController::UpdateGamepadStick() {
  const Engine::Gamepad* pad = Engine::Input::gamepad();
  // Button handlers have run since Update checked the pad, so it is fetched and tested anew.
  if (!pad) return;
  const Engine::Vector2 v = pad->leftStick();
  // Compares squared lengths, so the dead zone is a deflection of 0.1: (0.06, 0.06) gives 0.0072
  // and is ignored, (0.1, 0.05) gives 0.0125 and counts.
  if (v.x * v.x + v.y * v.y > 0.01f) {
    LastInputMethod = InputMethod::Gamepad;
    if (!joystickDragging) {
      joystickDragging = true;
      joystickHoldTime = 0;
      // A stick has no screen position to test, so it always counts as inside the area.
      isCurrentInputStartInArea = true;
      joystickStartPos = joystickLastPos = Engine::Vector2();
      FireEvent(InputEventType::OnStart, {Engine::Vector3(joystickStartPos.x, joystickStartPos.y, 0)});
    }
    joystickHoldTime += Engine::Time::unscaledDeltaTime();
    if (isCurrentInputStartInArea) {
      SendJoyDrag(v, joystickHoldTime >= holdTimeThreshold);
      OnMove.Invoke(v);
    }
    // Scales the deflection to pixels for the later end event: full right at 1920x1080 becomes
    // about (551, 0).
    joystickLastPos = v * (ScreenDiagonalLength() * 0.25f);
    return;
  }
  // Back inside the dead zone, the gesture ends once; the zero OnMove tells listeners that
  // movement has stopped.
  if (!joystickDragging) return;
  if (isCurrentInputStartInArea) {
    SendEnd(joystickLastPos);
    OnMove.Invoke(Engine::Vector2());
  }
  joystickDragging = false;
  joystickHoldTime = 0;
  joystickStartPos = joystickLastPos = Engine::Vector2();
}

// The first pass adds or advances a record per finger and sends the running events; the second
// retires fingers that have ended or vanished and decides between swipe and tap.
void InputController::UpdateTouches() {
  const float dt = Engine::Time::unscaledDeltaTime();
  for (const Engine::Touch& touch : Engine::Input::touches()) {
    LastInputMethod = InputMethod::Touch;
    const Engine::Vector2 pos = ToCenterBasePos(touch.position);
    auto it = std::find_if(activeTouches_.begin(), activeTouches_.end(),
                           [&](const TouchState& t) { return t.touchId == touch.touchId; });
    if (it == activeTouches_.end()) {
      // Fingers beyond the cap are ignored, but one still down when a record frees up starts then
      // as new.
      if (activeTouches_.size() >= kMaxTouches) continue;
      TouchState t;
      t.touchId = touch.touchId;
      t.isRecording = true;
      t.startPosition = t.lastPosition = t.currentPosition = pos;
      // Takes the lowest free slot, giving each finger its own drag sample so that simultaneous
      // drags do not overwrite one another.
      for (size_t slot = 0; slot < kMaxTouches; ++slot)
        if (!samplesInUse_[slot]) {
          samplesInUse_.set(slot);
          t.sampleSlot = static_cast<int>(slot);
          break;
        }
      activeTouches_.push_back(t);
      // Tested when a finger lands, not as it moves: a drag that leaves the area keeps going, and
      // a second finger's result replaces the first's.
      isCurrentInputStartInArea = IsInInputArea();
      if (TouchGate(InputEventType::OnStart)) SendStart(pos);
      if (!Engine::Input::enhancedTouchEnabled()) return;  // a handler switched touches off
      if (!EnableOldTouchMode && isCurrentInputStartInArea) OnStartUI.Invoke(pos);
      if (!Engine::Input::enhancedTouchEnabled()) return;
      continue;
    }
    // Handlers may add fingers' records only here, so `it` stays valid: take its index.
    const size_t index = static_cast<size_t>(it - activeTouches_.begin());
    auto state = [&]() -> TouchState& { return activeTouches_[index]; };
    // A handler that disabled the controller dropped the records and the touch list.
    auto gone = [&] { return index >= activeTouches_.size() || !Engine::Input::enhancedTouchEnabled(); };
    state().holdTime += dt;
    if (TouchGate(InputEventType::OnStationary)) SendStationary(state().holdTime, state().isDragged);
    if (gone()) return;
    TouchState& t = state();
    // Shifts the samples by one step: after x positions 0, 10 and 30, last is 10, current 30 and
    // delta 20. Swipe distance and the end event later use lastPosition.
    t.lastPosition = t.currentPosition;
    t.currentPosition = pos;
    t.deltaPosition = t.currentPosition - t.lastPosition;
    t.angleFromStart = GetInputAngle(t.startPosition, t.currentPosition, true);
    t.distanceFromStart = (t.startPosition - t.currentPosition).magnitude();
    if (t.holdTime >= holdTimeThreshold) {
      // Sent once, and not at all to a finger that was already dragging before the threshold. It
      // must precede the line that sets isHeld, while Hold repeats every frame after it.
      if (!t.isHeld && !t.isDragged && TouchGate(InputEventType::OnHoldTrigger)) SendHoldTrigger();
      if (gone()) return;
      if (TouchGate(InputEventType::OnHold)) SendHold(state().holdTime, state().isDragged);
      if (gone()) return;
      state().isHeld = true;
    }
    // Latched: a finger that returns to its start still counts as dragged. Coming after the hold
    // step, it lets a finger that crosses both limits in one frame still trigger the hold.
    if (DiagonalFraction(state().distanceFromStart) > dragThreshold) state().isDragged = true;
    const DragEventData* sample = nullptr;
    // The sample is built only when somebody would receive it; otherwise the debug text omits the
    // direction.
    if (state().isDragged && (SubscriberCount() > 0 || !OnDrag.Empty())) {
      const TouchState& s = state();
      DragEventData& d = samples_[static_cast<size_t>(s.sampleSlot)];
      d = DragEventData{s.currentPosition, touch.position, s.deltaPosition, s.angleFromStart, s.distanceFromStart,
                        s.holdTime};
      sample = &d;
      if (isCurrentInputStartInArea) SendDrag(d, s.isHeld);
      if (gone()) return;
    }
    if (debugLabel && state().touchId == 0) ShowDebug(state(), sample);
  }

  // Second pass: fingers that are over.
  for (size_t i = 0; i < activeTouches_.size();) {
    // Read again for every record, because the handlers called below can change the touch state.
    const auto touches = Engine::Input::touches();
    const int id = activeTouches_[i].touchId;
    const bool live = std::any_of(touches.begin(), touches.end(),
                                  [id](const Engine::Touch& t) { return t.touchId == id && !t.isOver(); });
    if (live) {
      ++i;
      continue;
    }
    // Copied and erased before any handler runs, so one that clears the records cannot invalidate
    // t. The next record slides into i, which is therefore not advanced.
    const TouchState t = activeTouches_[i];
    activeTouches_.erase(activeTouches_.begin() + static_cast<std::ptrdiff_t>(i));
    if (t.sampleSlot >= 0 && static_cast<size_t>(t.sampleSlot) < kMaxTouches) samplesInUse_.reset(static_cast<size_t>(t.sampleSlot));
    if (!t.isRecording) continue;
    // The closing order is hold release, then swipe or tap, then end.
    if (t.isHeld && TouchGate(InputEventType::OnHoldRelease)) SendHoldRelease(t.holdTime);
    // A finger held past the threshold gives neither swipe nor tap. With a swipe threshold of 0.05
    // and a 2203 pixel diagonal, a short touch must cover more than about 110 pixels to be a
    // swipe.
    if (t.holdTime < holdTimeThreshold) {
      if (DiagonalFraction((t.startPosition - t.lastPosition).magnitude()) > swipeThreshold) {
        if (TouchGate(InputEventType::OnSwipe)) SendSwipe(t.angleFromStart);
      } else if (isCurrentInputStartInArea) {
        SendTap();
      }
    }
    if (isCurrentInputStartInArea) SendEnd(t.lastPosition);
  }
}

// Expects debugLabel to be set, which the caller checks. The text buffer is a member so its
// capacity is reused from frame to frame.
void InputController::ShowDebug(const TouchState& t, const DragEventData* sample) {
  char line[96];
  debugText_.clear();
  std::snprintf(line, sizeof line, "startPosition: %g, %g", t.startPosition.x, t.startPosition.y);
  debugText_ += line;
  std::snprintf(line, sizeof line, "\ncurrent x: %g, y: %g", t.currentPosition.x, t.currentPosition.y);
  debugText_ += line;
  std::snprintf(line, sizeof line, "\ndelta x: %g, y: %g", t.deltaPosition.x, t.deltaPosition.y);
  debugText_ += line;
  if (sample) {
    const Engine::Vector2 dir = sample->GetAngleXY_Coordinate();
    std::snprintf(line, sizeof line, "\n%g, %g", dir.x, dir.y);
    debugText_ += line;
  }
  std::snprintf(line, sizeof line, "\n%g", t.angleFromStart);
  debugText_ += line;
  debugLabel->SetText(debugText_);
}

}  // namespace Ravik::InputSystem
