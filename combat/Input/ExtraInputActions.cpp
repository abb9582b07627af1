/*
 * Reads an input description from JSON and turns polled device state into tap, hold and move
 * callbacks. Construction fills the actions, bindings and control schemes. Enable adds a world
 * system that calls Process each frame, Process advances the state of each action, and Send passes
 * the resulting phases to the receivers. Nothing is processed until Enable has found a world, and
 * Disable, which the destructor also runs, cuts the feed and clears the state.
 */
#include "combat/Input/ExtraInputActions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/assets/AssetTypes.h"
#include "engine/assets/Resources.h"
#include "engine/core/EnumNames.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"

namespace Ravik::InputSystem {

namespace {
// Calls the actions' Process once per frame after the input layer polled.
class ExtraInputActionsFeed : public Engine::WorldSystem {
 public:
  // The shared cell holds a plain pointer to the actions, which Disable sets to null. The system
  // can therefore outlive them and simply does nothing from then on.
  explicit ExtraInputActionsFeed(std::shared_ptr<ExtraInputActions*> target) : target_(std::move(target)) {}
  void PreUpdate() override {
    ExtraInputActions* actions = *target_;
    if (!actions) return;
    // Unscaled time keeps tap and hold timing independent of slowed or paused game time.
    if (const Engine::InputSystem* input = Engine::InputSystem::Current(false))
      actions->Process(*input, Engine::Time::unscaledDeltaTime());
  }

