/*
 * Covers the level-up pop-up: its four tabs, the preview of chosen experience, the equip button
 * and the material picker of the break-limit tab. The view and its panels share state: the
 * experience chosen in levelUpPanel drives the level, progress and new-stat labels of the view,
 * and breakLimitPanel keeps the ids that the picker chooses. Tabs are switched with OnToggle,
 * whose index is also the subpage number. Static events and runtime settings are used directly, so
 * the order of changing, opening and refreshing matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/ViewController/Equipment/EquipmentEvents.h"
#include "Programme/UI/Items/ItemIcons.h"
#include "Programme/ViewController/Equipment/EquipmentLevelUp_View.h"
#include "Programme/ViewController/ItemDetailPanel/BreakLimitPanel.h"
#include "engine/core/GameObject.h"
#include "tests/ui/items/ItemsFixture.h"

using namespace Game;
using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;

namespace {

// The sample's piece 10_e01 (kind 6101) and the shipped settings: equipmentLevelExpTable
// [50, 80, 120, 170, 230, ...], reinforce stone "8_1" worth 100 experience.
class EquipmentLevelUpTest : public Korvane::Testing::SampleAccountTest {
 protected:
  void TearDown() override {
    ViewController::CloseAllPopUpView();
    Frames(30);
    SampleAccountTest::TearDown();
  }
  EquipmentLevelUp_View* Open(const EquipmentLevelUp_View::Param& p) {
    auto* v = dynamic_cast<EquipmentLevelUp_View*>(ViewController::ShowPopupView(ViewIdentifier::EquipmentLevelUp_View, p, false));
    Frames(1);
    return v;
  }
  Data::EquipmentServerDataPtr Piece() { return Data::EquipmentServerData::CastFromItemData(Owned("10_e01")); }
  // Tab 0 is the skill panel, 1 the level-up panel and 2 the break-limit panel.
  static bool TabInteractable(EquipmentLevelUp_View* v, int tab) {
    return v->bottonPanelToggleGroup->toggleList[static_cast<size_t>(tab)]->button->interactable;
  }
};

TEST_F(EquipmentLevelUpTest, TabsShowOnePanelEachAndLeavingTheLevelUpTabDropsTheChosenExperience) {
  auto* v = Open({Piece()});
  ASSERT_TRUE(v);
  ASSERT_EQ(v->bottonPanelToggleGroup->toggleList.size(), 4u);
  EXPECT_TRUE(v->skillPanel->gameObject()->activeSelf());
  EXPECT_FALSE(v->levelUpPanel->gameObject()->activeSelf());
  // These are the two tabs that a locked or not owned piece turns off.
  for (int tab : {1, 3}) EXPECT_TRUE(TabInteractable(v, tab)) << tab;

  v->bottonPanelToggleGroup->OnToggle(1, true);
  EXPECT_EQ(v->currSubpage, 1);
  EXPECT_TRUE(v->levelUpPanel->gameObject()->activeSelf());
  EXPECT_FALSE(v->skillPanel->gameObject()->activeSelf());
  ASSERT_FALSE(v->levelUpPanel->levelUpExpUnits.empty());
  // One item of the first unit adds 100, the worth of one reinforce stone.
  v->levelUpPanel->levelUpExpUnits[0]->AddCurrAmount(1, true);
  EXPECT_EQ(v->levelUpPanel->addingExp, 100);
  // 100 experience: level 2 (entries 80 <= 100 < 120) with 20 over of its span 120 - 80, in green.
  EXPECT_EQ(v->levelLabel->text(), "<color=#53B400><size=60>2</size></color>/20");
  EXPECT_EQ(v->expProgressBarLabel->text(), "<color=#53B400><size=36>20</size></color>/40");

  v->bottonPanelToggleGroup->OnToggle(2, true);
  EXPECT_EQ(v->currSubpage, 2);
  EXPECT_TRUE(v->breakLimitPanel->gameObject()->activeSelf());
  EXPECT_EQ(v->levelUpPanel->addingExp, 0) << "leaving the level-up tab clears the chosen items";
  EXPECT_EQ(v->levelLabel->text(), "<color=#3C2D1D><size=60>1</size></color>/20");
  // Level 1 spans the first two entries of the table, 80 - 50 = 30. The colour changes back from
  // green because nothing is chosen any more.
  EXPECT_EQ(v->expProgressBarLabel->text(), "<color=#3C2D1D><size=36>0</size></color>/30");
  EXPECT_EQ(v->statNewATKLabel->text(), "");
}

TEST_F(EquipmentLevelUpTest, ExperiencePastTheCapShowsTheCapAndTheLastSpanOverItself) {
  auto setting = RuntimeData::Setting();
  // The settings object is shared, so the cap is changed before the pop-up reads it; index 1
  // belongs to rarity 1.
  setting->equipmentLevelClamp = {10, 5, 30};  // a cap of 5 at rarity 1
  auto* v = Open({Piece()});
  ASSERT_TRUE(v);
  v->levelUpPanel->RefreshMaxLevel(Piece());
  // Written directly and not through the units, to get an amount far past the cap's entry of 230.
  v->levelUpPanel->addingExp = 900;
  // The level passed in, 9, lies above the cap and has to be shown as 5.
  v->RefreshExpValue(9, 0);
  EXPECT_EQ(v->levelLabel->text(), "<color=#53B400><size=60>5</size></color>/5");
  // maxExpClamped = table[4] = 230; the last span 230 - table[3] = 60.
  EXPECT_EQ(v->expProgressBarLabel->text(), "<color=#53B400><size=36>60</size></color>/60");
  EXPECT_FLOAT_EQ(v->expProgressBar->CurrentT(), 1.0f);

  // A cap of 1 reads the table's first row rather than one before it: 50 - 50; the experience
  // still to the cap (50) counts as chosen.
  setting->equipmentLevelClamp = {10, 1, 30};
  // The cap changed while the pop-up was open, so the panel has to read it again before the
  // refresh.
  v->levelUpPanel->RefreshMaxLevel(Piece());
  v->levelUpPanel->addingExp = 0;
  v->RefreshExpValue(1, 0);
  EXPECT_EQ(v->levelLabel->text(), "<color=#3C2D1D><size=60>1</size></color>/1");
  EXPECT_EQ(v->expProgressBarLabel->text(), "<color=#53B400><size=36>0</size></color>/0");
}

TEST_F(EquipmentLevelUpTest, LockedOrNotOwnedPiecesOfferNoUpgradeTabs) {
  EquipmentLevelUp_View::Param locked{Piece()};
  locked.lockUpgrade = true;
  auto* v = Open(locked);
  ASSERT_TRUE(v);
  EXPECT_FALSE(TabInteractable(v, 1));
  EXPECT_FALSE(TabInteractable(v, 3));
  // The break-limit tab can still be opened under the lock; its panel receives the lock instead.
  EXPECT_TRUE(TabInteractable(v, 2));
  EXPECT_TRUE(v->breakLimitPanel->lockUpgrade) << "the break-limit panel hides its controls";
  ViewController::CloseAllPopUpView();
  Frames(30);

  EquipmentLevelUp_View::Param kindOnly;
  kindOnly.equipmentSettingData = Piece()->GetSettingData();
  v = Open(kindOnly);
  ASSERT_TRUE(v);
  EXPECT_FALSE(TabInteractable(v, 1));
  EXPECT_FALSE(TabInteractable(v, 3));
  EXPECT_EQ(v->levelLabel->text(), "<color=#3C2D1D><size=60>1</size></color>/10");
  // For a bare kind the progress is measured against the table's entry 80 itself, not against the
  // span of 30 that an owned piece shows.
  EXPECT_EQ(v->expProgressBarLabel->text(), "<color=#3C2D1D><size=36>0</size></color>/80");
  EXPECT_EQ(v->statATKLabel->text(), "12");
  EXPECT_EQ(v->statHPLabel->text(), "40");
  // There is no piece whose id could be reported, so the button is hidden.
  EXPECT_FALSE(v->equipButton->gameObject()->activeSelf());
}

TEST_F(EquipmentLevelUpTest, TheEquipButtonReportsThroughTheStaticEventAndFlips) {
  std::vector<std::string> reported;
  auto token = EquipmentLevelUpEvents::OnEquipmentChangeOwn() += [&](std::string id) { reported.push_back(id); };
  auto* v = Open({Piece()});
  ASSERT_TRUE(v);
  EXPECT_EQ(v->equipButtonLabel->text(), "Equip");
  v->equipButton->InvokeClick();
  // The label flips on the click itself, with nothing but this test's handler listening.
  EXPECT_EQ(v->equipButtonLabel->text(), "Unequip");
  v->equipButton->InvokeClick();
  EXPECT_EQ(v->equipButtonLabel->text(), "Equip");
  EquipmentLevelUpEvents::OnEquipmentChangeOwn() -= token;
  // Both clicks report the same id: the event does not tell on from off, so a listener has to know
  // the current state.
  EXPECT_EQ(reported, (std::vector<std::string>{"10_e01", "10_e01"}));
}

// The break-limit tab's material picker on the sample's twins of kind 6101 (10_e01 and 10_e02,
// with a third copy): a card per other piece, a tap chooses and closes; the chosen card is
// marked when the picker opens again, choosing it again takes it back, another one swaps it.
// A piece without a twin opens the picker on its empty mark.
TEST_F(EquipmentLevelUpTest, TheBreakLimitPickerChoosesSwapsAndTakesBackTheMaterial) {
  // A separate record made through JSON; with it the kind has three owned pieces and the picker
  // offers two.
  auto third = Data::EquipmentServerData::DecodeFromJson(Data::EquipmentServerData::EncodeToJson(Piece()));
  ASSERT_TRUE(third);
  third->id = "10_e01b";
  RuntimeData::Inventory()->inventoryDict[GameEnum::ItemType::Equipment][third->id] = third;
  auto* v = Open({Piece()});
  ASSERT_TRUE(v);
  v->bottonPanelToggleGroup->OnToggle(2, true);
  auto* panel = v->breakLimitPanel.get();
  ASSERT_TRUE(panel->selectMaterialButton && panel->selectMaterialButton->gameObject()->activeInHierarchy());
  EXPECT_TRUE(panel->noSelectedMaterialObject->activeSelf());
  // The picker closes on a tap, so it is opened and looked up anew for each step.
  auto picker = [&] {
    panel->selectMaterialButton->InvokeClick();
    Frames(2);
    return ViewController::GetPopupView<BreakLimitSelectItem_View>(ViewIdentifier::BreakLimitSelectItem_View);
  };
  // The card of a piece, and whether it carries the chosen mark.
  auto card = [](BreakLimitSelectItem_View* p, const std::string& id) -> SelectableItemIcon* {
    // Children without an icon or without item data are passed over; a missing piece is recorded
    // as a failure with its id.
    for (int i = 0; i < p->iconRoot->childCount(); ++i) {
      auto* icon = p->iconRoot->GetChild(i)->gameObject()->GetComponent<SelectableItemIcon>();
      if (icon && icon->ItemData() && icon->ItemData()->id == id) return icon;
    }
    ADD_FAILURE() << id;
    return nullptr;
  };
  // The steps build on each other: the first chooses 10_e02, the second swaps it for 10_e01b, and
  // the third takes that back, which leaves nothing chosen and the upgrade button off.
  struct Step {
    const char* tap;
    const char* markedBefore;  // nullptr: no card marked
    std::vector<std::string> chosen;
    bool upgrade;
  } steps[] = {
      {"10_e02", nullptr, {"10_e02"}, true},
      {"10_e01b", "10_e02", {"10_e01b"}, true},
      {"10_e01b", "10_e01b", {}, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.tap);
    auto* p = picker();
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->noMaterialObject->activeSelf());
    ASSERT_EQ(p->iconRoot->childCount(), 2) << "every other piece of the kind";
    for (const char* id : {"10_e02", "10_e01b"})
      EXPECT_EQ(card(p, id)->selectedCover->gameObject()->activeSelf(), s.markedBefore && std::string(id) == s.markedBefore) << id;
    card(p, s.tap)->button->InvokeClick();
    Frames(30);
    EXPECT_FALSE(ViewController::IsPopupViewExist(ViewIdentifier::BreakLimitSelectItem_View)) << "a tap closes it";
    EXPECT_EQ(panel->selectedItemIconKeys, s.chosen);
    EXPECT_EQ(panel->upgradeButton->interactable, s.upgrade);
    EXPECT_EQ(panel->noSelectedMaterialObject->activeSelf(), s.chosen.empty());
    EXPECT_EQ(panel->materialItemRoot->childCount(), s.chosen.empty() ? 0 : 1);
  }
  ViewController::CloseAllPopUpView();
  Frames(30);

  // 10_e11 is of another kind and has no twin here, so the list stays empty and only the close
  // button ends the picker.
  v = Open({Data::EquipmentServerData::CastFromItemData(Owned("10_e11"))});
  ASSERT_TRUE(v);
  v->bottonPanelToggleGroup->OnToggle(2, true);
  // The panel belongs to the pop-up just opened; the pointer from before went with the closed one.
  panel = v->breakLimitPanel.get();
  auto* p = picker();
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->noMaterialObject->activeSelf());
  EXPECT_EQ(p->iconRoot->childCount(), 0);
  p->closeButton->InvokeClick();
  Frames(30);
  EXPECT_FALSE(ViewController::IsPopupViewExist(ViewIdentifier::BreakLimitSelectItem_View));
}

}  // namespace
