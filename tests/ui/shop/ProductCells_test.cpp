/*
 * Checks which offers the shop pages pick, how product cells and the detail pop-up show them, and
 * how their images are loaded and released. Shop_View_Korvane's filters choose from the fixture's
 * products_ and bundles_, taking the purchase records in User() into account. Cells are filled by
 * Setup or Setup_Lazy and follow a changed record when UpdatePurchaseLimit is called. Most cells
 * are reused for several offers, so leftovers from the previous offer would show up as failures.
 */
#include <gtest/gtest.h>

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Scripts/Common_Project.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/UI/Items/ItemIcons.h"
#include "Programme/UI/ShopProductCell/ProductCells.h"
#include "Programme/ViewController/Shop/ShopPopUps.h"
#include "Programme/ViewController/ViewPopUpPresenter.h"
#include "Programme/ViewController/Shop/Shop_View_Korvane.h"
#include "tests/ui/shop/ShopFixture.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "engine/ui/Sprite.h"

using namespace Game;
using RavikCommon::ViewController;
using IT = GameEnum::ItemType;

namespace {

class ProductCellsTest : public Korvane::Testing::ShopTest {
 protected:
  // Sorts the fixture's own list after the base set-up. The sort is stable, so offers of equal
  // weight keep their loaded order and the expected lists stay fixed.
  void SetUp() override {
    ShopTest::SetUp();
    // The store's list comes by weight, highest first.
    std::stable_sort(products_.begin(), products_.end(), [](const auto& a, const auto& b) { return a->weight > b->weight; });
  }
  // A failed creation is recorded but still returned as null; callers assert before using the
  // cell.
  BundleProductCell* NewBundleCell() {
    auto* cell = BundleProductCell::CreateInstance(PopUpLayer());
    EXPECT_TRUE(cell);
    return cell;
  }
  // The shown reward icons of a bundle cell: item type, quantity text, daily/purchase label shown.
  struct Icon {
    IT type;
    std::string quantity;
    // Whether the icon's small extra label is visible; the no-ads stone below is an icon without
    // it.
    bool extraShown;
    bool operator==(const Icon&) const = default;
  };
  // Reads the icons in list order, so a comparison also checks that purchase items come before
  // daily ones.
  static std::vector<Icon> Icons(BundleProductCell* cell) {
    std::vector<Icon> out;
    for (auto& icon : cell->itemIconList)
      out.push_back({icon->ItemData()->ItemType(), icon->quantityLabel->text(), Shown(icon->extraInfoObject.get())});
    return out;
  }
};

// Each page lists its own offers from the shipped shop, in the store's order.
TEST_F(ProductCellsTest, PagesChooseTheirOffersFromTheShippedShop) {
  EXPECT_EQ(Ids(Shop_View_Korvane::CharacterOffers(products_)), (std::vector<std::string>{"CharacterBundle_1"}));
  // products_ was sorted in SetUp but bundles_ was not, so the bundles are put in weight order
  // before BundleOffers gets them.
  const auto bundles = Shop_View_Korvane::SortedByWeight(bundles_);
  EXPECT_EQ(Ids(Shop_View_Korvane::BundleOffers(bundles, products_)),
            (std::vector<std::string>{"FreeBundle", "Bundle_A", "ValueBundle_1"}))
      << "in-game bundles by weight, then store bundles; no character bundle, no gold offer";
  struct Case {
    const char* what;
    // Product id to times bought. One purchase uses up gems_300_first, which brings gems_300 back,
    // and one removes gems_980_x2, while gems_60 stays after 40.
    std::map<std::string, int> bought;
    std::vector<std::string> gems;
  } cases[] = {
      {"the first-purchase pack hides the plain one", {}, {"gems_60", "gems_300_first", "gems_980_x2"}},
      {"once bought out, the plain pack comes back", {{"gems_300_first", 1}}, {"gems_60", "gems_300", "gems_980_x2"}},
      {"an unlimited pack stays whatever its count", {{"gems_60", 40}, {"gems_980_x2", 1}}, {"gems_60", "gems_300_first"}},
  };
  for (const auto& c : cases) {
    User().IAPPurchaseRecordDict = c.bought;
    EXPECT_EQ(Ids(Shop_View_Korvane::GemOffers(products_)), c.gems) << c.what;
  }
  // Assigning a whole map also drops the counts left by the last case above.
  User().IAPPurchaseRecordDict = {{"CharacterBundle_1", 1}, {"ValueBundle_1", 2}};
  EXPECT_TRUE(Shop_View_Korvane::CharacterOffers(products_).empty()) << "bought out";
  EXPECT_EQ(Ids(Shop_View_Korvane::BundleOffers(bundles, products_)), (std::vector<std::string>{"FreeBundle", "Bundle_A"}));
  // Two purchases use up Bundle_A's limit, yet it stays in the list; the cell itself is what shows
  // it as sold out.
  User().bundlePurchaseRecordDict = {{"Bundle_A", 2}};
  EXPECT_EQ(Ids(Shop_View_Korvane::BundleOffers(bundles, products_)), (std::vector<std::string>{"FreeBundle", "Bundle_A"}))
      << "in-game bundles stay listed whatever their limit";
}

// Name, price, crossed-out price, limits and layout of shipped offers in the bundle cell.
TEST_F(ProductCellsTest, BundleCellsShowPriceLimitAndLayout) {
  auto* cell = NewBundleCell();
  ASSERT_TRUE(cell);
  cell->Setup_Lazy(Bundle("Bundle_A"), {}, false);
  EXPECT_EQ(cell->productNameLabel->text(), "Adventurer Bundle");
  EXPECT_EQ(cell->productPriceLabel->text(), "<sprite name=\"gem\">200");
  EXPECT_FALSE(Shown(cell->fakePriceObject.get()));
  EXPECT_EQ(cell->selectedLayout, 1) << "four items";
  // Remaining over limit: nothing is bought yet, so 2 of 2.
  EXPECT_EQ(cell->remainCountLabel->text(), "Purchases left: 2/2");
  EXPECT_FALSE(cell->IsSoldOut());

  User().bundlePurchaseRecordDict = {{"Bundle_A", 2}};
  // The record alone does not change a cell already on screen; this call recounts it: 2 allowed
  // minus 2 bought leaves 0.
  cell->UpdatePurchaseLimit();
  EXPECT_TRUE(cell->IsSoldOut());
  EXPECT_EQ(cell->remainCountLabel->text(), "Purchases left: 0/2");
  EXPECT_FALSE(Shown(cell->purchaseButton.get())) << "the buy button hides while sold out";
  // Checked besides visibility, because a hidden button could still accept a click made from code.
  EXPECT_FALSE(cell->purchaseButton->interactable);

  // A store product without store data: the placeholder and four times its number, crossed out.
  cell->Setup_Lazy(Product("ValueBundle_1"), {}, true);
  EXPECT_EQ(cell->productPriceLabel->text(), "$4.99");
  EXPECT_TRUE(Shown(cell->fakePriceObject.get()));
  // 4 x 4.99 = 19.96. This text is composed from the number, hence the space after the sign that
  // the placeholder price lacks.
  EXPECT_EQ(cell->fakePriceLabel->text(), "$ 19.96");
  EXPECT_EQ(cell->selectedLayout, 2) << "five items";
  EXPECT_EQ(cell->itemIconList.size(), 5u);
  EXPECT_FALSE(cell->IsSoldOut()) << "the recycled cell starts over";
  // A plus sign stands between neighbours: with five icons the first four show it and the last one
  // does not.
  for (std::size_t i = 0; i < cell->itemIconList.size(); ++i)
    EXPECT_EQ(Shown(cell->itemIconList[i]->plusIconObject.get()), i + 1 < cell->itemIconList.size()) << i;

  // Offers without a limit show no count and never sell out.
  cell->Setup_Lazy(Product("gems_60"), {}, false);
  // The previous offer had a limit, so its count must be hidden again and not just left unchanged.
  EXPECT_FALSE(Shown(cell->remainCountObject.get()));
  EXPECT_FALSE(cell->IsSoldOut());
}

// Layout by item count, on offers of n items.
TEST_F(ProductCellsTest, TheItemCountPicksTheRewardLayout) {
  auto* cell = NewBundleCell();
  ASSERT_TRUE(cell);
  // Item count and expected layout, chosen around the borders: up to 3 give layout 0, 4 gives 1, 5
  // and 6 give 2, and 7 or more give 3.
  const std::pair<int, int> cases[] = {{1, 0}, {3, 0}, {4, 1}, {5, 2}, {6, 2}, {7, 3}, {9, 3}};
  for (auto [n, layout] : cases) {
    auto bundle = std::make_shared<Data::BundleData>();
    bundle->id = "Bundle_Test";
    bundle->cost = std::make_shared<Data::ItemData>(IT::Gold, 0, 100, 1);
    // Quantities run from 100 upwards so that no two items of the bundle are identical.
    for (int i = 0; i < n; ++i) bundle->itemList.push_back(std::make_shared<Data::ItemData>(IT::Gold, 0, 100 + i, 1));
    cell->Setup_Lazy(bundle, {}, false);
    EXPECT_EQ(cell->selectedLayout, layout) << n << " items";
    // Exactly one of the four roots may be visible; the one used for the previous count has to be
    // switched off.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Shown(cell->rewardRoot[i].get()), i == layout) << n << " items, root " << i;
    // At least n, not exactly n, because the root may hold more children than the offer has items.
    EXPECT_EQ(cell->selectedRewardRoot->childCount() >= n, true);
  }
}

// Passes: a month pass with its daily items, its expiry when owned; the no-ads forever pass's
// unlimited stone, added to the cell's own copy once.
TEST_F(ProductCellsTest, PassesShowDailyItemsExpiryAndTheNoAdsStone) {
  auto* cell = NewBundleCell();
  ASSERT_TRUE(cell);
  cell->Setup_Lazy(Product("month_noads"), {}, true);
  // The 300 gems come with the purchase and the 30 are the daily item; both carry the extra label
  // that tells them apart.
  EXPECT_EQ(Icons(cell), (std::vector<Icon>{{IT::Gem, "X300", true}, {IT::Gem, "X30", true}}));
  EXPECT_FALSE(cell->IsSoldOut()) << "not owned: purchasable";
  EXPECT_FALSE(Shown(cell->expireTimeObject.get()));

  auto record = std::make_shared<Data::MonthPassRecordData>();
  record->SetID("month_noads");
  record->claimedDay = 3;
  // The extra 30 seconds absorb the time the test itself takes; without them the text could
  // already read "2D4H".
  record->endTime = static_cast<int>(Common::timestamp() + 2 * 86400 + 5 * 3600 + 30);
  User().monthPassRecordDict["month_noads"] = record;
  cell->UpdatePurchaseLimit();
  // A month pass has no purchase count here; owning a running one is what makes it sold out.
  EXPECT_TRUE(cell->IsSoldOut());
  // The text is written even though the object around it ends up hidden, so it can still be
  // compared.
  EXPECT_EQ(cell->expireTimeLabel->text(), "Ends in 2D5H");
  EXPECT_FALSE(Shown(cell->expireTimeObject.get())) << "the bundle cell's sold-out step hides the time again";
  EXPECT_FALSE(cell->purchaseButton->interactable) << "sold out wins over always clickable";

  const auto& setting = *Game::RuntimeData::GetInstance().setting;
  // Shown twice, because a stone appended to the shared list would survive the first round and
  // appear doubled in the second.
  for (int pass = 0; pass < 2; ++pass) {
    cell->Setup_Lazy(Product("ForeverPassNoAds"), {}, true);
    // The added stone shows the word "Forever" in place of a number and has no extra label, while
    // the daily gems keep theirs.
    EXPECT_EQ(Icons(cell), (std::vector<Icon>{{IT::Stone, "Forever", false}, {IT::Gem, "X20", true}}))
        << "showing " << pass + 1;
  }
  // Still one entry, the daily gems.
  EXPECT_EQ(setting.foreverPassItemDict.at("ForeverPassNoAds").size(), 1u) << "the shared setting list is not written";
}

// Currency cells: amount, the x2 marker and its bonus text.
TEST_F(ProductCellsTest, CurrencyCellsShowAmountAndTheDoubleBonus) {
  auto* cell = CurrencyProductCell::CreateInstance(PopUpLayer());
  ASSERT_TRUE(cell);
  struct Case {
    const char* id;
    std::string amount;
    bool x2;
  } cases[] = {{"gems_980_x2", "980", true}, {"gems_60", "60", false}};
  // The x2 offer comes first, so the plain one also proves that the marker and bonus text are
  // switched off again on a reused cell.
  for (const auto& c : cases) {
    cell->Setup(Product(c.id), {}, true);
    EXPECT_EQ(cell->CurrencyAmountText->text(), c.amount) << c.id;
    EXPECT_EQ(Shown(cell->x2Object.get()), c.x2) << c.id;
    EXPECT_EQ(Shown(cell->FirstTimeDoubleAmountObject.get()), c.x2) << c.id;
    // The bonus equals the base amount, 980 on top of 980.
    if (c.x2) EXPECT_EQ(cell->FirstTimeDoubleAmountText->text(), "First purchase: +980");
  }
}

// The forever pass cell sells out by the pass record; its info button opens the pass rules.
TEST_F(ProductCellsTest, TheForeverPassCellOwnsByRecordAndOpensItsRules) {
  // Needed before the info button is pressed, since that click has to bring up a pop-up.
  InstallViewPopUpPresenter();
  auto* cell = ForeverPassProductCell::CreateInstance(PopUpLayer());
  ASSERT_TRUE(cell);
  int taps = 0;
  cell->Setup(Product("ForeverPassNoAds"), [&](const auto&) { ++taps; });
  EXPECT_FALSE(cell->IsSoldOut());
  // Pressed before the pass is owned, to show that the purchase action is connected while the
  // button is live.
  cell->purchaseButton->InvokeClick();
  EXPECT_EQ(taps, 1);
  auto record = std::make_shared<Data::ForeverPassRecordData>();
  record->SetID("ForeverPassNoAds");
  User().foreverPassRecordDict["ForeverPassNoAds"] = record;
  cell->UpdatePurchaseLimit();
  EXPECT_TRUE(cell->IsSoldOut());
  EXPECT_FALSE(Shown(cell->purchaseButton.get()));
  // The rules have to stay reachable after the purchase, when the buy button is already hidden.
  cell->infoButton->InvokeClick();
  Frames(2);
  auto* info = ViewController::GetPopupView<PopUp_View_ForeverPassInfo>(226);
  ASSERT_TRUE(info);
  // The index picks the rule panel: 1 shows ruleRoots[1] and leaves ruleRoots[0] hidden.
  EXPECT_EQ(info->_index, 1);
  EXPECT_EQ(info->productNameLabel->text(), "No-Ads Pass");
  EXPECT_FALSE(Shown(info->ruleRoots[0].get()));
  EXPECT_TRUE(Shown(info->ruleRoots[1].get()));

  // An unknown pass selects no rule panel and still opens.
  auto* other = dynamic_cast<PopUp_View_ForeverPassInfo*>(ViewController::ShowPopupViewInDialogLayer(
      226, std::any(PopUp_View_ForeverPassInfo::Param{"forever_gold", "forever_gold"}), false));
  ASSERT_TRUE(other);
  // -1 matches no panel, so both stay hidden and neither is indexed with it.
  EXPECT_EQ(other->_index, -1);
  EXPECT_FALSE(Shown(other->ruleRoots[0].get()) || Shown(other->ruleRoots[1].get()));
}

// The detail pop-up: content rows, large art, panel growth past 350 units, limit honoured.
TEST_F(ProductCellsTest, TheDetailPopUpListsContentAndGrowsPastItsLimit) {
  struct Case {
    const char* id;
    int labels, rows;
    // ValueBundle_1 needs 370, which is 20 past 350, so the panel becomes 1100 + 20 = 1120.
    // month_noads with 278 and gems_60 with 50 + 64 = 114 fit and leave it at 1100.
    float height;  // the template's 1100, grown by the content past 350
    bool monthlyArt, bundleArt;
  } cases[] = {
      {"month_noads", 3, 2, 1100, true, false},     // 3 x 50 + 2 x 64 = 278
      {"ValueBundle_1", 1, 5, 1120, false, true},  // 50 + 5 x 64 = 370
      {"gems_60", 1, 1, 1100, false, false},
  };
  for (const auto& c : cases) {
    ProductDetail_View::Param param;
    param.product = Product(c.id);
    auto* view = dynamic_cast<ProductDetail_View*>(ViewController::ShowPopupView(51, std::any(param), false));
    ASSERT_TRUE(view) << c.id;
    EXPECT_EQ(view->contentLabelCount, c.labels) << c.id;
    EXPECT_EQ(view->contentCellCount, c.rows) << c.id;
    EXPECT_FLOAT_EQ(view->panelRectTrans->sizeDelta().y, c.height) << c.id;
    EXPECT_EQ(Shown(view->monthlyPassImage.get()), c.monthlyArt) << c.id;
    EXPECT_EQ(Shown(view->bundleImage.get()), c.bundleArt) << c.id;
    // Closed, with time to finish, before the same view id is shown for the next offer.
    ViewController::ClosePopupView(view);
    Frames(30);
  }
  // A bought-out offer cannot be bought from the pop-up.
  User().IAPPurchaseRecordDict = {{"ValueBundle_1", 2}};
  int bought = 0;
  ProductDetail_View::Param param;
  param.product = Product("ValueBundle_1");
  // Counts purchases that get through, so the test checks what a click does and not just how the
  // button looks.
  param.purchaseButtonOnClick = [&](const auto&) { ++bought; };
  auto* view = dynamic_cast<ProductDetail_View*>(ViewController::ShowPopupView(51, std::any(param), false));
  ASSERT_TRUE(view);
  EXPECT_FALSE(view->viewDataCell->purchaseButton->interactable);
  // Clicking a button that is not interactable must be ignored; otherwise the count would become
  // 1.
  view->viewDataCell->purchaseButton->InvokeClick();
  EXPECT_EQ(bought, 0);
}

}  // namespace

