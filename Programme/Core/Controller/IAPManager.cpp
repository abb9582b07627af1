/*
 * Runs purchases as a chain of callbacks around one shared instance. Initialising requests the
 * server's product list, fills the catalogue from it and hands the store keys to the store, whose
 * answer releases or drops the callers waiting for the list. A purchase goes to the store, comes
 * back through ProcessPurchase, is claimed from the server, and is confirmed to the store only
 * once that claim succeeds. The purchase id, product, busy flag and end callback live in members
 * between these steps, so one claim runs at a time.
 */
#include "Programme/Core/Controller/IAPManager.h"

#include <algorithm>

#include "Programme/API/Shop/ShopRequests.h"
#include "Programme/Core/Controller/SocialLogEvent.h"
#include "Programme/Core/Controller/GameFlow.h"
#include "Programme/Database/RuntimeDataRecords.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"

namespace Game {

namespace {

std::unique_ptr<IAPManager>& Slot() {
  static std::unique_ptr<IAPManager> slot = [] {
    // Registered once, on the first use of the slot. The hook goes through ResetInstance and holds
    // no pointer, so it still works after the instance has been dropped and made again.
    Engine::Singletons::Register([] { IAPManager::ResetInstance(); });
    return std::unique_ptr<IAPManager>();
  }();
  return slot;
}

// The price as the social event reads it: the store's number, in its own text form.
std::string PriceText(double price) {
  char buf[32];
  // Two decimals, so 4.5 becomes "4.50". Text beyond 31 characters is cut instead of overrunning
  // the buffer.
  std::snprintf(buf, sizeof buf, "%.2f", price);
  return buf;
}

// The product list the store starts from; a refused list means the store cannot start, so the
// failure tasks run as for a failed initialisation.
class ProductListRequest : public API::API_GetIAPProductList {
 public:
  using API_GetIAPProductList::API_GetIAPProductList;

