#include <ctime>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Advertisement/AdvertisementManager.h"
#include "Programme/Core/Controller/GameBase_Project.h"
#include "Programme/Core/Controller/GameFlow.h"
#include "Programme/Core/Controller/IAPManager.h"
#include "Programme/Core/Controller/TutorialManager.h"
#include "Programme/ViewController/Home/HomeLinks.h"
#include "Programme/ViewController/Home/NavigationBar_View.h"
#include "Programme/ViewController/Tutorial/NarrativeCollection.h"
#include "Programme/ViewController/Tutorial/Narrative_View.h"
#include "Programme/Data/ABTestFlags.h"
#include "Programme/ViewController/Shop/Shop_View_Korvane.h"
#include "engine/services/RewardedAds.h"
#include "engine/services/Social.h"
#include "engine/services/Store.h"
#include "tests/server/SignedInClient.h"

namespace {

using namespace Korvane::Testing;
using Game::IAPManager;
using Game::Shop_View_Korvane;
using Korvane::Server::Fault;
using RavikCommon::ViewController;

constexpr const char* kReceiptKey = "test-receipt-key";

// The shop screen over the local server and the store stand-in, as the navigation bar opens it.
class ClientShopScreen : public SignedInClient {
 public:
  Korvane::Server::Options ServerOptions() override {
    auto o = SignedInClient::ServerOptions();
    o.receiptKey = kReceiptKey;
    return o;
  }
  bool UseGameRoot() const override { return true; }
  void SetUp() override {
    SignedInClient::SetUp();
    Engine::Social::Initialize();
    StartStore();
    bool started = false;
    Game::AdvertisementManager::Init([&] { started = true; });
    ASSERT_TRUE(started);
    // The A/B group is drawn at its first read; the tests choose it.
    Data::ABTestFlags::ForceSkipAds();
    Data::ABTestFlags::SetForceSkipAds(false);
  }
  void TearDown() override {
    IAPManager::ResetInstance();
    Engine::Store::Reset();
    Engine::Social::Reset();
    Engine::RewardedAds::Reset();
    Data::ABTestFlags::SetForceSkipAds(false);
    SignedInClient::TearDown();
  }
  void StartStore() {
    IAPManager::ResetInstance();
    Engine::Store::Reset();
    Engine::Store::SetStateFile(dir_->path() / "store.json");
    Engine::Store::SetSigningKey(kReceiptKey);
    Engine::Store::SetCatalog({{"com.korvane.gems_60", {"$0.99", "USD", 0.99, "60 Gems"}},
                               {"com.korvane.gems_300", {"$4.99", "USD", 4.99, "300 Gems"}},
                               {"com.korvane.gems_300_first", {"$4.99", "USD", 4.99, "300 Gems"}},
                               {"com.korvane.gems_980_x2", {"$14.99", "USD", 14.99, "980 Gems"}},
                               {"com.korvane.month_noads", {"$4.99", "USD", 4.99, "Month Pass"}},
                               {"com.korvane.value_bundle_1", {"¥800", "JPY", 800, "Value Bundle"}}});
  }
  Shop_View_Korvane* OpenShop(int tab) {
    Game::GameFlow::GoShop(tab);
    EXPECT_TRUE(Pump([] { return ViewController::CurrentViewId() == 10002; }));
    EXPECT_TRUE(Settle());
    Frames(30);
    return ViewController::GetCurrentView<Shop_View_Korvane>();
  }
  static std::vector<std::string> Keys(const std::map<std::string, Engine::Ref<Game::CurrencyProductCell>>& dict) {
    std::vector<std::string> out;
    for (const auto& [id, cell] : dict)
      if (cell && cell->gameObject()->activeSelf()) out.push_back(id);
    return out;
  }
  static bool PurchaseCoverShown() {
    auto* root = Game::GameBase_Project::Instance();
    return root && root->purchaseLoadingRoot && root->purchaseLoadingRoot->activeSelf();
  }
  void CloseDialogs() {
    for (auto* d : OpenDialogs()) Press(d, 0);
  }
  std::int64_t ServerGems() {
    Rows rows(accountFile());
    return std::stoll(rows.Query("SELECT gem_paid FROM accounts WHERE id = ?", acc_.id)[0][0]);
  }
};

// try -> store -> claim -> confirm from the gem page; a cancel, a refusal and a failed store
// purchase grant nothing and leave no cover up.
TEST_F(ClientShopScreen, GemPacksAreBoughtThroughTheStoreAndTheServer) {
  auto user = Game::RuntimeData::UserData();
  auto* shop = OpenShop(4);
  ASSERT_TRUE(shop);
  EXPECT_EQ(Keys(shop->gemCellDict), (std::vector<std::string>{"gems_300_first", "gems_60", "gems_980_x2"}));
  EXPECT_EQ(shop->gemCellDict["gems_300_first"]->productPriceLabel->text(), "USD 4.99");
  EXPECT_EQ(shop->gemCellDict["gems_980_x2"]->productPriceLabel->text(), "USD 14.99");

  const int gems = user->gem_Paid;
  shop->gemCellDict["gems_300_first"]->purchaseButton->InvokeClick();
  EXPECT_TRUE(shop->purchaseCoverUp);
  ASSERT_TRUE(Settle());
  EXPECT_FALSE(shop->purchaseCoverUp);
  EXPECT_FALSE(PurchaseCoverShown());
  EXPECT_EQ(user->gem_Paid, gems + 600);
  EXPECT_EQ(ServerGems(), gems + 600);
  EXPECT_TRUE(Engine::Store::OpenPurchases().empty());
  EXPECT_EQ(Keys(shop->gemCellDict), (std::vector<std::string>{"gems_300", "gems_60", "gems_980_x2"}))
      << "the first-purchase pack is bought out; the plain pack shows";
  // The "_x2" pack's cell promises its amount again on the first purchase: the purchase pays both.
  Game::CurrencyProductCell* doubled = shop->gemCellDict["gems_980_x2"].get();
  ASSERT_TRUE(doubled);
  EXPECT_EQ(doubled->CurrencyAmountText->text(), "980");
  EXPECT_EQ(doubled->FirstTimeDoubleAmountText->text(), "First purchase: +980");
  doubled->purchaseButton->InvokeClick();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(user->gem_Paid, gems + 600 + 980 + 980);
  EXPECT_EQ(ServerGems(), gems + 600 + 980 + 980);
  EXPECT_EQ(Keys(shop->gemCellDict), (std::vector<std::string>{"gems_300", "gems_60"})) << "bought out once";

  struct Case {
    const char* what;
    std::function<void()> arrange;
    const char* product;
  } cases[] = {
      {"cancelled in the store", [] { Engine::Store::FailNextPurchase(Engine::PurchaseFailureReason::UserCancelled); }, "gems_60"},
      {"declined by the store", [] { Engine::Store::FailNextPurchase(Engine::PurchaseFailureReason::PaymentDeclined); }, "gems_300"},
      {"refused by the server's pre-check", [] {}, "gems_300_first"},
  };
  for (const auto& c : cases) {
    c.arrange();
    const int before = user->gem_Paid;
    shop->IAPProductCellPurchaseOnClickHandle(IAPManager::Instance().iapProductDict.at(c.product));
    ASSERT_TRUE(Settle()) << c.what;
    CloseDialogs();
    EXPECT_FALSE(shop->purchaseCoverUp) << c.what;
    EXPECT_FALSE(PurchaseCoverShown()) << c.what;
    EXPECT_EQ(user->gem_Paid, before) << c.what;
    EXPECT_EQ(ServerGems(), before) << c.what;
    EXPECT_TRUE(Engine::Store::OpenPurchases().empty()) << c.what;
  }
}

// A purchase whose claim never lands (the game is killed) stays open in the store and is granted
// once at the next start.
TEST_F(ClientShopScreen, AnUnfinishedPurchaseIsGrantedOnceAtTheNextStart) {
  auto user = Game::RuntimeData::UserData();
  auto* shop = OpenShop(4);
  ASSERT_TRUE(shop);
  const int gems = user->gem_Paid;
  server_->AddFault("/claimIAP", Fault{.kind = Fault::Kind::Code, .code = 1});
  shop->gemCellDict["gems_60"]->purchaseButton->InvokeClick();
  ASSERT_TRUE(Settle());
  CloseDialogs();
  EXPECT_FALSE(shop->purchaseCoverUp);
  ASSERT_EQ(Engine::Store::OpenPurchases().size(), 1u);
  EXPECT_EQ(user->gem_Paid, gems);

  StartStore();
  IAPManager::GetProductList([](const auto&) {});
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(Engine::Store::OpenPurchases().empty());
  EXPECT_EQ(user->gem_Paid, gems + 60);
  StartStore();
  IAPManager::GetProductList([](const auto&) {});
  ASSERT_TRUE(Settle());
  EXPECT_EQ(user->gem_Paid, gems + 60) << "granted once";
  EXPECT_EQ(ServerGems(), gems + 60);
}

// The pages of the sample shop, and the bundle page's prices from the store.
TEST_F(ClientShopScreen, PagesListTheSampleShop) {
  auto* shop = OpenShop(2);
  ASSERT_TRUE(shop);
  std::vector<std::string> bundles;
  for (auto& [id, cell] : shop->bundleCellDict) bundles.push_back(id);
  EXPECT_EQ(bundles, (std::vector<std::string>{"Bundle_A", "FreeBundle", "ValueBundle_1"}));
  EXPECT_EQ(shop->bundleCellDict["ValueBundle_1"]->productPriceLabel->text(), "JPY 800");
  EXPECT_EQ(shop->bundleCellDict["ValueBundle_1"]->fakePriceLabel->text(), "JPY 3200");
  EXPECT_TRUE(shop->bundleRootBase->activeSelf());
  EXPECT_FALSE(shop->gachaRootBase->activeSelf());

  shop->OnMainTabToggle(1);
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(shop->characterRootBase->activeSelf());
  EXPECT_EQ(shop->characterCellDict.size(), 1u);
  EXPECT_TRUE(shop->characterCellDict.count("CharacterBundle_1"));
  EXPECT_FALSE(shop->noCharacterBundleThxMessageObj->activeSelf());

  shop->OnMainTabToggle(0);
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(shop->monthlyPassCellDict.count("month_noads"));
  ASSERT_TRUE(shop->foreverPassCellDict.count("ForeverPassNoAds")) << "made from its own template";
  EXPECT_EQ(shop->foreverPassCellDict.count("forever_gold"), 0u) << "no template of its own: no cell";
  EXPECT_EQ(shop->foreverPassCellDict["ForeverPassNoAds"]->transform()->parent(), shop->monthlyPassRoot.get());

  // Back and forth: the pooled cells come back, no new ones.
  shop->OnMainTabToggle(2);
  ASSERT_TRUE(Settle());
  const int cells = shop->bundleCellRoot->childCount();
  shop->OnMainTabToggle(4);
  shop->OnMainTabToggle(2);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(shop->bundleCellRoot->childCount(), cells);

  // The product images are held by the shop's profile until the shop is left.
  auto& profile = RavikCommon::ResourcesController::AddressableManager::GetInstance().GetProfile("shop");
  Engine::AssetHandle held;
  EXPECT_TRUE(profile.TryGetHandle("UI/Shop/Products/Bundle_A", held));
  shop->Dismiss({}, RavikCommon::ViewIdentifier(0));
  EXPECT_TRUE(profile.addressableTCacheDict.empty());
}

// Free gold: with ads skipped it is claimed at once, else after a watched video; the balances are
// the server's, and the last claim hides the cell and puts the second gold cell in its place.
TEST_F(ClientShopScreen, FreeGoldWithAndWithoutAds) {
  auto user = Game::RuntimeData::UserData();
  auto* shop = OpenShop(4);
  ASSERT_TRUE(shop);
  auto free = shop->coinCells[0];
  ASSERT_TRUE(free && free->gameObject()->activeSelf());
  EXPECT_EQ(free->productData->id, "CoinFree");
  EXPECT_TRUE(free->AdPurchaseButton->gameObject()->activeSelf());
  EXPECT_FALSE(shop->coinCells[1]->gameObject()->activeSelf());
  const int stones = user->stone;
  const int gold = user->gold;
  struct Case {
    const char* what;
    bool skipAds;
    Engine::RewardedAds::Outcome video;
    int goldAfter;
  } cases[] = {
      {"ads skipped", true, Engine::RewardedAds::Outcome::Watched, gold + 1000},
      {"a skipped video gives nothing", false, Engine::RewardedAds::Outcome::Skipped, gold + 1000},
      {"a watched video", false, Engine::RewardedAds::Outcome::Watched, gold + 2000},
      {"the last claim", false, Engine::RewardedAds::Outcome::Watched, gold + 3000},
  };
  for (const auto& c : cases) {
    Data::ABTestFlags::SetForceSkipAds(c.skipAds);
    if (!c.skipAds) Engine::RewardedAds::Script(c.video);
    free->AdPurchaseButton->InvokeClick();
    ASSERT_TRUE(Settle()) << c.what;
    Frames(30);
    EXPECT_EQ(user->gold, c.goldAfter) << c.what;
    EXPECT_EQ(user->stone, stones) << c.what << ": only the server's answer moves balances";
  }
  EXPECT_EQ(Engine::RewardedAds::ShownPlacements().size(), 3u) << "a video for each claim but the ad-free one";
  EXPECT_EQ(Engine::RewardedAds::ShownPlacements().back(), "FreeBundle_CoinFree");
  EXPECT_FALSE(free->gameObject()->activeSelf()) << "used up";
  EXPECT_TRUE(shop->coinCells[1]->gameObject()->activeSelf());
  EXPECT_FALSE(shop->freeCoinRedDots[0]->activeSelf());
}

// Paid and ad pulls run under the guard; every failure lowers it and the loading cover.
TEST_F(ClientShopScreen, PullsRunUnderTheGuardAndEveryFailureReleasesIt) {
  auto user = Game::RuntimeData::UserData();
  auto* shop = OpenShop(3);
  ASSERT_TRUE(shop);
  EXPECT_TRUE(shop->gachaRootBase->activeSelf());
  ASSERT_TRUE(shop->gachaButtons[0]->gachaData) << "set up from the gacha list";
  auto* one = shop->gachaButtons[0].get();
  auto* ad = shop->gachaAdsButtons[0].get();

  // Too few gems: the spending gate refuses and nothing is raised.
  Exec("UPDATE accounts SET gem_paid = 0 WHERE id = '" + acc_.id + "'");
  user->gem_Paid = 0;
  one->button->InvokeClick();
  Frames(5);
  CloseDialogs();
  EXPECT_FALSE(shop->gachaing);

  // A paid pull: the guard holds until the lucky draw ends; a second tap meanwhile does nothing.
  Exec("UPDATE accounts SET gem_paid = 1000 WHERE id = '" + acc_.id + "'");
  user->gem_Paid = 1000;
  shop->OnGachaButtonTap(one);
  Frames(5);
  for (auto* d : OpenDialogs()) Press(d, 1);  // confirm the gems
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(shop->gachaing);
  EXPECT_FALSE(shop->loadingCoverUp);
  EXPECT_EQ(shop->gachaItemList.size(), 1u);
  const int after = user->gem_Paid;
  shop->OnGachaButtonTap(one);
  shop->OnAdsGachaButtonTap(ad);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(user->gem_Paid, after) << "ignored while pulling";
  shop->OnGachaControlEnd();
  EXPECT_FALSE(shop->gachaing);

  // The server refuses the draw: guard and cover fall.
  server_->AddFault("/gacha", Fault{.kind = Fault::Kind::Code, .code = 1});
  shop->OnGachaButtonTap(one);
  Frames(5);
  for (auto* d : OpenDialogs()) Press(d, 1);
  ASSERT_TRUE(Settle());
  CloseDialogs();
  EXPECT_FALSE(shop->gachaing);
  EXPECT_FALSE(shop->loadingCoverUp);

  // Ad pulls: a video without its reward, or none at all, lowers the guard; a watched one pulls.
  struct Case {
    const char* what;
    Engine::RewardedAds::Outcome video;
    bool pulled;
  } cases[] = {{"skipped", Engine::RewardedAds::Outcome::Skipped, false},
               {"failed to show", Engine::RewardedAds::Outcome::Failed, false},
               {"watched", Engine::RewardedAds::Outcome::Watched, true}};
  for (const auto& c : cases) {
    shop->gachaItemList.clear();
    Engine::RewardedAds::Script(c.video);
    shop->OnAdsGachaButtonTap(ad);
    ASSERT_TRUE(Settle()) << c.what;
    CloseDialogs();
    EXPECT_EQ(!shop->gachaItemList.empty(), c.pulled) << c.what;
    EXPECT_EQ(shop->gachaing, c.pulled) << c.what << ": the guard holds only for the draw under way";
    shop->OnGachaControlEnd();
  }
}

// The server's clock set to the client's, for the countdowns that read one against the other.
class ClientShopScreenOnOneClock : public ClientShopScreen {
 public:
  void SetUp() override {
    now_ = static_cast<std::int64_t>(std::time(nullptr));
    ClientShopScreen::SetUp();
  }
};

// The ad pull is free on both sides, and the button then waits out the banner's cooldown.
TEST_F(ClientShopScreenOnOneClock, AnAdPullIsFreeAndItsButtonWaitsForTheNextFreeTime) {
  auto user = Game::RuntimeData::UserData();
  auto* shop = OpenShop(3);
  ASSERT_TRUE(shop);
  auto* ad = shop->gachaAdsButtons[0].get();
  ASSERT_TRUE(ad->gachaData);
  EXPECT_FALSE(ad->cover->activeSelf());
  EXPECT_TRUE(shop->freeGachaRedDots[2]->activeSelf()) << "a free pull is ready";
  const int gems = user->gem_Paid;
  Data::ABTestFlags::SetForceSkipAds(true);
  shop->OnAdsGachaButtonTap(ad);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(shop->gachaItemList.size(), 1u);
  EXPECT_EQ(user->gem_Paid, gems);
  EXPECT_EQ(ServerGems(), gems);
  EXPECT_EQ(user->refreshTimeDict["gacha"]["Ashfall"], now_ + 14400);
  shop->OnGachaControlEnd();
  Pump([&] { return ad->cover->activeSelf(); }, 5);
  EXPECT_TRUE(ad->cover->activeSelf()) << "cooling down after the pull";
  EXPECT_FALSE(ad->button->interactable);
  EXPECT_EQ(ad->costLabel->text().find("<sprite"), std::string::npos) << "the countdown: " << ad->costLabel->text();
  shop->SetFreeGachaRedDots();
  EXPECT_FALSE(shop->freeGachaRedDots[2]->activeSelf());

  // A second free pull before the time is refused by the server: nothing paid, the guard falls.
  shop->gachaItemList.clear();
  shop->OnAdsGachaButtonTap(ad);
  ASSERT_TRUE(Settle());
  CloseDialogs();
  EXPECT_TRUE(shop->gachaItemList.empty());
  EXPECT_FALSE(shop->gachaing);
  EXPECT_EQ(ServerGems(), gems);
}

// Buying an ad-free product turns the ad buttons' labels to the no-ads icon at once.
TEST_F(ClientShopScreen, AnAdFreePurchaseRelabelsTheAdButtons) {
  auto* shop = OpenShop(3);
  ASSERT_TRUE(shop);
  IAPManager::GetProductList([](const auto&) {});  // the gacha page does not start the store
  ASSERT_TRUE(Settle());
  auto* ad = shop->gachaAdsButtons[0].get();
  ASSERT_TRUE(ad->gachaData);
  const std::string free = T("ShopRelated/FreeItem");
  EXPECT_EQ(ad->costLabel->text(), "<sprite name=\"WatchAdsIcon\">" + free);
  Exec("UPDATE accounts SET gem_paid = 0 WHERE id = '" + acc_.id + "'");
  shop->IAPProductCellPurchaseOnClickHandle(IAPManager::Instance().iapProductDict.at("month_noads"));
  ASSERT_TRUE(Settle());
  CloseDialogs();
  ASSERT_TRUE(Game::RuntimeData::UserData()->IsSkipAds()) << "the month pass is owned";
  EXPECT_EQ(ad->costLabel->text(), "<sprite name=\"NoAdsIcon\">" + free);
}

// The tutorial's first pull: the shop steers to the tutorial button, and the lucky draw's end
// completes the open narrative, points at the team editor and moves the team lesson on.
TEST_F(ClientShopScreen, TheTutorialPullEndsPointingAtTheTeamEditor) {
  using TM = Game::TutorialManager;
  Game::TutorialRecord record;
  record.step = TM::TutorialStep::LeaveStageAndStartGacha;
  record.isCompleted = false;
  TM::ReplaceTutorialRecord(record);
  TM::SetCurrentLeaveStageAndStartGachaSubStep(TM::LeaveStageAndStartGachaSubStep::EnterSummonView);
  TM::SetCurrentAddTeamSubStep(TM::AddTeamSubStep::NONE);
  // The bar the tutorial points at (the fixture signs in without it), in place before the shop
  // opens: once its bundle list is answered it switches to its first page, which would close a
  // shop opened before it.
  ViewController::TemplateMapping[Game::HomeLinks::NavigationBar] = "NavigationBar_View";
  ViewController::ShowStaticView(Game::HomeLinks::NavigationBar);
  ASSERT_TRUE(Settle());
  Frames(10);
  auto* shop = OpenShop(3);
  ASSERT_TRUE(shop);
  EXPECT_EQ(TM::CurrentLeaveStageAndStartGachaSubStep(), TM::LeaveStageAndStartGachaSubStep::StartSummon);
  EXPECT_TRUE(shop->gachaButtonTutorialObj->activeSelf());
  EXPECT_EQ(RavikCommon::ButtonExBase::RestrictTarget.get(), shop->gachaButtonTutorial->button.get());
  EXPECT_FALSE(shop->gachaButtons[1]->button->interactable);

  Exec("UPDATE accounts SET gem_paid = 5000 WHERE id = '" + acc_.id + "'");
  Game::RuntimeData::UserData()->gem_Paid = 5000;
  shop->gachaButtonTutorial->button->InvokeClick();
  Frames(5);
  for (auto* d : OpenDialogs()) Press(d, 1);  // confirm the gems
  ASSERT_TRUE(Settle());
  EXPECT_EQ(TM::CurrentStep(), TM::TutorialStep::GotoEquipment);
  EXPECT_FALSE(shop->gachaButtonTutorialObj->activeSelf());
  EXPECT_EQ(shop->gachaItemList.size(), 10u);

  int narrativeDone = 0;
  Game::Narrative_View::Param narrative;
  narrative.collection = std::make_shared<Game::NarrativeCollection>();
  narrative.collection->AddEntry(T("Tutorial/Page_Tap"));
  narrative.endCondition = Game::Narrative_View::EndCondition::Manual;
  narrative.OnComplete = [&] { ++narrativeDone; };
  ViewController::ShowPopupView(RavikCommon::ViewIdentifier(Game::Narrative_View::kViewId), std::any(narrative), false);
  Frames(30);
  ASSERT_TRUE(Game::Narrative_View::Open());

  ASSERT_EQ(ViewController::GetCurrentView<Shop_View_Korvane>(), shop) << "the shop is still the page shown";
  shop->OnGachaControlEnd();
  Frames(60);
  EXPECT_EQ(narrativeDone, 1);
  auto* bar = ViewController::GetStaticView<Game::NavigationBar_View>(Game::HomeLinks::NavigationBar);
  ASSERT_TRUE(bar);
  EXPECT_EQ(RavikCommon::ButtonExBase::RestrictTarget.get(), bar->teamEditButton.get());
  EXPECT_EQ(TM::CurrentStep(), TM::TutorialStep::GotoEquipment);
  TM::SetCurrentStep(TM::TutorialStep::AddTeam);
  EXPECT_EQ(TM::CurrentAddTeamSubStep(), TM::AddTeamSubStep::ClickEmptySlot);
  TM::LostFocus();
  TM::Clear();
}

}  // namespace
