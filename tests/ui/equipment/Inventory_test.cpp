/*
 * Opens the inventory screen on the sample account and drives it through its own members rather
 * than through screen taps. One test walks the pages and compares the ids shown, the count label
 * and the multi-sell button. The other enters multi-sell mode, picks and unpicks cards, and
 * follows the running ash total until a page switch ends the mode. Both start from Open, which
 * lets two frames pass before the view is read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/ViewController/Equipment/Inventory_View.h"
#include "tests/ui/items/ItemsFixture.h"

using namespace Game;
using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;
using Ids = std::vector<std::string>;

namespace {

class InventoryTest : public Korvane::Testing::SampleAccountTest {
 protected:
  // EXPECT_TRUE records a missing view but still returns null, so the callers assert on the result
  // before using it.
  Inventory_View* Open() {
    ViewController::Show(ViewIdentifier::Inventory_View, {}, true, false);
    Frames(2);
    auto* v = ViewController::GetCurrentView<Inventory_View>();
    EXPECT_TRUE(v);
    return v;
  }
  static void Page(Inventory_View* v, int i) { v->toggleGroup->OnToggle(i, true); }
};

TEST_F(InventoryTest, PagesListTheirItemsBestFirstOnPooledCards) {
  Inventory_View* v = Open();
  ASSERT_TRUE(v);
  struct Row {
    int page;
    Ids ids;
    bool sellButton;
  };
  // Page 0 comes back after the longest page to show that the 5 surplus cards of page 2 (17
  // against 12) leave the list again.
  const Row rows[] = {
      {0,
       {"10_e10", "10_e09", "10_e05", "10_e03", "10_e08", "10_e02", "10_e07", "10_e06", "10_e04", "10_e11", "10_e01", "10_e12"},
       true},
      {1, {}, true},  // no piece of the old types 2 to 6 is owned
      {2,
       {"5_1", "5_2", "6_1", "6_2", "6_3", "7_101", "7_202", "8_1", "8_2", "9_1", "9_2", "9_3", "12_1001", "13_1", "14_1", "15_0",
        "17_c01"},
       false},
      {0,
       {"10_e10", "10_e09", "10_e05", "10_e03", "10_e08", "10_e02", "10_e07", "10_e06", "10_e04", "10_e11", "10_e01", "10_e12"},
       true},
  };
  for (const Row& r : rows) {
    Page(v, r.page);
    EXPECT_EQ(v->ShownIds(), r.ids) << "page " << r.page;
    EXPECT_EQ(v->inventoryCountLabel->text(), std::to_string(r.ids.size())) << "page " << r.page;
    EXPECT_EQ(v->dismantleButton->gameObject()->activeSelf(), r.sellButton) << "page " << r.page;
  }
  // 12 cards serve page 0, 5 more are added for page 2, and the return to page 0 makes none.
  EXPECT_EQ(v->createdCards(), 17) << "cards are made once, for the longest page";
}

TEST_F(InventoryTest, MultiSellAddsUpTheAshOfThePicksByRarity) {
  Inventory_View* v = Open();
  ASSERT_TRUE(v);
  v->dismantleButton->InvokeClick();
  Frames(20);
  EXPECT_TRUE(v->isDismantleMode);
  EXPECT_FALSE(v->sellPanelSellButton->interactable);
  // The shipped ash table: 10, 15, 20, ... by rarity; e01 is rarity 1, e04 rarity 2, e10 rarity 12.
  struct Step {
    const char* id;
    bool pick;
    int ash;
  };
  // The total runs 10, 10 + 15 = 25, 25 + 300 = 325, then 325 - 10 = 315 once e01 is taken back.
  const Step steps[] = {{"10_e01", true, 10}, {"10_e04", true, 25}, {"10_e10", true, 325}, {"10_e01", false, 315}};
  for (const Step& s : steps) {
    // A picked card is released through its selected cover, an unpicked one is taken through its
    // button, so the step decides which control gets the click.
    SelectableItemIcon* card = v->itemIconDict.at(s.id).get();
    if (s.pick)
      card->button->InvokeClick();
    else
      card->selectedCover->InvokeClick();
    EXPECT_EQ(v->sellingItemAsh, s.ash) << s.id;
    EXPECT_EQ(v->sellPanelAshLabel->text(), std::to_string(s.ash)) << s.id;
    EXPECT_EQ(card->IsSelected(), s.pick) << s.id;
  }
  EXPECT_EQ(v->selectedDismantleItemKeys, (Ids{"10_e04", "10_e10"}));
  EXPECT_TRUE(v->sellPanelSellButton->interactable);
  v->sellPanelClearButton->InvokeClick();
  EXPECT_EQ(v->sellPanelAshLabel->text(), "0");
  EXPECT_FALSE(v->itemIconDict.at("10_e04")->IsSelected());
  EXPECT_FALSE(v->sellPanelSellButton->interactable);
  // Picks a card again after the clear, so that the page switch has something to drop.
  v->itemIconDict.at("10_e04")->button->InvokeClick();
  Page(v, 2);  // a page switch leaves the mode and drops the picks
  EXPECT_FALSE(v->isDismantleMode);
  EXPECT_TRUE(v->selectedDismantleItemKeys.empty());
}

}  // namespace
