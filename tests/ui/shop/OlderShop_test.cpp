#include <gtest/gtest.h>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/View/DialogSystem/Dialog.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Data/ExchangeData.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/ViewController/Shop/Shop_View.h"
#include "Programme/ViewController/ViewPopUpPresenter.h"
#include "engine/net/HttpClient.h"
#include "tests/ui/shop/ShopFixture.h"

using namespace Game;
using RavikCommon::ViewController;
using IT = GameEnum::ItemType;

namespace {

class OlderShopTest : public Korvane::Testing::ShopTest {
 protected:
  static Data::ExchangeDataPtr Exchange(const std::string& id, const std::string& group, int endTime, int weight,
                                        int limit = 0, int costQuantity = 10) {
    auto e = std::make_shared<Data::ExchangeData>();
    e->id = id;
    e->groupNameKey = group;
    e->endTime = endTime;
    e->weight = weight;
    e->limitedCount = limit;
    e->type = 2;
    e->cost = std::make_shared<Data::ItemData>(IT::EventItem, 1, costQuantity, 1);
    e->itemList = {std::make_shared<Data::ItemData>(IT::Stone, 0, 1, 1)};
    return e;
  }
  Shop_View* Open(Shop_View::Param param) {
    auto* go = RavikCommon::ResourcesController::Create("Shop_View_Older", PopUpLayer());
    EXPECT_TRUE(go);
    auto* view = go ? go->GetComponent<Shop_View>() : nullptr;
    if (view) view->Setup(std::any(param));
    Frames(2);
    return view;
  }
  std::vector<Data::ExchangeDataPtr> exchanges_{
      Exchange("Regular_Stone", "ShopRelated/Regular", 0, 5),
      Exchange("Summer_Late", "Event/Summer", 2000000000, 1),
      Exchange("Winter", "Event/Winter", 1900000000, 1, 3),
      Exchange("Summer_Early", "Event/Summer", 1950000000, 9, 0, 100000),
  };
};

// Exchanges group into tabs by their earliest end, latest first, the regular group last; bundles
// file by type into sub-pages; each page lists its offers in its order.
TEST_F(OlderShopTest, GroupsExchangesAndBundlesIntoTheirTabs) {
  EXPECT_EQ(Shop_View::GroupOrder(exchanges_), (std::vector<std::string>{"Event/Summer", "Event/Winter", "ShopRelated/Regular"}));
  auto* view = Open({bundles_, exchanges_, 3});
  ASSERT_TRUE(view);
  EXPECT_EQ(view->currMainPage, Shop_View::MainPage::Exchange);
  ASSERT_EQ(view->exchangeTabs.size(), 3u);
  EXPECT_EQ(view->exchangeTabs[0]->endTime, 1950000000) << "the group's earliest end";
  EXPECT_TRUE(view->exchangeTabs[0]->extraInfoRoot->activeSelf());
  EXPECT_FALSE(view->exchangeTabs[2]->IsTicking()) << "no end: no time box, no tick";
  EXPECT_FALSE(view->exchangeTabs[2]->extraInfoRoot->activeSelf());
  EXPECT_EQ(Ids(view->ExchangesOf(0)), (std::vector<std::string>{"Summer_Early", "Summer_Late"})) << "by weight";
  EXPECT_EQ(view->exchangeCellDict.size(), 2u);
  EXPECT_EQ(view->exchangeCellDict["Summer_Early"]->refillLabel->text(), "Refills every day");
  EXPECT_TRUE(view->exchangeCurrencyPanel->activeSelf());
  EXPECT_EQ(view->exchangeCurrencyLabel->text(), std::to_string(RuntimeData::Inventory()->GetInventoryItem(IT::EventItem, 1)->quantity));

  // Bundles: Regular holds the daily, weekly and monthly ones by type, then weight; no Event or
  // Rank bundle hides those sub-tabs; the shop's "Starter Satchel" has no type and no page.
  EXPECT_EQ(Ids(view->BundlesOf(Shop_View::BundleSubPage::Regular)),
            (std::vector<std::string>{"CoinChest", "Bundle_A", "FreeBundle", "CoinFree", "CoinPack"}));
  EXPECT_FALSE(view->bundleSubToggleGroup->toggleList[0]->gameObject()->activeSelf());
  EXPECT_FALSE(view->bundleSubToggleGroup->toggleList[1]->gameObject()->activeSelf());
  EXPECT_EQ(view->currBundlePage, Shop_View::BundleSubPage::Regular);
  view->OnMainTab(1);
  EXPECT_EQ(view->bundleCellDict.size(), 5u);

  // Without exchanges the Exchange tab cannot be chosen, and asking for it falls back to tab 0.
  auto* plain = Open({bundles_, {}, 3});
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->toggleGroup->toggleList[3]->button->interactable);
  EXPECT_EQ(plain->currMainPage, Shop_View::MainPage::MonthlyPass);
}

// An exchange needs the event items of its cost; with them it opens the amount dialog unless its
// limit is used up.
TEST_F(OlderShopTest, AnExchangeNeedsItsEventItemsAndALimitLeft) {
  InstallViewPopUpPresenter();
  auto* view = Open({{}, exchanges_, 3});
  ASSERT_TRUE(view);
  auto dialogs = [] {
    auto* c = DialogSystem::DialogController::GetInstance();
    return c ? static_cast<int>(c->dialogList.size()) : 0;
  };
  // The view's own request fails here (no server); its retry dialog lands with the answer, which
  // is counted before the exchanges are tried.
  Engine::Net::HttpClient::Of(world()).WaitForAnswers(5.0);
  Frames(2);
  const int before = dialogs();
  view->Exchange(exchanges_[3]);  // costs more than is owned
  Frames(2);
  EXPECT_TRUE(ViewController::IsPopupViewExist(RavikCommon::ViewIdentifier::QuickMessage_View));
  EXPECT_EQ(dialogs(), before);
  User().exchangePurchaseRecordDict["Winter"] = 3;
  view->Exchange(exchanges_[2]);  // its three are used
  Frames(2);
  EXPECT_EQ(dialogs(), before);
  view->Exchange(exchanges_[1]);  // unlimited: the amount dialog opens
  Frames(2);
  EXPECT_EQ(dialogs(), before + 1);
}

}  // namespace

namespace {

// View 50 is built from the older shop's own template, not the current shop's.
TEST_F(OlderShopTest, ViewFiftyIsTheOlderShop) {
  ViewController::Show(RavikCommon::ViewIdentifier(50), std::any(Shop_View::Param{bundles_, exchanges_, 1}), true, false);
  Frames(5);
  auto* view = ViewController::GetCurrentView<Shop_View>();
  ASSERT_TRUE(view);
  EXPECT_EQ(view->currMainPage, Shop_View::MainPage::Bundle);
  EXPECT_EQ(view->exchangeTabs.size(), 3u);
}

}  // namespace
