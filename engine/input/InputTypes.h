/*
 * Defines the values in which input is described: one touch as it stands in a frame, and the enums
 * for buttons, axes and keys. The enumerators double as indexes, since InputSystem casts them to
 * int to reach the bits in ButtonStates and the gamepad's axis array, both sized by the count
 * constants here. The name tables serve the other direction, where a script's text has to become
 * an enumerator. An enum, its count and its table therefore change together.
 */
#pragma once
#include <cstdint>
#include <iterator>
#include <string_view>
#include <utility>

#include "engine/core/EnumNames.h"
#include "engine/math/Vector.h"

namespace Engine {

// Ended and Canceled close a touch; the other three describe one that is still down.
enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended, Canceled };

// One finger in this frame's touch list. Positions are pixels from the screen's bottom left.
// A touch that began and ended between two frames shows once, Ended.
struct Touch {
  // The touch made from the mouse carries InputSystem::kMouseTouchId, which is -1, so a negative
  // id is a real touch and not a missing one.
  int touchId = 0;
  Vector2 position;
  Vector2 delta;          // since the previous frame (since its start for a new touch)
  Vector2 startPosition;  // where it went down
  TouchPhase phase = TouchPhase::Began;

  // Both endings count, so code that lets go of a touch on this test also lets go when it was
  // canceled.
  bool isOver() const { return phase == TouchPhase::Ended || phase == TouchPhase::Canceled; }
};

enum class MouseButton : std::uint8_t { Left, Right, Middle };
// Sizes the mouse's ButtonStates. Its std::bitset does not check the index in held_[i], so the
// enumerators must stay below this count.
inline constexpr int kMouseButtonCount = 3;

// The game-controller layout: a south/east/west/north face (A, B, X, Y), shoulders, sticks,
// d-pad and the extras. The order and the names match SDL2's game-controller mapping.
enum class GamepadButton : std::uint8_t {
  A,
  B,
  X,
  Y,
  Back,
  Guide,
  Start,
  // LeftStick and RightStick are the clicks of the sticks; their tilt is read through GamepadAxis.
  LeftStick,
  RightStick,
  LeftShoulder,
  RightShoulder,
  DPadUp,
  DPadDown,
  DPadLeft,
  DPadRight,
  Misc1,
  Paddle1,
  Paddle2,
  Paddle3,
  Paddle4,
  Touchpad,
};
// One more than the last enumerator: A is 0 and Touchpad is 20.
inline constexpr int kGamepadButtonCount = 21;

// Sticks read -1..1 with y up (pushed away from the player is positive); triggers 0..1.
enum class GamepadAxis : std::uint8_t { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight };
inline constexpr int kGamepadAxisCount = 6;

// Values follow from position alone, so a key inserted in the middle shifts the number of every
// key after it.
enum class KeyCode : std::uint8_t {
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Space, Return, Escape, Tab, Backspace, Delete,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  KeypadPlus, KeypadMinus,
};
// 26 letters, 10 digits, 6 keys from Space to Delete, 4 arrows, 6 modifiers, 12 function keys and
// 2 keypad keys make 66.
inline constexpr int kKeyCount = 66;

template <>
struct EnumNames<TouchPhase> {
  using E = TouchPhase;
  static constexpr std::pair<E, std::string_view> entries[] = {{E::Began, "Began"},
                                                              {E::Moved, "Moved"},
                                                              {E::Stationary, "Stationary"},
                                                              {E::Ended, "Ended"},
                                                              {E::Canceled, "Canceled"}};
};

template <>
struct EnumNames<MouseButton> {
  using E = MouseButton;
  // Scripts write these strings, as in "down": ["left"], so a changed spelling breaks the scripts
  // that use it.
  static constexpr std::pair<E, std::string_view> entries[] = {
      {E::Left, "left"}, {E::Right, "right"}, {E::Middle, "middle"}};
};

