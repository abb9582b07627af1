#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/ViewController/Equipment/EquipmentEvents.h"
#include "Programme/ViewController/Equipment/EquipmentLevelUp_View.h"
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
  for (int tab : {1, 3}) EXPECT_TRUE(TabInteractable(v, tab)) << tab;

  v->bottonPanelToggleGroup->OnToggle(1, true);
  EXPECT_EQ(v->currSubpage, 1);
  EXPECT_TRUE(v->levelUpPanel->gameObject()->activeSelf());
  EXPECT_FALSE(v->skillPanel->gameObject()->activeSelf());
  ASSERT_FALSE(v->levelUpPanel->levelUpExpUnits.empty());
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
  EXPECT_EQ(v->expProgressBarLabel->text(), "<color=#3C2D1D><size=36>0</size></color>/30");
  EXPECT_EQ(v->statNewATKLabel->text(), "");
}

TEST_F(EquipmentLevelUpTest, ExperiencePastTheCapShowsTheCapAndTheLastSpanOverItself) {
  auto setting = RuntimeData::Setting();
  setting->equipmentLevelClamp = {10, 5, 30};  // a cap of 5 at rarity 1
  auto* v = Open({Piece()});
  ASSERT_TRUE(v);
  v->levelUpPanel->RefreshMaxLevel(Piece());
  v->levelUpPanel->addingExp = 900;
  v->RefreshExpValue(9, 0);
  EXPECT_EQ(v->levelLabel->text(), "<color=#53B400><size=60>5</size></color>/5");
  // maxExpClamped = table[4] = 230; the last span 230 - table[3] = 60.
  EXPECT_EQ(v->expProgressBarLabel->text(), "<color=#53B400><size=36>60</size></color>/60");
  EXPECT_FLOAT_EQ(v->expProgressBar->CurrentT(), 1.0f);

  // A cap of 1 reads the table's first row rather than one before it: 50 - 50; the experience
  // still to the cap (50) counts as chosen.
  setting->equipmentLevelClamp = {10, 1, 30};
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
  EXPECT_EQ(v->expProgressBarLabel->text(), "<color=#3C2D1D><size=36>0</size></color>/80");
  EXPECT_EQ(v->statATKLabel->text(), "12");
  EXPECT_EQ(v->statHPLabel->text(), "40");
  EXPECT_FALSE(v->equipButton->gameObject()->activeSelf());
}

TEST_F(EquipmentLevelUpTest, TheEquipButtonReportsThroughTheStaticEventAndFlips) {
  std::vector<std::string> reported;
  auto token = EquipmentLevelUpEvents::OnEquipmentChangeOwn() += [&](std::string id) { reported.push_back(id); };
  auto* v = Open({Piece()});
  ASSERT_TRUE(v);
  EXPECT_EQ(v->equipButtonLabel->text(), "Equip");
  v->equipButton->InvokeClick();
  EXPECT_EQ(v->equipButtonLabel->text(), "Unequip");
  v->equipButton->InvokeClick();
  EXPECT_EQ(v->equipButtonLabel->text(), "Equip");
  EquipmentLevelUpEvents::OnEquipmentChangeOwn() -= token;
  EXPECT_EQ(reported, (std::vector<std::string>{"10_e01", "10_e01"}));
}

}  // namespace
