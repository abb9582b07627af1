/*
 * Shows the item pop-ups and the bare item widgets, using items of the sample account and a few
 * made on the spot, and checks them by picture and by sampled pixels. The first two tests go
 * through ViewController and close one pop-up before they show the next. The last test builds its
 * widgets directly under the PopUpLayer object and places each by its anchored position, so no
 * view is involved. The sampled points are fixed window pixels and hold only for the 540 x 960
 * size.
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
#include "Programme/Data/UserData.h"
#include "Programme/ViewController/Popup/GetItemResult_View.h"
#include "Programme/ViewController/Popup/ItemInfo_View.h"
#include "Programme/ViewController/Popup/LargeView.h"
#include "Programme/UI/Items/CharacterIcons.h"
#include "Programme/UI/Items/EquipmentCards.h"
#include "Programme/UI/Items/ItemIcons.h"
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

// The item pop-ups on the sample account in a 540 x 960 window (the game stands upright); the pictures go to
// KORVANE_SCREENSHOT_DIR when it is set.
class WindowItemPopUpsTest : public Korvane::Testing::SampleAccountWindowTest {
 protected:
  // The checks after each call are needed because a skip or fatal failure in a called function
  // does not leave this one by itself.
  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    SetUpSampleAccount(false);
    if (HasFatalFailure()) return;
  }
  Data::ItemDataPtr Owned(const std::string& id) { return Game::RuntimeData::Inventory()->GetInventoryItem(id); }
};

TEST_F(WindowItemPopUpsTest, TheItemResultPopUpDrawsItsIconsOnItsPanel) {
  Game::GetItemResult_View::Param param;
  // Five items, which the pixel checks below are measured for. Gold and gems are built from type,
  // sub id and amount, so the test does not depend on what the account holds of them.
  param.items = {std::make_shared<Data::ItemData>(IT::Gold, 0, 500, 1), Owned("10_e09"), Owned("9_2"), Owned("6_3"),
                 std::make_shared<Data::ItemData>(IT::Gem, 2, 120, 1)};
  ASSERT_TRUE(ViewController::ShowPopupView(ViewIdentifier::GetItemResult_View, param, false));
  Shoot("item_result_popup");
  // Half the canvas's scale: the frame of layout 0 is 520 x 150 pixels about (270, 500).
  EXPECT_TRUE(Dimmed(270, 900)) << "the backdrop above";
  // A frame 150 high about y 500 spans 425 to 575, so 568 lies 7 pixels inside its upper edge,
  // while 900 is far outside. Y counts upwards here.
  EXPECT_TRUE(Panel(270, 568)) << "the frame's top margin";

  ViewController::CloseAllPopUpView();
  param.items.clear();
  // Thirteen owned items of mixed types, against five before, to picture the pop-up with a long
  // list.
  for (const char* id : {"5_1", "5_2", "6_1", "7_101", "7_202", "8_1", "8_2", "9_1", "10_e02", "10_e05", "10_e08", "13_1", "15_0"})
    param.items.push_back(Owned(id));
  ASSERT_TRUE(ViewController::ShowPopupView(ViewIdentifier::GetItemResult_View, param, false));
  Shoot("item_result_popup_many");
}

TEST_F(WindowItemPopUpsTest, TheItemInfoPopUpShowsTheItemAndItsUse) {
  // This view takes the bare item pointer as its param, not a Param struct as GetItemResult_View
  // does.
  ASSERT_TRUE(ViewController::ShowPopupView(ViewIdentifier::ItemInfo_View, Owned("17_c01"), false));
  Shoot("item_info_container");
  EXPECT_TRUE(Panel(42, 480)) << "the info panel's left margin";
  EXPECT_TRUE(Dimmed(10, 940)) << "the backdrop";
  ViewController::CloseAllPopUpView();
  ASSERT_TRUE(ViewController::ShowPopupView(ViewIdentifier::ItemInfo_View, Owned("8_1"), false));
  Shoot("item_info_sources");
  ViewController::CloseAllPopUpView();
  auto* info = dynamic_cast<Game::ItemInfo_View*>(ViewController::ShowPopupView(ViewIdentifier::ItemInfo_View, Owned("17_c01"), false));
  ASSERT_TRUE(info);
  Frames(2);
  // Calls the use button's handler directly with the item in its container form. It is the same
  // 17_c01 the pop-up was opened for, so the choice matches the item on show.
  info->UseContainerButtonOnClick(Data::ItemData_Container::CastFromItemData(Owned("17_c01")));
  Shoot("redeem_choice");
}

}  // namespace

namespace {

// The item widgets side by side: inventory and common cards, a bundle card, equipment cards,
// roster cells, item rows and a character's art with its home line.
TEST_F(WindowItemPopUpsTest, TheItemWidgetsDrawTheirParts) {
  // Find gives null when there is no such object. The assert below then ends the test before a
  // widget is created under a null parent.
  Engine::Transform* layer = Engine::GameObject::Find("PopUpLayer") ? Engine::GameObject::Find("PopUpLayer")->transform() : nullptr;
  ASSERT_TRUE(layer);
  // Positions are in canvas units, two to a window pixel, so a step of 210 is 105 pixels. The
  // static_cast does not check the type: whatever is passed must sit on a RectTransform.
  auto place = [](Engine::Component* c, float x, float y) {
    auto* rt = static_cast<Engine::RectTransform*>(c->transform());
    rt->SetAnchoredPosition({x, y});
  };
  auto* equipment = Game::ItemIcon::CreateInstace(layer);
  equipment->Setup(Owned("10_e05"));
  equipment->SetupLimitBreak(1, 3);
  place(equipment, -420, 760);
  auto* bundle = Game::ItemIcon::CreateInstace(layer);
  // Passing a vector picks the Setup overload that turns the same icon class into a bundle card.
  bundle->Setup(std::vector<Data::ItemDataPtr>{Owned("9_1"), Owned("6_2"), Owned("13_1")});
  place(bundle, -210, 760);
  auto* cost = Game::ItemIcon_Korvane::CreateInstance(layer);
  cost->Setup(IT::ReinforceStone, 1, 50, 30);
  place(cost, 0, 760);
  auto* reward = Game::ItemIcon_BundleReward::CreateInstace(layer);
  reward->Setup(IT::Stone, 0, 30);
  reward->SetupExtraInfo(true, true);
  place(reward, 210, 760);
  auto* gem = Game::ItemIcon_BundleReward::CreateInstace(layer);
  gem->Setup(std::make_shared<Data::ItemData>(IT::Gem, 1, 6500, 1));
  place(gem, 420, 760);
  const char* cards[] = {"10_e09", "10_e08", "10_e10", "10_e11"};
  for (int i = 0; i < 4; ++i) {
    auto* card = Game::SelectableInventoryEquipIcon::CreateInstace(layer);
    card->Setup(std::dynamic_pointer_cast<Data::EquipmentServerData>(Owned(cards[i])), false);
    // Only the first card is marked as equipped, so both looks appear in one picture.
    card->SetEquipping(i == 0, 0);
    // x runs -315, -105, 105, 315: four cards 210 apart, centred on 0.
    place(card, -315 + 210 * i, 540);
  }
  const int ids[] = {1001, 1002, 1011};
  for (int i = 0; i < 3; ++i) {
    auto* cell = Game::CharacterViewUnit::CreateInstance(layer);
    const auto* setting = Game::RuntimeData::GetInstance().characterSetting.Find(ids[i]);
    // Find returns a pointer to a stored pointer, so both levels are tested: the first is null
    // when the id has no entry, the second when the entry is empty.
    ASSERT_TRUE(setting && *setting);
    cell->Setup(**setting, {});
    place(cell, -260 + 260 * i, 260);
  }
  auto* row = Game::ItemListCell::CreateInstance(layer);
  row->Setup(Data::ItemData(IT::Stone, 0, 5, 1), 1);
  place(row, 0, 60);
  auto* art = RavikCommon::ResourcesController::Create<Game::LargeView_Character>("LargeView/Character/Kaede", layer);
  ASSERT_TRUE(art);
  // 500 x 720 canvas units come out as 250 x 360 window pixels. The pixel read at the end counts
  // on this size and on the position set next.
  static_cast<Engine::RectTransform*>(art->transform())->SetSizeDelta({500, 720});
  place(art, 0, -520);
  art->AddShadowToImages();
  art->Setup_Home();
  // Goes through the character's own button, after Setup_Home, to bring up the home line for the
  // picture.
  art->characterButton->InvokeClick();
  Shoot("item_widgets");
  const auto lit = Pixel(270, 130);  // inside the art
  EXPECT_NE(lit, (std::array<int, 3>{0, 0, 0}));
}

}  // namespace
