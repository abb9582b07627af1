#pragma once
#include <array>
#include <bitset>
#include <cstddef>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/InputSource.h"
#include "engine/input/InputTypes.h"
#include "engine/math/Vector.h"

namespace Engine {

// Held buttons and the ones that went down or up in this frame.
template <std::size_t N>
class ButtonStates {
 public:
  bool held(int i) const { return held_[i]; }
  bool down(int i) const { return down_[i]; }
  bool up(int i) const { return up_[i]; }
  // False when it was held already (a repeat).
  bool Press(int i) {
    if (held_[i]) return false;
    held_.set(i);
    down_.set(i);
    return true;
  }
  bool Release(int i) {
    if (!held_[i]) return false;
    held_.reset(i);
    up_.set(i);
    return true;
  }
  void BeginFrame() {
    down_.reset();
    up_.reset();
  }
  void Clear() { *this = {}; }

 private:
  std::bitset<N> held_, down_, up_;
};

// The current gamepad as of this frame's poll.
class Gamepad {
 public:
  // Sticks -1..1 (y up), triggers 0..1; a value that is not finite reads 0.
  float Axis(GamepadAxis axis) const;
  // Centred when either axis is not finite.
  Vector2 leftStick() const { return Stick(GamepadAxis::LeftX, GamepadAxis::LeftY); }
  Vector2 rightStick() const { return Stick(GamepadAxis::RightX, GamepadAxis::RightY); }

  bool IsPressed(GamepadButton b) const { return buttons_.held(static_cast<int>(b)); }
  bool WasPressedThisFrame(GamepadButton b) const { return buttons_.down(static_cast<int>(b)); }
  bool WasReleasedThisFrame(GamepadButton b) const { return buttons_.up(static_cast<int>(b)); }

 private:
  friend class InputSystem;
  Vector2 Stick(GamepadAxis x, GamepadAxis y) const;

  ButtonStates<kGamepadButtonCount> buttons_;
  std::array<float, kGamepadAxisCount> axes_{};
};

// The input layer of one world: polls its source once per frame before Update (unscaled: it
// runs at any time scale) and keeps this frame's touches, mouse, keys and gamepad.
//
// Touches come from the source's fingers and, while `mouseAsTouch` is on, from the left mouse
// button (id kMouseTouchId). The touch list is empty while enhanced touch is off (its start
// state; the input controller switches it on). Each id shows at most once per frame: events
// for a touch that already ended in this frame wait for the next one.
class InputSystem : public WorldSystem {
 public:
  static constexpr int kMouseTouchId = -1;
  static constexpr int kMaxTouches = 32;
  static constexpr std::size_t kMaxPendingEvents = 4096;

  InputSystem();
  ~InputSystem() override;

  // The system of the current world; made (with a null source) when missing if `create`.
  static InputSystem* Current(bool create = true);
  static InputSystem& Install(World& world);

  // Replaces the source; everything held or touching is forgotten (the switches stay).
  template <class T>
  T& SetSource(std::unique_ptr<T> source) {
    T& raw = *source;
    ReplaceSource(std::move(source));
    return raw;
  }
  InputSource& source() const { return *source_; }

  void PreUpdate() override { Poll(); }

  // Touches; the list stays valid until the next poll or switch.
  std::span<const Touch> touches() const { return touches_; }
  const Touch* FindTouch(int touchId) const;
  bool enhancedTouchEnabled() const { return enhancedTouch_; }
  // Off drops every touch at once (no end is reported).
  void SetEnhancedTouchEnabled(bool enabled);
  bool mouseAsTouch() const { return mouseAsTouch_; }
  // Off cancels the mouse's touch in the next frame.
  void SetMouseAsTouch(bool enabled);

  // Mouse.
  Vector2 mousePosition() const { return mousePosition_; }
  bool GetMouseButton(MouseButton b) const { return mouseButtons_.held(static_cast<int>(b)); }
  bool GetMouseButtonDown(MouseButton b) const { return mouseButtons_.down(static_cast<int>(b)); }
  bool GetMouseButtonUp(MouseButton b) const { return mouseButtons_.up(static_cast<int>(b)); }
  // The wheel's steps this frame (summed; zero when it did not turn).
  Vector2 mouseScrollDelta() const { return mouseScroll_; }

  // Keyboard.
  bool GetKey(KeyCode k) const { return keys_.held(static_cast<int>(k)); }
  bool GetKeyDown(KeyCode k) const { return keys_.down(static_cast<int>(k)); }
  bool GetKeyUp(KeyCode k) const { return keys_.up(static_cast<int>(k)); }

  // The current gamepad; null when none is connected. A gamepad that sends input is connected.
  const Gamepad* gamepad() const { return gamepadConnected_ ? &gamepad_ : nullptr; }

 private:
  struct TouchRecord {
    Touch touch;
    Vector2 framePosition;  // at the end of the previous frame
    bool began = false, moved = false, ended = false, canceled = false;
    bool over() const { return ended || canceled; }
  };

  void Poll();
  void ReplaceSource(std::unique_ptr<InputSource> source);
  void BeginFrame();
  void Apply(const InputEvent& e);
  void ApplyTouch(const InputEvent& e);
  void ApplyMouse(const InputEvent& e);
  void ApplyGamepad(const InputEvent& e);
  void Finish();
  void ClearState();
  bool Admit(const InputEvent& e) const;  // a source's event that can be applied
  TouchRecord* FindRecord(int touchId);

  std::unique_ptr<InputSource> source_;
  std::vector<InputEvent> pending_;  // this frame's events, then what waits for the next
  std::vector<InputEvent> carried_;
  std::vector<TouchRecord> records_;  // in the order they began
  std::vector<Touch> touches_;
  bool enhancedTouch_ = false;
  bool mouseAsTouch_ = true;
  Vector2 mousePosition_;
  Vector2 mouseScroll_;
  ButtonStates<kMouseButtonCount> mouseButtons_;
  ButtonStates<kKeyCount> keys_;
  Gamepad gamepad_;
  bool gamepadConnected_ = false;
};

// Shorthands on the current world's input system. Reads without one give nothing held.
class Input {
 public:
  static std::span<const Touch> touches();
  static int touchCount() { return static_cast<int>(touches().size()); }
  static bool enhancedTouchEnabled();
  static void SetEnhancedTouchEnabled(bool enabled);
  static Vector2 mousePosition();
  static Vector2 mouseScrollDelta();
  static bool GetMouseButton(MouseButton b);
  static bool GetMouseButtonDown(MouseButton b);
  static bool GetMouseButtonUp(MouseButton b);
  static bool GetKey(KeyCode k);
  static bool GetKeyDown(KeyCode k);
  static bool GetKeyUp(KeyCode k);
  static const Gamepad* gamepad();
};

}  // namespace Engine
