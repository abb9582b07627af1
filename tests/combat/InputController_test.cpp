/*
 * Plays JSON input scripts into an InputController frame by frame and checks the gestures, button
 * events, input actions and on-screen stick that come out. The fixture installs an input system
 * fed by a scripted source and adds a controller whose listeners append to one string log. Tests
 * play a script, which ticks the world until the source is finished, and then compare the log with
 * runs of equal entries collapsed, so most expectations state an order and not a frame count.
 * Source, controller and frame counter carry over between plays in a test, so a finger put down by
 * one play is still down in the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "combat/GamePlay/Scripts/Character/Control/CharacterControl.h"
#include "combat/Input/ButtonEventChecker.h"
#include "combat/Input/ExtraInputActions.h"
#include "combat/Input/InputController.h"
#include "combat/Input/JoyStickControl.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/json/JSONNode.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/Widgets.h"
#include "tests/support/TestWorld.h"

namespace {

using namespace Ravik::InputSystem;
using Engine::Vector2;
using Korvane::Testing::WorldTest;

// Writes what it receives, as the listener lists do.
class Recorder : public IControllable {
 public:
  // Entries in call order. MouseStationary adds nothing, so frames in which a finger only rests
  // leave no trace in the expected strings.
  std::vector<std::string> calls;
  // Runs inside Tap, after the entry is recorded, so a test can change the subscriber list while
  // the controller is still walking it.
  std::function<void()> onTap;
  void MouseUp(Vector2) override { calls.push_back("MouseUp"); }
  void MouseDown() override { calls.push_back("MouseDown"); }
  void MouseStationary(float, bool) override {}
  void TriggerInputEvent(const InputActionConfiguration& c, const Ravik::GamePlay::ObjectParams& p) override {
    // The configuration carries its function as a number, so it is cast back to the enum to get a
    // name, giving lines such as "Attack1:Tap".
    std::string line = std::string(Engine::EnumName(static_cast<InputFunction>(c.inputFunction))) + ":" +
                       std::string(Engine::EnumName(c.triggerType));
    // The first parameter is written in tenths, rounded by adding 0.5 before the cast: 0.5 s gives
    // 5, and a press of one frame gives 0.17 + 0.5, cut to 0. An event without parameters gets no
    // brackets at all.
    if (!p.empty()) line += "(" + std::to_string(static_cast<int>(Ravik::GamePlay::ParamFloat(p, 0, 0) * 10 + 0.5f)) + ")";
    calls.push_back(line);
  }
  void Tap() override {
    calls.push_back("Tap");
    if (onTap) onTap();
  }
  void Drag(const DragEventData&, bool) override { calls.push_back("Drag"); }
  void JoyDrag(Vector2, bool) override { calls.push_back("JoyDrag"); }
  void HoldTrigger() override { calls.push_back("HoldTrigger"); }
  void Hold(float, bool) override { calls.push_back("Hold"); }
  void HoldRelease(float) override { calls.push_back("HoldRelease"); }
  void Swipe(float) override { calls.push_back("Swipe"); }
};

// Runs of one entry collapse to "X+".
std::string Collapse(const std::vector<std::string>& lines) {
  // The inner loop matches at least the entry at i itself, so i moves forward on each round.
  // Start, Drag, Drag, End becomes "Start Drag+ End", and an empty list gives an empty string,
  // which is what rows without gestures expect.
  std::string out;
  for (size_t i = 0; i < lines.size();) {
    size_t j = i;
    while (j < lines.size() && lines[j] == lines[i]) ++j;
    if (!out.empty()) out += ' ';
    out += lines[i] + (j - i > 1 ? "+" : "");
    i = j;
  }
  return out;
}

// Holds the world, the scripted source and the controller for one test, along with everything the
// listeners record. Derived fixtures must run this SetUp first, because they use controller_ and
// the registered classes.
class InputControllerTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Engine::RegisterUIClasses();
    RegisterInputClasses();
    // The pixel limits in the gesture rows and the centre at (960, 540) hold only for this size.
    Engine::Screen::SetSize(1920, 1080);
    input_ = &Engine::InputSystem::Install(world());
    // The input system takes ownership of the source; script_ merely points into it, for appending
    // scripts and asking whether they are finished.
    script_ = &input_->SetSource(std::make_unique<Engine::ScriptedInputSource>());
    controller_ = world().CreateGameObject("Input")->AddComponent<InputController>();
    // The subscriber keeps its own list, apart from log_, so a row can check either route by
    // itself.
    controller_->RegisterInterface(&subscriber_);
    controller_->AddListener_OnStart([this](Vector2 p) {
      Log("Start");
      starts_.push_back(p);
    });
    controller_->AddListener_OnStartUI([this](Vector2) { Log("StartUI"); });
    // Counted and not logged; otherwise each resting frame would show up in the gesture strings.
    controller_->AddListener_OnStationary([this](float, bool) { ++stationary_; });
    controller_->AddListener_OnHoldTrigger([this] { Log("HoldTrigger"); });
    controller_->AddListener_OnHold([this](float, bool) { Log("Hold"); });
    controller_->AddListener_OnDrag([this](const DragEventData& d, bool) {
      Log("Drag");
      // Keeps only the first drag's frame; -1 means no drag yet. The frame counter is raised after
      // the world tick, so a handler sees the number of ticks completed before its own.
      if (firstDragFrame_ < 0) firstDragFrame_ = frame_;
      lastDrag_ = d;
    });
    controller_->AddListener_OnHoldRelease([this](float) { Log("HoldRelease"); });
    controller_->AddListener_OnEnd([this](Vector2 p) {
      Log("End");
      ends_.push_back(p);
    });
    // Rounded to whole degrees, since a computed 89.9999 would be cut to 89 by a plain cast.
    controller_->AddListener_OnSwipe([this](float a) { Log("Swipe:" + std::to_string(static_cast<int>(std::lround(a)))); });
    controller_->AddListener_OnTap([this] { Log("Tap"); });
    // The exclamation mark stands for the held flag, so collapsing keeps the frames before and
    // after the hold limit apart: "JoyDrag+ JoyDrag!+".
    controller_->AddListener_OnJoyDrag([this](Vector2, bool held) { Log(held ? "JoyDrag!" : "JoyDrag"); });
  }

  void Log(std::string line) { log_.push_back(std::move(line)); }

  // Plays a JSON script to its end (and two frames more).
  void Play(const std::string& json) {
    // A failed ASSERT leaves only Play; the calling test goes on.
    ASSERT_TRUE(script_->Append(Engine::JSONNode::Parse(json)));
    while (!script_->finished()) Tick();
    // These two frames also count in frame_, so a test that measures a duration has to take the
    // count from before its Play.
    Tick();
    Tick();
  }
  void Tick() {
    // A fixed step of 1/60 s makes times countable in frames: a press, 17 frames of waiting and a
    // release make a hold of 18 frames, or 0.3 s.
    world().Tick(1.0f / 60.0f);
    ++frame_;
  }

  Engine::InputSystem* input_ = nullptr;
  Engine::ScriptedInputSource* script_ = nullptr;
  InputController* controller_ = nullptr;
  Recorder subscriber_;
  std::vector<std::string> log_;
  std::vector<Vector2> starts_, ends_;
  DragEventData lastDrag_;
  int stationary_ = 0, frame_ = 0, firstDragFrame_ = -1;
};

// One table row. The strings are literals, so plain pointers stay valid. The setup runs after the
// shared state has been reset and before the script; an empty one means default settings.
struct GestureCase {
  const char* name;
  std::function<void(InputController*)> setup;
  const char* script;
  const char* expected;
  const char* subscriber = nullptr;  // what the subscribers heard; nullptr: not checked
  // The argument is the frame count before the row's script, from which a check can work out how
  // many frames into the row something happened.
  std::function<void(int startFrame)> check = nullptr;  // the row's further checks
};

// The limits are 0.02 and 0.05 of the diagonal: 2203 * 0.02 is 44 px and 2203 * 0.05 is 110 px.
// The swipe rows move 120 px, past both. The row judged one frame before the end stands at 100 px
// then, so it ends as a tap although the finger lifts 160 px away.
TEST_F(InputControllerTest, GesturesOnAFullHdScreen) {
  // The diagonal is about 2203 px: dragged past 44 px, a swipe past 110 px.
  const std::vector<GestureCase> cases = {
      {"tap in one frame", nullptr, R"([{"touch": [{"id": 0, "down": [960, 540], "up": [960, 540]}]}])",
       "Start Tap End", "MouseDown Tap MouseUp",
       [this](int) {
         // The size is asserted before the element is read. A failure returns from the lambda
         // only, and the table goes on with its next row.
         ASSERT_EQ(starts_.size(), 1u);
         EXPECT_EQ(starts_[0], Vector2(0, 0)) << "positions are from the screen centre";
       }},
      {"hold 0.3 s", nullptr,
       R"([{"touch": [{"id": 0, "down": [960, 540]}]}, {"wait": 17}, {"touch": [{"id": 0, "up": [960, 540]}]}])",
       "Start HoldTrigger Hold+ HoldRelease End", nullptr, [this](int) { EXPECT_GE(stationary_, 17); }},
      {"dragged past 44 px, released as a tap", nullptr,
       R"([{"touch": [{"id": 0, "down": [960, 540]}]}, {"touch": [{"id": 0, "move": [1000, 540]}]},
           {"touch": [{"id": 0, "move": [1005, 540]}]}, {"touch": [{"id": 0, "up": [1005, 540]}]}])",
       "Start Drag+ Tap End", nullptr,
       [this](int startFrame) { EXPECT_EQ(firstDragFrame_ - startFrame, 2) << "40 px is no drag"; }},
      {"swipe up", nullptr,
       R"([{"touch": [{"id": 0, "down": [960, 540]}]}, {"touch": [{"id": 0, "move": [960, 660]}]},
           {"touch": [{"id": 0, "up": [960, 660]}]}])",
       "Start Drag+ Swipe:0 End"},
      {"swipe right", nullptr,
       R"([{"touch": [{"id": 0, "down": [960, 540]}]}, {"touch": [{"id": 0, "move": [1080, 540]}]},
           {"touch": [{"id": 0, "up": [1080, 540]}]}])",
       "Start Drag+ Swipe:90 End", nullptr,
       [this](int) {
         // The distance is in pixels, 1080 - 960 = 120. The screen position keeps the script's own
         // pixel coordinates, unlike the start position, which is measured from the centre.
         EXPECT_NEAR(lastDrag_.distance, 120, 1e-3);
         EXPECT_EQ(lastDrag_.screenPosition, Vector2(1080, 540));
       }},
      {"swipe down", nullptr,
       R"([{"touch": [{"id": 0, "down": [960, 540]}]}, {"touch": [{"id": 0, "move": [960, 420]}]},
           {"touch": [{"id": 0, "up": [960, 420]}]}])",
       "Start Drag+ Swipe:180 End"},
      {"swipe left", nullptr,
       R"([{"touch": [{"id": 0, "down": [960, 540]}]}, {"touch": [{"id": 0, "move": [840, 540]}]},
           {"touch": [{"id": 0, "up": [840, 540]}]}])",
       "Start Drag+ Swipe:270 End"},
      {"the swipe is judged one frame before the end", nullptr,
       R"([{"touch": [{"id": 0, "down": [960, 540]}]}, {"touch": [{"id": 0, "move": [960, 640]}]},
           {"touch": [{"id": 0, "move": [960, 700], "up": [960, 700]}]}])",
       "Start Drag+ Tap End"},
      {"stick 0.25 s", nullptr, R"([{"gamepad": true, "stick": [1, 0]}, {"wait": 14}, {"stick": [0, 0]}])",
       "Start JoyDrag+ JoyDrag!+ End", nullptr,
       [this](int) {
         ASSERT_EQ(starts_.size(), 1u);
         EXPECT_EQ(starts_[0], Vector2(0, 0));
         ASSERT_EQ(ends_.size(), 1u);
         // A stick pushed fully right counts as a quarter of the diagonal, 2203 * 0.25 or about
         // 550.7 px. The end reports that last deflection, not the zero of the released stick.
         EXPECT_NEAR(ends_[0].x, std::sqrt(1920.0f * 1920 + 1080.0f * 1080) * 0.25f, 0.01f);
         EXPECT_EQ(InputController::LastInputMethod, InputMethod::Gamepad);
       }},
      {"button tapped",
       [](InputController* c) { c->joyInputEventMappings = {{Engine::GamepadButton::A, InputFunction::Attack1}}; },
       R"([{"gamepad": true, "buttonDown": ["a"]}, {"buttonUp": ["a"]}])", "",
       "Attack1:Down Attack1:Up(0) Attack1:Tap"},
      {"button held 0.5 s",
       [](InputController* c) { c->joyInputEventMappings = {{Engine::GamepadButton::A, InputFunction::Attack1}}; },
       R"([{"gamepad": true, "buttonDown": ["a"]}, {"wait": 29}, {"buttonUp": ["a"]}])", "",
       "Attack1:Down Attack1:Hold(2) Attack1:Up(5)"},
      {"the mouse as a touch", nullptr,
       R"([{"mouse": {"move": [960, 540], "down": ["left"]}}, {"mouse": {"up": ["left"]}}])", "Start Tap End", nullptr,
       [](int) { EXPECT_EQ(InputController::LastInputMethod, InputMethod::Touch); }},
      {"old touch mode off: a tap", [](InputController*) { InputController::EnableOldTouchMode = false; },
       R"([{"touch": [{"id": 0, "down": [960, 540], "up": [960, 540]}]}])", "StartUI Tap End"},
      {"old touch mode off: a swipe is not sent", [](InputController*) { InputController::EnableOldTouchMode = false; },
       R"([{"touch": [{"id": 0, "down": [960, 540]}]}, {"touch": [{"id": 0, "move": [960, 660]}]},
           {"touch": [{"id": 0, "up": [960, 660]}]}])",
       "StartUI Drag+ End"},
  };
  // All rows share one controller and one source, so each round first clears what the previous row
  // recorded.
  for (const GestureCase& c : cases) {
    SCOPED_TRACE(c.name);
    log_.clear();
    subscriber_.calls.clear();
    starts_.clear();
    ends_.clear();
    firstDragFrame_ = -1;
    // Taken before the script, so the first step runs at offset 0. In the 44 px row the finger
    // goes down at 0, stands at 40 px at 1 and at 45 px at 2, which is where the first drag must
    // fall.
    const int startFrame = frame_;
    // The switch is static and some rows turn it off, so it goes back on here. This and the
    // clearing of the mappings must come before the row's setup, or they would undo it.
    InputController::EnableOldTouchMode = true;
    controller_->joyInputEventMappings.clear();
    if (c.setup) c.setup(controller_);
    Play(c.script);
    // The button rows expect an empty string here: a mapped gamepad button reaches the subscribers
    // as an input event and raises none of the logged gestures.
    EXPECT_EQ(Collapse(log_), c.expected);
    if (c.subscriber) EXPECT_EQ(Collapse(subscriber_.calls), c.subscriber) << "subscribers hear it first";
    if (c.check) c.check(startFrame);
  }
}

// Angles run clockwise from straight up, as in the swipe rows: up is 0 and right is 90.
TEST_F(InputControllerTest, AngleOfAVector) {
  EXPECT_FLOAT_EQ(InputController::GetInputAngle({0, 0}, {0, 1}, true), 0);
  EXPECT_FLOAT_EQ(InputController::GetInputAngle({0, 0}, {1, 0}, true), 90);
  // Left is -90. With the last argument true it is brought into the range from 0 to 360, so -90 +
  // 360 = 270; with false it keeps its sign.
  EXPECT_FLOAT_EQ(InputController::GetInputAngle({0, 0}, {-1, 0}, true), 270);
  EXPECT_FLOAT_EQ(InputController::GetInputAngle({0, 0}, {-1, 0}, false), -90);
  EXPECT_FLOAT_EQ(InputController::GetInputAngle({0, 0}, {0, 0}, true), 0) << "no length, no angle";
  // The function goes in as its number: Attack1 is 4, Interact 20.
  const InputActionConfiguration attack =
      InputController::InputFunctionToInputActionConfiguration(InputFunction::Attack1, TriggerType::Tap);
  EXPECT_EQ(attack.inputFunction, 4);
  EXPECT_EQ(attack.triggerType, TriggerType::Tap);
  const InputActionConfiguration interact =
      InputController::InputFunctionToInputActionConfiguration(InputFunction::Interact, TriggerType::Hold);
  EXPECT_EQ(interact.inputFunction, 20);
  EXPECT_EQ(interact.triggerType, TriggerType::Hold);
}

// Subscribers are walked over a snapshot: one removed meanwhile is skipped, one added hears the
// next gesture.
TEST_F(InputControllerTest, SubscribersChangingDuringAWalk) {
  // Second is registered after the fixture's subscriber, so in each walk its turn comes later and
  // it can be removed before the tap reaches it. Both recorders are locals and have to be off the
  // controller's list before the test returns.
  Recorder second, added;
  controller_->RegisterInterface(&second);
  // Captures the locals by reference, so it is emptied again further down, before they go out of
  // scope.
  subscriber_.onTap = [&] {
    controller_->UnregisterInterface(&second);
    controller_->RegisterInterface(&added);
  };
  // One frame produces three walks: down, tap and end. Second hears the first and is gone by its
  // turn in the second. Added joins during the second walk and so first appears in the snapshot of
  // the third.
  Play(R"([{"touch": [{"id": 0, "down": [960, 540], "up": [960, 540]}]}])");
  EXPECT_EQ(Collapse(second.calls), "MouseDown") << "removed before its tap";
  EXPECT_EQ(Collapse(added.calls), "MouseUp") << "added during the tap, hears the end";
  subscriber_.onTap = nullptr;
  // The fixture's subscriber and the added one are left.
  EXPECT_EQ(controller_->SubscriberCount(), 2u);
  controller_->UnregisterInterface(&added);
}

TEST_F(InputControllerTest, PauseStopsRecognitionUntilResumed) {
  controller_->PauseInput();
  // The whole gesture, down and up, falls within the pause, so no finger is still down when input
  // resumes.
  Play(R"([{"touch": [{"id": 0, "down": [960, 540], "up": [960, 540]}]}])");
  EXPECT_TRUE(log_.empty());
  controller_->ResumeInput();
  Play(R"([{"touch": [{"id": 0, "down": [960, 540], "up": [960, 540]}]}])");
  // The log was not cleared in between, so this also shows that the paused gesture is not
  // delivered late.
  EXPECT_EQ(Collapse(log_), "Start Tap End");
}

TEST_F(InputControllerTest, AHandlerDisablingTheControllerEndsTheFrameSafely) {
  // Disables the controller from inside its own dispatch, while the other finger's move in the
  // same frame would still be due.
  controller_->AddListener_OnDrag([this](const DragEventData&, bool) { controller_->SetEnabled(false); });
  Play(R"([{"touch": [{"id": 0, "down": [960, 540]}, {"id": 1, "down": [200, 200]}]},
           {"touch": [{"id": 0, "move": [960, 700]}, {"id": 1, "move": [200, 400]}]},
           {"touch": [{"id": 0, "up": [960, 700]}, {"id": 1, "up": [200, 400]}]}])");
  // Both fingers log a start. Both then move past the 44 px limit, by 160 and 200 px, yet just one
  // drag is logged, because the first one switches the controller off.
  EXPECT_EQ(Collapse(log_), "Start+ Drag") << "dropped with its records: no end";
  // The touch records are emptied on disabling, so the releases that follow find nothing to end.
  EXPECT_TRUE(controller_->activeTouches().empty());
  EXPECT_FALSE(input_->enhancedTouchEnabled());
}

TEST_F(InputControllerTest, DebugLabelAndDirectReceivers) {
  auto* label = world().CreateGameObject("Debug", nullptr, std::make_unique<Engine::RectTransform>())->AddComponent<Engine::Text>();
  controller_->debugLabel = label;
  // A player that receives input directly registers itself when it starts, and leaves when gone.
  auto* direct = world().CreateGameObject("Direct")->AddComponent<Ravik::GamePlay::CharacterControl>();
  // Set before the first tick, so it is already in place when the component starts.
  direct->directReceiveInput = true;
  Play(R"([{"touch": [{"id": 0, "down": [960, 540]}]}, {"touch": [{"id": 0, "move": [960, 640]}]}])");
  EXPECT_TRUE(controller_->IsRegistered(direct));
  // Read after the extra frames of Play, in which the finger rests: the offset is still 640 - 540
  // = 100 while the delta has gone back to 0.
  EXPECT_EQ(label->text(), "startPosition: 0, 0\ncurrent x: 0, y: 100\ndelta x: 0, y: 0\n0, 1\n0");
  // The finger is still down here, so the end of the touch is sent when the player is already
  // gone.
  Engine::Destroy(direct->gameObject());
  Play(R"([{"touch": [{"id": 0, "up": [960, 640]}]}])");
  EXPECT_FALSE(controller_->IsRegistered(direct));
}

// Adds an input area to the controller. On the 1920 px screen it covers x from 0 to 960, so the
// scripts use x = 400 for inside and x = 1500 for outside.
class InputAreaTest : public InputControllerTest {
 protected:
  void SetUp() override {
    InputControllerTest::SetUp();
    // A screen-size canvas with the area on its left half.
    Engine::GameObject* root = world().CreateGameObject("Root", nullptr, std::make_unique<Engine::RectTransform>());
    root->AddComponent<Engine::Canvas>();
    world().CreateGameObject("EventSystem")->AddComponent<Engine::EventSystem>();
    Engine::GameObject* area = world().CreateGameObject("Area", root->transform(), std::make_unique<Engine::RectTransform>());
    auto* rt = static_cast<Engine::RectTransform*>(area->transform());
    // Anchors from (0, 0) to (0.5, 1) with no size delta stretch the rectangle over exactly the
    // left half of its parent.
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0.5f, 1});
    rt->SetSizeDelta({0, 0});
    area->AddComponent<Engine::Image>();
    controller_->CreateInputArea(area->AddComponent<Engine::Button>());
    // One frame passes before the first script, so the new objects have been updated once when a
    // touch arrives.
    Tick();
  }
  Ravik::ButtonEventChecker* Checker() { return controller_->buttonEvent.get(); }
};

// Where a touch begins decides whether it is sent; where it moves afterwards does not. Hovering
// follows the finger and turns false on leaving, but the swipe begun at x = 400 still arrives.
TEST_F(InputAreaTest, PointerEnterAndExitSetHoveredAndGateTouches) {
  ASSERT_TRUE(Checker());
  // The finger stays down after this play, so hovering can be read in the middle of the touch.
  Play(R"([{"touch": [{"id": 0, "down": [400, 540]}]}])");
  EXPECT_TRUE(Checker()->isHovered);
  Play(R"([{"touch": [{"id": 0, "move": [1500, 540]}]}])");
  EXPECT_FALSE(Checker()->isHovered) << "the finger left the area";
  Play(R"([{"touch": [{"id": 0, "up": [1500, 540]}]}])");
  EXPECT_EQ(Collapse(log_), "Start Drag+ Swipe:90 End") << "begun inside: the whole touch is sent";

  log_.clear();
  // The move of 160 px is past the swipe limit, so the empty log comes from the gate and not from
  // too short a gesture.
  Play(R"([{"touch": [{"id": 1, "down": [1500, 540]}]}, {"touch": [{"id": 1, "move": [1500, 700]}]},
           {"touch": [{"id": 1, "up": [1500, 700]}]}])");
  EXPECT_TRUE(log_.empty()) << "begun outside: gated";

  // A tap inside the area, down and up in one frame, counts as begun inside.
  Play(R"([{"touch": [{"id": 2, "down": [400, 540], "up": [400, 540]}]}])");
  EXPECT_EQ(Collapse(log_), "Start Tap End");

  // The second finger's start decides for both: the first, begun outside, is now sent.
  log_.clear();
  // Finger 3 goes down without a start in the log. Finger 4 then opens the gate, and the release
  // of finger 3 passes through it. Finger 4 is not lifted in this test.
  Play(R"([{"touch": [{"id": 3, "down": [1500, 540]}]}, {"touch": [{"id": 4, "down": [400, 540]}]},
           {"touch": [{"id": 3, "up": [1500, 540]}]}])");
  EXPECT_EQ(Collapse(log_), "Start Tap End") << "finger 4's start, then finger 3's tap and end";

  controller_->RemoveInputArea();
  EXPECT_TRUE(controller_->IsInInputArea()) << "without an area every touch is inside";
}

// Loads a second controller beside the fixture's own, so the last check can tell which of the two
// counts as the instance.
TEST_F(InputControllerTest, ShippedControllerTemplateCarriesItsSettings) {
  auto* shipped = RavikCommon::ResourcesController::Create<InputController>("Input/InputController", nullptr);
  ASSERT_TRUE(shipped);
  EXPECT_FLOAT_EQ(shipped->holdTimeThreshold, 0.2f);
  // This and the swipe value are fractions of the screen diagonal, 44 and 110 px at 1920 x 1080;
  // the hold time is in seconds.
  EXPECT_FLOAT_EQ(shipped->dragThreshold, 0.02f);
  EXPECT_FLOAT_EQ(shipped->swipeThreshold, 0.05f);
  ASSERT_EQ(shipped->joyInputEventMappings.size(), 6u);
  EXPECT_EQ(shipped->joyInputEventMappings[0].gamepadButton, Engine::GamepadButton::A);
  EXPECT_EQ(shipped->joyInputEventMappings[0].inputFunction, InputFunction::Attack1);
  EXPECT_EQ(InputController::GetInstance(), shipped) << "the newest controller is the instance";
}

// ------------------------------------------------------------------ input actions

class ActionLog : public ExtraInputActions::IGameplayActions {
 public:
  std::vector<std::string> lines;
  void OnTap(const ExtraInputActions::CallbackContext& c) override { Add(c); }
  void OnHold(const ExtraInputActions::CallbackContext& c) override { Add(c); }
  void OnMove(const ExtraInputActions::CallbackContext& c) override {
    Add(c);
    // Appends to the line Add has just pushed, so Add has to run first. The cast drops fractions:
    // a diagonal scaled to length 1 would print as (0,0), so "(1,1)" shows that it is not scaled.
    lines.back() += "(" + std::to_string(static_cast<int>(c.value.x)) + "," + std::to_string(static_cast<int>(c.value.y)) + ")";
  }
  void Add(const ExtraInputActions::CallbackContext& c) {
    // Indexed by the phase's number, so the order here must match the enum.
    static const char* phases[] = {"Started", "Performed", "Canceled"};
    lines.push_back(c.action + ":" + phases[static_cast<int>(c.phase)]);
  }
};

TEST_F(InputControllerTest, ShippedInputActionsAreFedWhileEnabled) {
  ExtraInputActions actions;
  ASSERT_EQ(actions.actions().size(), 3u);
  EXPECT_TRUE(actions.FindAction("Tap") && actions.FindAction("Hold") && actions.FindAction("Move"));
  EXPECT_GE(actions.FindBinding("Tap", "<Gamepad>/rightshoulder"), 0);
  EXPECT_GE(actions.FindBinding("Hold", "<Gamepad>/righttrigger"), 0);
  ASSERT_TRUE(actions.GamepadScheme());
  EXPECT_EQ(actions.GamepadScheme()->requiredDevices, std::vector<std::string>({"<Gamepad>"}));
  ASSERT_TRUE(actions.KeyboardMouseScheme());
  EXPECT_EQ(actions.KeyboardMouseScheme()->optionalDevices, std::vector<std::string>({"<Mouse>"}));

  ActionLog log;
  actions.SetCallbacks(&log);
  // The callbacks are already set, so the silence comes from the actions not being enabled yet.
  Play(R"([{"keyDown": ["w"]}, {"keyUp": ["w"]}])");
  EXPECT_TRUE(log.lines.empty()) << "disabled: nothing is read";

  actions.Enable();
  // The first key starts and performs the move in one step. The second only performs it again with
  // the new value, and letting go of both together cancels it once.
  Play(R"([{"keyDown": ["w"]}, {"keyDown": ["d"]}, {"keyUp": ["w", "d"]}])");
  EXPECT_EQ(Collapse(log.lines), "Move:Started(0,1) Move:Performed(0,1) Move:Performed(1,1) Move:Canceled(0,0)");

  log.lines.clear();
  // The left button feeds both Tap and Hold, so both start. The quick release performs the tap and
  // cancels the hold.
  Play(R"([{"mouse": {"move": [10, 10], "down": ["left"]}}, {"mouse": {"up": ["left"]}}])");
  EXPECT_EQ(Collapse(log.lines), "Tap:Started Hold:Started Tap:Performed Hold:Canceled");

  log.lines.clear();
  // Held for about 0.3 s, the hold is performed while the trigger is still down, and the release
  // then cancels it. Tap stays silent on this trigger.
  Play(R"([{"gamepad": true, "axes": {"righttrigger": 1}}, {"wait": 17}, {"axes": {"righttrigger": 0}}])");
  EXPECT_EQ(Collapse(log.lines), "Hold:Started Hold:Performed Hold:Canceled");

  actions.Disable();
  // Cleared after disabling, so a callback sent by Disable itself would not count against the
  // check below.
  log.lines.clear();
  Play(R"([{"keyDown": ["w"]}, {"keyUp": ["w"]}])");
  EXPECT_TRUE(log.lines.empty());
}

// ------------------------------------------------------------------ joystick

class JoystickTest : public InputControllerTest {
 protected:
  void SetUp() override {
    InputControllerTest::SetUp();
    Engine::GameObject* root = world().CreateGameObject("Root", nullptr, std::make_unique<Engine::RectTransform>());
    root->AddComponent<Engine::Canvas>();
    stick_ = RavikCommon::ResourcesController::Create<JoyStickControl_DragArrow>("Input/JoyStick", root->transform());
    // A fatal failure in SetUp keeps the test body from running, so the tests use stick_ without
    // checking it.
    ASSERT_TRUE(stick_);
    stick_->SetupOnDragCallback([this](const DragEventData& d) { sent_.push_back(d); });
    stick_->Setup();
    Tick();
  }
  Vector2 Knob() const {
    // Local to the parent, so (0, 0) is the resting place wherever the stick stands on the screen.
    const Engine::Vector3 p = stick_->controlPointImage->transform()->localPosition();
    return {p.x, p.y};
  }
  float ArrowAlpha() { return stick_->ArrowImage()->color().a; }

  JoyStickControl_DragArrow* stick_ = nullptr;
  // What the stick passes on. Its distance is a share of the knob's reach from 0 to 1, while the
  // controller's own drag distance is in pixels.
  std::vector<DragEventData> sent_;
};

// One finger stays down through all the plays up to the release, and each move is measured from
// its start at (960, 540).
TEST_F(JoystickTest, KnobFollowsTheDragWithinItsReach) {
  EXPECT_FALSE(stick_->gameObject()->activeSelf()) << "hidden after set-up";
  Play(R"([{"touch": [{"id": 0, "down": [960, 540]}]}])");
  ASSERT_TRUE(stick_->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(ArrowAlpha(), 0);

  Play(R"([{"touch": [{"id": 0, "move": [1160, 540]}]}])");
  // The finger is 200 px away, but the knob stops at its reach of 150 and the distance at 1.
  EXPECT_NEAR(Knob().x, 150, 1e-3);
  EXPECT_NEAR(Knob().y, 0, 1e-3);
  ASSERT_FALSE(sent_.empty());
  EXPECT_NEAR(sent_.back().distance, 1, 1e-5);
  EXPECT_FLOAT_EQ(ArrowAlpha(), 1);
  // A right drag points the arrow right.
  const Engine::Vector3 arrowUp = stick_->controlPointCenter->rotation() * Engine::Vector3::up();
  EXPECT_NEAR(arrowUp.x, 1, 1e-4);
  EXPECT_NEAR(arrowUp.y, 0, 1e-4);

  Play(R"([{"touch": [{"id": 0, "move": [1035, 540]}]}])");
  // 1035 - 960 = 75 px, half of the reach of 150.
  EXPECT_NEAR(sent_.back().distance, 0.5f, 1e-5);
  Play(R"([{"touch": [{"id": 0, "move": [960, 590]}]}])");
  EXPECT_NEAR(Knob().y, 50, 1e-3);
  EXPECT_NEAR(ArrowAlpha(), 0.5f, 1e-5) << "half visible at 50 px";
  EXPECT_NEAR(stick_->controlPointCenter->localEulerAngles().z, 0, 1e-3) << "straight up";

  Play(R"([{"touch": [{"id": 0, "up": [960, 590]}]}])");
  // The release hides the stick and also puts knob and arrow back, so the next touch does not
  // begin with the old deflection.
  EXPECT_FALSE(stick_->gameObject()->activeSelf());
  EXPECT_EQ(Knob(), Vector2(0, 0));
  EXPECT_FLOAT_EQ(ArrowAlpha(), 0);
}

TEST_F(JoystickTest, PopsInOnTheEngineTweenAndStaysHiddenAfterGamepadInput) {
  // Taken before Play, whose extra frames already use up part of the punch.
  const int beforeTouch = frame_;
  Play(R"([{"touch": [{"id": 0, "down": [1200, 700]}]}])");
  const Engine::Vector3 at = stick_->transform()->localPosition();
  // 1200 - 960 = 240 and 700 - 540 = 160.
  EXPECT_NEAR(at.x, 240, 1e-3) << "placed at the touch, from the screen centre";
  EXPECT_NEAR(at.y, 160, 1e-3);
  EXPECT_TRUE(stick_->activateTween().IsActive());
  EXPECT_NE(stick_->transform()->localScale().x, 1.0f) << "punched";
  // The punch lasts 0.2 s, 12 frames counted from the touch's own: on at 11, over at 13.
  while (frame_ - beforeTouch < 11) Tick();
  EXPECT_TRUE(stick_->activateTween().IsActive()) << "on at 11 frames";
  // Steps from 11 to 13 without looking at 12, where the sum of the 1/60 s steps might fall on
  // either side of 0.2 s.
  Tick();
  Tick();
  EXPECT_FALSE(stick_->activateTween().IsActive()) << "over at 13 frames";
  EXPECT_NEAR(stick_->transform()->localScale().x, 1.0f, 1e-4) << "back after 0.2 s";
  Play(R"([{"touch": [{"id": 0, "up": [1200, 700]}]}])");

  // A gamepad in use: the stick does not show for a touch start until a touch is seen again.
  Play(R"([{"gamepad": true, "stick": [1, 0]}])");
  // Called directly, since a scripted touch would itself count as touch input and lift the block.
  stick_->Activate({0, 0});
  EXPECT_FALSE(stick_->gameObject()->activeSelf());
  Play(R"([{"stick": [0, 0]}])");
}

TEST_F(JoystickTest, NoCanvasOrNoReachIsHarmless) {
  auto* loose = world().CreateGameObject("Loose", nullptr, std::make_unique<Engine::RectTransform>())
                    ->AddComponent<JoyStickControl>();
  // Opened after the object is created, so the single line counted below comes from asking for the
  // factor.
  Engine::LogCapture log;
  EXPECT_EQ(loose->GetScreenToUISpaceFactor(), Vector2(1, 1)) << "no canvas: UI units read as pixels";
  EXPECT_EQ(log.Lines().size(), 1u);
  // With no reach, the share of 200 px over 0 has no value. The exact comparison below would also
  // fail on a NaN, which equals nothing.
  stick_->maxDistance = 0;
  Play(R"([{"touch": [{"id": 0, "down": [960, 540]}]}, {"touch": [{"id": 0, "move": [1160, 540]}]}])");
  ASSERT_FALSE(sent_.empty());
  EXPECT_EQ(sent_.back().distance, 0) << "no reach: distance 0, no division by zero";
}

}  // namespace
