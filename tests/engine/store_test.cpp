/*
 * Drives the store through purchase, restart and failure, with a listener that writes down each
 * callback as text. Setup goes in a fixed order: reset, state file, signing key, catalog, and then
 * Initialize with a listener and a product list. A purchase reaches ProcessPurchase, whose answer
 * closes it or leaves it open in the state file, from which the next start delivers it again.
 * Receipts are checked against a signature computed separately with OpenSSL.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <cstdio>

#include <fstream>
#include <string>
#include <vector>

#include "engine/services/Store.h"
#include "tests/support/TestWorld.h"

namespace {

using namespace Engine;

// Records what the store tells it and answers purchases as told.
class Listener : public StoreListener {
 public:
  // Pending leaves the purchase open; Complete closes it as soon as ProcessPurchase returns.
  PurchaseProcessingResult answer = PurchaseProcessingResult::Pending;
  // Null until OnInitialized, so it must not be used after a failed initialization.
  StoreController* controller = nullptr;
  std::vector<std::string> calls;
  // Copies, so receipts and transaction ids can still be compared after the store has been reset.
  std::vector<StoreProduct> delivered;

  void OnPurchaseFailed(const StoreProduct& p, std::string_view d) override { calls.push_back("failed " + p.id + " " + std::string(d)); }
  void OnInitializeFailed(InitializationFailureReason e) override { calls.push_back(std::string("initFailed ") + ToString(e)); }
  // Adds the message to the text, so the log shows which of the two overloads was called.
  void OnInitializeFailed(InitializationFailureReason e, std::string_view m) override {
    calls.push_back(std::string("initFailed ") + ToString(e) + " " + std::string(m));
  }
  PurchaseProcessingResult ProcessPurchase(const StoreProduct& p) override {
    calls.push_back("process " + p.id);
    delivered.push_back(p);
    return answer;
  }
  void OnPurchaseFailed(const StoreProduct& p, PurchaseFailureReason r) override {
    calls.push_back("failed " + p.id + " " + ToString(r));
  }
  void OnInitialized(StoreController* c, StoreExtensions*) override {
    controller = c;
    calls.push_back("initialized");
  }
};

// Returns "no mac" on failure, which can never equal a signature of 64 hex digits.
std::string HmacSha256Hex(const std::string& key, const std::string& text) {
  unsigned char mac[EVP_MAX_MD_SIZE];
  size_t length = 0;
  if (!EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, key.data(), key.size(),
                 reinterpret_cast<const unsigned char*>(text.data()), text.size(), mac, sizeof mac, &length))
    return "no mac";
  // Two digits and the terminating zero.
  char hex[3];
  std::string out;
  for (size_t i = 0; i < length; ++i) {
    // The padding keeps leading zeros: byte 10 becomes "0a", and 32 bytes give 64 characters.
    std::snprintf(hex, sizeof hex, "%02x", mac[i]);
    out += hex;
  }
  return out;
}

TEST(StoreSigning, SignIsHmacSha256InLowerCaseHex) {
  // RFC 4231, test case 2.
  EXPECT_EQ(Store::Sign("Jefe", "what do ya want for nothing?"),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  // The signed text is joined with bars in this order; a change here would invalidate the
  // signatures of existing receipts.
  EXPECT_EQ(Store::SignedText("gems", "t-1", 1700000000), "gems|t-1|1700000000");
}

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(); }
  void TearDown() override { Store::Reset(); }
  // As at an application start: the same purchase file.
  void Start() {
    Store::Reset();
    Store::SetStateFile(dir_.path() / "store.json");
    Store::SetSigningKey("key");
    // The trailing false makes "pass" a known product that cannot be bought.
    Store::SetCatalog({{"gems", {"$0.99", "USD", 0.99, "Gems"}}, {"pass", {"$4.99", "USD", 4.99, "Pass"}, false}});
  }
  StoreConfiguration Config() {
    StoreConfiguration c;
    c.AddProduct("gems");
    c.AddProduct("pass");
    // Not in the catalog, so the controller has no product for it.
    c.AddProduct("unknown");
    return c;
  }
  // Lives for the whole test, so store.json survives a second Start.
  Korvane::Testing::TempDir dir_;
};

TEST_F(StoreTest, PurchasesStayOpenUntilConfirmedAndComeAgainAtTheNextStart) {
  Listener l;
  Store::Initialize(&l, Config());
  ASSERT_TRUE(l.controller);
  EXPECT_FALSE(l.controller->WithID("unknown"));
  l.controller->InitiatePurchase(*l.controller->WithID("gems"));
  ASSERT_EQ(l.delivered.size(), 1u);
  // The receipt is itself JSON text and carries the time that was signed.
  const nlohmann::json receipt = nlohmann::json::parse(l.delivered[0].receipt);
  EXPECT_EQ(receipt["productId"], "gems");
  // HMAC-SHA256 under the key over "product|transaction|time", in lower-case hex, made here by
  // OpenSSL's MAC interface.
  const std::string signedText = "gems|" + l.delivered[0].transactionID + "|" +
                                 std::to_string(receipt["purchaseTime"].get<long long>());
  EXPECT_EQ(receipt["signature"], HmacSha256Hex("key", signedText)) << signedText;
  // A second purchase of it waits for the first.
  l.controller->InitiatePurchase(*l.controller->WithID("gems"));
  EXPECT_EQ(l.calls.back(), "failed gems ExistingPurchasePending");
  l.controller->InitiatePurchase(*l.controller->WithID("pass"));
  EXPECT_EQ(l.calls.back(), "failed pass ProductUnavailable");

  // The purchase was answered with Pending, so it is still in the file when the store starts
  // afresh.
  Start();
  Listener again;
  again.answer = PurchaseProcessingResult::Complete;
  Store::Initialize(&again, Config());
  // Nothing was bought in this run: the open purchase is delivered right after initialization,
  // under its old transaction id.
  EXPECT_EQ(again.calls, (std::vector<std::string>{"initialized", "process gems"}));
  EXPECT_EQ(again.delivered[0].transactionID, l.delivered[0].transactionID);
  EXPECT_TRUE(Store::OpenPurchases().empty());  // completed at once
}

TEST_F(StoreTest, ScriptedFailuresAndADamagedPurchaseFile) {
  Listener l;
  // Applies to one attempt only; the next Initialize fails for a reason of its own.
  Store::FailNextInitialize(InitializationFailureReason::AppNotKnown, "no app");
  Store::Initialize(&l, Config());
  EXPECT_EQ(l.calls.back(), "initFailed AppNotKnown no app");
  EXPECT_FALSE(Store::IsInitialized());
  StoreConfiguration none;
  none.AddProduct("unknown");
  // With no requested product in the catalog there is nothing to sell, and initialization fails.
  Store::Initialize(&l, none);
  EXPECT_EQ(l.calls.back(), "initFailed NoProductsAvailable");

  { std::ofstream(dir_.path() / "store.json") << "{not json"; }
  // An unreadable purchase file does not stop the store from starting.
  Store::Initialize(&l, Config());
  EXPECT_EQ(l.calls.back(), "initialized");
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "store.json.bad"));  // kept aside, not lost
  Store::FailNextPurchase(PurchaseFailureReason::UserCancelled);
  l.controller->InitiatePurchase(*l.controller->WithID("gems"));
  EXPECT_EQ(l.calls.back(), "failed gems UserCancelled");
  // A failed purchase leaves nothing behind to deliver at the next start.
  EXPECT_TRUE(Store::OpenPurchases().empty());
}

}  // namespace