 private:
  std::shared_ptr<ExtraInputActions*> target_;
};

// "Hold(duration=0.2)" gives 0.2.
std::optional<float> Duration(std::string_view interactions) {
  const auto at = interactions.find("duration=");
  if (at == std::string_view::npos) return std::nullopt;
  // Skips the nine characters of "duration=". The copy gives strtof the terminated string it
  // needs, which a string_view does not promise, and parsing stops by itself at the closing
  // bracket.
  const std::string number(interactions.substr(at + 9));
  char* end = nullptr;
  const float v = std::strtof(number.c_str(), &end);
  // Text without a number, a negative value, infinity and NaN all count as no duration.
  if (end == number.c_str() || !std::isfinite(v) || v < 0) return std::nullopt;
  return v;
}

// "<Gamepad>/a" splits into "Gamepad" and "a".
bool Split(std::string_view path, std::string_view& device, std::string_view& control) {
  if (path.size() < 3 || path[0] != '<') return false;
  const auto close = path.find(">/");
  if (close == std::string_view::npos) return false;
  // For "<Gamepad>/a", close is 8, so the device is the 7 characters from index 1 and the control
  // starts at index 10. Both views point into path and must not outlive its text.
  device = path.substr(1, close - 1);
  control = path.substr(close + 2);
  return true;
}
}  // namespace

ExtraInputActions::ExtraInputActions() {
  auto json = Engine::Resources::Load<Engine::JsonAsset>(Address);
  // Without the description the lists stay empty, and Process then finds no action to step.
  if (!json) {
    Engine::Log::Warning("[ExtraInputActions] " + std::string(Address) + " is not found; no actions");
    return;
  }
  Read(json->root);
}

ExtraInputActions::ExtraInputActions(const Engine::JSONNode& description) { Read(description); }

// The feed would otherwise keep calling into a destroyed object.
ExtraInputActions::~ExtraInputActions() { Disable(); }

void ExtraInputActions::Read(const Engine::JSONNode& description) {
  asset_ = description;
  const Engine::JSONNode maps = description["maps"];
  for (const Engine::JSONNode& map : maps.Children()) {
    // Maps with another name are ignored.
    if (map["name"].AsString() != "Gameplay") continue;
    for (const Engine::JSONNode& a : map["actions"].Children())
      actions_.push_back({a["name"].AsString(), a["type"].AsString(), a["interactions"].AsString()});
    for (const Engine::JSONNode& b : map["bindings"].Children()) {
      Binding binding{b["action"].AsString(), b["name"].AsString(), b["path"].AsString(),
                      b["interactions"].AsString(), b["groups"].AsString()};
      // A composite carries four button paths instead of one vector control. Vector and Included
      // choose by isComposite which of them to read.
      if (b.HasKey("composite")) {
        const Engine::JSONNode parts = b["parts"];
        binding.isComposite = true;
        binding.up = parts["up"].AsString();
        binding.down = parts["down"].AsString();
        binding.left = parts["left"].AsString();
        binding.right = parts["right"].AsString();
      }
      bindings_.push_back(std::move(binding));
    }
  }
  for (const Engine::JSONNode& s : description["controlSchemes"].Children()) {
    ControlScheme scheme{s["name"].AsString(), s["bindingGroup"].AsString(), {}, {}};
    for (const Engine::JSONNode& d : s["devices"].Children())
      (d["optional"].AsBool() ? scheme.optionalDevices : scheme.requiredDevices).push_back(d["path"].AsString());
    schemes_.push_back(std::move(scheme));
  }
  if (const Action* hold = FindAction("Hold"))
    if (auto d = Duration(hold->interactions)) holdDuration_ = *d;
  if (actions_.empty()) Engine::Log::Warning("[ExtraInputActions] the description has no \"Gameplay\" actions");
}

void ExtraInputActions::Enable() {
  // A second feed would run Process twice a frame and double every measured time.
  if (enabled_) return;
  Engine::World* world = Engine::World::Current();
  if (!world) {
    Engine::Log::Warning("[ExtraInputActions] no world to read input from; not enabled");
    return;
  }
  enabled_ = true;
  feedTarget_ = std::make_shared<ExtraInputActions*>(this);
  world->AddSystem<ExtraInputActionsFeed>(feedTarget_);
}

void ExtraInputActions::Disable() {
  if (!enabled_) return;
  enabled_ = false;
  // The feed shares the cell, so releasing our share alone would leave it holding a live pointer.
  if (feedTarget_) *feedTarget_ = nullptr;
  feedTarget_.reset();
  // State is dropped without callbacks, so a press in progress gets no Canceled. A button still
  // down after the next Enable counts as a new press.
  tap_ = hold_ = {};
  move_ = {};
  moving_ = false;
}

const ExtraInputActions::Action* ExtraInputActions::FindAction(std::string_view name) const {
  for (const Action& a : actions_)
    if (a.name == name) return &a;
  return nullptr;
}

// Index of the first binding whose action and path both match exactly, or -1.
int ExtraInputActions::FindBinding(std::string_view action, std::string_view path) const {
  for (size_t i = 0; i < bindings_.size(); ++i)
    if (bindings_[i].action == action && bindings_[i].path == path) return static_cast<int>(i);
  return -1;
}

const ExtraInputActions::ControlScheme* ExtraInputActions::KeyboardMouseScheme() {
  // One scan finds both schemes, so this getter borrows the gamepad one to run it.
  if (!schemesLooked_) GamepadScheme();
  return keyboardMouse_;
}

const ExtraInputActions::ControlScheme* ExtraInputActions::GamepadScheme() {
  if (!schemesLooked_) {
    // Set before the scan, so a search that finds nothing is not repeated. The stored pointers
    // refer to elements of schemes_, which must not change afterwards.
    schemesLooked_ = true;
    for (const ControlScheme& s : schemes_) {
      if (s.name == "Keyboard&Mouse") keyboardMouse_ = &s;
      if (s.name == "Gamepad") gamepad_ = &s;
    }
  }
  return gamepad_;
}

void ExtraInputActions::AddCallbacks(IGameplayActions* receiver) {
  // A receiver listed twice would get each callback twice. Null is ignored, so
  // SetCallbacks(nullptr) just clears the list.
  if (receiver && std::find(receivers_.begin(), receivers_.end(), receiver) == receivers_.end())
    receivers_.push_back(receiver);
}

void ExtraInputActions::RemoveCallbacks(IGameplayActions* receiver) { std::erase(receivers_, receiver); }

void ExtraInputActions::SetCallbacks(IGameplayActions* receiver) {
  receivers_.clear();
  AddCallbacks(receiver);
}

bool ExtraInputActions::Included(const Binding& b) const {
  // The mask is looked for as text within the groups, so a binding in several groups passes if one
  // of them matches. No mask lets every binding through.
  if (bindingMask && b.groups.find(*bindingMask) == std::string::npos) return false;
  if (devices.empty()) return true;
  std::string_view device, control;
  // A composite is judged by the device of its up part alone. Entries in devices keep their
  // brackets, as in "<Gamepad>".
  if (!Split(b.isComposite ? std::string_view(b.up) : std::string_view(b.path), device, control)) return false;
  return std::any_of(devices.begin(), devices.end(), [&](const std::string& d) { return d == "<" + std::string(device) + ">"; });
}

bool ExtraInputActions::ButtonDown(const Engine::InputSystem& input, std::string_view path) const {
  std::string_view device, control;
  if (!Split(path, device, control)) return false;
  // Control names must match the enumerator names of the device's enum. An unknown name reads as
  // not pressed.
  if (device == "Mouse") {
    if (auto b = Engine::EnumFromName<Engine::MouseButton>(control)) return input.GetMouseButton(*b);
    return false;
  }
  if (device == "Keyboard") {
    if (auto k = Engine::EnumFromName<Engine::KeyCode>(control)) return input.GetKey(*k);
    return false;
  }
  if (device == "Gamepad") {
    const Engine::Gamepad* pad = input.gamepad();
    if (!pad) return false;
    if (auto b = Engine::EnumFromName<Engine::GamepadButton>(control)) return pad->IsPressed(*b);
    // An axis works as a button above half travel: 0.6 is down, while 0.5 and negative values are
    // not.
    if (auto a = Engine::EnumFromName<Engine::GamepadAxis>(control)) return pad->Axis(*a) > 0.5f;
  }
  return false;
}

Engine::Vector2 ExtraInputActions::Vector(const Engine::InputSystem& input, const Binding& b) const {
  // Opposite parts cancel out, so left and right together give 0. Diagonals are not normalised: up
  // with right gives (1, 1), about 1.41 long.
  if (b.isComposite)
    return {(ButtonDown(input, b.right) ? 1.0f : 0.0f) - (ButtonDown(input, b.left) ? 1.0f : 0.0f),
            (ButtonDown(input, b.up) ? 1.0f : 0.0f) - (ButtonDown(input, b.down) ? 1.0f : 0.0f)};
  std::string_view device, control;
  // A single-path vector is read from a gamepad only and is zero for other devices.
  if (!Split(b.path, device, control) || device != "Gamepad") return {};
  const Engine::Gamepad* pad = input.gamepad();
  if (!pad) return {};
  if (control == "leftstick") return pad->leftStick();
  if (control == "rightstick") return pad->rightStick();
  if (control == "dpad") {
    using B = Engine::GamepadButton;
    return {(pad->IsPressed(B::DPadRight) ? 1.0f : 0.0f) - (pad->IsPressed(B::DPadLeft) ? 1.0f : 0.0f),
            (pad->IsPressed(B::DPadUp) ? 1.0f : 0.0f) - (pad->IsPressed(B::DPadDown) ? 1.0f : 0.0f)};
  }
  return {};
}

void ExtraInputActions::Send(void (IGameplayActions::*call)(const CallbackContext&), std::string_view action,
                             Phase phase, Engine::Vector2 value, float duration) {
  const CallbackContext context{std::string(action), phase, value, duration};
  // Callbacks may add or remove receivers, so the loop runs over a copy. The lookup in the live
  // list skips a receiver that an earlier callback removed, and one added meanwhile waits for the
  // next Send.
  const std::vector<IGameplayActions*> receivers = receivers_;
  for (IGameplayActions* r : receivers)
    if (std::find(receivers_.begin(), receivers_.end(), r) != receivers_.end()) (r->*call)(context);
}

void ExtraInputActions::StepButton(const Engine::InputSystem& input, std::string_view action, bool tap, float dt,
                                   ButtonState& s) {
  // One held control is enough. Pressing a second bound control does not start again, and the
  // release comes only when all of them are up.
  bool down = false;
  for (const Binding& b : bindings_)
    if (b.action == action && Included(b) && ButtonDown(input, b.path)) down = true;
  auto call = tap ? &IGameplayActions::OnTap : &IGameplayActions::OnHold;
  if (down && !s.down) {
    // In this method the state is written before Send, so a callback that disables the actions
    // does not have its reset overwritten. Time starts at 0, without this frame's dt.
    s = {true, false, 0};
    Send(call, action, Phase::Started, {1, 0}, 0);
    return;
  }
  if (!s.down) return;
  if (down) {
    s.time += dt;
    // The outcome is already sent, so the rest of the press only adds time.
    if (s.performed) return;
    if (tap && s.time > tapDuration_) {
      s.performed = true;  // too long for a tap: over
      Send(call, action, Phase::Canceled, {0, 0}, s.time);
    } else if (!tap && s.time >= holdDuration_) {
      s.performed = true;
      Send(call, action, Phase::Performed, {1, 0}, s.time);
    }
    return;
  }
  // Saved because the state is cleared before the callback runs.
  const bool wasPerformed = s.performed;
  const float time = s.time;
  s = {};
  // A tap is performed on release, and one that ran too long has already sent Canceled and stays
  // silent. A hold sends Canceled on every release, whether or not it was performed.
  if (tap && !wasPerformed)
    Send(call, action, Phase::Performed, {0, 0}, time);
  else if (!tap)
    Send(call, action, Phase::Canceled, {0, 0}, time);
}

void ExtraInputActions::Process(const Engine::InputSystem& input, float dt) {
  if (!enabled_) return;
  // A NaN step would stick in the timers and make their comparisons fail, and a negative one would
  // run them backwards.
  if (!std::isfinite(dt) || dt < 0) dt = 0;
  if (FindAction("Tap")) StepButton(input, "Tap", true, dt, tap_);
  if (FindAction("Hold")) StepButton(input, "Hold", false, dt, hold_);
  if (!FindAction("Move")) return;
  Engine::Vector2 value;
  for (const Binding& b : bindings_) {
    if (b.action != "Move" || !Included(b)) continue;
    const Engine::Vector2 v = Vector(input, b);
    // The longest vector wins and a tie keeps the earlier binding: keys giving (1, 1) beat a stick
    // at (0.6, 0).
    if (v.sqrMagnitude() > value.sqrMagnitude()) value = v;
  }
  const bool active = value.sqrMagnitude() > 0;
  // A new movement sends Started and then, in the same frame, Performed, because its value differs
  // from the zero stored while idle.
  if (active && !moving_) {
    moving_ = true;
    moveTime_ = 0;
    Send(&IGameplayActions::OnMove, "Move", Phase::Started, value, 0);
  }
  if (active) {
    moveTime_ += dt;
    // A steady value sends nothing further, but its time still grows for the next callback.
    if (value != move_) Send(&IGameplayActions::OnMove, "Move", Phase::Performed, value, moveTime_);
  } else if (moving_) {
    moving_ = false;
    Send(&IGameplayActions::OnMove, "Move", Phase::Canceled, {}, moveTime_);
  }
  // Stored last, since the comparison above needs the previous frame's value.
  move_ = value;
}

}  // namespace Ravik::InputSystem
