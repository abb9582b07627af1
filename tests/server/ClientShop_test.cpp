#include <algorithm>
#include <random>

#include "Programme/API/Gacha/GachaRequests.h"
#include "Programme/API/Mission/MissionRequests.h"
#include "Programme/API/Shop/ShopRequests.h"
#include "Programme/Core/Controller/IAPManager.h"
#include "Programme/Data/MonthPassRecordData.h"
#include "engine/services/Social.h"
#include "engine/services/Store.h"
#include "tests/server/SignedInClient.h"

namespace {

using namespace Korvane::Testing;
using Game::IAPManager;
using Korvane::Server::Fault;

// The server's options and the store's signing key both take this value. The two must stay equal,
// because the server checks the receipts that the store signs.
constexpr const char* kReceiptKey = "test-receipt-key";

class ClientShop : public SignedInClient {
 public:
  Korvane::Server::Options ServerOptions() override {
    auto o = SignedInClient::ServerOptions();
    o.receiptKey = kReceiptKey;
    return o;
  }
  // The base set-up comes first because StartStore needs its temporary directory for the store's
  // state file. StartStore does not start the purchase manager: that happens at a test's first
  // product list request.
  void SetUp() override {
    SignedInClient::SetUp();
    StartStore();
    Engine::Social::Initialize();
  }
  // The purchase manager, the store, the social service and the testing-server flag are
  // process-wide, so they are put back here. Otherwise a test that raises the flag would silence
  // the social events that a later test counts.
  void TearDown() override {
    IAPManager::ResetInstance();
    Engine::Store::Reset();
    Engine::Social::Reset();
    Game::RuntimeDataRecords::IsTestingServer = false;
    SignedInClient::TearDown();
  }
  // The store as at an application start: the same open-purchase file, a fresh driver.
  void StartStore() {
    IAPManager::ResetInstance();
    Engine::Store::Reset();
    // The file lies in the test's own directory, so open purchases outlive the store reset above
    // but do not reach another test. The redelivery tests depend on this: they call StartStore
    // again and expect the unclaimed purchase to come back.
    Engine::Store::SetStateFile(dir_->path() / "store.json");
    Engine::Store::SetSigningKey(kReceiptKey);
    // The catalog holds just two of the products the server lists. That gap is used on purpose:
    // "forever_gold" is a server product with no store entry, so it has no localized price and
    // buying it is refused.
    Engine::Store::SetCatalog({{"com.korvane.gems_60", {"$0.99", "USD", 0.99, "60 Gems"}},
                               {"com.korvane.month_noads", {"$4.99", "USD", 4.99, "Month Pass"}}});
  }
  // Asking for the list also starts the store when it is not running, which delivers purchases
  // left open earlier. The callback writes to a local by reference, so the wait has to finish
  // before the return. An empty result means the list was never answered or held nothing.
  std::vector<Data::IAPProductDataPtr> Products() {
    std::vector<Data::IAPProductDataPtr> got;
    IAPManager::GetProductList([&](const auto& list) { got = list; });
    EXPECT_TRUE(Settle());
    return got;
  }
  // The result has three states: true for a granted purchase, false for a refused or failed one,
  // and empty when the callback never ran. Comparing with false therefore also proves that the
  // caller was answered.
  std::optional<bool> Buy(const std::string& id) {
    std::optional<bool> result;
    IAPManager::PurchaseItem(id, [&](bool ok) { result = ok; });
    EXPECT_TRUE(Settle());
    return result;
  }
  // The account id is bound to the query's one placeholder, so the SQL must contain exactly one
  // question mark. A missing row gives -1, which keeps "no record" apart from a stored zero. The
  // first column must hold a number, or the conversion throws.
  std::int64_t ServerInt(const std::string& sql) {
    Rows rows(accountFile());
    auto r = rows.Query(sql, acc_.id);
    return r.empty() || r[0].empty() ? -1 : std::stoll(r[0][0]);
  }
};

TEST_F(ClientShop, GachaDrawsCreditEachItemOnceAndCountOneRecordPerRequest) {
  auto user = Game::RuntimeData::UserData();
  Exec("UPDATE accounts SET gem_paid = 1650 WHERE id = '" + acc_.id + "'");
  // The statement above changes the server's database alone, so the client's copy is set to the
  // same amount. Left apart, the balance comparison after each row would fail for a reason that
  // has nothing to do with the draws.
  user->gem_Paid = 1650;
  struct Row {
    const char* name;
    int count;
    bool answered;
    int gemsLeft;
  };
  // The rows run in order and share one balance. A draw costs 150 gems, so 1650 pays for eleven:
  // ten leave 150, the refused count of five leaves it untouched, one more leaves 0, and the last
  // request has nothing to pay with.
  Row rows[] = {
      {"ten draws", 10, true, 150},
      {"a count the banner does not offer", 5, false, 150},
      {"one draw", 1, true, 0},
      {"without the gems", 1, false, 0},
  };
  for (const Row& row : rows) {
    std::optional<std::vector<Data::ItemDataPtr>> got;
    Send<API::API_Gacha>("Ashfall", row.count, "Normal", [&](auto entries, auto items) {
      EXPECT_EQ(entries.size(), items.size()) << row.name;
      got = items;
    });
    for (auto* d : OpenDialogs()) Press(d, 0);
    EXPECT_EQ(got.has_value(), row.answered) << row.name;
    if (got) EXPECT_EQ(got->size(), static_cast<size_t>(row.count)) << row.name;
    EXPECT_EQ(user->gem_Paid, row.gemsLeft) << row.name;
    ExpectBalancesMatch(row.name);
  }
  EXPECT_EQ(user->gachaRecordDict["Normal"]["Ashfall"], 2);  // one per request
  // Paid draws must not start a free-draw cooldown, so no gacha times are stored. The server's
  // purchase count below goes by draws, 10 + 1 = 11, while the client's record above goes by
  // answered requests, 2.
  EXPECT_FALSE(user->refreshTimeDict.count("gacha"));
  EXPECT_EQ(ServerInt("SELECT count FROM purchases WHERE account_id = ? AND kind = 'gacha'"), 11);
}

// A free draw (an ad's reward) costs nothing and starts the banner's cooldown, which gates only
// free draws: paid draws go on and leave the free time alone.
TEST_F(ClientShop, AFreeDrawCostsNothingAndWaitsForTheCooldown) {
  auto user = Game::RuntimeData::UserData();
  Exec("UPDATE accounts SET gem_paid = 150 WHERE id = '" + acc_.id + "'");
  user->gem_Paid = 150;
  constexpr std::int64_t kCooldown = 14400;  // the shipped banner's
  const std::int64_t start = now_;
  struct Row {
    const char* name;
    const char* gacha;
    bool isFree;
    std::int64_t advance;
    bool answered;
    int gemsLeft;
    std::int64_t freeAt;  // the stored next free time after the row; 0: none
  };
  // Each advance adds to the clock left by the row before. After 14399 seconds the free draw is
  // still refused; one second more reaches start + 14400 exactly and it is granted, so the limit
  // is inclusive. The next free time then counts from that draw: start + 28800.
  const Row rows[] = {
      {"a free draw", "Ashfall", true, 0, true, 150, start + kCooldown},
      {"a second free draw at once", "Ashfall", true, 0, false, 150, start + kCooldown},
      {"a paid draw meanwhile", "Ashfall", false, 0, true, 0, start + kCooldown},
      {"a second before the time", "Ashfall", true, kCooldown - 1, false, 0, start + kCooldown},
      {"at the time", "Ashfall", true, 1, true, 0, start + 2 * kCooldown},
      {"a banner without a cooldown", "Emberlight", true, 0, false, 0, 0},
  };
  for (const Row& row : rows) {
    now_ += row.advance;
    bool called = false;
    Send<API::API_Gacha>(row.gacha, 1, "Normal", [&](auto, auto items) { called = items.size() == 1; }, row.isFree);
    for (auto* d : OpenDialogs()) Press(d, 0);
    EXPECT_EQ(called, row.answered) << row.name;
    EXPECT_EQ(user->gem_Paid, row.gemsLeft) << row.name;
    const auto& times = user->refreshTimeDict["gacha"];
    const auto found = times.find(row.gacha);
    // A banner with no stored time reads as 0, which is what the row without a cooldown expects.
    // The refused rows keep the earlier time, so a refusal must not push the cooldown further out.
    EXPECT_EQ(found == times.end() ? 0 : found->second, row.freeAt) << row.name;
    ExpectBalancesMatch(row.name);
  }
  EXPECT_EQ(ServerInt("SELECT free_at FROM gacha_state WHERE account_id = ? AND gacha_id = 'Ashfall'"),
            start + 2 * kCooldown);
}

// While the store cannot start, nothing waits in the driver: each failed start runs and clears
// the failure tasks and drops the waiting list callers; a start that works clears the failure
// tasks it did not need and answers only the callers that asked for it.
TEST_F(ClientShop, StoreStartCallbacksDoNotPileUpWhileTheStoreIsDown) {
  IAPManager& m = IAPManager::Instance();
  int failures = 0, lists = 0;
  auto visit = [&] {  // what a home visit does with the store not started
    m.onInitializedFailTasks.push_back([&] { ++failures; });
    IAPManager::GetProductList([&](const auto&) { ++lists; });
  };
  for (int i = 1; i <= 3; ++i) {
    // The failure is armed before the visit because the visit's list request is what starts the
    // store. A task left over from an earlier round would run again and push the count past i: two
    // tasks in round two would make 3 rather than 2.
    Engine::Store::FailNextInitialize(Engine::InitializationFailureReason::PurchasingUnavailable);
    visit();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(failures, i);
    EXPECT_TRUE(m.onInitializedFailTasks.empty());
    EXPECT_TRUE(m.onInitializedTasks.empty());
    EXPECT_FALSE(IAPManager::IsInitialized());
  }
  // The server refuses the list: the store cannot start either.
  server_->AddFault("/getIAPProductList", Fault{.kind = Fault::Kind::Code, .code = 1});
  // This start fails earlier than the three above, at the server's product list rather than in the
  // store driver. Both ways of failing must empty the same two queues.
  visit();
  ASSERT_TRUE(Settle());
  for (auto* d : OpenDialogs()) Press(d, 0);
  EXPECT_EQ(failures, 4);
  EXPECT_TRUE(m.onInitializedFailTasks.empty());
  EXPECT_TRUE(m.onInitializedTasks.empty());

  visit();
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(IAPManager::IsInitialized());
  // Five visits have asked for the list by now, four of them during failed starts. Had those
  // callers been kept waiting, this count would be 5.
  EXPECT_EQ(lists, 1) << "only the caller of the start that worked";
  EXPECT_EQ(failures, 4);
  EXPECT_TRUE(m.onInitializedFailTasks.empty());
  EXPECT_TRUE(m.onInitializedTasks.empty());
}

TEST_F(ClientShop, AFailedDrawTransferRestartsAndTheDrawCountsOnceAfterSignIn) {
  Exec("UPDATE accounts SET gem_paid = 150 WHERE id = '" + acc_.id + "'");
  // The server commits the draw and then its answer is lost, so the client cannot tell whether it
  // was charged. The balance of 150 covers exactly one draw. The dialog offers Confirm without
  // Retry, and the fresh sign-in brings the true balance.
  server_->AddFault("/gacha", Fault{.kind = Fault::Kind::LostAfterCommit});
  bool called = false;
  const int restarts = Game::GameFlow::RestartCount();
  Send<API::API_Gacha>("Ashfall", 1, "Normal", [&](auto, auto) { called = true; });
  auto open = OpenDialogs();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(Text(open[0]), T("Dialog/ServerError_Timeout"));
  EXPECT_EQ(Buttons(open[0]), (std::vector<std::string>{T("UI/Confirm")}));
  Press(open[0], 0);
  EXPECT_EQ(Game::GameFlow::RestartCount(), restarts + 1);
  EXPECT_FALSE(called);
  Game::LoginManager::StartLogin();
  ASSERT_TRUE(Pump([] { return Game::GameFlow::CurrentPlace() != Game::GameFlow::Place::Landing; }));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Game::RuntimeData::UserData()->gem_Paid, 0);  // paid once, never drawn again
  EXPECT_EQ(ServerInt("SELECT count FROM purchases WHERE account_id = ? AND kind = 'gacha'"), 1);
  ExpectBalancesMatch("after the sign-in");
}

