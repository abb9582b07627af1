/*
 * Checks the pop-ups that show what owned passes give: the daily batch after sign-in (view 227)
 * and the lists of owned passes (views 72 and 73). For the batch, Month and Forever file records
 * in the user data, and RunBatch starts the batch, reads the open pop-up, closes it and waits for
 * the next. The list tests skip the user data and pass their records in the view's Param. Days
 * left are counted from claimedDay against a pass length of 30.
 */
#include <gtest/gtest.h>

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/GameController.h"
#include "Programme/Core/Scripts/Common_Project.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/UI/Items/ItemIcons.h"
#include "Programme/UI/Shop/MonthlyPassRewardUnit.h"
#include "Programme/ViewController/Shop/ShopPopUps.h"
#include "Programme/ViewController/ViewPopUpPresenter.h"
#include "tests/ui/shop/ShopFixture.h"

using namespace Game;
using RavikCommon::ViewController;
using IT = GameEnum::ItemType;

namespace {

class PassRewardPopUpsTest : public Korvane::Testing::ShopTest {
 protected:
  void SetUp() override {
    ShopTest::SetUp();
    InstallViewPopUpPresenter();
    // The sample account may own passes already; they would add pop-ups that the tables below
    // don't expect.
    User().monthPassRecordDict.clear();
    User().foreverPassRecordDict.clear();
  }
  // Files a month pass with claimedDay days used. The end time decides just whether the pass still
  // runs: with the default of ten days, day 4 still reads "26d left". A negative secondsLeft makes
  // a pass that has ended.
  void Month(const std::string& id, int claimedDay, std::int64_t secondsLeft = 10 * 86400) {
    auto r = std::make_shared<Data::MonthPassRecordData>();
    r->SetID(id);
    r->claimedDay = claimedDay;
    r->endTime = static_cast<int>(Common::timestamp() + secondsLeft);
    User().monthPassRecordDict[id] = r;
  }
  void Forever(const std::string& id) {
    auto r = std::make_shared<Data::ForeverPassRecordData>();
    r->SetID(id);
    User().foreverPassRecordDict[id] = r;
  }
  // Null when no reward pop-up is open, which is how RunBatch knows that the batch is over.
  PassRewardDailyPopUp_View* Current() { return ViewController::GetPopupView<PassRewardDailyPopUp_View>(227); }
  // What each pop-up of the batch reads, in the order they open, closing each when its button is live.
  struct Seen {
    // days stays empty when the label is hidden, so a hidden label and a wrong number both show up
    // in the comparison.
    std::string title, closeText, days;
    int icons;
    // Lets EXPECT_EQ compare whole lists, so order, count and content are checked in one go.
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> RunBatch() {
    GameController::ShowLoginRewardPopUp(false);
    std::vector<Seen> seen;
    // Bounded so that a pop-up which refuses to close ends in a failed comparison and not an
    // endless loop; the longest case needs five rounds.
    for (int guard = 0; guard < 10; ++guard) {
      Frames(3);
      auto* v = Current();
      if (!v) break;
      seen.push_back({v->productNameLabel->text(), v->closeButtonLabel->text(),
                      Shown(v->remainDaysLabel.get()) ? v->remainDaysLabel->text() : "", v->rewardRoot->childCount()});
      // The close button ignores clicks for half a second; clicking earlier would leave the same
      // pop-up open and record it twice.
      Wait(0.6f);
      v->closeButton->InvokeClick();
      // Time for the pop-up to close and the next one to take its place.
      Frames(30);
    }
    return seen;
  }
};

// After sign-in, one pop-up per pass with daily items: forever passes first, then the month passes
// still running, in order, the last one read as the end.
TEST_F(PassRewardPopUpsTest, OnePopUpPerPassInOrderWithTheLastReadingClose) {
  // The setting is handed out as const, so the cast is needed to add a pass with two daily items,
  // the one case that expects two icons.
  auto& setting = const_cast<Data::GameSettingData&>(*RuntimeData::GetInstance().setting);
  setting.monthPassItemDict["month_extra"] = {std::make_shared<Data::ItemData>(IT::Gold, 0, 500, 1),
                                              std::make_shared<Data::ItemData>(IT::Stone, 0, 2, 1)};
  struct Case {
    const char* what;
    std::vector<std::string> forever;
    // Pass id and claimedDay. Day 29 leaves 30 - 29 = 1 day; day 30 leaves 0, so the days label is
    // hidden but the reward still opens.
    std::vector<std::pair<std::string, int>> months;
    // month_card and month_extra are expected under their raw text key as title, in contrast to
    // the passes that have a proper name.
    std::vector<Seen> seen;
  } cases[] = {
      {"no pass", {}, {}, {}},
      {"one month pass", {}, {{"month_noads", 4}}, {{"Monthly Pass", "Tap to close", "26d left", 1}}},
      {"three passes",
       {"ForeverPassNoAds", "forever_gold"},
       {{"month_noads", 30}},
       {{"No-Ads Pass", "Tap for the next", "", 1}, {"Gold Pass", "Tap for the next", "", 1}, {"Monthly Pass", "Tap to close", "", 1}}},
      {"five passes",
       {"ForeverPassNoAds", "forever_gold"},
       {{"month_card", 1}, {"month_extra", 10}, {"month_noads", 29}},
       {{"No-Ads Pass", "Tap for the next", "", 1},
        {"Gold Pass", "Tap for the next", "", 1},
        {"IAPProductName/month_card", "Tap for the next", "29d left", 1},
        {"IAPProductName/month_extra", "Tap for the next", "20d left", 2},
        {"Monthly Pass", "Tap to close", "1d left", 1}}},
  };
  for (const auto& c : cases) {
    // The records live in the user data and would otherwise pile up from case to case.
    User().monthPassRecordDict.clear();
    User().foreverPassRecordDict.clear();
    for (const auto& id : c.forever) Forever(id);
    for (const auto& [id, day] : c.months) Month(id, day);
    EXPECT_EQ(RunBatch(), c.seen) << c.what;
  }
}

// Passes that give nothing today open nothing: no daily items, past their days or their end.
TEST_F(PassRewardPopUpsTest, PassesWithoutADailyRewardOpenNothing) {
  // Three different reasons to stay silent: a pass without daily items, day 31 of 30, and an end
  // time one minute ago although just two days are used.
  Forever("forever_unknown");
  Month("month_noads", 31);
  Month("month_card", 2, -60);
  EXPECT_TRUE(RunBatch().empty());
}

// The close button is dead for its first half second.
TEST_F(PassRewardPopUpsTest, TheCloseButtonWakesAfterHalfASecond) {
  PassRewardDailyPopUp_View::Param param;
  param.productKey = "month_noads";
  param.itemDataList = {std::make_shared<Data::ItemData>(IT::Gem, 2, 30, 1)};
  // Zero hides the days label instead of showing "0d left".
  param.remainDays = 0;
  auto* view = dynamic_cast<PassRewardDailyPopUp_View*>(ViewController::ShowPopupView(227, std::any(param), false));
  ASSERT_TRUE(view);
  Frames(2);
  EXPECT_FALSE(Shown(view->remainDaysLabel.get())) << "no days to show";
  EXPECT_FALSE(Shown(view->closeButtonLabel.get()));
  // Clicked two frames after opening, well inside the dead time; the wait that follows gives a
  // wrongly accepted click time to show.
  view->closeButton->InvokeClick();
  Wait(0.2f);
  EXPECT_TRUE(ViewController::IsPopupViewExist(227)) << "closing in the first half second does nothing";
  // Brings the total to about 0.6 seconds, just past the half second; the label appears together
  // with the working button.
  Wait(0.4f);
  EXPECT_TRUE(Shown(view->closeButtonLabel.get()));
  view->closeButton->InvokeClick();
  Frames(30);
  EXPECT_FALSE(ViewController::IsPopupViewExist(227));
}

// The owned-pass lists: a row per pass with its days left; a pass without daily items hides its row.
TEST_F(PassRewardPopUpsTest, OwnedPassListsShowARowPerPass) {
  MonthlyPassReward_View::Param param;
  for (auto [id, day] : {std::pair<const char*, int>{"month_noads", 12}, {"month_unknown", 1}}) {
    auto r = std::make_shared<Data::MonthPassRecordData>();
    r->SetID(id);
    r->claimedDay = day;
    param.recordList.push_back(r);
  }
  auto* view = dynamic_cast<MonthlyPassReward_View*>(ViewController::ShowPopupView(72, std::any(param), false));
  ASSERT_TRUE(view);
  // The unknown pass still gets a row, which is then hidden, so both children count.
  ASSERT_EQ(view->contentRoot->childCount(), 2);
  auto* row = view->contentRoot->GetChild(0)->gameObject()->GetComponent<MonthlyPassRewardUnit>();
  EXPECT_EQ(row->nameLabel->text(), "Monthly Pass");
  // 30 - 12 = 18; the list words the days differently from the daily pop-up's "18d left" form.
  EXPECT_EQ(row->remainLabel->text(), "18 days left");
  EXPECT_EQ(row->rewardRoot->childCount(), 1);
  EXPECT_FALSE(view->contentRoot->GetChild(1)->gameObject()->activeSelf());
}

// The owned forever passes on the shared list template (view 73): their names and the days
// read from the forever table, an unknown pass hidden; the dimmed background closes the list.
TEST_F(PassRewardPopUpsTest, OwnedForeverPassesListOnTheSharedTemplate) {
  ForeverPassReward_View::Param param;
  // The days used are 3, 0 and 1, so the two known passes read 30 - 3 = 27 and 30 - 0 = 30.
  for (auto [id, day] : {std::pair<const char*, int>{"ForeverPassNoAds", 3}, {"forever_gold", 0}, {"forever_unknown", 1}}) {
    auto r = std::make_shared<Data::ForeverPassRecordData>();
    r->SetID(id);
    r->claimedDay = day;
    param.recordList.push_back(r);
  }
  auto* view = dynamic_cast<ForeverPassReward_View*>(ViewController::ShowPopupView(73, std::any(param), false));
  ASSERT_TRUE(view);
  ASSERT_EQ(view->contentRoot->childCount(), 3);
  struct Row {
    const char* name;
    const char* remain;
  } rows[] = {{"No-Ads Pass", "27 days left"}, {"Gold Pass", "30 days left"}};
  // Covers the two known passes; the third row belongs to the unknown one and is checked after the
  // loop.
  for (int i = 0; i < 2; ++i) {
    auto* row = view->contentRoot->GetChild(i)->gameObject()->GetComponent<MonthlyPassRewardUnit>();
    ASSERT_TRUE(row) << i;
    EXPECT_EQ(row->nameLabel->text(), rows[i].name);
    EXPECT_EQ(row->remainLabel->text(), rows[i].remain);
    EXPECT_EQ(row->rewardRoot->childCount(), 1) << rows[i].name;
  }
  EXPECT_FALSE(view->contentRoot->GetChild(2)->gameObject()->activeSelf()) << "no daily items for it";
  view->blockButton->InvokeClick();
  Frames(30);
  EXPECT_FALSE(ViewController::IsPopupViewExist(73));
}

}  // namespace
