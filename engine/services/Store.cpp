/*
 * Runs purchases from request to confirmation against a scripted catalogue, with the state file as
 * the record of what is open. InitiatePurchase writes the new purchase there and then hands it to
 * the listener; answering Complete, or calling ConfirmPendingPurchase later, removes it. A
 * successful Initialize goes through whatever is still on file. Catalogue, key and scripted
 * failures sit in one shared state and must be set before the call they are to affect.
 */
#include "engine/services/Store.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <ctime>
#include <fstream>
#include <optional>
#include <random>

#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/io/DataPaths.h"

namespace Engine {

namespace {

using Json = nlohmann::json;

struct OpenPurchase {
  std::string productId, transactionId, receipt;
};

struct State {
  StoreListener* listener = nullptr;
  bool initialized = false;
  std::vector<Store::CatalogEntry> catalog;
  std::vector<StoreProduct> products;
  std::string key;
  std::filesystem::path stateFile;
  std::optional<std::pair<InitializationFailureReason, std::string>> initFailure;
  std::optional<PurchaseFailureReason> purchaseFailure;
  std::optional<std::string> purchaseFailureText;
  StoreController controller;
  StoreExtensions extensions;
};

State& S() {
  static State state = [] {
    Singletons::Register([] { Store::Reset(); });
    return State();
  }();
  return state;
}

std::filesystem::path StateFile() {
  if (!S().stateFile.empty()) return S().stateFile;
  return DataPaths::PersistentDataPath() / "store_purchases.json";
}

// The open purchases on file; a missing file has none, a damaged one is kept aside.
std::vector<OpenPurchase> LoadOpen() {
  std::vector<OpenPurchase> out;
  const auto file = StateFile();
  std::ifstream in(file);
  if (!in) return out;
  // With exceptions off, bad text gives a discarded value, which fails the array test just as a
  // valid object would.
  Json json = Json::parse(in, nullptr, false);
  if (!json.is_array()) {
    Log::Warning("Store: unreadable purchase file " + file.string() + "; kept as .bad");
    in.close();
    std::error_code ec;
    std::filesystem::rename(file, file.string() + ".bad", ec);
    return out;
  }
  for (const Json& p : json) {
    // value() throws on anything but an object, so that test comes first; a missing field yields
    // null and fails the string test. Skipped entries vanish from the file at the next save.
    if (!p.is_object() || !p.value("productId", Json()).is_string() || !p.value("transactionId", Json()).is_string() ||
        !p.value("receipt", Json()).is_string())
      continue;
    out.push_back({p["productId"], p["transactionId"], p["receipt"]});
  }
  return out;
}

// Writes the whole list to a temporary file and renames it over the old one, so the list is
// replaced in one step and a failed open leaves the old one. No purchases are written as [], which
// LoadOpen accepts.
void SaveOpen(const std::vector<OpenPurchase>& open) {
  Json json = Json::array();
  for (const auto& p : open) json.push_back({{"productId", p.productId}, {"transactionId", p.transactionId}, {"receipt", p.receipt}});
  const auto file = StateFile();
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  const auto tmp = file.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    out << json.dump();
    if (!out) {
      Log::Error("Store: cannot write " + tmp);
      return;
    }
  }
  std::filesystem::rename(tmp, file, ec);
  if (ec) Log::Error("Store: cannot replace " + file.string() + ": " + ec.message());
}

// The pointer leads into the products vector, so it holds only until Initialize rebuilds that
// vector or Reset clears it.
StoreProduct* FindProduct(std::string_view id) {
  for (auto& p : S().products)
    if (p.id == id) return &p;
  return nullptr;
}

std::string NewTransactionId() {
  static std::mt19937_64 rng{std::random_device{}()};
  char buf[32];
  // Zero-padded to 16 hex digits: 255 gives KT00000000000000ff, 18 characters, which fits the
  // buffer with its terminator.
  std::snprintf(buf, sizeof buf, "KT%016llx", static_cast<unsigned long long>(rng()));
  return buf;
}

// Hands a purchase to the listener; closes it when the listener completes it at once.
void Deliver(const OpenPurchase& purchase) {
  StoreProduct* product = FindProduct(purchase.productId);
  // Without a matching product or a listener the purchase simply stays open on file.
  if (!product || !S().listener) return;
  // A copy carries the transaction fields, so the catalogue product keeps them empty.
  StoreProduct delivered = *product;
  delivered.transactionID = purchase.transactionId;
  delivered.receipt = purchase.receipt;
  if (S().listener->ProcessPurchase(delivered) == PurchaseProcessingResult::Complete)
    S().controller.ConfirmPendingPurchase(delivered);
}

}  // namespace