template <>
struct EnumNames<GamepadButton> {
  using E = GamepadButton;
  // The strings are not simply the enumerators in lower case: DPadUp is "dpup".
  static constexpr std::pair<E, std::string_view> entries[] = {
      {E::A, "a"},
      {E::B, "b"},
      {E::X, "x"},
      {E::Y, "y"},
      {E::Back, "back"},
      {E::Guide, "guide"},
      {E::Start, "start"},
      {E::LeftStick, "leftstick"},
      {E::RightStick, "rightstick"},
      {E::LeftShoulder, "leftshoulder"},
      {E::RightShoulder, "rightshoulder"},
      {E::DPadUp, "dpup"},
      {E::DPadDown, "dpdown"},
      {E::DPadLeft, "dpleft"},
      {E::DPadRight, "dpright"},
      {E::Misc1, "misc1"},
      {E::Paddle1, "paddle1"},
      {E::Paddle2, "paddle2"},
      {E::Paddle3, "paddle3"},
      {E::Paddle4, "paddle4"},
      {E::Touchpad, "touchpad"},
  };
};

template <>
struct EnumNames<GamepadAxis> {
  using E = GamepadAxis;
  // The triggers swap their words: TriggerLeft is "lefttrigger".
  static constexpr std::pair<E, std::string_view> entries[] = {
      {E::LeftX, "leftx"},   {E::LeftY, "lefty"},
      {E::RightX, "rightx"}, {E::RightY, "righty"},
      {E::TriggerLeft, "lefttrigger"}, {E::TriggerRight, "righttrigger"}};
};

template <>
struct EnumNames<KeyCode> {
  using E = KeyCode;
  // A digit key is named by its character as a string; a script's key list takes "0" for Alpha0
  // but refuses the JSON number 0.
  static constexpr std::pair<E, std::string_view> entries[] = {
      {E::A, "a"}, {E::B, "b"}, {E::C, "c"}, {E::D, "d"}, {E::E, "e"}, {E::F, "f"},
      {E::G, "g"}, {E::H, "h"}, {E::I, "i"}, {E::J, "j"}, {E::K, "k"}, {E::L, "l"},
      {E::M, "m"}, {E::N, "n"}, {E::O, "o"}, {E::P, "p"}, {E::Q, "q"}, {E::R, "r"},
      {E::S, "s"}, {E::T, "t"}, {E::U, "u"}, {E::V, "v"}, {E::W, "w"}, {E::X, "x"},
      {E::Y, "y"}, {E::Z, "z"},
      {E::Alpha0, "0"}, {E::Alpha1, "1"}, {E::Alpha2, "2"}, {E::Alpha3, "3"}, {E::Alpha4, "4"},
      {E::Alpha5, "5"}, {E::Alpha6, "6"}, {E::Alpha7, "7"}, {E::Alpha8, "8"}, {E::Alpha9, "9"},
      {E::Space, "space"}, {E::Return, "return"}, {E::Escape, "escape"}, {E::Tab, "tab"},
      {E::Backspace, "backspace"}, {E::Delete, "delete"},
      {E::UpArrow, "up"}, {E::DownArrow, "down"}, {E::LeftArrow, "left"}, {E::RightArrow, "right"},
      {E::LeftShift, "left shift"}, {E::RightShift, "right shift"},
      {E::LeftControl, "left ctrl"}, {E::RightControl, "right ctrl"},
      {E::LeftAlt, "left alt"}, {E::RightAlt, "right alt"},
      {E::F1, "f1"}, {E::F2, "f2"}, {E::F3, "f3"}, {E::F4, "f4"}, {E::F5, "f5"}, {E::F6, "f6"},
      {E::F7, "f7"}, {E::F8, "f8"}, {E::F9, "f9"}, {E::F10, "f10"}, {E::F11, "f11"},
      {E::F12, "f12"},
      {E::KeypadPlus, "keypad +"}, {E::KeypadMinus, "keypad -"},
  };
};

// These compare lengths only, so a new enumerator needs its row and the raised count in the same
// change.
static_assert(std::size(EnumNames<GamepadButton>::entries) == kGamepadButtonCount);
static_assert(std::size(EnumNames<GamepadAxis>::entries) == kGamepadAxisCount);
static_assert(std::size(EnumNames<KeyCode>::entries) == kKeyCount);
static_assert(std::size(EnumNames<MouseButton>::entries) == kMouseButtonCount);

}  // namespace Engine
