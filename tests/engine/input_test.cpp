/*
 * Feeds scripted events into the input system one frame at a time and checks what the static Input
 * calls report after each tick. The fixture installs an InputSystem in the test world and gives it
 * a ScriptedInputSource, filled either from JSON or through chained At(frame) calls. A world tick
 * polls the source once, so the first tick after a new source plays its frame 0, and the tests
 * depend on that count. The tests cover touches, keys, buttons, axes, the touch switches, bad
 * events, source changes and script parsing. Most expectations are short strings, which compare
 * phase, position, movement and order in one go.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Korvane::Testing::WorldTest;

namespace {

// Default stream formatting drops trailing zeros, so 100.0f prints as 100 and the expected strings
// stay short.
std::string Num(float v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// "id phase (x,y) d(dx,dy)" for each touch of this frame, joined by " | ".
std::string TouchList() {
  // The text follows the order of Input::touches(), so comparing it checks the order too; a frame
  // without touches gives an empty string.
  std::string out;
  for (const Touch& t : Input::touches()) {
    if (!out.empty()) out += " | ";
    out += std::to_string(t.touchId) + " " + std::string(EnumName(t.phase)) + " (" + Num(t.position.x) + "," +
           Num(t.position.y) + ") d(" + Num(t.delta.x) + "," + Num(t.delta.y) + ")";
  }
  return out;
}

// Shared setup for the input tests: enhanced touch is on and the script is empty, so a test adds
// frames with script_->At or replaces the script with UseScript.
class InputTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    input_ = &InputSystem::Install(world());
    // The system takes ownership of the source and hands back a reference, so script_ is a plain
    // observer that is good only until the next SetSource.
    script_ = &input_->SetSource(std::make_unique<ScriptedInputSource>());
    input_->SetEnhancedTouchEnabled(true);
  }
  void UseScript(std::string_view json) {
    // script_ has to move along with the source, or later At and polls calls would address the
    // replaced one.
    script_ = &input_->SetSource(ScriptedInputSource::Parse(json));
  }
  // Ticks one frame per expected line and compares what `read` shows after each.
  void Expect(const std::vector<std::string>& frames, const std::function<std::string()>& read) {
    for (size_t i = 0; i < frames.size(); ++i) {
      // Tick comes before the read, so entry i describes the state left by script frame i of a
      // freshly set source.
      world().Tick(1.0f / 60.0f);
      EXPECT_EQ(read(), frames[i]) << "frame " << i;
    }
  }

  // Neither pointer owns anything: the system is installed in the world, and the source belongs to
  // the system.
  InputSystem* input_ = nullptr;
  ScriptedInputSource* script_ = nullptr;
};

}  // namespace

TEST_F(InputTest, TouchesAcrossFrames) {
  struct Case {
    const char* name;
    const char* script;
    // One entry per tick. There may be more entries than script frames, to check what happens once
    // the script has run out.
    std::vector<std::string> frames;
  };
  // Delta is the movement within the frame, not since the touch began: down at 10, move to 20 and
  // up at 30 in one frame gives 20. An id shows one phase per frame, so when id 1 ends and goes
  // down again at (9,9) in the same frame, its Began waits for the next frame, although the script
  // has nothing there. The mouse appears as touch -1, for the left button alone.
  const Case cases[] = {
      {"begin, move, stationary, end",
       R"([{"touch": [{"id": 0, "down": [100, 100]}]}, {"touch": [{"id": 0, "move": [130, 140]}]}, {},
           {"touch": [{"id": 0, "up": [130, 140]}]}, {}])",
       {"0 Began (100,100) d(0,0)", "0 Moved (130,140) d(30,40)", "0 Stationary (130,140) d(0,0)",
        "0 Ended (130,140) d(0,0)", ""}},
      {"a tap between two frames shows once, ended",
       R"([{"touch": [{"id": 2, "down": [50, 60], "up": [50, 60]}]}, {}])",
       {"2 Ended (50,60) d(0,0)", ""}},
      {"down, move and up in one frame: ended, with its movement as delta",
       R"([{"touch": [{"id": 3, "down": [10, 10], "move": [20, 10], "up": [30, 10]}]}])",
       {"3 Ended (30,10) d(20,0)"}},
      {"an up away from the last move moves the touch",
       R"([{"touch": [{"id": 0, "down": [0, 0]}]}, {"touch": [{"id": 0, "up": [5, 0]}]}])",
       {"0 Began (0,0) d(0,0)", "0 Ended (5,0) d(5,0)"}},
      {"moves add up within a frame; a move to the same place is no move",
       R"([{"touch": [{"id": 0, "down": [0, 0]}]},
           {"touch": [{"id": 0, "move": [3, 0]}, {"id": 0, "move": [7, 2]}]},
           {"touch": [{"id": 0, "move": [7, 2]}]}])",
       {"0 Began (0,0) d(0,0)", "0 Moved (7,2) d(7,2)", "0 Stationary (7,2) d(0,0)"}},
      {"an id that ends and begins again in one frame begins in the next",
       R"([{"touch": [{"id": 1, "down": [5, 5], "up": [5, 5]}, {"id": 1, "down": [9, 9]}]}, {}, {}])",
       {"1 Ended (5,5) d(0,0)", "1 Began (9,9) d(0,0)", "1 Stationary (9,9) d(0,0)"}},
      {"two fingers keep their ids and the order they began in",
       R"([{"touch": [{"id": 7, "down": [10, 10]}]}, {"touch": [{"id": 4, "down": [90, 10]}]},
           {"touch": [{"id": 7, "up": [10, 10]}, {"id": 4, "move": [80, 20]}]}, {"touch": [{"id": 4, "up": [80, 20]}]}])",
       {"7 Began (10,10) d(0,0)", "7 Stationary (10,10) d(0,0) | 4 Began (90,10) d(0,0)",
        "7 Ended (10,10) d(0,0) | 4 Moved (80,20) d(-10,10)", "4 Ended (80,20) d(0,0)"}},
      {"a cancelled touch shows once, canceled",
       R"([{"touch": [{"id": 0, "down": [1, 1]}]}, {"touch": [{"id": 0, "cancel": true}]}, {}])",
       {"0 Began (1,1) d(0,0)", "0 Canceled (1,1) d(0,0)", ""}},
      {"moves and ups of an id that never went down are ignored; a second down reads as a move",
       R"([{"touch": [{"id": 5, "move": [1, 1]}, {"id": 6, "up": [1, 1]}, {"id": 8, "down": [0, 0]}]},
           {"touch": [{"id": 8, "down": [4, 0]}]}])",
       {"8 Began (0,0) d(0,0)", "8 Moved (4,0) d(4,0)"}},
      {"the mouse as a touch: pressed, dragged, released",
       R"([{"mouse": {"move": [5, 5]}}, {"mouse": {"down": ["left"]}}, {"mouse": {"move": [25, 5]}},
           {"mouse": {"move": [25, 15], "up": ["left"]}}, {"mouse": {"move": [40, 40]}}])",
       {"", "-1 Began (5,5) d(0,0)", "-1 Moved (25,5) d(20,0)", "-1 Ended (25,15) d(0,10)", ""}},
      {"a click between two frames is one ended touch; other buttons are no touch",
       R"([{"mouse": {"move": [3, 4], "down": ["left", "right"], "up": ["left"]}}, {"mouse": {"up": ["right"]}}])",
       {"-1 Ended (3,4) d(0,0)", ""}},
      {"a finger and the mouse together",
       R"([{"touch": [{"id": 0, "down": [1, 2]}], "mouse": {"move": [8, 9], "down": ["left"]}}])",
       {"0 Began (1,2) d(0,0) | -1 Began (8,9) d(0,0)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Created before the script is parsed, so parse errors count as well as those logged while
    // ticking.
    LogCapture log;
    // Some cases finish with a finger still down, for example id 0 at (7,2). Setting a new source
    // must clear it, or it would show up in the next case.
    UseScript(c.script);
    Expect(c.frames, TouchList);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
  }
}

TEST_F(InputTest, KeysButtonsAndMouseButtonsPerFrame) {
  // "down", "up" and "held" as read after each frame.
  struct Case {
    const char* name;
    const char* script;
    std::function<std::string()> read;
    std::vector<std::string> frames;
  };
  // Joins the set flags with spaces in a fixed order, so a key tapped within one frame reads "down
  // up" and an idle one reads as empty.
  auto states = [](bool down, bool up, bool held) {
    std::string s;
    for (auto [on, word] : {std::pair{down, "down"}, std::pair{up, "up"}, std::pair{held, "held"}})
      if (on) s += s.empty() ? word : std::string(" ") + word;
    return s;
  };
  auto key = [&](KeyCode k) {
    // Captures by value because the returned function runs long after k, a parameter of the outer
    // lambda, has gone.
    return [=] { return states(Input::GetKeyDown(k), Input::GetKeyUp(k), Input::GetKey(k)); };
  };
  auto button = [&](GamepadButton b) {
    return [=]() -> std::string {
      // Looked up anew on each read, since the gamepad can disappear between frames, as the
      // disconnect case shows.
      const Gamepad* g = Input::gamepad();
      return g ? states(g->WasPressedThisFrame(b), g->WasReleasedThisFrame(b), g->IsPressed(b)) : "no gamepad";
    };
  };
  auto mouse = [&](MouseButton b) {
    return [=] { return states(Input::GetMouseButtonDown(b), Input::GetMouseButtonUp(b), Input::GetMouseButton(b)); };
  };
  // Down and up record that a change happened during the frame, while held is the state at its
  // end. A key that is held, then released and pressed again in one frame therefore gives all
  // three. Button events need no earlier "gamepad": true; the tap case starts without one. "wait":
  // 2 takes up two frames, which is why that case lists "held" twice.
  const Case cases[] = {
      {"a key pressed, held, released", R"([{"keyDown": ["w"]}, {}, {}, {"keyUp": ["w"]}, {}])",
       key(KeyCode::W), {"down held", "held", "held", "up", ""}},
      {"a key pressed and released in one frame", R"([{"keyDown": ["space"], "keyUp": ["space"]}, {}])",
       key(KeyCode::Space), {"down up", ""}},
      {"released and pressed again in one frame", R"([{"keyDown": ["a"]}, {"keyUp": ["a"], "keyDown": ["a"]}])",
       key(KeyCode::A), {"down held", "down up held"}},
      {"a repeated down is no new press", R"([{"keyDown": ["left shift"]}, {"keyDown": ["left shift"]}])",
       key(KeyCode::LeftShift), {"down held", "held"}},
      {"other keys stay apart", R"([{"keyDown": ["d"]}])", key(KeyCode::S), {""}},
      {"the keypad's plus", R"([{"keyDown": ["keypad +"]}, {"keyUp": ["keypad +"]}, {}])",
       key(KeyCode::KeypadPlus), {"down held", "up", ""}},
      {"the keypad's minus is a key of its own", R"([{"keyDown": ["keypad +"]}, {"keyDown": ["keypad -"]}])",
       key(KeyCode::KeypadMinus), {"", "down held"}},
      {"a gamepad button pressed, held, released",
       R"([{"gamepad": true}, {"buttonDown": ["rightshoulder"]}, {"wait": 2}, {"buttonUp": ["rightshoulder"]}, {}])",
       button(GamepadButton::RightShoulder), {"", "down held", "held", "held", "up", ""}},
      {"a button tapped between two frames", R"([{"buttonDown": ["a"], "buttonUp": ["a"]}, {}])",
       button(GamepadButton::A), {"down up", ""}},
      {"a disconnected gamepad reads as none", R"([{"buttonDown": ["dpup"]}, {"gamepad": false}])",
       button(GamepadButton::DPadUp), {"down held", "no gamepad"}},
      {"mouse buttons", R"([{"mouse": {"down": ["right"]}}, {"mouse": {"up": ["right"]}}])",
       mouse(MouseButton::Right), {"down held", "up"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseScript(c.script);
    Expect(c.frames, c.read);
  }
}

TEST_F(InputTest, GamepadAxes) {
  EXPECT_EQ(Input::gamepad(), nullptr);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Frames are scripted up front and played by the seven ticks below. Frame 2 is left empty on
  // purpose, to see whether values persist.
  script_->At(0).ConnectGamepad();
  script_->At(1).Stick({0.5f, -0.25f}).Axis(GamepadAxis::TriggerRight, 0.75f);
  // The ranges differ by axis: the stick value 2 comes down to 1, while the trigger value -0.5
  // comes up to 0.
  script_->At(3).Axis(GamepadAxis::RightX, 2.0f).Axis(GamepadAxis::TriggerLeft, -0.5f);
  script_->At(4).Axis(GamepadAxis::LeftX, nan);
  // Infinity replaces the NaN from the frame before and must be handled the same way; LeftY goes
  // to 0 in the same frame.
  script_->At(5).Axis(GamepadAxis::LeftX, std::numeric_limits<float>::infinity()).Axis(GamepadAxis::LeftY, 0.0f);
  script_->At(6).DisconnectGamepad();

  world().Tick(0.02f);
  ASSERT_NE(Input::gamepad(), nullptr);
  // A gamepad that has just connected exists with its sticks centred, before any axis event.
  EXPECT_EQ(Input::gamepad()->leftStick(), Vector2::zero());
  world().Tick(0.02f);
  EXPECT_EQ(Input::gamepad()->leftStick(), Vector2(0.5f, -0.25f));
  EXPECT_FLOAT_EQ(Input::gamepad()->Axis(GamepadAxis::LeftY), -0.25f);
  EXPECT_FLOAT_EQ(Input::gamepad()->Axis(GamepadAxis::TriggerRight), 0.75f);
  world().Tick(0.02f);  // values stay until changed
  EXPECT_EQ(Input::gamepad()->leftStick(), Vector2(0.5f, -0.25f));
  world().Tick(0.02f);  // out of range: clamped to the axis's range
  EXPECT_EQ(Input::gamepad()->rightStick(), Vector2(1.0f, 0.0f));
  EXPECT_FLOAT_EQ(Input::gamepad()->Axis(GamepadAxis::TriggerLeft), 0.0f);
  world().Tick(0.02f);  // not finite: the stick reads centred
  EXPECT_EQ(Input::gamepad()->leftStick(), Vector2::zero());
  EXPECT_FLOAT_EQ(Input::gamepad()->Axis(GamepadAxis::LeftX), 0.0f);
  // One bad component centres the stick vector as a whole, yet LeftY read by itself keeps its last
  // good value.
  EXPECT_FLOAT_EQ(Input::gamepad()->Axis(GamepadAxis::LeftY), -0.25f);
  world().Tick(0.02f);
  EXPECT_EQ(Input::gamepad()->leftStick(), Vector2::zero());
  world().Tick(0.02f);
  // Disconnecting removes the gamepad itself, so callers have to check for null before reading
  // axes.
  EXPECT_EQ(Input::gamepad(), nullptr);
}

TEST_F(InputTest, PolledOnceAFrameBeforeUpdateAtAnyTimeScale) {
  // Records the touch list from inside Update. If polling came after Update, the first entry would
  // be empty and the others would lag a frame behind.
  struct Probe : Component {
    std::vector<std::string> seen;
    void Update() override { seen.push_back(TouchList()); }
  };
  auto* probe = world().CreateGameObject("probe")->AddComponent<Probe>();
  UseScript(R"([{"touch": [{"id": 0, "down": [10, 20]}]}, {"touch": [{"id": 0, "move": [15, 20]}]},
                {"touch": [{"id": 0, "up": [15, 20]}]}])");
  // A scale of zero stops scaled time, but polling and Update still have to happen on each tick.
  Time::SetTimeScale(0.0f);
  world().Tick(1.0f / 60.0f);
  world().Tick(1.0f / 60.0f);
  world().Tick(1.0f / 60.0f);
  EXPECT_EQ(probe->seen, (std::vector<std::string>{"0 Began (10,20) d(0,0)", "0 Moved (15,20) d(5,0)",
                                                   "0 Ended (15,20) d(0,0)"}));
  // Three ticks, three polls: the source isn't read again for each Input call.
  EXPECT_EQ(script_->polls(), 3);
  EXPECT_TRUE(script_->finished());
}

TEST_F(InputTest, EnhancedTouchSwitch) {
  input_->SetEnhancedTouchEnabled(false);
  EXPECT_FALSE(Input::enhancedTouchEnabled());
  // Goes down while touch is off. The finger and the left button both stay held for the rest of
  // the test, so they could wrongly surface once touch is switched on.
  script_->At(0).TouchDown(0, {1, 1}).MouseMove({4, 4}).MouseDown();
  script_->At(2).TouchDown(1, {2, 2});
  // The move belongs to finger 0, which went down unseen, so it must not create a touch; finger 2
  // is a fresh press and must.
  script_->At(3).TouchMove(0, {3, 3}).TouchDown(2, {5, 5});
  world().Tick(0.02f);
  EXPECT_EQ(TouchList(), "");  // off: no fingers, no mouse touch
  // The switch affects touches alone; the mouse button can still be polled.
  EXPECT_TRUE(Input::GetMouseButton(MouseButton::Left));

  Input::SetEnhancedTouchEnabled(true);
  world().Tick(0.02f);
  EXPECT_EQ(TouchList(), "");  // what went down while off stays unseen
  world().Tick(0.02f);
  EXPECT_EQ(TouchList(), "1 Began (2,2) d(0,0)");

  Input::SetEnhancedTouchEnabled(false);  // drops the touches at once, without an end
  EXPECT_EQ(TouchList(), "");
  Input::SetEnhancedTouchEnabled(true);
  world().Tick(0.02f);
  // Finger 1 was being tracked before the switch went off and has not lifted, but it does not come
  // back. After switching on again, a touch needs a new down event.
  EXPECT_EQ(TouchList(), "2 Began (5,5) d(0,0)");
}

TEST_F(InputTest, MouseAsTouchSwitch) {
  script_->At(0).MouseMove({10, 10}).MouseDown();
  // Played by the fourth tick, with the new press in the fifth, so the last checks see the button
  // go down while the mouse no longer makes touches.
  script_->At(3).MouseUp();
  script_->At(4).MouseDown();
  world().Tick(0.02f);
  EXPECT_EQ(TouchList(), "-1 Began (10,10) d(0,0)");
  // Unlike turning enhanced touch off, which empties the list at once, this lets code that follows
  // the touch see it end.
  input_->SetMouseAsTouch(false);  // cancels the mouse's touch in the next frame
  world().Tick(0.02f);
  EXPECT_EQ(TouchList(), "-1 Canceled (10,10) d(0,0)");
  world().Tick(0.02f);
  world().Tick(0.02f);
  world().Tick(0.02f);
  EXPECT_EQ(TouchList(), "");
  // The press itself arrived, so the empty touch list above comes from the switch and not from a
  // missing event.
  EXPECT_TRUE(Input::GetMouseButtonDown(MouseButton::Left));
}

TEST_F(InputTest, FaultySourceEventsAreDroppedWithALogLine) {
  LogCapture log;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  ScriptedInputSource::Frame& f = script_->At(0);
  // Each bad event in this frame costs one warning: a negative touch id, two positions with NaN,
  // an out-of-range key, button, axis and mouse button, and an unknown kind, eight in all.
  f.TouchDown(-3, {1, 1}).TouchDown(1, {nan, 0}).MouseMove({0, nan});
  f.Event({InputEvent::Kind::KeyDown, 200, {}, 0.0f}).Event({InputEvent::Kind::GamepadButtonDown, -1, {}, 0.0f});
  f.Event({InputEvent::Kind::GamepadAxis, 6, {}, 1.0f}).Event({InputEvent::Kind::MouseDown, 3, {}, 0.0f});
  f.Event({static_cast<InputEvent::Kind>(99), 0, {}, 0.0f});
  // Three touches over the limit: ids run from 10 to 44, the first 32 end at id 41, and 42 is the
  // first one turned away.
  for (int i = 0; i < InputSystem::kMaxTouches + 3; ++i) script_->At(1).TouchDown(10 + i, {float(i), 0});
  world().Tick(0.02f);
  EXPECT_EQ(TouchList(), "");
  // A rejected button or axis event must not bring a gamepad into being, as a valid button event
  // does.
  EXPECT_EQ(Input::gamepad(), nullptr);
  EXPECT_EQ(Input::mousePosition(), Vector2::zero());
  EXPECT_EQ(log.Count(LogLevel::Warning), 8);
  world().Tick(0.02f);
  EXPECT_EQ(Input::touchCount(), InputSystem::kMaxTouches);
  EXPECT_TRUE(log.Contains("more than 32 touches; touch 42 is ignored"));

  // A flood of events in one frame is cut at the cap.
  log.Clear();
  // Ten events over the cap, which is the number the log line has to name.
  for (size_t i = 0; i < InputSystem::kMaxPendingEvents + 10; ++i) script_->At(2).KeyDown(KeyCode::A);
  world().Tick(0.02f);
  EXPECT_TRUE(log.Contains("the last 10 are dropped"));
  // Events under the cap still take effect; the frame is cut short, not thrown away.
  EXPECT_TRUE(Input::GetKey(KeyCode::A));
}

TEST_F(InputTest, ANewSourceForgetsWhatWasHeld) {
  script_->At(0).KeyDown(KeyCode::Escape).ButtonDown(GamepadButton::B).TouchDown(0, {1, 1});
  world().Tick(0.02f);
  // Makes sure something is really held before the swap, since the later checks would pass
  // trivially otherwise.
  ASSERT_TRUE(Input::GetKey(KeyCode::Escape));
  // script_ still refers to the replaced source from here on, so the rest of the test leaves it
  // alone.
  input_->SetSource(std::make_unique<NullInputSource>());
  world().Tick(0.02f);
  EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
  // Held keys are forgotten silently: a new source does not report them as released.
  EXPECT_FALSE(Input::GetKeyUp(KeyCode::Escape));
  EXPECT_EQ(Input::gamepad(), nullptr);
  EXPECT_EQ(TouchList(), "");
  EXPECT_TRUE(Input::enhancedTouchEnabled());  // the switches stay
}

TEST_F(InputTest, NoSystemReadsNothing) {
  // The installed system goes with the world, so input_ and script_ must not be used in the rest
  // of this test. The static Input calls have to cope without a system.
  world_.reset();
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_FALSE(Input::GetKey(KeyCode::W));
  EXPECT_EQ(Input::gamepad(), nullptr);
  world_ = std::make_unique<World>();
  // Passing false asks for the current system without creating one, so the check doesn't change
  // what it checks.
  EXPECT_EQ(InputSystem::Current(false), nullptr);
  EXPECT_FALSE(Input::enhancedTouchEnabled());  // reading makes no system
  // Asked again because the read just above could have created a system as a side effect.
  EXPECT_EQ(InputSystem::Current(false), nullptr);
  Input::SetEnhancedTouchEnabled(true);  // a switch does
  ASSERT_NE(InputSystem::Current(false), nullptr);
  EXPECT_TRUE(Input::enhancedTouchEnabled());
}

// Parsing is tolerant: a mistake is logged as an error and skipped, and a source still comes back.
// Each case pairs one mistake with a part of the message it must produce.
TEST_F(InputTest, MalformedScriptsLogAndKeepWhatTheyCouldRead) {
  struct Case {
    const char* script;
    // Matched as part of a logged line, so the message may carry more text around it.
    const char* log;
  };
  const Case cases[] = {
      {R"({"frames": []})", "a script is a list of frames"},
      {R"([{"touch": [{"id": 0, "down": [1]}]}])", "\"down\" needs [x, y]"},
      {R"([{"touch": [{"id": -1, "down": [1, 1]}]}])", "\"id\" needs a whole number"},
      {R"([{"touch": [{"id": 0, "dwon": [1, 1]}]}])", "unknown touch member \"dwon\""},
      {R"([{"keyDown": ["w", "hyper"]}])", "unknown name \"hyper\" in \"keyDown\""},
      {R"([{"buttonDown": "a"}])", "\"buttonDown\" needs a list of names"},
      {R"([{"axes": {"leftz": 1}}])", "\"axes\" needs axis names with numbers"},
      {R"([{"stick": [1, "x"]}])", "\"stick\" needs [x, y]"},
      {R"([{"wait": 1.5}])", "\"wait\" needs a whole number"},
      {R"([{"wait": 1, "keyDown": ["w"]}])", "\"wait\" stands alone"},
      {R"([{"presss": ["a"]}])", "unknown member \"presss\""},
      {R"([3])", "a frame is an object"},
      {R"([{"wait": 16777216}, {}, {"keyDown": ["w"]}])", "the script runs past frame"},
      {R"([{"gamepad": 1}])", "\"gamepad\" needs true or false"},
      {"[{", "the script is not JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    LogCapture log;
    auto source = ScriptedInputSource::Parse(c.script);
    // On failure this prints the first line that was logged; the check for an empty list avoids
    // calling front() on it.
    EXPECT_TRUE(log.Contains(c.log)) << (log.Lines().empty() ? "" : log.Lines().front().text);
    EXPECT_GE(log.Count(LogLevel::Error), 1);
  }

  // The well-formed parts still play.
  LogCapture log;
  // Mistakes are dropped one by one: "hyper" goes but "w" in the same list stays, and touch 0 is
  // skipped while touch 1 in the same frame still begins.
  UseScript(R"([{"keyDown": ["w", "hyper"], "touch": [{"id": 0, "down": [1]}, {"id": 1, "down": [2, 3]}]}])");
  world().Tick(0.02f);
  EXPECT_TRUE(Input::GetKey(KeyCode::W));
  EXPECT_EQ(TouchList(), "1 Began (2,3) d(0,0)");
}

TEST_F(InputTest, ScriptFramesCountFromTheSourcesFirstPoll) {
  // Uses up poll 0 with nothing scripted, so everything appended later starts at frame 1.
  world().Tick(0.02f);  // before the script below
  script_->At(-1).KeyDown(KeyCode::Q);  // logged, never played
  // The wait covers frames 1 and 2, which puts the key press in frame 3.
  ASSERT_TRUE(script_->Append(JSONNode::Parse(R"([{"wait": 2}, {"keyDown": ["q"]}])")));
  EXPECT_EQ(script_->lastFrame(), 3);  // appended from the next poll (1)
  // A second append continues after the last scripted frame instead of at the next poll, so the
  // release lands in frame 4.
  ASSERT_TRUE(script_->Append(JSONNode::Parse(R"([{"keyUp": ["q"]}])")));
  EXPECT_EQ(script_->lastFrame(), 4);
  std::string seen;
  // These ticks play frames 1 to 5: two waiting, one down, one up, and one past the end, which
  // gives "..du." below.
  for (int i = 0; i < 5; ++i) {
    world().Tick(0.02f);
    seen += Input::GetKeyDown(KeyCode::Q) ? "d" : Input::GetKeyUp(KeyCode::Q) ? "u" : ".";
  }
  EXPECT_EQ(seen, "..du.");
  EXPECT_TRUE(script_->finished());
}
