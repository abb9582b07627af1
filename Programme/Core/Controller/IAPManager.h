#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Programme/Data/IAPProductData.h"
#include "engine/services/Store.h"

namespace Game {

// The in-app purchase driver: keeps the store's catalogue in step with the server's product
// list, runs a store purchase, has the server grant it, then confirms it to the store. A
// purchase stays open in the store until the server has granted it, so one whose claim fails
// is claimed again at the next start. Main thread only.
class IAPManager : public Engine::StoreListener {
 public:
  static IAPManager& Instance();
  ~IAPManager() override;

  static void GetProductList(std::function<void(const std::vector<Data::IAPProductDataPtr>&)> onComplete);
  static void Initialize();
  static void PurchaseItem(const std::string& id, std::function<void(bool)> callback);
  static std::optional<Engine::StoreProductMetadata> GetProductLocalizedData(std::string_view storeProductKey);
  static void IsBundleAvailable(std::function<void(bool)> callback, const std::string& bundleID);
  static bool IsInitialized();
  // Drops the instance (also run by Singletons::ResetAll); the store keeps its open purchases.
  static void ResetInstance();

  // Store callbacks.
  void OnPurchaseFailed(const Engine::StoreProduct& product, std::string_view failureDescription) override;
  void OnInitializeFailed(Engine::InitializationFailureReason error) override;
  void OnInitializeFailed(Engine::InitializationFailureReason error, std::string_view message) override;
  Engine::PurchaseProcessingResult ProcessPurchase(const Engine::StoreProduct& product) override;
  void OnPurchaseFailed(const Engine::StoreProduct& product, Engine::PurchaseFailureReason reason) override;
  void OnInitialized(Engine::StoreController* controller, Engine::StoreExtensions* extensions) override;
  // The server refused the product list: the store cannot start this time.
  void OnProductListRefused();

  Engine::StoreController* sStoreController = nullptr;
  Engine::StoreExtensions* sStoreExtensionProvider = nullptr;
  std::optional<Engine::StoreProduct> currentProcessingProduct;
  std::function<void(bool)> purchaseEndCallback;
  bool processing = false;
  // Run once when the store has started; dropped when it fails to (the callers ask again).
  std::vector<std::function<void()>> onInitializedTasks;
  // Run once, then cleared, when the store fails to start (also when the product list is refused).
  std::vector<std::function<void()>> onInitializedFailTasks;
  std::map<std::string, Data::IAPProductDataPtr> iapProductDict;
  std::vector<Data::IAPProductDataPtr> sortedIAPProductList;
  std::optional<std::string> lastPurchasingID;

 private:
  void InitializeInstance();
  void PurchaseItemInstance(const std::string& id, std::function<void(bool)> callback);
  void CompletePurchase();
  void RunFailTasks();
  void StartFailed();
  void ClearPurchase();
  // A claim the server refused, or left behind by a restart: back to idle, the caller told
  // false; the purchase stays open in the store and is claimed at the next start.
  void AbandonClaim();

  std::uint64_t restartToken_ = 0;
};

}  // namespace Game
