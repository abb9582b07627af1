/*
 * Shows pop-ups through ViewPopUpPresenter and follows the callback that reports their end, then
 * does the same through GameController's stacking queue. The fixture registers view 9003 and
 * creates the screen root before each test. Frames are run after a close or a destroy so that its
 * effects arrive before the checks.
 */
#include <gtest/gtest.h>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/GameClasses.h"
#include "Programme/Core/Controller/GameController.h"
#include "Programme/ViewController/ViewPopUpPresenter.h"
#include "engine/core/Log.h"
#include "tests/support/TestWorld.h"

namespace {

using RavikCommon::ViewController;

class ViewPopUpPresenterTest : public Korvane::Testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Game::RegisterAllClasses();
    // Registrations are static and outlive a test, so they are cleared here as well as in
    // TearDown.
    ViewController::ClearAddedRegistrations();
    ViewController::AddRegistration({9003, "Samples/Views/SamplePopUp"});
    ASSERT_TRUE(RavikCommon::ResourcesController::Create("UI/ScreenRoot"));
  }
  void TearDown() override {
    ViewController::ClearAddedRegistrations();
    WorldTest::TearDown();
  }
  Game::ViewPopUpPresenter presenter_;
};

// The queue moves on exactly once: on close, on destruction, or at once for a missing view.
TEST_F(ViewPopUpPresenterTest, ClosedRunsOnceHoweverThePopUpEnds) {
  // The counter runs on through all three cases, so a callback that fired twice would also upset
  // the later totals.
  int closed = 0;
  presenter_.Show(9003, {}, [&] { ++closed; }, false);
  ViewController::ClosePopupView(9003);
  Frames(2);
  EXPECT_EQ(closed, 1);
  presenter_.Show(9003, {}, [&] { ++closed; }, false);
  ViewController::ForceClearAllView();
  Frames(2);
  EXPECT_EQ(closed, 2);
  Engine::LogCapture log;
  presenter_.Show(4242, {}, [&] { ++closed; }, false);
  // No frame runs in between: for an unregistered id the callback comes from within Show.
  EXPECT_EQ(closed, 3);
}

// On real screens: a queued pop-up destroyed without closing hands the turn to the next request.
TEST_F(ViewPopUpPresenterTest, ADestroyedQueuedPopUpMovesTheQueueOn) {
  Game::InstallViewPopUpPresenter();
  Game::GameController::AddStackingPopUp(9003, {}, false);
  Frames(2);
  RavikCommon::View* first = ViewController::GetPopupView(9003);
  ASSERT_TRUE(first);
  Game::GameController::AddStackingPopUp(9003, {}, false);
  Frames(2);
  EXPECT_EQ(ViewController::GetPopupView(9003), first);  // the second waits
  // Destroys the object directly, past ClosePopupView, so the queue has to notice the end by
  // itself.
  Engine::Destroy(first->gameObject());
  Frames(2);
  RavikCommon::View* second = ViewController::GetPopupView(9003);
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  ViewController::ClosePopupView(9003);
  // Both requests are used up now, and the stack must end up empty.
  Frames(30);
  EXPECT_FALSE(Game::GameController::StackPopUpExists());
}

}  // namespace