TEST_F(ClientShop, OfferListsKeepLocalCountsAndPurchasesFollowTheirLimits) {
  auto user = Game::RuntimeData::UserData();
  Exec("INSERT INTO inventory(account_id, item_id, item_type, sub_id, quantity, info) VALUES('" + acc_.id +
       "', '15_0', 15, 0, 100, '\"\"')");
  Exec("INSERT INTO purchases(account_id, kind, offer_id, count) VALUES('" + acc_.id + "', 'exchange', 'Ash_to_Stone', 2)");
  // The two sides are made to disagree before the list is fetched: the server has 2 exchanges
  // where the client has 7, and no "Bundle_A" record where the client has 1. The fetch must settle
  // both in the server's favour.
  user->exchangePurchaseRecordDict["Ash_to_Stone"] = 7;  // the server's count replaces it
  user->bundlePurchaseRecordDict["Bundle_A"] = 1;        // reset on the server: gone
  API::Bundles bundles;
  API::Exchanges exchanges;
  API::Products products;
  Send<API::API_GetShopFullList>([&](auto p, auto b, auto e) { products = p, bundles = b, exchanges = e; });
  ASSERT_EQ(bundles.size(), 6u);
  ASSERT_EQ(exchanges.size(), 1u);
  EXPECT_EQ(products.size(), 9u);
  EXPECT_EQ(user->exchangePurchaseRecordDict["Ash_to_Stone"], 2);
  EXPECT_FALSE(user->bundlePurchaseRecordDict.count("Bundle_A"));
  EXPECT_FALSE(user->bundlePurchaseRecordDict.count("Starter Satchel"));

  const int gold = user->gold, stone = user->stone;
  bool bought = false;
  Send<API::API_PurchaseBundle>("Starter Satchel", [&] { bought = true; });
  EXPECT_TRUE(bought);
  EXPECT_EQ(user->gold, gold - 1000);
  EXPECT_EQ(user->stone, stone + 50);
  EXPECT_EQ(user->bundlePurchaseRecordDict["Starter Satchel"], 1);
  bought = false;
  Send<API::API_PurchaseBundle>("Starter Satchel", [&] { bought = true; });  // its limit is one
  for (auto* d : OpenDialogs()) Press(d, 0);
  EXPECT_FALSE(bought);

  // The flag is still false from the refused bundle, so it turns true just for this exchange. Five
  // exchanges raise the server's count from 2 to 7, take 50 of the 100 items at ten each, and add
  // 5 stones to the bundle's 50.
  Send<API::API_PurchaseExchange>("Ash_to_Stone", 5, [&] { bought = true; });
  EXPECT_TRUE(bought);
  EXPECT_EQ(user->exchangePurchaseRecordDict["Ash_to_Stone"], 7);
  EXPECT_EQ(user->stone, stone + 55);
  EXPECT_EQ(ServerInt("SELECT quantity FROM inventory WHERE account_id = ? AND item_id = '15_0'"), 50);
  ExpectBalancesMatch("after the purchases");

  std::optional<bool> available;
  IAPManager::IsBundleAvailable([&](bool ok) { available = ok; }, "FreeBundle");
  ASSERT_TRUE(Settle());
  EXPECT_EQ(available, true);
  IAPManager::IsBundleAvailable([&](bool ok) { available = ok; }, "Starter Satchel");
  ASSERT_TRUE(Settle());
  EXPECT_EQ(available, false);  // at its limit
}

