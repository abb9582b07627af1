/*
 * Drives the inventory and equipment screens through one long scenario and saves a picture at each
 * stage, with pixel and state checks in between. The fixture loads the sample account into the
 * shared RuntimeData, and the test then edits that same account: it equips items, adds a twin of a
 * ring and gives a character a weapon. The later stages reuse one Equip_View pointer up to the
 * end, so they run in a fixed order and close their pop-ups before the next stage opens its own.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/GameClasses.h"
#include "Programme/Core/Controller/RuntimeAccountSource.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/Data/TeamSetData.h"
#include "Programme/Data/UserData.h"
#include "Programme/Data/CharacterServerData.h"
#include "Programme/ViewController/Equipment/CharacterViewEquipmentPanel.h"
#include "Programme/ViewController/Equipment/EquipmentLevelUp_View.h"
#include "Programme/ViewController/Equipment/EquipmentViews.h"
#include "Programme/ViewController/Equipment/Equip_View.h"
#include "Programme/ViewController/Equipment/Inventory_View.h"
#include "Programme/Data/EquipmentServerData.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/assets/Assets.h"
#include "engine/json/JSONNode.h"
#include "engine/localization/Localization.h"
#include "engine/render/Screen.h"
#include "tests/window/WindowFixture.h"

namespace {

using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;
using IT = Game::GameEnum::ItemType;

// The equipment screens on the sample account in a 540 x 960 window (the game stands upright); the pictures go to
// KORVANE_SCREENSHOT_DIR when it is set.
class WindowEquipmentTest : public Korvane::Testing::SampleAccountWindowTest {
 protected:
  // A skip or a failed ASSERT inside a called function returns only from that function. The flags
  // are therefore read after each step, or the account would be loaded on top of a failed window
  // setup.
  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    SetUpSampleAccount(false);
    if (HasFatalFailure()) return;
  }
  // Callers that need equipment or character fields cast the result with dynamic_pointer_cast,
  // which gives null when the item is of another class.
  Data::ItemDataPtr Owned(const std::string& id) { return Game::RuntimeData::Inventory()->GetInventoryItem(id); }
};

TEST_F(WindowEquipmentTest, TheEquipmentScreensDrawTheirParts) {
  ViewController::Show(ViewIdentifier::Inventory_View);
  for (int i = 0; i < 5; ++i) Frames(1);
  Shoot("inventory_equipment");
  auto* inventory = ViewController::GetCurrentView<Game::Inventory_View>();
  ASSERT_TRUE(inventory);
  inventory->SellMultipleButtonOnClick();
  // at() throws when the inventory made no icon for the id, so a missing cell fails the test here
  // instead of giving a picture with nothing selected.
  for (const char* id : {"10_e01", "10_e04"}) inventory->itemIconDict.at(id)->button->InvokeClick();
  Shoot("inventory_multi_sell");
  inventory->toggleGroup->OnToggle(2, true);
  Shoot("inventory_items");
  ViewController::CloseAllPopUpView();
  // The equipped ids and the team are written before Equip_View is shown, so they are in place
  // when it sets itself up. The new team holds 11_1001, the character whose equipment panel is
  // drawn at the end.
  Game::RuntimeData::UserData()->currEquippings = {"10_e03", "10_e05", "10_e06", "10_e08", "10_e09", "10_e10"};
  Game::RuntimeData::UserData()->teamSetDict["0"] = std::make_shared<::TeamSetData>();
  Game::RuntimeData::UserData()->teamSetDict["0"]->memberDict["0"] = "11_1001";
  ViewController::Show(ViewIdentifier::Equip_View);
  Frames(2);
  Shoot("equipment_screen");
  auto* equip = ViewController::GetCurrentView<Game::Equip_View>();
  ASSERT_TRUE(equip);
  EXPECT_FALSE(equip->equipScrollView->source.empty());
  // x 270 is the middle of the 540-pixel width. The check rules out pure black only; it does not
  // say what the list looks like.
  EXPECT_NE(Pixel(270, 300), (std::array<int, 3>{0, 0, 0})) << "the list";
  // Scrolled up, the list grows over the top panel and the slot row rises with it.
  {
    Engine::Vector2 at = equip->inventoryRect->anchoredPosition();
    const float start = at.y;
    // Solves rect y + mask y = scrollSquishCompleteYThreshold for the rect's y, the point where
    // the squish is complete. With a threshold of 100 and the mask at -20, the rect would go to
    // 120.
    at.y = equip->scrollSquishCompleteYThreshold - equip->inventoryMask->anchoredPosition().y;
    equip->inventoryRect->SetAnchoredPosition(at);
    EXPECT_FLOAT_EQ(equip->SetViewDeltaSize(), 1.0f);
    Shoot("equipment_screen_squished", 2);
    // Putting the list back checks that the squish undoes itself fully, from 1 to 0, and leaves
    // the screen at rest for the stages below.
    at.y = start;
    equip->inventoryRect->SetAnchoredPosition(at);
    EXPECT_FLOAT_EQ(equip->SetViewDeltaSize(), 0.0f);
  }

  equip->ShowBuffDetailView();
  Shoot("equipment_stat_breakdown");
  ViewController::CloseAllPopUpView();
  equip->ShowLevelUpView(std::dynamic_pointer_cast<Data::EquipmentServerData>(Owned("10_e03")), false);
  Shoot("equipment_detail");
  ViewController::CloseAllPopUpView();

  // Awakening: the rarity-6 ring 10_e08 as the base takes one material of its rarity and kind.
  {
    auto ring = std::dynamic_pointer_cast<Data::EquipmentServerData>(Owned("10_e08"));
    ASSERT_TRUE(ring);
    // A copy of the ring is sure to match its rarity and kind. It needs an id of its own because
    // the inventory is keyed by id: under 10_e08 it would replace the base it is meant to feed.
    auto twin = std::make_shared<Data::EquipmentServerData>(*ring);
    twin->id = "10_twin";
    Game::RuntimeData::Inventory()->inventoryDict[IT::Equipment][twin->id] = twin;
    // The twin was written straight into inventoryDict, so the refreshes are called by hand, the
    // inventory's before the screen's, and both before the awakening view opens.
    Game::RuntimeData::Inventory()->RefreshEquipmentDict();
    equip->RefreshOwnedEquips();
    equip->ShowAwakeView();
    Frames(2);
    auto* awake = ViewController::GetPopupView<Game::EquipmentAwake_View_Korvane>(ViewIdentifier::EquipmentAwake_View_Korvane);
    ASSERT_TRUE(awake);
    awake->OnCellTap(ring, true);
    Shoot("equipment_awaken");
    // Index 0 is the base's place, so the tap on the ring has to land there and not among the
    // materials.
    EXPECT_EQ(awake->selectedItemIconKeys[0], "10_e08");
    EXPECT_TRUE(awake->selectMaterialButtonDisabledCover[2]->activeSelf()) << "one material: the third slot covered";
    ViewController::CloseAllPopUpView();
    Frames(30);
  }

  Game::ConsumeEquipmentRefundConfirm_View::Param refund;
  auto levelled = std::dynamic_pointer_cast<Data::EquipmentServerData>(Owned("10_e02"));
  refund.eqDatas = {levelled};
  ASSERT_TRUE(ViewController::ShowPopupView(ViewIdentifier::ConsumeEquipmentRefundConfirm_View, refund, false));
  Shoot("equipment_awake_refund");
  ViewController::CloseAllPopUpView();

  // Kind 6301 at rarity 3: the break-level row, two open sub-attribute slots, base attribute 0 locked.
  auto pendant = std::dynamic_pointer_cast<Data::EquipmentServerData>(Owned("10_e06"));
  equip->ShowLevelUpView(pendant, false);
  Frames(30);
  Shoot("equipment_detail_rows");
  auto* detail = ViewController::GetPopupView<Game::EquipmentDetail_View_Korvane>(ViewIdentifier::EquipmentDetail_View_Korvane);
  ASSERT_TRUE(detail);
  // The count follows from this pendant's kind and rarity, so changing 10_e06 in the sample
  // account can change it.
  EXPECT_EQ(detail->subAttributeCellRoot->childCount(), 5);
  detail->levelUpButton->InvokeClick();
  Frames(30);
  Shoot("equipment_level_up");
  // Nothing here shows the level-up view directly: it must have been opened by the detail view's
  // own button.
  EXPECT_TRUE(ViewController::IsPopupViewExist(ViewIdentifier::EquipmentLevelUp_View));
  ViewController::CloseAllPopUpView();
  Frames(30);
  ASSERT_TRUE(ViewController::ShowPopupView(ViewIdentifier::EquipmentDetailInfoOnly_View_Korvane,
                                            Game::EquipmentDetailInfoOnly_View_Korvane::Param{pendant}, false));
  Frames(30);
  Shoot("equipment_card");
  ViewController::CloseAllPopUpView();
  Frames(30);

  auto character = std::dynamic_pointer_cast<Data::CharacterServerData>(Owned("11_1001"));
  ASSERT_TRUE(character);
  // Replaces the whole dictionary, so the character wears the weapon alone. It is done before
  // Setup hands the character to the panel.
  character->equipmentDict = {{Game::GameEnum::EquipmentType::Weapon, "10_e11"}};
  // A host's template would hold it: here it lies over the equipment page.
  auto* panel = RavikCommon::ResourcesController::Create<Game::CharacterViewEquipmentPanel>(
      "UI/KorvaneProject/CharacterViewEquipmentPanel", equip->transform());
  ASSERT_TRUE(panel);
  panel->Setup(character);
  panel->TopPanelButtonOnTap(Game::GameEnum::EquipmentType::Weapon);
  Frames(30);
  Shoot("character_equipment_panel");
}


}  // namespace
