#include <gtest/gtest.h>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/GameClasses.h"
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
  EXPECT_EQ(closed, 3);
}

}  // namespace