TEST_F(ClientShop, AStorePurchaseIsTriedBoughtClaimedAndConfirmed) {
  auto user = Game::RuntimeData::UserData();
  auto products = Products();
  ASSERT_EQ(products.size(), 9u);
  EXPECT_EQ(products[0]->id, "ForeverPassNoAds");  // by weight, highest first
  EXPECT_EQ(products[1]->id, "month_noads");
  EXPECT_EQ(products[5]->id, "gems_60");
  EXPECT_EQ(IAPManager::GetProductLocalizedData("com.korvane.gems_60")->localizedPriceString, "$0.99");
  EXPECT_FALSE(IAPManager::GetProductLocalizedData("com.korvane.forever_gold"));

  // A product the store does not have: refused, and the next purchase is accepted.
  EXPECT_EQ(Buy("forever_gold"), false);
  // This try is never followed by a claim of its own. The full purchase after it must still be
  // accepted and leave a record of 1, which shows that a bare try neither blocks the product nor
  // counts as a purchase.
  bool tried = false;
  Send<API::API_TryPurchaseIAP>("gems_60", [&] { tried = true; });
  ASSERT_TRUE(tried);
  const int gems = user->gem_Paid;
  EXPECT_EQ(Buy("gems_60"), true);
  EXPECT_EQ(user->gem_Paid, gems + 60);
  EXPECT_EQ(user->IAPPurchaseRecordDict["gems_60"], 1);
  EXPECT_TRUE(Engine::Store::OpenPurchases().empty());
  ExpectBalancesMatch("after the purchase");

  // This is a reference to the live event list, so the last check of the test sees later
  // additions. It expects 2 events, for the first gem pack and the month pass, and none for the
  // purchase made with the testing flag up.
  const auto& social = Engine::Social::RecordedEvents();
  ASSERT_EQ(social.size(), 1u);
  EXPECT_EQ(social[0]["currency"], "USD");
  EXPECT_EQ(social[0]["parameters"]["fb_content_id"], "gems_60");
  EXPECT_EQ(social[0].dump().find("signature"), std::string::npos);  // no receipt in the log
  for (const std::string& line : log_) EXPECT_EQ(line.find("signature"), std::string::npos) << line;

  // The month pass: its items are credited, the pass's day-one reward stays off the got-items list.
  const int freeGems = user->gem_Free;
  EXPECT_EQ(Buy("month_noads"), true);
  ASSERT_TRUE(user->monthPassRecordDict.count("month_noads"));
  EXPECT_EQ(user->monthPassRecordDict["month_noads"]->claimedDay, 1);
  EXPECT_EQ(user->gem_Paid, gems + 60 + 300);
  EXPECT_EQ(user->gem_Free, freeGems + 30);  // the pass's daily gems are free gems
  ExpectBalancesMatch("after the month pass");

  // On a testing server no social purchase is sent.
  Game::RuntimeDataRecords::IsTestingServer = true;
  EXPECT_EQ(Buy("gems_60"), true);
  EXPECT_EQ(social.size(), 2u);
}

