#pragma once
#include <array>
#include <bitset>
#include <cstddef>
#include <string>
#include <vector>

#include "combat/Input/InputTypes.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace Engine {
class Button;
class EventSystem;
class GameObject;
class Text;
}  // namespace Engine

namespace Ravik {
class ButtonEventChecker;
}

namespace Ravik::InputSystem {

// The one gesture recogniser: each frame it reads the input layer's touches and the current
// gamepad, recognises start, stationary, hold, drag, release, swipe, tap, stick drags and the
// mapped gamepad buttons, and tells the registered subscribers first, then the listener lists.
//
// Subscribers are walked over a snapshot: one removed meanwhile is skipped, one added hears the
// next gesture. Listener lists behave the same way.
class InputController : public Engine::Component {
 public:
  using Extends = Engine::Extends<InputController, Engine::Component>;
  using DragEventData = InputSystem::DragEventData;
  using Token = Engine::Event<>::Token;

  // The record of one finger.
  struct TouchState {
    int touchId = 0;
    bool isRecording = false;
    Engine::Vector2 startPosition, lastPosition, deltaPosition, currentPosition;
    float angleFromStart = 0, distanceFromStart = 0;
    bool isDragged = false, isHeld = false;
    float holdTime = 0;
    int sampleSlot = 0;  // the drag sample this finger reuses
  };

  static InputMethod LastInputMethod;
  static bool EnableOldTouchMode;
  static constexpr std::size_t kMaxTouches = 32;

  float holdTimeThreshold = 0.2f;
  float dragThreshold = 0.02f;
  float swipeThreshold = 0.05f;
  Engine::Ref<Engine::Button> inputEnableArea;
  Engine::Ref<ButtonEventChecker> buttonEvent;
  bool skipUpdate = false;
  bool isCurrentInputStartInArea = false;
  Engine::Ref<Engine::Text> debugLabel;
  std::vector<JoyInputEventMapping> joyInputEventMappings;
  bool joystickDragging = false;
  Engine::Vector2 joystickStartPos, joystickLastPos;
  float joystickHoldTime = 0;
  Engine::Event<Engine::Vector2> OnMove;

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("holdTimeThreshold", holdTimeThreshold);
    v("dragThreshold", dragThreshold);
    v("swipeThreshold", swipeThreshold);
    v("debugLabel", debugLabel);
    v("joyInputEventMappings", joyInputEventMappings);
  }

  InputController();
  ~InputController() override;

  static InputController* GetInstance();
  float ScreenDiagonalLength();
  Engine::GameObject* currentSelectedGameObject() const;

  void RegisterInterface(IControllable* subscriber);
  void UnregisterInterface(IControllable* subscriber);
  void ClearAllInterface();
  std::size_t SubscriberCount() const;
  bool IsRegistered(const IControllable* subscriber) const;

#define KORVANE_INPUT_LIST(Kind, ...)                                                         \
  Token AddListener_##Kind(std::function<void(__VA_ARGS__)> action) { return Kind.Subscribe(std::move(action)); } \
  void RemoveListener_##Kind(Token token) { Kind.Unsubscribe(token); }                      \
  void ClearAllListener_##Kind() { Kind.Clear(); }                                           \
  Engine::Event<__VA_ARGS__> Kind;
  KORVANE_INPUT_LIST(OnStart, Engine::Vector2)
  KORVANE_INPUT_LIST(OnStartUI, Engine::Vector2)
  KORVANE_INPUT_LIST(OnStationary, float, bool)
  KORVANE_INPUT_LIST(OnHoldTrigger)
  KORVANE_INPUT_LIST(OnHold, float, bool)
  KORVANE_INPUT_LIST(OnDrag, const DragEventData&, bool)
  KORVANE_INPUT_LIST(OnHoldRelease, float)
  KORVANE_INPUT_LIST(OnEnd, Engine::Vector2)
  KORVANE_INPUT_LIST(OnSwipe, float)
  KORVANE_INPUT_LIST(OnTap)
  KORVANE_INPUT_LIST(OnJoyDrag, Engine::Vector2, bool)
#undef KORVANE_INPUT_LIST

  // Dispatches one gesture kind when the current input began in the input area. Parameters as
  // the lists take them: positions and sticks as a Vector3 (x, y), times as floats, flags as
  // bools. A drag needs its sample and goes through FireDrag.
  void FireEvent(InputEventType ev, const GamePlay::ObjectParams& paramArray);
  void _FireEvent(InputEventType ev, const GamePlay::ObjectParams& paramArray);
  void FireDrag(const DragEventData& sample, bool isHeld);
  // TriggerInputEvent on every subscriber; no area or mode check.
  void FireEvent(const InputActionConfiguration& configuration, const GamePlay::ObjectParams& paramArray);
  void _FireEvent(const InputActionConfiguration& configuration, const GamePlay::ObjectParams& paramArray) {
    FireEvent(configuration, paramArray);
  }
  static InputActionConfiguration InputFunctionToInputActionConfiguration(InputFunction f, TriggerType t) {
    return MakeConfiguration(f, t);
  }

  // The button becomes the input area (its hover checker taken, or added).
  void CreateInputArea(Engine::Button* button);
  void RemoveInputArea();
  bool IsInInputArea() const;

  // Stops all recognition until ResumeInput.
  void PauseInput() { skipUpdate = true; }
  void ResumeInput() { skipUpdate = false; }

  static Engine::Vector2 ToCenterBasePos(Engine::Vector2 p);
  static float GetInputAngle(Engine::Vector2 startPos, Engine::Vector2 endPos, bool fullClock);
  static Engine::Vector2 GetDirectionFronAngle(float angle);

  const std::vector<TouchState>& activeTouches() const { return activeTouches_; }

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  template <class F>
  void ForEachSubscriber(F&& call);
  bool TouchGate(InputEventType ev) const;
  float DiagonalFraction(float pixels);
  void UpdateGamepadButtons();
  void UpdateGamepadStick();
  void UpdateTouches();
  void ShowDebug(const TouchState& t, const DragEventData* sample);
  // One kind with its subscriber call, no gate.
  void SendStart(Engine::Vector2 p);
  void SendStationary(float held, bool dragged);
  void SendHoldTrigger();
  void SendHold(float held, bool dragged);
  void SendDrag(const DragEventData& sample, bool isHeld);
  void SendHoldRelease(float held);
  void SendEnd(Engine::Vector2 p);
  void SendSwipe(float angle);
  void SendTap();
  void SendJoyDrag(Engine::Vector2 stick, bool isHeld);

  Engine::Ref<Engine::EventSystem> eventSystem_;
  float screenDiagonalLength_ = 0;
  bool warnedDiagonal_ = false;
  std::vector<IControllable*> subscriberList_;
  int walking_ = 0;
  bool subscribersDirty_ = false;
  std::vector<TouchState> activeTouches_;
  std::array<DragEventData, kMaxTouches> samples_{};
  std::bitset<kMaxTouches> samplesInUse_;
  std::array<float, Engine::kGamepadButtonCount> buttonHoldTimes_{};
  std::bitset<Engine::kGamepadButtonCount> buttonsPressed_, buttonsHeld_;
  std::string debugText_;
};

}  // namespace Ravik::InputSystem
