#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/input/InputTypes.h"
#include "engine/math/Vector.h"

namespace Engine {

// One thing a device did. Positions are pixels from the screen's bottom left.
struct InputEvent {
  enum class Kind : std::uint8_t {
    TouchDown,
    TouchMove,
    TouchUp,
    TouchCancel,
    MouseMove,  // the pointer's position
    MouseDown,  // at the pointer's position
    MouseUp,
    KeyDown,
    KeyUp,
    GamepadConnected,
    GamepadDisconnected,
    GamepadButtonDown,
    GamepadButtonUp,
    GamepadAxis,  // the axis's new value
    MouseScroll,  // wheel steps in `position` (x sideways, y up/away from the user)
  };

  Kind kind = Kind::TouchDown;
  int code = 0;  // touch id (0 or more), mouse button, key, gamepad button or axis
  Vector2 position;
  float value = 0.0f;

  bool isTouch() const { return kind <= Kind::TouchCancel; }

  static InputEvent Touch(Kind kind, int id, Vector2 position = {}) { return {kind, id, position, 0.0f}; }
  static InputEvent MouseMove(Vector2 position) { return {Kind::MouseMove, 0, position, 0.0f}; }
  static InputEvent Mouse(Kind kind, MouseButton b) { return {kind, static_cast<int>(b), {}, 0.0f}; }
  static InputEvent MouseScroll(Vector2 delta) { return {Kind::MouseScroll, 0, delta, 0.0f}; }
  static InputEvent Key(Kind kind, KeyCode k) { return {kind, static_cast<int>(k), {}, 0.0f}; }
  static InputEvent Button(Kind kind, GamepadButton b) { return {kind, static_cast<int>(b), {}, 0.0f}; }
  static InputEvent Axis(GamepadAxis a, float value) {
    return {Kind::GamepadAxis, static_cast<int>(a), {}, value};
  }
  static InputEvent Gamepad(bool connected) {
    return {connected ? Kind::GamepadConnected : Kind::GamepadDisconnected, 0, {}, 0.0f};
  }
};

// Where the input layer's events come from: a script in tests, nothing headless, the desktop
// window's event pump later. Polled once per frame by the input system.
class InputSource {
 public:
  virtual ~InputSource() = default;
  // Appends what happened since the previous poll, oldest first.
  virtual void Poll(std::vector<InputEvent>& events) = 0;
};

class NullInputSource final : public InputSource {
 public:
  void Poll(std::vector<InputEvent>&) override {}
};

// Two sources as one: the first's events, then the second's (a script and the window's devices).
class MergedInputSource final : public InputSource {
 public:
  MergedInputSource(std::unique_ptr<InputSource> first, std::unique_ptr<InputSource> second)
      : first_(std::move(first)), second_(std::move(second)) {}
  void Poll(std::vector<InputEvent>& events) override {
    if (first_) first_->Poll(events);
    if (second_) second_->Poll(events);
  }
  InputSource* first() const { return first_.get(); }
  InputSource* second() const { return second_.get(); }

 private:
  std::unique_ptr<InputSource> first_, second_;
};

}  // namespace Engine