const char* ToString(InitializationFailureReason reason) {
  switch (reason) {
    case InitializationFailureReason::PurchasingUnavailable: return "PurchasingUnavailable";
    case InitializationFailureReason::NoProductsAvailable: return "NoProductsAvailable";
    case InitializationFailureReason::AppNotKnown: return "AppNotKnown";
  }
  return "Unknown";
}

const char* ToString(PurchaseFailureReason reason) {
  switch (reason) {
    case PurchaseFailureReason::PurchasingUnavailable: return "PurchasingUnavailable";
    case PurchaseFailureReason::ExistingPurchasePending: return "ExistingPurchasePending";
    case PurchaseFailureReason::ProductUnavailable: return "ProductUnavailable";
    case PurchaseFailureReason::SignatureInvalid: return "SignatureInvalid";
    case PurchaseFailureReason::UserCancelled: return "UserCancelled";
    case PurchaseFailureReason::PaymentDeclined: return "PaymentDeclined";
    case PurchaseFailureReason::DuplicateTransaction: return "DuplicateTransaction";
    case PurchaseFailureReason::Unknown: return "Unknown";
  }
  return "Unknown";
}

const StoreProduct* StoreController::WithID(std::string_view id) const {
  return S().initialized ? FindProduct(id) : nullptr;
}

// Checks run in a fixed order: unknown product, scripted text, scripted reason or unavailable
// product, purchase already open. An unknown product does not use up a scripted failure. When both
// kinds are scripted, the text fails this purchase and the reason stays for a later one.
void StoreController::InitiatePurchase(const StoreProduct& requested) {
  State& s = S();
  if (!s.listener) return;
  StoreProduct* product = s.initialized ? FindProduct(requested.id) : nullptr;
  if (!product) {
    s.listener->OnPurchaseFailed(requested, PurchaseFailureReason::PurchasingUnavailable);
    return;
  }
  if (s.purchaseFailureText) {
    // Moved out and cleared before the callback, so a purchase retried inside it does not hit the
    // same failure.
    const std::string text = std::move(*s.purchaseFailureText);
    s.purchaseFailureText.reset();
    s.listener->OnPurchaseFailed(*product, text);
    return;
  }
  if (s.purchaseFailure || !product->availableToPurchase) {
    const auto reason = s.purchaseFailure.value_or(PurchaseFailureReason::ProductUnavailable);
    s.purchaseFailure.reset();
    s.listener->OnPurchaseFailed(*product, reason);
    return;
  }
  std::vector<OpenPurchase> open = LoadOpen();
  // One open purchase per product: a second is refused until the first is confirmed.
  for (const auto& p : open)
    if (p.productId == product->id) {
      s.listener->OnPurchaseFailed(*product, PurchaseFailureReason::ExistingPurchasePending);
      return;
    }
  OpenPurchase purchase;
  purchase.productId = product->id;
  purchase.transactionId = NewTransactionId();
  const long long time = static_cast<long long>(std::time(nullptr));
  Json receipt = {{"Store", "KorvaneStore"}, {"productId", purchase.productId}, {"transactionId", purchase.transactionId},
                  {"purchaseTime", time}};
  if (!s.key.empty()) receipt["signature"] = Store::Sign(s.key, Store::SignedText(purchase.productId, purchase.transactionId, time));
  purchase.receipt = receipt.dump();
  open.push_back(purchase);
  // Saved before delivery, because a Complete answer removes the purchase by reading this file and
  // would otherwise find nothing to remove.
  SaveOpen(open);
  Deliver(purchase);
}

