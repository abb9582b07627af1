/*
 * Plays scripted touches against a sample widget screen and checks what its buttons and tabs do:
 * clicks, sounds, press scaling, holds, scrolling, input restriction, price labels and tab
 * selection. The fixture creates the screen root, hangs the widgets under its ViewLayer and swaps
 * in a scripted input source and a recording audio controller. A touch is first written into the
 * script and does nothing until Frames runs the loop that polls it. The time scale stays at zero,
 * so the waits count unscaled time at 60 frames a second. The audio controller and the restriction
 * target are static and are cleared after the test.
 */
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "GeneralModule/Scripts/Core/AudioService.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/UIComponent/Toggle/ToggleEx.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "tests/support/TestWorld.h"

using namespace RavikCommon;
using Engine::Vector2;

namespace {

// Keeps the ids given to PlaySFX in order. The any_cast throws unless the id holds a std::string,
// so a caller passing a char pointer would fail here too.
struct FakeAudio : IAudioController {
  std::vector<std::string> played;
  void PlaySFX(const std::any& id) override { played.push_back(std::any_cast<std::string>(id)); }
  void PlaySFX_Simple(const std::any&) override {}
  void PlayLoopSFX(int, const std::any&) override {}
  void StopLoopSFX(int, bool) override {}
  void PlayBGM(int, const std::any&) override {}
  void StopBGM(int, bool) override {}
};

class ButtonExTest : public Korvane::Testing::WorldTest {
 protected:
  // The UI and view classes are registered before the prefabs are created from them. An ASSERT
  // that fails here skips the test body, but TearDown still runs.
  void SetUp() override {
    WorldTest::SetUp();
    Engine::RegisterUIClasses();
    RegisterViewCoreClasses();
    Engine::Screen::SetSize(1080, 1920);
    auto& input = Engine::InputSystem::Install(world());
    // The input system owns the source; script_ only borrows it and is valid while that source
    // stays installed.
    script_ = &input.SetSource(std::make_unique<Engine::ScriptedInputSource>());
    input.SetEnhancedTouchEnabled(true);
    root_ = ResourcesController::Create("UI/ScreenRoot");
    ASSERT_TRUE(root_);
    widgets_ = ResourcesController::Create("Samples/Views/SampleWidgets", root_->transform()->Find("ViewLayer"));
    ASSERT_TRUE(widgets_);
    AudioService::SetController(&audio_, nullptr);
    Engine::Time::SetTimeScale(0);  // holds and blocks run on unscaled time
    Frames(1);
  }
  // audio_ is a member of this fixture, so the static service must let go of it before the fixture
  // dies. A restriction target left behind would block the buttons of the next test.
  void TearDown() override {
    AudioService::SetController(nullptr, nullptr);
    ButtonExBase::RestrictTarget = nullptr;
    Engine::Time::SetTimeScale(1);
    Engine::Screen::SetSize(1920, 1080);
    WorldTest::TearDown();
  }
  // A function that returns a value cannot use ASSERT, so a wrong path records a failure and gives
  // null.
  template <class T = ButtonExBase>
  T* Get(const std::string& path) {
    auto* t = widgets_->transform()->Find(path);
    EXPECT_TRUE(t) << path;
    return t ? t->gameObject()->GetComponent<T>() : nullptr;
  }
  // Measured at the moment of the call. For a widget that moves, such as a row in a scroll view,
  // take the point before the drag starts.
  Vector2 Centre(const std::string& path) {
    return Engine::WorldBounds(*static_cast<Engine::RectTransform*>(widgets_->transform()->Find(path))).center();
  }
  // The number of polls made so far is also the index of the frame the next poll will read. Call
  // this again after Frames, because the index has moved on by then.
  Engine::ScriptedInputSource::Frame& Now() { return script_->At(script_->polls()); }
  void Tap(const std::string& path) {
    Now().Tap(1, Centre(path));
    Frames(1);
  }
  // The added half rounds to the nearest frame: 0.25 s is 15 frames and 0.45 s is 27, even when
  // the float product falls just short of the whole number.
  void Wait(float seconds) { Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }

  FakeAudio audio_;
  Engine::ScriptedInputSource* script_ = nullptr;
  Engine::GameObject* root_ = nullptr;
  Engine::GameObject* widgets_ = nullptr;
};

TEST_F(ButtonExTest, ClicksOnReleaseWithSoundAndABlockOfPointThreeSeconds) {
  auto* b = Get<ButtonEx>("Plain");
  int clicks = 0;
  b->Setup("Go", [&] { ++clicks; });
  EXPECT_EQ(b->Label()->text(), "Go");
  Tap("Plain");
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(audio_.played, (std::vector<std::string>{"event:/UI/DefaultClickButton"}));
  Wait(0.25f);
  // 16 frames after the click, about 0.27 s. The next tap comes 7 frames after this one but 23
  // frames (0.38 s) after the click, so it also proves that a blocked tap does not start the block
  // again.
  Tap("Plain");  // inside the block
  EXPECT_EQ(clicks, 1);
  Wait(0.1f);
  b->sfx = "event:/UI/Special";
  Tap("Plain");
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(audio_.played.back(), "event:/UI/Special");
  // Outlasts the block of the last click, so that the missing click below can only be due to the
  // finger leaving the button.
  Wait(0.4f);
  // A press that leaves and comes back does not click.
  Now().TouchDown(1, Centre("Plain"));
  Frames(1);
  Now().TouchMove(1, {1000, 1000});
  Frames(1);
  Now().TouchMove(1, Centre("Plain"));
  Frames(1);
  Now().TouchUp(1, Centre("Plain"));
  Frames(1);
  EXPECT_EQ(clicks, 2);
  // The default step stays once, at the end; a one-off step runs on the next click only.
  int once = 0;
  b->SetupExtraOneOffOnClickEvent([&] { ++once; });
  b->ResetDefaultClickEvent();
  // Setup's action, the one-off step and the default step make three. A reset that added the
  // default without removing the old one would give four.
  ASSERT_EQ(b->OnClick.size(), 3u);
  EXPECT_TRUE(b->OnClick.back().isDefault);
  b->InvokeClick();
  b->InvokeClick();
  EXPECT_EQ(once, 1);
}

TEST_F(ButtonExTest, PressAnimationScalesFromNinetyPercentBack) {
  auto* b = Get<ButtonEx>("Scaled");
  // An empty action is enough here, since the scaling does not depend on one.
  b->Setup({});
  Tap("Scaled");
  // Read in the frame of the tap, before the scale has begun to ease back to 1.
  EXPECT_NEAR(b->transform()->localScale().x, 0.9f, 1e-5);
  Wait(0.6f);
  EXPECT_NEAR(b->transform()->localScale().x, 1.0f, 1e-3);
}

TEST_F(ButtonExTest, HoldAndHoldRepeat) {
  auto* b = Get<ButtonEx>("Plain");
  int clicks = 0, holds = 0, repeats = 0;
  b->Setup([&] { ++clicks; });
  b->SetupOnHoldEvent([&] { ++holds; });
  // A short press clicks.
  Now().TouchDown(1, Centre("Plain"));
  // 18 frames, short of the 0.5 s at which a hold begins.
  Wait(0.3f);
  Now().TouchUp(1, Centre("Plain"));
  Frames(1);
  EXPECT_EQ(clicks, 1);
  Wait(0.4f);
  // A long one holds once and does not click.
  Now().TouchDown(1, Centre("Plain"));
  // Twice the hold time, so a hold that fired more than once in one press would show in the count.
  Wait(1.0f);
  Now().TouchUp(1, Centre("Plain"));
  Frames(1);
  EXPECT_EQ(holds, 1);
  EXPECT_EQ(clicks, 1);
  // Only a repeat: every frame after 0.5 s, and the release still clicks.
  b->OnHold = nullptr;
  b->SetupOnHoldRepeatEvent([&] { ++repeats; });
  Wait(0.4f);
  Now().TouchDown(1, Centre("Plain"));
  // 27 frames, just short of the limit. With the 15 that follow the press lasts 42 frames: firing
  // from frame 30 gives 13 repeats, from frame 31 gives 12.
  Wait(0.45f);
  EXPECT_EQ(repeats, 0);
  Frames(15);  // fires past 0.5 s (frame 30 or 31), then repeats every frame
  EXPECT_GE(repeats, 12);
  EXPECT_LE(repeats, 13);
  Now().TouchUp(1, Centre("Plain"));
  Frames(1);
  EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonExTest, DragInAScrollViewScrollsAndDoesNotClick) {
  auto* b = Get<ButtonEx>("Scroll/Content/RowButton");
  int clicks = 0;
  b->Setup([&] { ++clicks; });
  ASSERT_TRUE(b->scrollRect);
  auto* content = static_cast<Engine::RectTransform*>(widgets_->transform()->Find("Scroll/Content"));
  float y0 = content->anchoredPosition().y;
  // Kept as a fixed point, because the row moves along with the content during the drag.
  Vector2 p = Centre("Scroll/Content/RowButton");
  Now().TouchDown(1, p);
  Frames(1);
  for (int i = 1; i <= 5; ++i) {
    Now().TouchMove(1, p + Vector2{0, 20.0f * i});
    Frames(1);
  }
  Now().TouchUp(1, p + Vector2{0, 100});
  Frames(1);
  EXPECT_EQ(clicks, 0);
  // The finger travels 5 steps of 20, 100 in all. Asking for just over half leaves room for
  // movement used up before the scrolling starts.
  EXPECT_GT(content->anchoredPosition().y, y0 + 50);
}

TEST_F(ButtonExTest, RestrictionLetsOnlyTheTargetTakeInput) {
  auto* plain = Get<ButtonEx>("Plain");
  auto* scaled = Get<ButtonEx>("Scaled");
  int a = 0, b = 0;
  plain->Setup([&] { ++a; });
  scaled->Setup([&] { ++b; });
  ButtonExBase::RestrictTarget = scaled;
  Now().TouchDown(1, Centre("Plain"));
  Frames(1);
  // The restriction already acts on the press, not just on the click.
  EXPECT_FALSE(plain->isPressed());
  Now().TouchUp(1, Centre("Plain"));
  Frames(1);
  Tap("Scaled");
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  plain->bypassRestrictTarget = true;
  Tap("Plain");
  EXPECT_EQ(a, 1);
  // A destroyed target restricts nothing.
  plain->bypassRestrictTarget = false;
  // Plain has just clicked, so its own block must run out first, or the last tap would fail for
  // the wrong reason.
  Wait(0.4f);
  Engine::Destroy(scaled->gameObject());
  Frames(1);
  Tap("Plain");
  EXPECT_EQ(a, 2);
}

TEST_F(ButtonExTest, PriceIsAWholeNumber) {
  auto* b = Get<ButtonExWithPrice>("Price");
  struct Row {
    std::string prefix, suffix;
    double price;
    std::string shown;
  };
  // Halves round away from zero: -2.5 shows as -3, where rounding to even would give -2. A price
  // that is not a number shows as 0.
  for (const Row& r : std::vector<Row>{{"", "", 12.6, "13"}, {"x", " gems", 12.4, "x12 gems"}, {"", "", 0, "0"},
                                       {"", "", -2.5, "-3"}, {"", "", std::nan(""), "0"}}) {
    b->prefix = r.prefix;
    b->suffix = r.suffix;
    b->UpdatePrice(r.price);
    EXPECT_EQ(b->costLabel->text(), r.shown) << r.price;
  }
}

TEST_F(ButtonExTest, TabGroupRows) {
  auto* group = widgets_->transform()->Find("Tabs")->gameObject()->GetComponent<ToggleGroupEx>();
  ASSERT_TRUE(group);
  std::vector<std::pair<int, bool>> actions;
  group->Setup(0, [&](int i, bool on) { actions.push_back({i, on}); });
  EXPECT_EQ(group->activeList, (std::vector<int>{0}));
  // Lighting the default tab during set-up is silent; the callback reports later changes only.
  EXPECT_TRUE(actions.empty());
  Tap("Tabs/Tab0");  // the active tab stays
  Wait(0.4f);
  EXPECT_TRUE(actions.empty());
  Tap("Tabs/Tab1");
  Wait(0.4f);
  // One tap reports two changes, the old tab going off before the new one comes on.
  EXPECT_EQ(actions, (std::vector<std::pair<int, bool>>{{0, false}, {1, true}}));
  EXPECT_EQ(group->activeList, (std::vector<int>{1}));
  EXPECT_FALSE(group->toggleList[0]->isOn);
  EXPECT_TRUE(group->toggleList[1]->isOn);
  EXPECT_TRUE(widgets_->transform()->Find("Tabs/Tab1/On")->gameObject()->activeSelf());
  EXPECT_FALSE(widgets_->transform()->Find("Tabs/Tab0/On")->gameObject()->activeSelf());
  // A second set-up lights only its default.
  group->Setup(2);
  EXPECT_EQ(group->activeList, (std::vector<int>{2}));
  // Two at most without auto pop: a third cannot be turned on by a click.
  group->autoPopStackedToggle = false;
  // Without the lock a tap can turn an active tab off, which the step that frees a place relies
  // on.
  group->lockActiveToggle = false;
  group->maxActiveToggleCount = 2;
  int refused = 0;
  group->Setup(0, {}, [&] { ++refused; });
  Tap("Tabs/Tab1");
  Wait(0.4f);
  EXPECT_EQ(group->activeList, (std::vector<int>{0, 1}));
  Tap("Tabs/Tab2");
  Wait(0.4f);
  EXPECT_EQ(refused, 1);
  Tap("Tabs/Tab0");  // turning one off frees a place
  Wait(0.4f);
  Tap("Tabs/Tab2");
  Wait(0.4f);
  // The list keeps the order of activation: {0, 1} loses 0 and then gains 2 at its end.
  EXPECT_EQ(group->activeList, (std::vector<int>{1, 2}));
  // An index off the list warns and changes nothing.
  Engine::LogCapture capture;
  group->OnToggle(7, true);
  group->Setup(5);
  // One warning from each call. Setup still drops the earlier {1, 2}, so with no valid default the
  // group ends with no active tab.
  EXPECT_EQ(capture.Count(Engine::LogLevel::Warning), 2);
  EXPECT_TRUE(group->activeList.empty());
}

}  // namespace