TEST_F(ClientShop, AFailedClaimGoesIdleAndThePurchaseIsClaimedOnceAtTheNextStart) {
  auto user = Game::RuntimeData::UserData();
  ASSERT_EQ(Products().size(), 9u);
  const int gems = user->gem_Paid;
  // The store has already taken the purchase when the claim is refused. It must stay open there,
  // since confirming it before a grant would lose what was paid for. The manager must also drop
  // its processing state, or later purchases would be held up.
  server_->AddFault("/claimIAP", Fault{.kind = Fault::Kind::Code, .code = 1});
  EXPECT_EQ(Buy("gems_60"), false);
  for (auto* d : OpenDialogs()) Press(d, 0);
  EXPECT_FALSE(IAPManager::Instance().processing);
  ASSERT_EQ(Engine::Store::OpenPurchases().size(), 1u);
  // The receipt is copied now because the next start claims and closes the purchase, which empties
  // the open list. The copy is needed later for the repeated claim and the forged one.
  const std::string receipt = Engine::Store::OpenPurchases()[0].receipt;

  // The next start: the store delivers the open purchase, claimed without a product id.
  StartStore();
  ASSERT_EQ(Products().size(), 9u);
  EXPECT_FALSE(IAPManager::Instance().processing);
  EXPECT_TRUE(Engine::Store::OpenPurchases().empty());
  EXPECT_EQ(user->gem_Paid, gems + 60);
  ExpectBalancesMatch("after the redelivery");

  // The same receipt again gets its stored grant from the server, nothing more.
  const std::int64_t serverGems = ServerInt("SELECT gem_paid FROM accounts WHERE id = ?");
  Send<API::API_ClaimIAP>("gems_60", "com.korvane.gems_60", receipt, [](auto) {});
  EXPECT_EQ(ServerInt("SELECT gem_paid FROM accounts WHERE id = ?"), serverGems);
  // A forged receipt is refused.
  std::string forged = receipt;
  // The replacement has the same seven characters in length, so the receipt keeps its shape and
  // just the product named in it changes. Its signature no longer fits the content, and the server
  // must refuse it without changing the balance.
  forged.replace(forged.find("gems_60"), 7, "gems_99");
  bool granted = false;
  Send<API::API_ClaimIAP>("gems_60", "com.korvane.gems_60", forged, [&](auto) { granted = true; });
  for (auto* d : OpenDialogs()) Press(d, 0);
  EXPECT_FALSE(granted);
  EXPECT_EQ(ServerInt("SELECT gem_paid FROM accounts WHERE id = ?"), serverGems);
}

