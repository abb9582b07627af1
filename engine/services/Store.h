#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// A headless stand-in for an in-app purchase store: a scripted catalogue, purchases that stay
// open until the game confirms them (kept in a file, so they come again at the next start),
// and receipts signed with HMAC-SHA256 under a key the game server also holds. Callbacks run
// on the main thread, from inside the call that causes them. Main thread only.

struct StoreProductMetadata {
  std::string localizedPriceString;  // "$1.99"
  std::string isoCurrencyCode;       // "USD"
  double localizedPrice = 0;
  std::string localizedTitle;
};

struct StoreProduct {
  std::string id;  // the store's product id
  StoreProductMetadata metadata;
  bool availableToPurchase = false;
  // Of the purchase being delivered; empty otherwise.
  std::string transactionID;
  std::string receipt;
  bool hasReceipt() const { return !receipt.empty(); }
};

// What the game registers before initialising: its consumable products.
struct StoreConfiguration {
  std::vector<std::string> consumables;
  void AddProduct(std::string id) { consumables.push_back(std::move(id)); }
};

enum class InitializationFailureReason { PurchasingUnavailable, NoProductsAvailable, AppNotKnown };
enum class PurchaseFailureReason {
  PurchasingUnavailable,
  ExistingPurchasePending,
  ProductUnavailable,
  SignatureInvalid,
  UserCancelled,
  PaymentDeclined,
  DuplicateTransaction,
  Unknown
};
enum class PurchaseProcessingResult { Complete, Pending };
const char* ToString(InitializationFailureReason reason);
const char* ToString(PurchaseFailureReason reason);

class StoreController {
 public:
  // The initialised store's product of that id; null when it does not know it.
  const StoreProduct* WithID(std::string_view id) const;
  void InitiatePurchase(const StoreProduct& product);
  // Closes the open purchase of the product's transaction.
  void ConfirmPendingPurchase(const StoreProduct& product);
};
// Platform extensions; the stand-in has none.
class StoreExtensions {};

class StoreListener {
 public:
  virtual ~StoreListener() = default;
  virtual void OnPurchaseFailed(const StoreProduct& product, std::string_view failureDescription) = 0;
  virtual void OnInitializeFailed(InitializationFailureReason error) = 0;
  virtual void OnInitializeFailed(InitializationFailureReason error, std::string_view message) = 0;
  virtual PurchaseProcessingResult ProcessPurchase(const StoreProduct& product) = 0;
  virtual void OnPurchaseFailed(const StoreProduct& product, PurchaseFailureReason reason) = 0;
  virtual void OnInitialized(StoreController* controller, StoreExtensions* extensions) = 0;
};

class Store {
 public:
  struct CatalogEntry {
    std::string id;
    StoreProductMetadata metadata;
    bool available = true;
  };

  // Initialises with the products of the configuration the catalogue knows, then delivers each
  // open purchase again through ProcessPurchase. The listener must outlive the store's use.
  static void Initialize(StoreListener* listener, StoreConfiguration configuration);
  static bool IsInitialized();

  // ---- The script
  static void SetCatalog(std::vector<CatalogEntry> catalog);
  // The receipt signing key; empty signs nothing (receipts carry no signature).
  static void SetSigningKey(std::string key);
  // Where open purchases are kept; empty: "store_purchases.json" in the persistent data folder.
  static void SetStateFile(std::filesystem::path file);
  // The next Initialize fails with the reason (and the message, when not empty).
  static void FailNextInitialize(InitializationFailureReason reason, std::string message = {});
  // The next purchase fails with the reason, or with a description when given.
  static void FailNextPurchase(PurchaseFailureReason reason);
  static void FailNextPurchase(std::string description);

  // Open purchases by transaction id.
  static std::vector<StoreProduct> OpenPurchases();
  // "<product id>|<transaction id>|<purchase time>", the text a receipt signs.
  static std::string SignedText(std::string_view productId, std::string_view transactionId, long long purchaseTime);
  static std::string Sign(std::string_view key, std::string_view text);

  // Forgets everything but the state file's contents (also run by Singletons::ResetAll).
  static void Reset();
};

}  // namespace Engine