void StoreController::ConfirmPendingPurchase(const StoreProduct& product) {
  std::vector<OpenPurchase> open = LoadOpen();
  const auto before = open.size();
  // Matched by transaction, not product; a transaction that is not on file changes nothing and
  // skips the write.
  std::erase_if(open, [&](const OpenPurchase& p) { return p.transactionId == product.transactionID; });
  if (open.size() != before) SaveOpen(open);
}

void Store::Initialize(StoreListener* listener, StoreConfiguration configuration) {
  State& s = S();
  s.listener = listener;
  if (!listener) return;
  if (s.initFailure) {
    const auto failure = std::move(*s.initFailure);
    s.initFailure.reset();
    if (failure.second.empty())
      listener->OnInitializeFailed(failure.first);
    else
      listener->OnInitializeFailed(failure.first, failure.second);
    return;
  }
  s.products.clear();
  for (const std::string& id : configuration.consumables) {
    // Listing an id twice gives one product. Ids the catalogue lacks add nothing, while
    // unavailable entries are added and refused at purchase.
    if (FindProduct(id)) continue;
    for (const CatalogEntry& entry : s.catalog)
      if (entry.id == id) s.products.push_back({entry.id, entry.metadata, entry.available, {}, {}});
  }
  if (s.products.empty()) {
    listener->OnInitializeFailed(InitializationFailureReason::NoProductsAvailable);
    return;
  }
  s.initialized = true;
  listener->OnInitialized(&s.controller, &s.extensions);
  // Comes after OnInitialized, so the listener already has the controller to confirm with. The
  // loop walks a list read once, so confirmations that rewrite the file do not disturb it.
  for (const OpenPurchase& p : LoadOpen()) Deliver(p);
}

bool Store::IsInitialized() { return S().initialized; }
void Store::SetCatalog(std::vector<CatalogEntry> catalog) { S().catalog = std::move(catalog); }
void Store::SetSigningKey(std::string key) { S().key = std::move(key); }
void Store::SetStateFile(std::filesystem::path file) { S().stateFile = std::move(file); }
void Store::FailNextInitialize(InitializationFailureReason reason, std::string message) {
  S().initFailure = std::make_pair(reason, std::move(message));
}
void Store::FailNextPurchase(PurchaseFailureReason reason) { S().purchaseFailure = reason; }
void Store::FailNextPurchase(std::string description) { S().purchaseFailureText = std::move(description); }

// Read straight from the file, so it works without Initialize; metadata stays at its defaults.
std::vector<StoreProduct> Store::OpenPurchases() {
  std::vector<StoreProduct> out;
  for (const auto& p : LoadOpen()) {
    StoreProduct product;
    product.id = p.productId;
    product.transactionID = p.transactionId;
    product.receipt = p.receipt;
    out.push_back(std::move(product));
  }
  return out;
}

// Product coins, transaction KT1 and time 1700000000 give coins|KT1|1700000000. Order and
// separators are part of what is signed, so changing them breaks verification.
std::string Store::SignedText(std::string_view productId, std::string_view transactionId, long long purchaseTime) {
  return std::string(productId) + "|" + std::string(transactionId) + "|" + std::to_string(purchaseTime);
}

std::string Store::Sign(std::string_view key, std::string_view text) {
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
       text.size(), mac, &length);
  static const char* kHex = "0123456789abcdef";
  std::string hex;
  // Two digits per byte, high half first: 0xa7 becomes a7. The 32 bytes of SHA-256 give 64
  // characters.
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[mac[i] >> 4];
    hex += kHex[mac[i] & 15];
  }
  return hex;
}

// The controller and extensions are left alone: they hold no data, and a listener may still have
// their addresses.
void Store::Reset() {
  State& s = S();
  s.listener = nullptr;
  s.initialized = false;
  s.catalog.clear();
  s.products.clear();
  s.key.clear();
  s.stateFile.clear();
  s.initFailure.reset();
  s.purchaseFailure.reset();
  s.purchaseFailureText.reset();
}

}  // namespace Engine
