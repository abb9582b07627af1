/*
 * Runs the pause pop-up and the in-game web page inside a live game root. The pause tests create
 * the pop-up from its resource, advance time in fixed steps and watch the pause flag, the time
 * scale and whether the pop-up still exists. The web page tests open and close pages through
 * static calls and compare the view in the scene with the address the platform reports. Both
 * depend on static state, so the fixtures put it back around their tests.
 */
#include <gtest/gtest.h>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "Programme/Core/Controller/AutoShowPause.h"
#include "Programme/Core/Controller/WebViewController.h"
#include "Programme/Core/Scripts/Translate.h"
#include "combat/GamePlay/Scripts/Core/TimeScaleController.h"
#include "engine/core/Platform.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"
#include "tests/Programme/GameRootFixture.h"

using namespace Game;
using Korvane::Testing::GameRootTest;

namespace {

class PausePopUpTest : public GameRootTest {
 protected:
  // The pause flag is static and one test ends while paused, so the game is resumed before the
  // base fixture tears down; otherwise the pause could reach the next test.
  void TearDown() override {
    Ravik::GamePlay::TimeScaleController::ResumeGame();
    GameRootTest::TearDown();
  }
};

TEST_F(PausePopUpTest, PausesAfterOnePointSevenSecondsOfGameTimeAndOnlyThenContinues) {
  Engine::Ref<Engine::GameObject> popUp(
      RavikCommon::ResourcesController::Create("UI/PausePopUp", root_->popupViewLayer_T.get()));
  ASSERT_TRUE(popUp);
  auto* pause = popUp->GetComponent<AutoShowPause>();
  ASSERT_TRUE(pause && pause->ContinueButton);
  Step(1);  // started: the wait begins
  // Slow motion stretches the wait: 1.7 s of game time at half speed is 3.4 s.
  Engine::Time::SetTimeScale(0.5f);
  // A step is 1/16 s of real time and adds 1/32 s of game time here, so 1.7 s falls between step
  // 54 (1.6875) and step 55 (1.71875).
  Step(53);  // 3.3125 s real, 1.65625 s of game time
  EXPECT_FALSE(Ravik::GamePlay::TimeScaleController::IsGamePaused);
  pause->ContinueButton->InvokeClick();  // not armed yet: nothing happens
  // Also gives the early click a frame to act, so a pop-up it had closed would be noticed below.
  Step(1);  // 1.6875 s
  ASSERT_TRUE(popUp);
  EXPECT_FALSE(Ravik::GamePlay::TimeScaleController::IsGamePaused);
  Step(1);  // 1.71875 s
  EXPECT_TRUE(Ravik::GamePlay::TimeScaleController::IsGamePaused);
  EXPECT_EQ(Engine::Time::timeScale(), 0.0f);
  Engine::Text* label = popUp->transform()->Find("Panel/Continue/Label")->gameObject()->GetComponent<Engine::Text>();
  EXPECT_EQ(label->text(), Translate::T("PausePopUp/Continue"));

  pause->ContinueButton->InvokeClick();
  Step(1);
  EXPECT_FALSE(Ravik::GamePlay::TimeScaleController::IsGamePaused);
  // Continuing sets normal speed; the 0.5 from before the pause does not come back.
  EXPECT_EQ(Engine::Time::timeScale(), 1.0f);
  EXPECT_FALSE(popUp);
}

TEST_F(PausePopUpTest, WaitDoesNotEndWhileAnotherPauseHoldsTime) {
  Engine::Ref<Engine::GameObject> popUp(RavikCommon::ResourcesController::Create("UI/PausePopUp"));
  Step(1);
  Ravik::GamePlay::TimeScaleController::PauseGame();
  // Far more than 1.7 s, so a wait counted in real time would have ended during this pause.
  Step(64);  // 4 s of real time
  Ravik::GamePlay::TimeScaleController::ResumeGame();
  Step(26);  // 1.625 s of game time since the start
  // The test has released its own pause, so from here on a set flag can only come from the pop-up.
  EXPECT_FALSE(Ravik::GamePlay::TimeScaleController::IsGamePaused);
  Step(2);  // 1.75 s
  EXPECT_TRUE(Ravik::GamePlay::TimeScaleController::IsGamePaused);
}

class WebViewTest : public GameRootTest {
 protected:
  void SetUp() override {
    GameRootTest::SetUp();
    Engine::Platform::Reset();
  }
  void TearDown() override {
    Engine::Platform::Reset();
    GameRootTest::TearDown();
  }
  // Copes with a closed page, whereas CloseButton needs an open one.
  static std::string Address() {
    Engine::GameObject* view = WebViewController::webView();
    return view ? view->transform()->Find("Bar/Address")->gameObject()->GetComponent<Engine::Text>()->text() : "";
  }
  static RavikCommon::ButtonEx* CloseButton() {
    return WebViewController::webView()->transform()->Find("Bar/Close")->gameObject()->GetComponent<RavikCommon::ButtonEx>();
  }
};

TEST_F(WebViewTest, ShowsTheAddressOverTheScreenAndCloseCallsBackOnce) {
  int closed = 0;
  WebViewController::Show("https://korvane.example/news", [&] { ++closed; });
  ASSERT_TRUE(WebViewController::IsOpen());
  EXPECT_EQ(Address(), "https://korvane.example/news");
  EXPECT_EQ(Engine::Platform::webViewUrl(), "https://korvane.example/news");
  EXPECT_EQ(WebViewController::webView()->transform()->parent(), root_->onTopLayer_T.get());
  auto* label = CloseButton()->transform()->Find("Label")->gameObject()->GetComponent<Engine::Text>();
  EXPECT_EQ(label->text(), "Close");

  // Taken before the click, because afterwards webView no longer leads to the object whose
  // destruction is checked.
  Engine::Ref<Engine::GameObject> view(WebViewController::webView());
  CloseButton()->InvokeClick();
  Step(1);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(WebViewController::IsOpen());
  EXPECT_TRUE(Engine::Platform::webViewUrl().empty());
  EXPECT_FALSE(view);
  WebViewController::Close();  // nothing open: nothing more
  EXPECT_EQ(closed, 1);
}

TEST_F(WebViewTest, SecondPageReplacesTheFirstWithoutItsCloseCallback) {
  int firstClosed = 0, secondClosed = 0;
  WebViewController::Show("https://korvane.example/a", [&] { ++firstClosed; });
  Engine::Ref<Engine::GameObject> first(WebViewController::webView());
  WebViewController::Show("https://korvane.example/b", [&] { ++secondClosed; });
  Step(1);
  EXPECT_FALSE(first);
  EXPECT_EQ(Address(), "https://korvane.example/b");
  EXPECT_EQ(Engine::Platform::webViewUrl(), "https://korvane.example/b");
  // Closing from code runs the callback as the button does, and at once: no step lies between this
  // call and the checks.
  WebViewController::Close();
  EXPECT_EQ(firstClosed, 0);
  EXPECT_EQ(secondClosed, 1);
}

}  // namespace
