// The catalog and the start-battle panel laid out under the menus' two bars, as the game shows
// them: the player info bar at the top and the navigation bar's sub panel at the bottom.
#include <gtest/gtest.h>

#include <string>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/UI/Stage/DisplayTeamView.h"
#include "Programme/UI/Stage/StageCatalogUnits.h"
#include "Programme/ViewController/Home/NavigationBar_View.h"
#include "Programme/ViewController/Home/PlayerInfo_View.h"
#include "Programme/ViewController/Stage/StageCatalog_View.h"
#include "Programme/ViewController/Stage/StartGamePlay_View.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/ui/stage/StageFixture.h"

using namespace Game;
using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;

namespace {

Engine::Rect Bounds(Engine::Component* c) {
  return Engine::WorldBounds(*static_cast<Engine::RectTransform*>(c->transform()));
}
Engine::Rect Bounds(Engine::RectTransform* rt) { return Engine::WorldBounds(*rt); }

class StageLayout : public Korvane::Testing::StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    if (HasFatalFailure()) return;
    user_->rank = 2;
    // The shipped server turns the team skill tree on.
    auto setting = Game::RuntimeData::Setting();
    ASSERT_TRUE(setting);
    setting->enableTeamSkillTree = true;
    ViewController::ShowStaticView(ViewIdentifier(101), std::any(user_), false, true);
    ViewController::ShowStaticView(ViewIdentifier(102), {}, false, true);
    Frames(2);
    info_ = dynamic_cast<PlayerInfo_View*>(ViewController::GetStaticView(101));
    bar_ = dynamic_cast<NavigationBar_View*>(ViewController::GetStaticView(102));
    ASSERT_TRUE(info_ && info_->root && bar_ && bar_->subPanel);
  }
  PlayerInfo_View* info_ = nullptr;
  NavigationBar_View* bar_ = nullptr;
};

// The top level's cards, their "Stage" captions included, start below the player info bar.
TEST_F(StageLayout, TheCatalogsCardsStartBelowThePlayerInfoBar) {
  StageCatalog_View* view = OpenCatalog();
  ASSERT_TRUE(view);
  Frames(60);  // the bar's switch to simple mode and the cards' walk-in
  const float barBottom = Bounds(info_->root.get()).yMin();
  int cards = 0;
  for (StageCatalogUnit_Root* card : view->stageCatalogRootList) {
    if (!card->gameObject()->activeInHierarchy()) continue;
    ++cards;
    ASSERT_TRUE(card->titleLabel);
    EXPECT_LE(Bounds(card->contentRoot.get()).yMax(), barBottom) << card->gameObject()->name();
    EXPECT_LE(Bounds(card->titleLabel.get()).yMax(), barBottom) << card->gameObject()->name();
  }
  EXPECT_GE(cards, 2);
}

// An open folder's title panel stands below the player info bar and above the folder's cards,
// for a story folder and for the daily one with its battle count.
TEST_F(StageLayout, AnOpenFoldersTitleStandsBetweenThePlayerInfoBarAndItsCards) {
  StageCatalog_View* view = OpenCatalog();
  ASSERT_TRUE(view && view->panelRoot && view->panelLabel);
  for (const char* path : {"Normal/Chapter1/", "Daily/Ember/"}) {
    SCOPED_TRACE(path);
    view->OnFolderSelected(path);
    Frames(60);
    ASSERT_TRUE(view->panelRoot->gameObject()->activeInHierarchy());
    EXPECT_FALSE(view->panelLabel->text().empty());
    const Engine::Rect panel = Bounds(view->panelRoot.get());
    EXPECT_LE(panel.yMax(), Bounds(info_->root.get()).yMin());
    int cards = 0;
    for (StageCatalogUnit* card : view->unitList) {
      if (!card->gameObject()->activeInHierarchy()) continue;
      ++cards;
      EXPECT_LE(Bounds(card).yMax(), panel.yMin()) << card->data->id;
    }
    EXPECT_GE(cards, 1);
  }
}

// The panel's Start and Sweep buttons stand above the navigation bar's Back and Home; below rank
// 5 the rank lock covers the skill-tree button wholly and hides its caption.
TEST_F(StageLayout, TheStartPanelsButtonsClearTheBarAndItsRankLockHidesTheSkillTreeButton) {
  StageCatalog_View* view = OpenCatalog("Normal/Chapter1/");
  ASSERT_TRUE(view);
  StageCatalogUnit* sample = nullptr;
  for (auto* c : view->unitList)
    if (c->data->id == "Sample_1") sample = c;
  ASSERT_TRUE(sample);
  sample->button->InvokeClick();
  Frames(60);
  auto* panel = Find<StartGamePlay_View>();
  ASSERT_TRUE(panel && panel->startGameButton && panel->sweepButton && panel->displayTeamView);
  ASSERT_TRUE(bar_->subPanel->gameObject()->activeInHierarchy());
  const Engine::Rect sub = Bounds(bar_->subPanel.get());
  for (RavikCommon::ButtonEx* b : {panel->startGameButton.get(), panel->sweepButton.get()}) {
    if (!b->gameObject()->activeInHierarchy()) continue;
    EXPECT_GE(Bounds(b).yMin(), sub.yMax()) << b->gameObject()->name();
  }
  EXPECT_TRUE(panel->startGameButton->gameObject()->activeInHierarchy());

  DisplayTeamView* team = panel->displayTeamView.get();
  ASSERT_TRUE(team->skillTreeButton && team->skillTreeRankBlockButton);
  ASSERT_TRUE(team->skillTreeRankBlockButton->gameObject()->activeInHierarchy());
  const Engine::Rect button = Bounds(team->skillTreeButton.get()), lock = Bounds(team->skillTreeRankBlockButton.get());
  EXPECT_LE(lock.xMin(), button.xMin());
  EXPECT_GE(lock.xMax(), button.xMax());
  EXPECT_LE(lock.yMin(), button.yMin());
  EXPECT_GE(lock.yMax(), button.yMax());
  auto* cover = team->skillTreeRankBlockButton->gameObject()->GetComponent<Engine::Image>();
  ASSERT_TRUE(cover);
  EXPECT_FLOAT_EQ(cover->color().a, 1.0f) << "the caption under the lock would show through";
}

}  // namespace
