// The tutorial battle in the window: the first lesson's attack page over the training ground.
// The picture goes to KORVANE_SCREENSHOT_DIR when it is set.
#include <gtest/gtest.h>

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/GameBattleFlowHost.h"
#include "Programme/Core/Controller/GameFlow.h"
#include "Programme/Core/Controller/TutorialManager.h"
#include "Programme/ViewController/Battle/GamePlay_View.h"
#include "Programme/ViewController/Tutorial/TutorialView.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "tests/window/WindowFixture.h"

namespace {

using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;

class WindowTutorialBattleTest : public Korvane::Testing::SampleAccountWindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    SetUpSampleAccount(true);
    if (HasFatalFailure()) return;
    Game::GameBattleFlowHost::Install();
  }
  void TearDown() override {
    Game::GameBattleFlowHost::Uninstall();
    SampleAccountWindowTest::TearDown();
  }
};

TEST_F(WindowTutorialBattleTest, TheFirstLessonsAttackPage) {
  Game::TutorialManager::StartTutorial();
  Game::GameFlow::EnterGamePlay_Tutorial();
  int frames = 0;
  while (ViewController::CurrentViewId() != ViewIdentifier::GamePlay_View && ++frames < 600) Run(1);
  ASSERT_EQ(ViewController::CurrentViewId(), ViewIdentifier::GamePlay_View);
  // The attack page comes 0.5 s after the field is ready and 1 s of real time later.
  Shoot("tutorial_battle", 120);
  Game::GamePlay_View* view = Game::GamePlay_View::Instance();
  ASSERT_TRUE(view && view->tutorialView);
  Engine::GameObject* page = view->tutorialView->PageObject(Game::TutorialView::TutorialPage::Attack_Talk);
  EXPECT_TRUE(page && page->activeInHierarchy());
  EXPECT_EQ(Game::TutorialManager::CurrentBattleSubStep(), Game::TutorialManager::BattleSubStep::KorvaneTap_Instruct);
}

}  // namespace
