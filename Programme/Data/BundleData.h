/*
 * Describes a bundle on sale: what it costs, which items it holds and the limits on buying it.
 * VisitFields is the one list for reading and writing, so a key added there takes part in both
 * directions.
 */
#pragma once
#include <memory>
#include <string>

#include "Programme/Core/Scripts/GameEnum.h"
#include "Programme/Data/ProductDataBase.h"
#include "combat/GamePlay/Data/RecordText.h"

namespace Data {

class BundleData;
using BundleDataPtr = std::shared_ptr<BundleData>;

// An item pack bought for a cost item.
class BundleData : public ProductDataBase {
 public:
  // Starts as a default item, not null, so a bundle that was never decoded still has a cost
  // object.
  ItemDataPtr cost = std::make_shared<ItemData>();
  std::string typeStr;
  int type = 0;
  int rankRequire = 0;

  template <class V>
  void VisitFields(V& v) {
    v("id", id);
    v("cost", cost);
    // The key is "item" although the field is itemList. The id is visited earlier, so on reading
    // it is already filled when ItemArray gets its address.
    v("item", itemList, ItemArray{"BundleData", &id});
    v("typeStr", typeStr);
    v("type", type);
    v("rankRequire", rankRequire);
    v("limitedCount", limitedCount);
    v("startTime", startTime);
    v("endTime", endTime);
    v("resourcePath", resourcePath);
    v("weight", weight);
    v("overridePrefabPath", overridePrefabPath);
  }

  Game::GameEnum::BundleType BundleType() const { return static_cast<Game::GameEnum::BundleType>(type); }
  std::string GetBundleName() const;
  int PurchaseCount() const override;

  KORVANE_RECORD_DECODERS(BundleData)
  static Engine::JSONNode EncodeToJson(const BundleData& targetData);
};

}  // namespace Data
