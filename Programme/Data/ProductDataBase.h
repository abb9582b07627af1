#pragma once
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Programme/Core/Scripts/ItemData.h"
#include "engine/json/JSONNode.h"

namespace Data {

// What offers read of the player's record: purchase counts by offer id. The base knows none;
// the runtime data installs one backed by the user record.
class PurchaseRecordSource {
 public:
  virtual ~PurchaseRecordSource() = default;
  virtual int BundlePurchaseCount(std::string_view bundleID) const { return 0; }
  virtual int ExchangePurchaseCount(std::string_view exchangeID) const { return 0; }
  virtual int IAPPurchaseCount(std::string_view productID) const { return 0; }

  // Null goes back to the base source. Reset with the process-wide singletons.
  static void Set(std::shared_ptr<const PurchaseRecordSource> source);
  static const PurchaseRecordSource& Get();
};

// What every shop offer has: its items, purchase limit and sales window.
class ProductDataBase {
 public:
  virtual ~ProductDataBase() = default;

  std::string id;
  std::vector<ItemDataPtr> itemList;
  int limitedCount = 0;  // 0 or less: unlimited
  int startTime = 0;
  int endTime = 0;
  std::string resourcePath;
  int weight = 0;
  std::string overridePrefabPath;  // shop cell template instead of the default

  // The player's purchases of this offer; the base has none.
  virtual int PurchaseCount() const { return purchaseCount; }
  // 0 for an unlimited offer.
  int RemainPurchaseCount() const { return std::max(0, limitedCount - PurchaseCount()); }
  bool PurchaseLimitReached() const { return limitedCount > 0 && PurchaseCount() >= limitedCount; }

 protected:
  // The field rule of the "item" array: an offer without one gets no items (with a diagnostic
  // warning naming the record and its id, read before it).
  struct ItemArray {
    const char* recordName;
    const std::string* id;
    void Read(const Engine::JSONNode& items, std::vector<ItemDataPtr>& field) const;
  };

  int purchaseCount = 0;
};

}  // namespace Data
