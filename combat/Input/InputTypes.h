#pragma once
#include <cstdint>
#include <string_view>
#include <utility>

#include "combat/GamePlay/Scripts/Character/CharacterParams.h"
#include "combat/GamePlay/Scripts/Core/InputActionConfiguration.h"
#include "combat/GamePlay/Scripts/Core/TriggerType.h"
#include "engine/core/EnumNames.h"
#include "engine/input/InputTypes.h"
#include "engine/math/Math.h"

namespace Engine {
class Transform;
}

namespace Ravik::InputSystem {

// The device of the latest input.
enum class InputMethod : std::int32_t { None = 0, Touch = 1, Gamepad = 2 };

// What an input action does in the game; the value of InputActionConfiguration::inputFunction.
enum class InputFunction : std::int32_t {
  None = 0,
  Move = 1,
  Jump = 2,
  Evade = 3,
  Attack1 = 4,
  Attack2 = 5,
  Attack3 = 6,
  Attack4 = 7,
  Skill1 = 8,
  Skill2 = 9,
  Skill3 = 10,
  Skill4 = 11,
  Item1 = 12,
  Item2 = 13,
  Item3 = 14,
  Item4 = 15,
  Defense1 = 16,
  Defense2 = 17,
  Defense3 = 18,
  Defense4 = 19,
  Interact = 20,
};

// The gesture kinds of the controller's listener lists.
enum class InputEventType : std::int32_t {
  OnStart = 0,
  OnStartUI = 1,
  OnStationary = 2,
  OnHoldTrigger = 3,
  OnHold = 4,
  OnDrag = 5,
  OnHoldRelease = 6,
  OnEnd = 7,
  OnSwipe = 8,
  OnTap = 9,
  OnJoyDrag = 10,
};

inline InputActionConfiguration MakeConfiguration(InputFunction f, TriggerType t) {
  return InputActionConfiguration{static_cast<std::int32_t>(f), t};
}

// One physical gamepad button bound to one input function.
struct JoyInputEventMapping {
  Engine::GamepadButton gamepadButton = Engine::GamepadButton::A;
  InputFunction inputFunction = InputFunction::None;

  template <class V>
  void VisitFields(V& v) {
    v("gamepadButton", gamepadButton);
    v("inputFunction", inputFunction);
  }
};

// One drag sample. Positions are pixels, `currentPosition` from the screen centre,
// `screenPosition` from the bottom left; the angle is degrees clockwise from screen up.
struct DragEventData {
  Engine::Vector2 currentPosition;
  Engine::Vector2 screenPosition;
  Engine::Vector2 deltaPosition;
  float angle = 0;
  float distance = 0;
  float holdTime = 0;

  // (sin angle, cos angle): the unit direction of the drag on the screen.
  Engine::Vector2 GetAngleXY_Coordinate() const;
  // The camera's forward flattened onto the ground, turned by the angle about world up (a drag
  // to the right gives the camera's right); zero for a camera looking straight down or none.
  Engine::Vector3 GetCameraProjectedForwardDirection(const Engine::Transform* camera) const {
    return ProjectedForward(camera, angle);
  }
  static Engine::Vector3 ProjectedForward(const Engine::Transform* camera, float angle);
  static DragEventData CreateDummyDragData(float angle) {
    DragEventData d;
    d.angle = angle;
    return d;
  }
};

// The receiver of recognised gestures: the player character and the skill buttons.
class IControllable {
 public:
  virtual ~IControllable() = default;
  virtual void MouseUp(Engine::Vector2 lastPos) = 0;
  virtual void MouseDown() = 0;
  virtual void MouseStationary(float heldTime, bool isDragged) = 0;
  virtual void TriggerInputEvent(const InputActionConfiguration& inputActionConfiguration,
                                 const GamePlay::ObjectParams& paramArray) = 0;
  virtual void Tap() = 0;
  virtual void Drag(const DragEventData& dragEvent, bool isHeld) = 0;
  virtual void JoyDrag(Engine::Vector2 joyDir, bool isHeld) = 0;
  virtual void HoldTrigger() = 0;
  virtual void Hold(float heldTime, bool isDragged) = 0;
  virtual void HoldRelease(float heldTime) = 0;
  virtual void Swipe(float angle) = 0;
};

}  // namespace Ravik::InputSystem

namespace Engine {
template <>
struct EnumNames<Ravik::InputSystem::InputMethod> {
  using E = Ravik::InputSystem::InputMethod;
  static constexpr std::pair<E, std::string_view> entries[] = {
      {E::None, "None"}, {E::Touch, "Touch"}, {E::Gamepad, "Gamepad"}};
};
template <>
struct EnumNames<Ravik::InputSystem::InputFunction> {
  using E = Ravik::InputSystem::InputFunction;
  static constexpr std::pair<E, std::string_view> entries[] = {
      {E::None, "None"},         {E::Move, "Move"},         {E::Jump, "Jump"},         {E::Evade, "Evade"},
      {E::Attack1, "Attack1"},   {E::Attack2, "Attack2"},   {E::Attack3, "Attack3"},   {E::Attack4, "Attack4"},
      {E::Skill1, "Skill1"},     {E::Skill2, "Skill2"},     {E::Skill3, "Skill3"},     {E::Skill4, "Skill4"},
      {E::Item1, "Item1"},       {E::Item2, "Item2"},       {E::Item3, "Item3"},       {E::Item4, "Item4"},
      {E::Defense1, "Defense1"}, {E::Defense2, "Defense2"}, {E::Defense3, "Defense3"}, {E::Defense4, "Defense4"},
      {E::Interact, "Interact"}};
};
template <>
struct EnumNames<Ravik::InputSystem::InputEventType> {
  using E = Ravik::InputSystem::InputEventType;
  static constexpr std::pair<E, std::string_view> entries[] = {
      {E::OnStart, "OnStart"},   {E::OnStartUI, "OnStartUI"}, {E::OnStationary, "OnStationary"},
      {E::OnHoldTrigger, "OnHoldTrigger"}, {E::OnHold, "OnHold"}, {E::OnDrag, "OnDrag"},
      {E::OnHoldRelease, "OnHoldRelease"}, {E::OnEnd, "OnEnd"}, {E::OnSwipe, "OnSwipe"},
      {E::OnTap, "OnTap"},       {E::OnJoyDrag, "OnJoyDrag"}};
};
}  // namespace Engine
