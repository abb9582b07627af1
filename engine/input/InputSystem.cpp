/*
 * Turns the raw events of an input source into per-frame state for touches, mouse, keys and
 * gamepad, and answers the static input queries from it. Each poll is one frame: per-frame flags
 * are reset, new events are gathered and checked, each is applied in order, and the public touch
 * list is rebuilt last. Touch records live across frames, and the public list is derived from
 * them. Touch events that come too late for a frame wait in the pending list for the next one.
 * Queries go to the current world's system and give empty answers when there is none.
 */
#include "engine/input/InputSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"

namespace Engine {
namespace {

bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

bool InRange(int code, int count) { return code >= 0 && code < count; }

std::string Describe(const InputEvent& e) {
  return "event " + std::to_string(static_cast<int>(e.kind)) + " (code " + std::to_string(e.code) + ")";
}

}  // namespace

// ---------------------------------------------------------------------------
float Gamepad::Axis(GamepadAxis axis) const {
  const float v = axes_[static_cast<int>(axis)];
  // Checked before the clamp, since std::clamp passes NaN through.
  if (!std::isfinite(v)) return 0.0f;
  const bool trigger = axis == GamepadAxis::TriggerLeft || axis == GamepadAxis::TriggerRight;
  // Triggers have no negative side: -0.2 reads 0 on a trigger but -0.2 on a stick axis.
  return std::clamp(v, trigger ? 0.0f : -1.0f, 1.0f);
}

// One bad component centres the whole stick. The axes are clamped separately, so a full diagonal
// (1, 1) keeps its length of about 1.41.
Vector2 Gamepad::Stick(GamepadAxis x, GamepadAxis y) const {
  const Vector2 v(axes_[static_cast<int>(x)], axes_[static_cast<int>(y)]);
  if (!Finite(v)) return {};
  return {std::clamp(v.x, -1.0f, 1.0f), std::clamp(v.y, -1.0f, 1.0f)};
}

// ---------------------------------------------------------------------------
InputSystem::InputSystem() : source_(std::make_unique<NullInputSource>()) {
  pending_.reserve(64);
  carried_.reserve(16);
  records_.reserve(kMaxTouches);
  touches_.reserve(kMaxTouches);
}

InputSystem::~InputSystem() = default;

// Finds the system by type in the current world. Null without a world, and also when the system is
// absent and `create` is false.
InputSystem* InputSystem::Current(bool create) {
  World* world = World::Current();
  if (!world) return nullptr;
  if (auto* s = world->GetSystem<InputSystem>()) return s;
  if (!create) return nullptr;
  return world->AddSystem<InputSystem>();
}

InputSystem& InputSystem::Install(World& world) {
  if (auto* s = world.GetSystem<InputSystem>()) return *s;
  return *world.AddSystem<InputSystem>();
}

void InputSystem::ReplaceSource(std::unique_ptr<InputSource> source) {
  // Poll dereferences source_ unconditionally, so a null source is swapped for one that yields no
  // events.
  if (!source) {
    Log::Warning("InputSystem: no source given; input reads nothing");
    source = std::make_unique<NullInputSource>();
  }
  source_ = std::move(source);
  // Anything still held belongs to the old source, and the new one may never send its release.
  ClearState();
}

// Drops device state and queued events, but keeps the enhanced-touch and mouse-as-touch settings.
void InputSystem::ClearState() {
  pending_.clear();
  carried_.clear();
  records_.clear();
  touches_.clear();
  mousePosition_ = {};
  mouseScroll_ = {};
  mouseButtons_.Clear();
  keys_.Clear();
  gamepad_ = {};
  gamepadConnected_ = false;
}

// The result points into touches_, so it is good only until the list is next rebuilt or cleared.
const Touch* InputSystem::FindTouch(int touchId) const {
  for (const Touch& t : touches_)
    if (t.touchId == touchId) return &t;
  return nullptr;
}

InputSystem::TouchRecord* InputSystem::FindRecord(int touchId) {
  for (TouchRecord& r : records_)
    if (r.touch.touchId == touchId) return &r;
  return nullptr;
}

void InputSystem::SetEnhancedTouchEnabled(bool enabled) {
  enhancedTouch_ = enabled;
  if (enabled) return;
  records_.clear();
  touches_.clear();
  // Without this, a held-over touch could still begin if touch were enabled again before the next
  // poll.
  std::erase_if(pending_, [](const InputEvent& e) { return e.isTouch(); });
}

void InputSystem::SetMouseAsTouch(bool enabled) {
  if (mouseAsTouch_ && !enabled) {
    // Switching off in mid-drag queues a cancel for the next poll, so the mouse's touch ends as
    // Canceled instead of staying down. One that is already over needs none.
    const TouchRecord* r = FindRecord(kMouseTouchId);
    if (r && !r->over()) pending_.push_back(InputEvent::Touch(InputEvent::Kind::TouchCancel, kMouseTouchId));
  }
  mouseAsTouch_ = enabled;
}

// ---------------------------------------------------------------------------
void InputSystem::Poll() {
  BeginFrame();
  // Events already queued lie in front of this mark and skip the check. With 3 queued and 5
  // polled, only indices 3 to 7 go through Admit.
  const auto carried = static_cast<std::ptrdiff_t>(pending_.size());
  source_->Poll(pending_);
  pending_.erase(std::remove_if(pending_.begin() + carried, pending_.end(),
                                [this](const InputEvent& e) { return !Admit(e); }),
                 pending_.end());
  if (pending_.size() > kMaxPendingEvents) {
    Log::Warning("InputSystem: " + std::to_string(pending_.size()) + " input events in one frame; the last " +
                 std::to_string(pending_.size() - kMaxPendingEvents) + " are dropped");
    // The oldest events are kept, and held-over ones come first of all.
    pending_.resize(kMaxPendingEvents);
  }
  carried_.clear();
  // ApplyTouch may put events into carried_ during this loop. It must not add to pending_, which
  // would invalidate the iteration.
  for (const InputEvent& e : pending_) Apply(e);
  // What was held over becomes the front of the next frame's queue, and the two vectors trade
  // storage.
  pending_.swap(carried_);
  carried_.clear();
  Finish();
}

// Keeps out codes that would index outside the state arrays, and positions that are not finite.
// Later steps, such as the write to the gamepad's axes, rely on this and do not check again.
bool InputSystem::Admit(const InputEvent& e) const {
  using K = InputEvent::Kind;
  bool ok = true;
  switch (e.kind) {
    case K::TouchDown:
    case K::TouchMove:
    case K::TouchUp:
      ok = e.code >= 0 && Finite(e.position);
      break;
    case K::TouchCancel:
      // The position of a cancel is never read, so it is not checked.
      ok = e.code >= 0;
      break;
    case K::MouseMove:
    case K::MouseScroll:
      ok = Finite(e.position);
      break;
    case K::MouseDown:
    case K::MouseUp:
      ok = InRange(e.code, kMouseButtonCount);
      break;
    case K::KeyDown:
    case K::KeyUp:
      ok = InRange(e.code, kKeyCount);
      break;
    case K::GamepadButtonDown:
    case K::GamepadButtonUp:
      ok = InRange(e.code, kGamepadButtonCount);
      break;
    case K::GamepadAxis:
      ok = InRange(e.code, kGamepadAxisCount);  // a value that is not finite reads centred
      break;
    case K::GamepadConnected:
    case K::GamepadDisconnected:
      break;
    default:
      ok = false;
  }
  if (!ok) Log::Warning("InputSystem: ignored a malformed " + Describe(e));
  return ok;
}

void InputSystem::BeginFrame() {
  keys_.BeginFrame();
  mouseButtons_.BeginFrame();
  mouseScroll_ = {};
  gamepad_.buttons_.BeginFrame();
  // Finished touches stay through the frame that reports them and are removed here, which frees
  // their id for a new touch.
  std::erase_if(records_, [](const TouchRecord& r) { return r.over(); });
  for (TouchRecord& r : records_) {
    r.began = r.moved = false;
    // Finish measures this frame's delta from here.
    r.framePosition = r.touch.position;
  }
}

void InputSystem::Apply(const InputEvent& e) {
  using K = InputEvent::Kind;
  switch (e.kind) {
    case K::TouchDown:
    case K::TouchMove:
    case K::TouchUp:
    case K::TouchCancel:
      ApplyTouch(e);
      break;
    case K::MouseMove:
    case K::MouseDown:
    case K::MouseUp:
      ApplyMouse(e);
      break;
    case K::MouseScroll:
      // Several wheel events in one frame add up; BeginFrame sets the sum back to zero.
      mouseScroll_ = mouseScroll_ + e.position;
      break;
    case K::KeyDown:
      keys_.Press(e.code);
      break;
    case K::KeyUp:
      keys_.Release(e.code);
      break;
    default:
      ApplyGamepad(e);
  }
}

void InputSystem::ApplyTouch(const InputEvent& e) {
  using K = InputEvent::Kind;
  if (!enhancedTouch_) return;
  TouchRecord* r = FindRecord(e.code);
  // One record can report only one ending per frame. For down, up, down on id 5 in one poll, the
  // second down waits, as do all later events of that id, so their order holds.
  if (r && r->over()) {  // this id already ended in this frame
    carried_.push_back(e);
    return;
  }
  if (e.kind == K::TouchDown && !r) {
    // Touches that ended this frame still count towards the limit, since their records remain
    // until the next BeginFrame.
    if (static_cast<int>(records_.size()) >= kMaxTouches) {
      Log::Warning("InputSystem: more than " + std::to_string(kMaxTouches) + " touches; touch " +
                   std::to_string(e.code) + " is ignored");
      return;
    }
    TouchRecord& n = records_.emplace_back();
    n.touch.touchId = e.code;
    n.touch.position = n.touch.startPosition = n.framePosition = e.position;
    n.began = true;
    return;
  }
  if (!r) return;  // the touch went down before we listened, or was dropped
  switch (e.kind) {
    case K::TouchDown:  // a repeated down reads as a move
    case K::TouchMove:
      if (e.position.x != r->touch.position.x || e.position.y != r->touch.position.y) {
        r->touch.position = e.position;
        r->moved = true;
      }
      break;
    case K::TouchUp:
      // `moved` is not needed here: the phase will be Ended, and the delta still includes this
      // last step.
      r->touch.position = e.position;
      r->ended = true;
      break;
    default:
      r->canceled = true;
  }
}

void InputSystem::ApplyMouse(const InputEvent& e) {
  using K = InputEvent::Kind;
  const bool left = e.code == static_cast<int>(MouseButton::Left);
  switch (e.kind) {
    case K::MouseMove:
      mousePosition_ = e.position;
      // If the button went down before mouse-as-touch was on, there is no record and ApplyTouch
      // ignores the move.
      if (mouseAsTouch_ && mouseButtons_.held(static_cast<int>(MouseButton::Left)))
        ApplyTouch(InputEvent::Touch(K::TouchMove, kMouseTouchId, mousePosition_));
      break;
    case K::MouseDown:
      // Button events carry no position, so the touch starts where the last MouseMove left the
      // pointer.
      if (mouseButtons_.Press(e.code) && left && mouseAsTouch_)
        ApplyTouch(InputEvent::Touch(K::TouchDown, kMouseTouchId, mousePosition_));
      break;
    default:
      if (mouseButtons_.Release(e.code) && left && mouseAsTouch_)
        ApplyTouch(InputEvent::Touch(K::TouchUp, kMouseTouchId, mousePosition_));
  }
}

void InputSystem::ApplyGamepad(const InputEvent& e) {
  using K = InputEvent::Kind;
  if (e.kind == K::GamepadDisconnected) {
    gamepad_ = {};
    gamepadConnected_ = false;
    return;
  }
  // Any event other than a disconnect counts as proof of a gamepad, so input that arrives without
  // a connect event still works, starting from a blank state.
  if (!gamepadConnected_) {
    gamepad_ = {};
    gamepadConnected_ = true;
  }
  switch (e.kind) {
    case K::GamepadButtonDown:
      gamepad_.buttons_.Press(e.code);
      break;
    case K::GamepadButtonUp:
      gamepad_.buttons_.Release(e.code);
      break;
    case K::GamepadAxis:
      gamepad_.axes_[e.code] = e.value;
      break;
    default:
      break;
  }
}

void InputSystem::Finish() {
  touches_.clear();
  for (TouchRecord& r : records_) {
    Touch& t = r.touch;
    // The first match wins: an ending hides a beginning, and a beginning hides a move. A touch
    // that goes down at (10, 10) and moves to (14, 10) in the same frame is Began with delta (4,
    // 0).
    t.phase = r.canceled ? TouchPhase::Canceled
              : r.ended  ? TouchPhase::Ended
              : r.began  ? TouchPhase::Began
              : r.moved  ? TouchPhase::Moved
                         : TouchPhase::Stationary;
    t.delta = t.position - r.framePosition;
    touches_.push_back(t);
  }
}

// ---------------------------------------------------------------------------
namespace {
// Queries never add the system; only Input::SetEnhancedTouchEnabled does.
const InputSystem* Reader() { return InputSystem::Current(false); }
}  // namespace

std::span<const Touch> Input::touches() {
  const InputSystem* s = Reader();
  return s ? s->touches() : std::span<const Touch>();
}
bool Input::enhancedTouchEnabled() {
  const InputSystem* s = Reader();
  return s && s->enhancedTouchEnabled();
}
void Input::SetEnhancedTouchEnabled(bool enabled) {
  // Creates the system even when disabling; does nothing without a current world.
  if (InputSystem* s = InputSystem::Current(true)) s->SetEnhancedTouchEnabled(enabled);
}
Vector2 Input::mousePosition() {
  const InputSystem* s = Reader();
  return s ? s->mousePosition() : Vector2();
}
Vector2 Input::mouseScrollDelta() {
  const InputSystem* s = Reader();
  return s ? s->mouseScrollDelta() : Vector2();
}
bool Input::GetMouseButton(MouseButton b) {
  const InputSystem* s = Reader();
  return s && s->GetMouseButton(b);
}
bool Input::GetMouseButtonDown(MouseButton b) {
  const InputSystem* s = Reader();
  return s && s->GetMouseButtonDown(b);
}
bool Input::GetMouseButtonUp(MouseButton b) {
  const InputSystem* s = Reader();
  return s && s->GetMouseButtonUp(b);
}
bool Input::GetKey(KeyCode k) {
  const InputSystem* s = Reader();
  return s && s->GetKey(k);
}
bool Input::GetKeyDown(KeyCode k) {
  const InputSystem* s = Reader();
  return s && s->GetKeyDown(k);
}
bool Input::GetKeyUp(KeyCode k) {
  const InputSystem* s = Reader();
  return s && s->GetKeyUp(k);
}
const Gamepad* Input::gamepad() {
  const InputSystem* s = Reader();
  return s ? s->gamepad() : nullptr;
}

}  // namespace Engine