namespace {

// Product images are catalogue assets held by the "shop" profile, so that one release frees them;
// an image the catalogue lacks leaves the cell on its first reward's icon.
TEST_F(ProductCellsTest, ProductImagesLoadUnderTheShopProfile) {
  using Manager = RavikCommon::ResourcesController::AddressableManager;
  // Starts from an empty profile, so a handle kept by an earlier test cannot pass for one loaded
  // here.
  Manager::ReleaseProfile(Shop_View_Korvane::ResourceProfileName);
  // Fetched by its literal name, which also pins the value of the constant. The reference is used
  // again after the final release, so a release has to empty the profile and not destroy it.
  auto& profile = Manager::GetInstance().GetProfile("shop");
  Engine::AssetHandle held;
  struct Case {
    const char* offer;
    std::string sprite;  // empty: the first reward's icon
  } cases[] = {
      {"Bundle_A", "UI/Shop/Products/Bundle_A:Whole"},
      {"FreeBundle", "UI/Shop/Products/FreeBundle:Whole"},
      {"CoinPack", ""},
  };
  for (const auto& c : cases) {
    // A new cell per offer, so an image left from the previous one cannot hide a failed load.
    auto* cell = NewBundleCell();
    ASSERT_TRUE(cell);
    cell->Setup_Lazy(Bundle(c.offer), {}, false);
    ASSERT_TRUE(cell->productImage) << c.offer;
    EXPECT_TRUE(Shown(cell->productImage.get())) << c.offer;
    if (c.sprite.empty()) {
      ASSERT_FALSE(cell->itemIconList.empty()) << c.offer;
      // With no product picture the cell borrows its first reward's icon, so both must name the
      // same sprite.
      EXPECT_EQ(cell->productImage->sprite(), cell->itemIconList[0]->iconImage->sprite()) << c.offer;
    } else {
      EXPECT_EQ(cell->productImage->sprite(), c.sprite) << c.offer;
      auto sprite = Engine::Sprites::Find(c.sprite);
      ASSERT_TRUE(sprite) << c.offer;
      // The whole picture is 480 by 200; another size would mean that a part or a different sprite
      // was found.
      EXPECT_EQ(sprite->rect.width, 480) << c.offer;
      EXPECT_EQ(sprite->rect.height, 200) << c.offer;
      // The handle is looked up by the offer's resourcePath, not by the sprite name compared
      // above.
      EXPECT_TRUE(profile.TryGetHandle(Bundle(c.offer)->resourcePath, held)) << c.offer << ": held by the profile";
    }
  }
  // A copy, so that the false path does not end up in the product list shared through the fixture.
  auto product = std::make_shared<Data::IAPProductData>(*Product("gems_60"));
  product->resourcePath = "UI/Shop/Products/NotInTheCatalogue";
  auto* cell = CurrencyProductCell::CreateInstance(PopUpLayer());
  ASSERT_TRUE(cell);
  cell->Setup(product, {}, true);
  // A currency cell hides its image when the picture is missing, unlike the bundle cell, which
  // falls back to a reward icon.
  EXPECT_FALSE(Shown(cell->productImage.get())) << "no picture: no image, no crash";
  // A failed load must not leave an entry in the profile either.
  EXPECT_FALSE(profile.TryGetHandle("UI/Shop/Products/NotInTheCatalogue", held));

  Manager::ReleaseProfile(Shop_View_Korvane::ResourceProfileName);
  // One release has to let go of the images loaded by the cells above, though those cells were not
  // destroyed first.
  EXPECT_TRUE(profile.addressableTCacheDict.empty());
}

}  // namespace