// A thousand mixed requests, each path faulty one time in four before its commit (a 503, an
// empty answer) or after it (the answer lost); the player presses Retry. Every grant lands once
// and a fresh sign-in reads what the client holds.
TEST_F(ClientShop, SoakOfMixedRequestsThroughFaultsGrantsEachOnce) {
  constexpr int kRequests = 1000;
  auto user = Game::RuntimeData::UserData();
  // The stocks are far above what the run can use, so refusals come from faults and not from
  // shortage. An exchange step takes at most 3 × 10 = 30 items, so even a thousand of them need
  // 30000 of the million.
  Exec("UPDATE accounts SET stamina = 90000000 WHERE id = '" + acc_.id + "'");
  Exec("INSERT INTO inventory(account_id, item_id, item_type, sub_id, quantity, info) VALUES('" + acc_.id +
       "', '15_0', 15, 0, 1000000, '\"\"')");
  ASSERT_EQ(Products().size(), 9u);
  // What of each balance the ledger does not explain; every change of the run must be in it.
  auto unledgered = [&] {
    Rows rows(accountFile());
    std::vector<int> out;
    for (std::string c : {"gold", "gem_paid", "gem_free", "stone"})
      out.push_back(rows.Int("SELECT " + c + " FROM accounts WHERE id = ?", acc_.id) -
                    rows.Int("SELECT COALESCE(SUM(delta), 0) FROM ledger WHERE account_id = ? AND currency = '" + c + "'",
                             acc_.id));
    return out;
  };
  const std::vector<int> before = unledgered();
  std::mt19937 rng(20261227);
  int exchanges = 0, purchases = 0, reports = 0, failedPurchases = 0;
  // The run is measured in request objects made, not in loop steps, because one step may make
  // several: a battle step sends a join and then a report. The last step may carry the total a
  // little past the limit.
  const int firstRequest = RavikCommon::API::ApiRequest::instanceCount;
  auto fault = [&](const char* path) {
    if (rng() % 4 != 0) return;
    switch (rng() % 3) {
      case 0: server_->AddFault(path, Fault{.kind = Fault::Kind::Status, .status = 503}); break;
      case 1: server_->AddFault(path, Fault{.kind = Fault::Kind::EmptyBody}); break;
      default: server_->AddFault(path, Fault{.kind = Fault::Kind::LostAfterCommit}); break;
    }
  };
  // Waits until no transfer is pending and the loading cover is down, pressing Retry on the way.
  // Leftover faults are then cleared: one armed for a claim that was never sent would otherwise
  // strike a later step and upset the counts.
  auto settle = [&] {
    ASSERT_TRUE(PumpRetrying([&] {
      return Engine::Net::HttpClient::Of(world()).pending() == 0 && !Game::GameBase_Project::IsApiLoadingShown();
    }));
    for (auto* d : OpenDialogs()) Press(d, 0);  // a refusal's own dialog
    server_->ClearFaults();
  };
  for (int step = 0; RavikCommon::API::ApiRequest::instanceCount - firstRequest < kRequests; ++step) {
    switch (rng() % 4) {
      case 0:
        fault("/purchaseExchange");
      {
        // The count is captured by value because this block ends before the request is answered in
        // the settle call after the switch. Adding it in the callback counts an exchange when its
        // answer arrives, not when it is sent.
        const int count = 1 + static_cast<int>(rng() % 3);
        std::make_shared<API::API_PurchaseExchange>("Ash_to_Stone", count, [&, count] { exchanges += count; })->Request(true);
        break;
      }
      case 1: {
        fault("/claimIAP");
        // This case settles here and skips the shared call below, since the callback writes to a
        // local that must still exist when the answer comes. A purchase that was never answered
        // would count as neither bought nor failed.
        std::optional<bool> ok;
        IAPManager::PurchaseItem("gems_60", [&](bool b) { ok = b; });
        settle();
        if (ok == true) ++purchases;
        if (ok == false) ++failedPurchases;
        continue;
      }
      case 2: {
        std::string battle;
        std::make_shared<API::API_JoinBattle>("Sample_1", [&](std::string b) { battle = std::move(b); })->Request(true);
        settle();
        // The report needs the battle id from the join, so the join is settled first, and a join
        // without an id ends the step. The clock is moved on by the battle's length before the
        // report is sent.
        if (battle.empty()) continue;
        now_ += kBattleSeconds;
        fault("/battleReport");
        std::make_shared<API::API_BattleReport>(Record("Sample_1", battle, 3), [&](auto) { ++reports; })->Request(true);
        break;
      }
      default:
        fault("/claimAllGift");
        std::make_shared<API::API_ClaimAllGift>([](API::Items) {})->Request(true);
        break;
    }
    settle();
  }
  // These two checks guard the test itself: a run with few retries or purchases would pass the
  // totals below without having tried the fault paths.
  EXPECT_GT(retriesPressed, 50);
  EXPECT_GT(purchases, 10);

  // The next start claims what a lost claim left open; then a fresh sign-in.
  StartStore();
  ASSERT_EQ(Products().size(), 9u);
  EXPECT_TRUE(Engine::Store::OpenPurchases().empty());
  Game::GameFlow::Restart();
  Game::LoginManager::StartLogin();
  ASSERT_TRUE(Pump([] { return Game::GameFlow::CurrentPlace() != Game::GameFlow::Place::Landing; }));
  ASSERT_TRUE(Settle());
  ExpectBalancesMatch("a fresh sign-in");
  Rows rows(accountFile());
  // Every store purchase was granted once: the claims, the counted purchases and the gems agree.
  const std::int64_t claims = rows.Int("SELECT COUNT(*) FROM iap_claims");
  // A failed purchase is expected to have been claimed later, at the latest by the start above, so
  // it counts here too. For example, 90 bought and 3 failed must leave 93 claims. Fewer would mean
  // a lost grant, more a double one.
  EXPECT_EQ(claims, purchases + failedPurchases) << "each purchase, refused claims included, granted at one claim";
  EXPECT_EQ(ServerInt("SELECT count FROM purchases WHERE account_id = ? AND kind = 'iap'"), claims);
  EXPECT_EQ(ServerInt("SELECT COUNT(*) FROM battles WHERE account_id = ? AND reported = 1"), reports);
  EXPECT_EQ(rows.Int("SELECT COUNT(*) FROM gifts"), 0) << "the box was claimed";
  EXPECT_GT(exchanges, 0);
  // The server's count is compared with the sum of the answered amounts. An exchange repeated
  // after a lost answer would make the server's number larger, and one reported as done but never
  // stored would make it smaller.
  EXPECT_EQ(ServerInt("SELECT count FROM purchases WHERE account_id = ? AND kind = 'exchange'"), exchanges);
  EXPECT_EQ(unledgered(), before) << "gold, paid and free gems, stone: the ledger holds every grant and cost";
}

}  // namespace
