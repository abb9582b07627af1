/*
 * Turns a script, written in code or as JSON, into input events and hands them out one frame per
 * poll. JSON goes from Parse or FromJson through Append, which gives each entry a frame index, to
 * AppendFrame, which checks the members with a Reader and calls the same Frame builders that code
 * uses. The frames wait in a map keyed by poll number until Poll reaches them. Faults are logged
 * and the bad piece is skipped, so a partly wrong script still plays. lastFrame_ and polls_
 * together decide where appended frames go and when the script is finished.
 */
#include "engine/input/ScriptedInputSource.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <optional>
#include <cmath>
#include <string>

#include "engine/core/Log.h"

namespace Engine {
namespace {

using K = InputEvent::Kind;

// Reports faults of one script frame.
struct Reader {
  int frame;
  // Once false it stays false for this Reader, so one bad member marks the whole entry however
  // many good ones follow.
  bool ok = true;

  // Only records the fault; the caller decides how much to skip.
  void Fault(const std::string& what) {
    Log::Error("ScriptedInputSource: frame " + std::to_string(frame) + ": " + what);
    ok = false;
  }

  bool Point(const JSONNode& node, std::string_view field, Vector2& out) {
    // The array test comes first, so the elements are looked at only when there are exactly two.
    // [3, 4] passes; [3] and [3, "4"] are faults.
    if (!node.IsArray() || node.Count() != 2 || !node[0].IsNumber() || !node[1].IsNumber()) {
      Fault("\"" + std::string(field) + "\" needs [x, y], got " + node.ToString());
      return false;
    }
    // `out` is written on success only, so callers add their event only after a true result.
    out = {node[0].AsFloat(), node[1].AsFloat()};
    return true;
  }

  // A whole number in 0..max.
  bool Count(const JSONNode& node, std::string_view field, long long max, long long& out) {
    const double v = node.AsDouble();
    // The range is tested as a double, before the cast, because casting a double that does not fit
    // is undefined. 2.5 fails since its floor is 2, and NaN fails since it is unequal to itself.
    if (!node.IsNumber() || v < 0 || v > static_cast<double>(max) || std::floor(v) != v) {
      Fault("\"" + std::string(field) + "\" needs a whole number from 0 to " + std::to_string(max) + ", got " +
            node.ToString());
      return false;
    }
    out = static_cast<long long>(v);
    return true;
  }

