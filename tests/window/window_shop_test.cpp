/*
 * Shows the current shop, its pop-ups and the older shop on the shipped shop.json. SetUp decodes
 * the products into the IAPManager singleton, gives the same products to the engine's store as
 * configuration and catalogue, and keeps the bundles for the tests to put into their params. The
 * singleton and the store outlive a single test, so TearDown resets both. Within a test, pages are
 * changed by calling the shop's own tab methods, with a picture after each change.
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
#include "Programme/Core/Controller/IAPManager.h"
#include "Programme/Core/Controller/RuntimeAccountSource.h"
#include "Programme/Data/BundleData.h"
#include "Programme/Data/UserData.h"
#include "Programme/Data/ExchangeData.h"
#include "Programme/Data/GachaData.h"
#include "Programme/ViewController/Shop/ShopPopUps.h"
#include "Programme/ViewController/Shop/Shop_View.h"
#include "Programme/ViewController/Shop/Shop_View_Korvane.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/assets/Assets.h"
#include "engine/json/JSONNode.h"
#include "engine/localization/Localization.h"
#include "engine/render/Screen.h"
#include "engine/services/Store.h"
#include "tests/window/WindowFixture.h"

namespace {

using RavikCommon::ViewController;
using IT = Game::GameEnum::ItemType;

// The shop's screens on the sample account and the shipped shop in a 540 x 960 window; the store
// stand-in knows the shipped products. The pictures go to KORVANE_SCREENSHOT_DIR when it is set.
class WindowShopTest : public Korvane::Testing::SampleAccountWindowTest {
 protected:
  // Everything after the checks touches state shared between tests, so it runs only once the
  // window and the account are up.
  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    SetUpSampleAccount(true);
    if (HasFatalFailure()) return;
    // The store's product list, as the driver keeps it after the server's list.
    Engine::JSONNode shop = Engine::JSONNode::Parse(Read("server/shop.json"));
    auto& iap = Game::IAPManager::Instance();
    Engine::StoreConfiguration configuration;
    std::vector<Engine::Store::CatalogEntry> catalog;
    for (int i = 0; i < shop["products"].Count(); ++i) {
      auto p = Data::IAPProductData::DecodeFromJson(shop["products"][i]);
      // The manager needs both forms: the dictionary for lookup by id and the list for the display
      // order, which is sorted once all products are in.
      iap.iapProductDict[p->id] = p;
      iap.sortedIAPProductList.push_back(p);
      configuration.AddProduct(p->storeProductKey);
      std::string price = p->placeholderPrice;
      // The number is read from the second character on, so a price has to start with a one-byte
      // currency sign: "$4.99" gives 4.99. The store gets the text unchanged and the number beside
      // it.
      catalog.push_back({p->storeProductKey, {price, "USD", std::atof(price.c_str() + 1), p->id}});
    }
    // Highest weight first. The stable sort keeps products of equal weight in file order: weights
    // 5, 9, 5 become 9, 5, 5 with the two fives as they were.
    std::stable_sort(iap.sortedIAPProductList.begin(), iap.sortedIAPProductList.end(),
                     [](const auto& a, const auto& b) { return a->weight > b->weight; });
    // The store's state goes to a file in the temp directory, away from the place a real run would
    // use. State file, catalogue and the manager's lists are all set before Initialize, which is
    // handed the manager.
    Engine::Store::SetStateFile(std::filesystem::temp_directory_path() / "korvane_window_shop_store.json");
    Engine::Store::SetCatalog(catalog);
    Engine::Store::Initialize(&iap, configuration);
    for (int i = 0; i < shop["bundles"].Count(); ++i) bundles_.push_back(Data::BundleData::DecodeFromJson(shop["bundles"][i]));
  }
  // Without the reset the next SetUp would append every product to sortedIAPProductList a second
  // time. gtest also calls this after a skipped or failed SetUp, so the resets must work when the
  // store was never initialized.
  void TearDown() override {
    Game::IAPManager::ResetInstance();
    Engine::Store::Reset();
    WindowTest::TearDown();
  }
  // The gacha list has no server here: its connection dialog is left out of the picture.
  void HideDialogs() {
    if (auto* dialogs = Engine::GameObject::Find("DialogRoot")) dialogs->SetActive(false);
  }
  // HideDialogs is passed as a callback, not called once beforehand, because the connection dialog
  // can come up while the frames for the picture are running.
  void Shoot(const std::string& name) { SampleAccountWindowTest::Shoot(name, 90, [this] { HideDialogs(); }); }
  // Asks for a light pixel, not just a drawn one: all three channels must exceed 150, so (255,
  // 240, 200) passes and a pure red (255, 0, 0) does not.
  bool Lit(int x, int y) {
    const auto p = Pixel(x, y);
    return p[0] > 150 && p[1] > 150 && p[2] > 150;
  }
  std::vector<Data::BundleDataPtr> bundles_;
};

TEST_F(WindowShopTest, TheShopPagesDrawTheirCells) {
  Game::ShopViewParam param;
  param.bundleList = bundles_;
  // The page opens on tab 2, the bundles; the toggles below go to 4 for gems, 0 for passes and 3
  // for gacha.
  param.defaultMainTabIndex = 2;
  ViewController::Show(10002, std::any(param), false, false);
  Frames(5);
  auto* shop = ViewController::GetCurrentView<Game::Shop_View_Korvane>();
  ASSERT_TRUE(shop);
  Shoot("shop_bundles");
  EXPECT_TRUE(Lit(270, 700)) << "a bundle cell below the tabs";
  shop->OnMainTabToggle(4);
  Shoot("shop_gems");
  shop->OnMainTabToggle(0);
  Shoot("shop_passes");
  // The gacha page with the shipped banners, as the list's answer sets its buttons up.
  Engine::JSONNode list = Engine::JSONNode::Parse(Read("server/shop.json"));
  for (int i = 0; i < list["gachas"].Count(); ++i)
    if (auto g = Data::GachaData::DecodeFromJson(list["gachas"][i])) shop->gachaDataDict[g->id] = g;
  shop->OnMainTabToggle(3);
  // Called by hand once the dictionary is filled and the gacha page is open, since no answer will
  // arrive to trigger it.
  shop->SetupGachaButtons();
  Shoot("shop_gacha");
  // The button must hold a gacha first: without one, the state of its cover would say nothing
  // about the free pull.
  ASSERT_TRUE(shop->gachaAdsButtons[0]->gachaData);
  EXPECT_FALSE(shop->gachaAdsButtons[0]->cover->activeSelf()) << "the free pull is ready";
}

TEST_F(WindowShopTest, TheShopPopUpsDraw) {
  Game::ProductDetail_View::Param detail;
  // at() throws when the shipped products have no month_noads, so a renamed product fails the test
  // at this line.
  detail.product = Game::IAPManager::Instance().iapProductDict.at("month_noads");
  ASSERT_TRUE(ViewController::ShowPopupView(51, std::any(detail), false));
  Shoot("shop_product_detail");
  EXPECT_TRUE(Lit(480, 300)) << "the detail panel";
  ViewController::CloseAllPopUpView();
  Frames(30);
  Game::PassRewardDailyPopUp_View::Param pass;
  pass.productKey = "month_noads";
  pass.itemDataList = {std::make_shared<Data::ItemData>(IT::Gem, 2, 30, 1), std::make_shared<Data::ItemData>(IT::Gold, 0, 2000, 1)};
  pass.remainDays = 27;
  pass.isLast = true;
  ASSERT_TRUE(ViewController::ShowPopupView(227, std::any(pass), false));
  Shoot("shop_pass_reward");
  ViewController::CloseAllPopUpView();
  Frames(30);
  ASSERT_TRUE(ViewController::ShowPopupViewInDialogLayer(
      226, std::any(Game::PopUp_View_ForeverPassInfo::Param{"ForeverPassNoAds", "ForeverPassNoAds"}), false));
  Shoot("shop_forever_pass_info");
}

TEST_F(WindowShopTest, TheOlderShopDrawsItsBundlesAndExchanges) {
  Engine::Transform* layer = Engine::GameObject::Find("PopUpLayer") ? Engine::GameObject::Find("PopUpLayer")->transform() : nullptr;
  ASSERT_TRUE(layer);
  // The older shop is created by resource name straight under the pop-up layer, not shown through
  // ViewController, so the test has to call Setup itself, with the param wrapped in std::any as
  // that method takes it.
  auto* go = RavikCommon::ResourcesController::Create("Shop_View_Older", layer);
  ASSERT_TRUE(go);
  auto* view = go->GetComponent<Game::Shop_View>();
  ASSERT_TRUE(view);
  Engine::JSONNode shop = Engine::JSONNode::Parse(Read("server/shop.json"));
  Game::Shop_View::Param param;
  param.bundleList = bundles_;
  for (int i = 0; i < shop["exchanges"].Count(); ++i) param.exchangeDataList.push_back(Data::ExchangeData::DecodeFromJson(shop["exchanges"][i]));
  param.defaultMainTabIndex = 1;
  view->Setup(std::any(param));
  Shoot("older_shop_bundles");
  // Moves from the bundles, which defaultMainTabIndex 1 opened, to the exchanges. Both lists were
  // given in the one Setup call, so nothing is loaded in between.
  view->toggleGroup->OnToggle(3, true);
  Shoot("older_shop_exchange");
}

}  // namespace
