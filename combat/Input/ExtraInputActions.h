#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/json/JSONNode.h"
#include "engine/math/Math.h"

namespace Engine {
class InputSystem;
}

namespace Ravik::InputSystem {

// The keyboard, mouse and gamepad bindings carried as content ("Input/ExtraInputActions"): one
// map, "Gameplay", with the actions "Tap" (tap interaction), "Hold" (held 0.2 s) and "Move" (a
// two-axis value). Nothing in the game creates it; the live gamepad input goes through the input
// controller's own mapping. While enabled it is fed by the input layer once per frame.
class ExtraInputActions {
 public:
  enum class Phase { Started, Performed, Canceled };

  struct CallbackContext {
    std::string action;
    Phase phase = Phase::Started;
    Engine::Vector2 value;  // Move's value; 1 or 0 for the buttons
    float duration = 0;     // seconds since the action started
  };

  struct Binding {
    std::string action, name, path, interactions, groups;
    bool isComposite = false;
    std::string up, down, left, right;  // the parts of a 2D composite
  };
  struct Action {
    std::string name, type, interactions;
  };
  struct ControlScheme {
    std::string name, bindingGroup;
    std::vector<std::string> requiredDevices, optionalDevices;
  };

  // The receiver of the "Gameplay" map.
  class IGameplayActions {
   public:
    virtual ~IGameplayActions() = default;
    virtual void OnTap(const CallbackContext& context) = 0;
    virtual void OnHold(const CallbackContext& context) = 0;
    virtual void OnMove(const CallbackContext& context) = 0;
  };

  static constexpr std::string_view Address = "Input/ExtraInputActions";

  // Loads the description from content; a missing or malformed one logs and holds no action.
  ExtraInputActions();
  // From a JSON description.
  explicit ExtraInputActions(const Engine::JSONNode& description);
  ~ExtraInputActions();
  ExtraInputActions(const ExtraInputActions&) = delete;
  ExtraInputActions& operator=(const ExtraInputActions&) = delete;

  const Engine::JSONNode& asset() const { return asset_; }
  bool enabled() const { return enabled_; }
  // Enabled on the current world's input layer.
  void Enable();
  void Disable();

  const Action* FindAction(std::string_view name) const;
  // The index of the first binding of `action` on `path`; -1 when none.
  int FindBinding(std::string_view action, std::string_view path) const;
  const std::vector<Binding>& bindings() const { return bindings_; }
  const std::vector<Action>& actions() const { return actions_; }
  const std::vector<ControlScheme>& controlSchemes() const { return schemes_; }
  // A group name ("Gamepad"): only its bindings are read; none for all.
  std::optional<std::string> bindingMask;
  // Device paths ("<Gamepad>"); empty for any.
  std::vector<std::string> devices;
  const ControlScheme* KeyboardMouseScheme();
  const ControlScheme* GamepadScheme();

  void AddCallbacks(IGameplayActions* receiver);
  void RemoveCallbacks(IGameplayActions* receiver);
  // Removes every other receiver first.
  void SetCallbacks(IGameplayActions* receiver);

  // One frame of the input layer's state (called by the feed while enabled).
  void Process(const Engine::InputSystem& input, float unscaledDelta);

 private:
  struct ButtonState {
    bool down = false, performed = false;
    float time = 0;
  };
  void Read(const Engine::JSONNode& description);
  bool Included(const Binding& b) const;
  bool ButtonDown(const Engine::InputSystem& input, std::string_view path) const;
  Engine::Vector2 Vector(const Engine::InputSystem& input, const Binding& b) const;
  void Send(void (IGameplayActions::*call)(const CallbackContext&), std::string_view action, Phase phase,
            Engine::Vector2 value, float duration);
  void StepButton(const Engine::InputSystem& input, std::string_view action, bool tap, float dt, ButtonState& s);

  Engine::JSONNode asset_;
  std::vector<Action> actions_;
  std::vector<Binding> bindings_;
  std::vector<ControlScheme> schemes_;
  const ControlScheme* keyboardMouse_ = nullptr;
  const ControlScheme* gamepad_ = nullptr;
  bool schemesLooked_ = false;
  std::vector<IGameplayActions*> receivers_;
  bool enabled_ = false;
  float holdDuration_ = 0.2f, tapDuration_ = 0.2f;
  ButtonState tap_, hold_;
  Engine::Vector2 move_;
  float moveTime_ = 0;
  bool moving_ = false;
  std::shared_ptr<ExtraInputActions*> feedTarget_;
};

}  // namespace Ravik::InputSystem
