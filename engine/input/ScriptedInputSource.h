#pragma once
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/input/InputSource.h"
#include "engine/input/InputTypes.h"
#include "engine/json/JSONNode.h"
#include "engine/math/Vector.h"

namespace Engine {

// Plays scripted input, one scripted frame per poll: frame 0 is what the source's first poll
// delivers. Build it in code (At(n).TouchDown(...)) or from JSON: an array of frames, each an
// object whose members run in the order written:
//   "gamepad": true | false                       connect / disconnect
//   "touch": [{"id": 0, "down": [x, y], "move": [x, y], "up": [x, y], "cancel": true}, ...]
//   "mouse": {"move": [x, y], "down": ["left"], "up": ["left"], "scroll": [x, y]}
//   "keyDown": ["w"], "keyUp": ["w"]
//   "stick": [x, y], "rightStick": [x, y], "axes": {"lefttrigger": 1}
//   "buttonDown": ["a"], "buttonUp": ["a"]
// and {"wait": n} stands for n frames with nothing new. The steps of a touch entry and of
// "mouse" also run in the order written. Pixels are from the screen's bottom left; names are
// those of InputTypes.h. Stick values and held buttons stay until changed.
class ScriptedInputSource final : public InputSource {
 public:
  static constexpr int kMaxFrame = 1 << 24;

  class Frame {
   public:
    Frame& TouchDown(int id, Vector2 position);
    Frame& TouchMove(int id, Vector2 position);
    Frame& TouchUp(int id, Vector2 position);
    Frame& TouchCancel(int id);
    Frame& Tap(int id, Vector2 position) { return TouchDown(id, position).TouchUp(id, position); }
    Frame& MouseMove(Vector2 position);
    Frame& MouseDown(MouseButton b = MouseButton::Left);
    Frame& MouseUp(MouseButton b = MouseButton::Left);
    Frame& MouseScroll(Vector2 delta);
    Frame& KeyDown(KeyCode k);
    Frame& KeyUp(KeyCode k);
    Frame& ConnectGamepad();
    Frame& DisconnectGamepad();
    Frame& ButtonDown(GamepadButton b);
    Frame& ButtonUp(GamepadButton b);
    Frame& Axis(GamepadAxis a, float value);
    Frame& Stick(Vector2 left);
    Frame& Event(const InputEvent& e);

    const std::vector<InputEvent>& events() const { return events_; }

   private:
    std::vector<InputEvent> events_;
  };

  // A source playing `script` from its first poll; a malformed script logs and plays what it
  // could read.
  static std::unique_ptr<ScriptedInputSource> FromJson(const JSONNode& script);
  static std::unique_ptr<ScriptedInputSource> Parse(std::string_view json);

  // The frame delivered by poll `index` (0-based, counted from this source's first poll).
  // An index outside 0..kMaxFrame logs and gives a frame that is never played.
  Frame& At(int index);
  // Appends a JSON script after the last scripted frame (or from the next poll when that is
  // later). False, with a log line per fault, when the script is not an array or an entry is
  // malformed; the well-formed entries are kept.
  bool Append(const JSONNode& script);

  int polls() const { return polls_; }
  // The last scripted frame; -1 when none.
  int lastFrame() const { return lastFrame_; }
  bool finished() const { return polls_ > lastFrame_; }

  void Poll(std::vector<InputEvent>& events) override;

 private:
  bool AppendFrame(const JSONNode& frame, int index);

  std::map<int, Frame> frames_;
  Frame discarded_;
  int polls_ = 0;
  int lastFrame_ = -1;
};

}  // namespace Engine
