/*
 * Checks how the pass panel derives its level, reward cells, class buttons, scroll position and
 * preview from the pass data and the stored "season_1" record. Each test stores the record first
 * and then opens the panel, so the panel is built from that state. Tests that need a second state
 * close the panel, store a new record and open it again.
 */
#include <gtest/gtest.h>

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/MissionPassData.h"
#include "Programme/ViewController/Mission/MissionPassPanel_View.h"
#include "tests/ui/missions/MissionsFixture.h"

using namespace Game;
using RavikCommon::ViewController;
using CellStatus = MissionPassRewardCell::Status;

namespace {

class MissionPassTest : public Korvane::Testing::MissionsTest {
 protected:
  // The two last assertions pin the shipped pass to 100 points a level and 50 levels, because the
  // totals, levels and offsets expected below are worked out from those numbers.
  void SetUp() override {
    MissionsTest::SetUp();
    Engine::JSONNode list = Engine::JSONNode::Parse(Korvane::Testing::ReadContentText("server/passes.json"));
    pass_ = Data::MissionPassData::DecodeFromJson(list[0]);
    ASSERT_TRUE(pass_);
    ASSERT_EQ(pass_->levelScore, 100);
    ASSERT_EQ(pass_->GetMaxLevel(), 50);
  }
  // The owned classes are written through the record that SetRecord returns, so call this before
  // Open. The record gets no task states.
  void PassRecord(int total, std::vector<int> classes, std::vector<std::string> claimed = {}) {
    auto r = SetRecord("season_1", {}, total, std::move(claimed));
    r->missionPassClassList = std::move(classes);
  }
  // Without an argument the shipped pass is shown; a test that needs other pass values hands in
  // its own copy.
  MissionPassPanel_View* Open(Data::MissionPassDataPtr pass = nullptr) {
    auto* v = dynamic_cast<MissionPassPanel_View*>(
        ViewController::ShowPopupView(16, MissionPassPanel_View::Param{pass ? pass : pass_}, false));
    EXPECT_TRUE(v);
    Frames(2);
    return v;
  }
  void Close(MissionPassPanel_View* v) {
    ViewController::ClosePopupView(v);
    Frames(30);
  }
  // Cells come in class order, so the result reads as class 0, 1, 2. A level without a row makes
  // at() throw, which fails the test.
  static std::vector<CellStatus> Row(MissionPassPanel_View* v, int level) {
    std::vector<CellStatus> out;
    for (auto& cell : v->rewardUnitDict.at(level)->cells) out.push_back(cell->status());
    return out;
  }
  Data::MissionPassDataPtr pass_;
};

// The level from the total, the bar within it, the next level's purchase row and its unlock line.
TEST_F(MissionPassTest, TheLevelComesFromTheTotalAndTheNextLevelIsForSale) {
  // The level is the total divided by the score per level, and the bar is the remainder: 250 / 100
  // gives level 2 and bar 50, with level 3 for sale. The level isn't capped at 50, so 5230 gives
  // level 52 and bar 30, but no row is left to buy. A zero or negative score per level must give
  // level 0 without dividing.
  struct Case {
    const char* what;
    int levelScore, total;
    int level;
    float bar;
    int buyRow;  // 0: none
    bool ready;
  } cases[] = {
      {"nothing yet", 100, 0, 0, 0, 1, false},
      {"just short of level 1", 100, 99, 0, 99, 1, false},
      {"level 1", 100, 100, 1, 0, 2, true},
      {"250 points", 100, 250, 2, 50, 3, true},
      {"past the last level", 100, 5230, 52, 30, 0, true},
      {"no score per level: level 0, nothing reached", 0, 5000, 0, 0, 0, false},
      {"a negative score per level likewise", -100, 5000, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A copy is changed so that the score per level of one case doesn't carry over into pass_ and
    // the next case.
    auto pass = std::make_shared<Data::MissionPassData>(*pass_);
    pass->levelScore = c.levelScore;
    PassRecord(c.total, {0});
    MissionPassPanel_View* v = Open(pass);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->currentLevel, c.level);
    EXPECT_EQ(v->currentLevelLabel->text(), std::to_string(c.level));
    // The level is checked right after opening, but the bar gets half a second to reach its value
    // first.
    Wait(0.5f);
    EXPECT_FLOAT_EQ(v->progressBar->CurrentValue(), c.bar);
    EXPECT_EQ(v->claimAllButton->interactable, c.ready);
    // Levels with a row start at 1, so 0 can stand for no purchase row yet, and a second one trips
    // the check in the loop.
    int buy = 0;
    for (auto& [lv, row] : v->rewardUnitDict)
      if (row->PurchaseShown()) {
        EXPECT_EQ(buy, 0) << "one purchase row";
        buy = lv;
      }
    EXPECT_EQ(buy, c.buyRow);
    EXPECT_EQ(v->unlockLineTrans->gameObject()->activeSelf(), c.buyRow != 0);
    if (c.buyRow) {
      const int rowIndex = v->rewardUnitDict.at(c.buyRow)->transform()->GetSiblingIndex();
      EXPECT_EQ(v->unlockLineTrans->GetSiblingIndex(), rowIndex - 1) << "just before the row";
      // The price is 100 in each case with a row, even at 99 points, so points already earned
      // towards the level don't lower it.
      EXPECT_EQ(v->rewardUnitDict.at(c.buyRow)->purchaseLevelUpButton->Label()->text(), "<sprite name=\"gem\"> 100");
    }
    Close(v);
  }
}

// Reached in an unowned class: locked; not reached: in progress, whatever the class; the paid
// class buttons follow the owned classes.
TEST_F(MissionPassTest, CellsAndClassButtonsFollowTheOwnedClasses) {
  // 250 points reach level 2. With classes 0 and 1 owned and only b1 claimed, level 1 shows all
  // three reached states, while level 3 is in progress even in the unowned class.
  PassRecord(250, {0, 1}, {"b1"});
  MissionPassPanel_View* v = Open();
  ASSERT_TRUE(v);
  EXPECT_EQ(Row(v, 1), (std::vector<CellStatus>{CellStatus::Claimed, CellStatus::CanClaim, CellStatus::Locked}));
  EXPECT_EQ(Row(v, 3), (std::vector<CellStatus>{CellStatus::WIP, CellStatus::WIP, CellStatus::WIP}));
  for (auto& cell : v->rewardUnitDict.at(1)->cells)
    EXPECT_EQ(cell->lockedIconObject->gameObject()->activeSelf(), cell->status() == CellStatus::Locked);
  EXPECT_FALSE(v->rewardUnitDict.at(1)->vipLockT->gameObject()->activeSelf());
  EXPECT_TRUE(v->rewardUnitDict.at(1)->vvipLockT->gameObject()->activeSelf());
  // An owned class has a disabled button with just its name; an unowned one can be pressed and
  // puts the price above the name.
  EXPECT_FALSE(v->vipButton->interactable);
  EXPECT_EQ(v->vipButton->Label()->text(), Translate::T("UI/VIP"));
  EXPECT_TRUE(v->vvipButton->interactable);
  EXPECT_EQ(v->vvipButton->Label()->text(), "<sprite name=\"gem\"> 1980\n" + Translate::T("UI/VVIP"));
  EXPECT_EQ(v->autoScrollUnitIndex, 1) << "level 1 still has a reward to claim";
  Close(v);

  // Levels 1 and 2 claimed or locked: the track opens at level 3.
  PassRecord(250, {0}, {"b1", "b2"});
  v = Open();
  ASSERT_TRUE(v);
  EXPECT_EQ(v->autoScrollUnitIndex, 3);
  // The offset is the row index times 170 less 300, here 210.
  EXPECT_FLOAT_EQ(v->rewardUnitRoot->anchoredPosition().y, 3 * 170.0f - 300.0f);
  Close(v);
}

// The preview shows the next highlighted level still open for the scroll offset, or the first
// one at every offset when it is ready to claim.
TEST_F(MissionPassTest, ThePreviewFollowsTheScrollOffset) {
  // 1500 points reach level 15, and level 10 is claimed in all three classes, so level 20 is the
  // first highlighted level left to preview.
  PassRecord(1500, {0, 1, 2}, {"b10", "v10", "vv10"});
  MissionPassPanel_View* v = Open();
  ASSERT_TRUE(v);
  // A level gives way once the offset reaches its number times 170 less 300: level 20 lasts to
  // 3099 and level 30 takes over at 3100. Level 50 ends at 8200, and with nothing after it the
  // preview hides.
  struct Case {
    float y;
    int level;  // 0: hidden
  } cases[] = {{0, 20}, {3099, 20}, {3100, 30}, {4799, 30}, {4800, 40}, {6500, 50}, {8199, 50}, {8200, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    v->rewardUnitRoot->SetAnchoredPosition({0, c.y});
    v->UpdateHighlight();
    EXPECT_EQ(v->highlightRewardUnit->gameObject()->activeSelf(), c.level != 0);
    if (c.level) EXPECT_EQ(v->highlightRewardUnit->levelLabel->text(), std::to_string(c.level));
  }
  Close(v);

  // 2000 points reach level 20 exactly, and its class 0 reward is unclaimed. The offset 9000 lies
  // beyond the point where the preview hid above, so readiness must win over scrolling.
  PassRecord(2000, {0}, {"b10"});
  v = Open();
  ASSERT_TRUE(v);
  for (float y : {0.0f, 3100.0f, 9000.0f}) {
    v->rewardUnitRoot->SetAnchoredPosition({0, y});
    v->UpdateHighlight();
    EXPECT_TRUE(v->highlightRewardUnit->gameObject()->activeSelf());
    EXPECT_EQ(v->highlightRewardUnit->levelLabel->text(), "20") << "level 20 is ready at every offset";
  }
  Close(v);
}

// The task page in task order, its claim-all and dots.
TEST_F(MissionPassTest, TasksListInTaskOrderWithTheirClaimAll) {
  // SetRecord is called directly because PassRecord stores no task states. With a total of 0 no
  // level is reached, so the dots and claim-all can only come from the claimable p_login.
  auto r = SetRecord("season_1", {{"p_login", true, false, 1}}, 0);
  r->missionPassClassList = {0};
  MissionPassPanel_View* v = Open();
  ASSERT_TRUE(v);
  EXPECT_TRUE(v->taskDot->activeSelf());
  v->toggleGroup->OnToggle(1, true);
  EXPECT_EQ(Shown(v->taskUnitRoot.get()), (std::vector<std::string>{"p_login", "p_kill"}));
  EXPECT_TRUE(v->claimAllButton->interactable);
  EXPECT_TRUE(v->claimDot->activeSelf());
}

}  // namespace