 protected:
  void OnErrorCodeRecevied(int code, const Engine::JSONNode& json) override {
    API_GetIAPProductList::OnErrorCodeRecevied(code, json);
    IAPManager::Instance().OnProductListRefused();
  }
};

}  // namespace

IAPManager& IAPManager::Instance() {
  auto& slot = Slot();
  if (!slot) {
    slot = std::make_unique<IAPManager>();
    // The handler looks into the slot instead of calling Instance(), so a restart without an
    // instance does not create one.
    slot->restartToken_ = GameFlow::OnRestarted() += [] {
      if (Slot()) Slot()->AbandonClaim();
    };
  }
  return *slot;
}

// Without this, each instance made after a reset would leave one more restart handler behind.
IAPManager::~IAPManager() { GameFlow::OnRestarted() -= restartToken_; }

void IAPManager::AbandonClaim() {
  // A purchase still waiting for the store's answer is not processing yet, so a restart leaves it
  // and its callback alone.
  if (!processing) return;
  Engine::Log::Warning("IAPManager: the claim of a purchase failed; it stays open in the store until the next start");
  ClearPurchase();
  // The callback is taken out and run last, with the state already idle, so it can start another
  // purchase without having the new callback wiped here.
  auto callback = std::move(purchaseEndCallback);
  purchaseEndCallback = nullptr;
  if (callback) callback(false);
}

void IAPManager::ResetInstance() { Slot().reset(); }

bool IAPManager::IsInitialized() {
  const IAPManager& m = Instance();
  return m.sStoreController && m.sStoreExtensionProvider;
}

void IAPManager::GetProductList(std::function<void(const std::vector<Data::IAPProductDataPtr>&)> onComplete) {
  IAPManager& m = Instance();
  if (IsInitialized()) {
    if (onComplete) onComplete(m.sortedIAPProductList);
    return;
  }
  // Queued before the start, so that even an immediate answer from the store finds it. The list is
  // read when the task runs, since it is not filled yet.
  m.onInitializedTasks.push_back([onComplete] {
    if (onComplete) onComplete(Instance().sortedIAPProductList);
  });
  m.InitializeInstance();
}

void IAPManager::Initialize() { Instance().InitializeInstance(); }

void IAPManager::InitializeInstance() {
  if (sStoreController) {
    // A controller without extensions is a half-finished start: the failure tasks run, and the
    // list is requested again unless one of them has completed the start.
    if (sStoreExtensionProvider) return;
    RunFailTasks();
    if (sStoreController && sStoreExtensionProvider) return;
  }
  std::make_shared<ProductListRequest>([](API::Products products) {
    IAPManager& m = Instance();
    Engine::StoreConfiguration configuration;
    m.iapProductDict.clear();
    for (const auto& product : products) {
      if (!product) continue;
      configuration.AddProduct(product->storeProductKey);
      // Keyed by the server's id, while the store knows the product by storeProductKey. If two
      // rows share an id the later one wins here, though both stay in the sorted list.
      m.iapProductDict[product->id] = product;
    }
    m.sortedIAPProductList.assign(products.begin(), products.end());
    // Nulls must go before the sort, whose comparison dereferences both sides.
    std::erase(m.sortedIAPProductList, nullptr);
    // Highest weight first, ties in the server's order: weights 5, 9, 5 become 9, then the first
    // 5, then the second.
    std::stable_sort(m.sortedIAPProductList.begin(), m.sortedIAPProductList.end(),
                     [](const auto& a, const auto& b) { return a->weight > b->weight; });
    // Comes last because the store's success callback hands the sorted list to the waiting
    // callers.
    Engine::Store::Initialize(&m, std::move(configuration));
  })->Request(true);
}

void IAPManager::StartFailed() {
  // The waiting callers are dropped: each asks again when it next needs the list, so an outage
  // that lasts keeps nothing queued.
  if (!onInitializedTasks.empty())
    Engine::Log::Warning("IAPManager: the store did not start; " + std::to_string(onInitializedTasks.size()) +
                         " product list request(s) dropped");
  onInitializedTasks.clear();
  RunFailTasks();
}

void IAPManager::RunFailTasks() {
  // Moved out first, so a task that queues another leaves it for the next failure instead of
  // changing the vector being walked.
  auto tasks = std::move(onInitializedFailTasks);
  onInitializedFailTasks.clear();
  for (auto& task : tasks)
    if (task) task();
}

void IAPManager::OnProductListRefused() {
  Engine::Log::Error("IAPManager: the product list was refused; the store cannot start");
  StartFailed();
}

void IAPManager::PurchaseItem(const std::string& id, std::function<void(bool)> callback) {
  Instance().PurchaseItemInstance(id, std::move(callback));
}

void IAPManager::PurchaseItemInstance(const std::string& id, std::function<void(bool)> callback) {
  auto product = iapProductDict.find(id);
  if (processing || !IsInitialized() || product == iapProductDict.end()) {
    if (callback) callback(false);
    return;
  }
  // Set before InitiatePurchase, because the store's callbacks read both. The callback is copied,
  // not moved, so the refusal at the end can still call it.
  purchaseEndCallback = callback;
  lastPurchasingID = id;
  const Engine::StoreProduct* storeProduct = sStoreController->WithID(product->second->storeProductKey);
  if (storeProduct && storeProduct->availableToPurchase) {
    sStoreController->InitiatePurchase(*storeProduct);
    return;
  }
  purchaseEndCallback = nullptr;
  lastPurchasingID.reset();
  if (callback) callback(false);
}

std::optional<Engine::StoreProductMetadata> IAPManager::GetProductLocalizedData(std::string_view storeProductKey) {
  if (!IsInitialized()) {
    Engine::Log::Info("IAPManager: the store is not initialised; no product data for " + std::string(storeProductKey));
    return std::nullopt;
  }
  const Engine::StoreProduct* product = Instance().sStoreController->WithID(storeProductKey);
  if (!product) return std::nullopt;
  return product->metadata;
}

void IAPManager::IsBundleAvailable(std::function<void(bool)> callback, const std::string& bundleID) {
  std::make_shared<API::API_GetBundleList>([callback, bundleID](API::Bundles bundles) {
    if (bundles.empty()) {
      // No answer for an empty list would leave the caller waiting for good.
      if (callback) callback(false);
      return;
    }
    // False both for an id that is not listed and for a listed bundle whose purchase limit is
    // reached.
    const bool available = std::any_of(bundles.begin(), bundles.end(), [&](const auto& b) {
      return b && b->id == bundleID && !b->PurchaseLimitReached();
    });
    if (callback) callback(available);
  })->Request(true);
}

void IAPManager::OnInitialized(Engine::StoreController* controller, Engine::StoreExtensions* extensions) {
  // Both pointers are set before the waiting tasks run, so a task that buys or asks for the list
  // again passes IsInitialized.
  sStoreController = controller;
  sStoreExtensionProvider = extensions;
  // The store is up: the failure tasks of this start are done with.
  onInitializedFailTasks.clear();
  auto tasks = std::move(onInitializedTasks);
  onInitializedTasks.clear();
  for (auto& task : tasks)
    if (task) task();
}

void IAPManager::OnInitializeFailed(Engine::InitializationFailureReason error) {
  Engine::Log::Error(std::string("OnInitializeFailed: ") + Engine::ToString(error));
  StartFailed();
}

void IAPManager::OnInitializeFailed(Engine::InitializationFailureReason error, std::string_view message) {
  Engine::Log::Error(std::string("OnInitializeFailed: ") + Engine::ToString(error) + " | " + std::string(message));
  StartFailed();
}

// Leaves purchaseEndCallback alone: the callers take it out themselves and run it after this.
void IAPManager::ClearPurchase() {
  currentProcessingProduct.reset();
  lastPurchasingID.reset();
  processing = false;
}

void IAPManager::OnPurchaseFailed(const Engine::StoreProduct&, std::string_view failureDescription) {
  Engine::Log::Error("IAP Purchase Failed - Reason: " + std::string(failureDescription));
  ClearPurchase();
  auto callback = std::move(purchaseEndCallback);
  purchaseEndCallback = nullptr;
  if (callback) callback(false);
}

void IAPManager::OnPurchaseFailed(const Engine::StoreProduct& product, Engine::PurchaseFailureReason reason) {
  OnPurchaseFailed(product, Engine::ToString(reason));
}

Engine::PurchaseProcessingResult IAPManager::ProcessPurchase(const Engine::StoreProduct& product) {
  // Pending keeps the purchase open in the store. One that arrives during another claim is left
  // that way and does not disturb the current one.
  if (processing) return Engine::PurchaseProcessingResult::Pending;
  currentProcessingProduct = product;
  processing = true;
  CompletePurchase();
  return Engine::PurchaseProcessingResult::Pending;
}

void IAPManager::CompletePurchase() {
  // A purchase the store delivers without a preceding PurchaseItem has no id; its claim carries an
  // empty one beside the store's product id and receipt.
  const std::string id = lastPurchasingID.value_or("");
  // A copy, because the answer arrives later and ClearPurchase empties the member.
  const Engine::StoreProduct product = *currentProcessingProduct;
  std::make_shared<API::API_ClaimIAP>(id, product.id, product.receipt, [id, product](Data::IAPProductDataPtr) {
    IAPManager& m = Instance();
    // Only now has the server granted the purchase, so only now may the store close it.
    if (m.sStoreController) m.sStoreController->ConfirmPendingPurchase(product);
    if (!RuntimeDataRecords::IsTestingServer)
      SocialLogEvent::LogPurchasedEvent(1, id, product.metadata.isoCurrencyCode, PriceText(product.metadata.localizedPrice),
                                        product.transactionID);
    m.ClearPurchase();
    auto callback = std::move(m.purchaseEndCallback);
    m.purchaseEndCallback = nullptr;
    if (callback) callback(true);
  }, [] { Instance().AbandonClaim(); })->Request(true);
}

}  // namespace Game