  // Calls `fn` for each known name in the order of the list. An unknown name or an element that is
  // not a string is logged and passed over, so ["left", "foo", "right"] still gives two calls.
  template <NamedEnum E, class Fn>
  void Names(const JSONNode& node, std::string_view field, Fn&& fn) {
    if (!node.IsArray()) {
      Fault("\"" + std::string(field) + "\" needs a list of names, got " + node.ToString());
      return;
    }
    for (const JSONNode& n : node.Children()) {
      const std::optional<E> value = n.IsString() ? EnumFromName<E>(n.Value()) : std::nullopt;
      if (!value) {
        Fault("unknown name " + n.ToString() + " in \"" + std::string(field) + "\"");
        continue;
      }
      fn(*value);
    }
  }
};

// One touch entry: {"id": n, then "down", "move", "up" (each [x, y]) and "cancel": true in the
// order written}.
void AppendTouch(Reader& r, const JSONNode& t, ScriptedInputSource::Frame& f) {
  long long id = 0;
  if (!t.IsObject()) {
    r.Fault("a touch entry is an object, got " + t.ToString());
    return;
  }
  // The id is read before the loop, so it may stand anywhere in the entry; without a valid one the
  // entry's steps are all dropped. The limit INT_MAX makes the cast below exact, and the lower
  // limit 0 keeps scripted fingers apart from the mouse's touch id, -1.
  if (!r.Count(t["id"], "id", INT_MAX, id)) return;
  const int touchId = static_cast<int>(id);
  for (const auto& [step, v] : t) {
    Vector2 p;
    if (step == "id") continue;
    if (step == "cancel") {
      // False is well formed and adds no event.
      if (!v.IsBool())
        r.Fault("\"cancel\" needs true or false, got " + v.ToString());
      else if (v.AsBool())
        f.TouchCancel(touchId);
    } else if (step == "down" || step == "move" || step == "up") {
      // A bad position costs this step only; the later steps of the touch are still added.
      if (!r.Point(v, step, p)) continue;
      if (step == "down") f.TouchDown(touchId, p);
      if (step == "move") f.TouchMove(touchId, p);
      if (step == "up") f.TouchUp(touchId, p);
    } else {
      r.Fault("unknown touch member \"" + step + "\"");
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------
ScriptedInputSource::Frame& ScriptedInputSource::Frame::Event(const InputEvent& e) {
  // Events are kept in the order of the calls, which is the order Poll delivers them. Returning
  // the frame lets calls be chained.
  events_.push_back(e);
  return *this;
}
ScriptedInputSource::Frame& ScriptedInputSource::Frame::TouchDown(int id, Vector2 position) {
  return Event(InputEvent::Touch(K::TouchDown, id, position));
}
ScriptedInputSource::Frame& ScriptedInputSource::Frame::TouchMove(int id, Vector2 position) {
  return Event(InputEvent::Touch(K::TouchMove, id, position));
}
ScriptedInputSource::Frame& ScriptedInputSource::Frame::TouchUp(int id, Vector2 position) {
  return Event(InputEvent::Touch(K::TouchUp, id, position));
}
ScriptedInputSource::Frame& ScriptedInputSource::Frame::TouchCancel(int id) {
  return Event(InputEvent::Touch(K::TouchCancel, id));
}
ScriptedInputSource::Frame& ScriptedInputSource::Frame::MouseMove(Vector2 position) {
  return Event(InputEvent::MouseMove(position));
}
ScriptedInputSource::Frame& ScriptedInputSource::Frame::MouseDown(MouseButton b) {
  return Event(InputEvent::Mouse(K::MouseDown, b));
}
ScriptedInputSource::Frame& ScriptedInputSource::Frame::MouseUp(MouseButton b) {
  return Event(InputEvent::Mouse(K::MouseUp, b));
}
ScriptedInputSource::Frame& ScriptedInputSource::Frame::MouseScroll(Vector2 delta) {
  return Event(InputEvent::MouseScroll(delta));
}
ScriptedInputSource::Frame& ScriptedInputSource::Frame::KeyDown(KeyCode k) {
  return Event(InputEvent::Key(K::KeyDown, k));
}
ScriptedInputSource::Frame& ScriptedInputSource::Frame::KeyUp(KeyCode k) {
  return Event(InputEvent::Key(K::KeyUp, k));
}
ScriptedInputSource::Frame& ScriptedInputSource::Frame::ConnectGamepad() { return Event(InputEvent::Gamepad(true)); }
ScriptedInputSource::Frame& ScriptedInputSource::Frame::DisconnectGamepad() {
  return Event(InputEvent::Gamepad(false));
}
ScriptedInputSource::Frame& ScriptedInputSource::Frame::ButtonDown(GamepadButton b) {
  return Event(InputEvent::Button(K::GamepadButtonDown, b));
}
ScriptedInputSource::Frame& ScriptedInputSource::Frame::ButtonUp(GamepadButton b) {
  return Event(InputEvent::Button(K::GamepadButtonUp, b));
}
ScriptedInputSource::Frame& ScriptedInputSource::Frame::Axis(GamepadAxis a, float value) {
  return Event(InputEvent::Axis(a, value));
}
ScriptedInputSource::Frame& ScriptedInputSource::Frame::Stick(Vector2 left) {
  // A stick is two separate axis events, x before y.
  return Axis(GamepadAxis::LeftX, left.x).Axis(GamepadAxis::LeftY, left.y);
}

// ---------------------------------------------------------------------------
std::unique_ptr<ScriptedInputSource> ScriptedInputSource::FromJson(const JSONNode& script) {
  auto source = std::make_unique<ScriptedInputSource>();
  // The result is not needed here: Append has logged the faults, and the source plays the entries
  // that were kept.
  source->Append(script);
  return source;
}

std::unique_ptr<ScriptedInputSource> ScriptedInputSource::Parse(std::string_view json) {
  JSONNode script;
  if (!JSONNode::TryParse(json, script)) {
    Log::Error("ScriptedInputSource: the script is not JSON: " + script.Error());
    // Text that is not JSON gives an empty source, not null. It is finished from the start, as
    // polls_ 0 is greater than lastFrame_ -1.
    return std::make_unique<ScriptedInputSource>();
  }
  return FromJson(script);
}

ScriptedInputSource::Frame& ScriptedInputSource::At(int index) {
  if (index < 0 || index > kMaxFrame) {
    Log::Error("ScriptedInputSource: frame " + std::to_string(index) + " is outside 0.." +
               std::to_string(kMaxFrame) + "; it is not played");
    // Emptied on each bad index so that unplayed events do not pile up. Such calls share this one
    // frame, so a reference from an earlier one sees its events vanish.
    discarded_ = {};
    return discarded_;
  }
  // Asking for a frame counts as scripting it, even if it gets no events: after At(5) alone,
  // finished() turns true with the sixth poll.
  if (index > lastFrame_) lastFrame_ = index;
  // Creates the frame on first use and finds the same one later, so repeated calls add to it.
  // std::map does not move its elements, so a returned reference survives the adding of other
  // frames.
  return frames_[index];
}

bool ScriptedInputSource::Append(const JSONNode& script) {
  if (!script.IsArray()) {
    Log::Error("ScriptedInputSource: a script is a list of frames, got " + script.ToString());
    return false;
  }
  bool ok = true;
  // Starts after the last scripted frame, but not in the past: with lastFrame_ 4, polls_ 2 gives
  // index 5 and polls_ 9 gives index 9. A new source starts at 0.
  long long index = std::max(lastFrame_ + 1, polls_);
  for (const JSONNode& frame : script.Children()) {
    // Checked before each entry, which also keeps the casts of the index to int below in range.
    if (index > kMaxFrame) {
      Log::Error("ScriptedInputSource: the script runs past frame " + std::to_string(kMaxFrame) +
                 "; the rest is dropped");
      return false;
    }
    if (frame.HasKey("wait")) {
      Reader r{static_cast<int>(index)};
      long long n = 0;
      if (frame.Count() != 1) r.Fault("\"wait\" stands alone in its frame");
      // A wait only moves the index and creates no frames. With index 3 and a wait of 2, the next
      // entry lands on 5, and polls 3 and 4 find nothing.
      if (r.Count(frame["wait"], "wait", kMaxFrame, n)) index += n;
      ok = ok && r.ok;
      continue;
    }
    // AppendFrame stands left of && so that it runs even after an earlier fault; the other way
    // round, the first bad entry would stop the rest from loading.
    ok = AppendFrame(frame, static_cast<int>(index)) && ok;
    // A malformed entry still uses up its index, so the frames after it keep their timing.
    ++index;
  }
  return ok;
}

bool ScriptedInputSource::AppendFrame(const JSONNode& node, int index) {
  Reader r{index};
  if (!node.IsObject()) {
    r.Fault("a frame is an object, got " + node.ToString());
    return false;
  }
  // Fetched after the object check, so an entry of another type leaves no frame behind, while an
  // empty object does make one.
  Frame& f = At(index);
  for (const auto& [key, value] : node) {
    Vector2 p;
    if (key == "gamepad") {
      if (value.IsBool())
        value.AsBool() ? f.ConnectGamepad() : f.DisconnectGamepad();
      else
        r.Fault("\"gamepad\" needs true or false, got " + value.ToString());
    } else if (key == "touch") {
      if (!value.IsArray()) r.Fault("\"touch\" needs a list, got " + value.ToString());
      for (const JSONNode& t : value.AsArray().Children()) AppendTouch(r, t, f);
    } else if (key == "mouse") {
      if (!value.IsObject()) r.Fault("\"mouse\" needs an object, got " + value.ToString());
      for (const auto& [step, v] : value.AsObject()) {
        if (step == "move") {
          if (r.Point(v, "move", p)) f.MouseMove(p);
        } else if (step == "down") {
          r.Names<MouseButton>(v, "down", [&](MouseButton b) { f.MouseDown(b); });
        } else if (step == "up") {
          r.Names<MouseButton>(v, "up", [&](MouseButton b) { f.MouseUp(b); });
        } else if (step == "scroll") {
          if (r.Point(v, "scroll", p)) f.MouseScroll(p);
        } else {
          r.Fault("unknown mouse member \"" + step + "\"");
        }
      }
    } else if (key == "keyDown") {
      r.Names<KeyCode>(value, key, [&](KeyCode k) { f.KeyDown(k); });
    } else if (key == "keyUp") {
      r.Names<KeyCode>(value, key, [&](KeyCode k) { f.KeyUp(k); });
    } else if (key == "stick") {
      if (r.Point(value, key, p)) f.Stick(p);
    } else if (key == "rightStick") {
      if (r.Point(value, key, p)) f.Axis(GamepadAxis::RightX, p.x).Axis(GamepadAxis::RightY, p.y);
    } else if (key == "axes") {
      if (!value.IsObject()) r.Fault("\"axes\" needs an object, got " + value.ToString());
      for (const auto& [name, v] : value.AsObject()) {
        const std::optional<GamepadAxis> a = EnumFromName<GamepadAxis>(name);
        if (a && v.IsNumber())
          f.Axis(*a, v.AsFloat());
        else
          r.Fault("\"axes\" needs axis names with numbers, got \"" + name + "\": " + v.ToString());
      }
    } else if (key == "buttonDown") {
      r.Names<GamepadButton>(value, key, [&](GamepadButton b) { f.ButtonDown(b); });
    } else if (key == "buttonUp") {
      r.Names<GamepadButton>(value, key, [&](GamepadButton b) { f.ButtonUp(b); });
    } else {
      r.Fault("unknown member \"" + key + "\"");
    }
  }
  // False means that something was skipped; the good members are already in the frame.
  return r.ok;
}

void ScriptedInputSource::Poll(std::vector<InputEvent>& events) {
  // Looks up with find, since operator[] would add an empty frame for each poll without a script.
  // The events are added behind what the caller's list already holds.
  if (auto it = frames_.find(polls_); it != frames_.end())
    events.insert(events.end(), it->second.events().begin(), it->second.events().end());
  // Counted after the lookup, so the first poll plays frame 0. Stopping at INT_MAX avoids signed
  // overflow, and no frame lies that far out.
  if (polls_ < INT_MAX) ++polls_;
}

}  // namespace Engine
