#pragma once
#include <memory>
#include <string>

#include "Programme/Core/Scripts/GameEnum.h"
#include "Programme/Data/ProductDataBase.h"
#include "combat/GamePlay/Data/RecordText.h"

namespace Data {

class ExchangeData;
using ExchangeDataPtr = std::shared_ptr<ExchangeData>;

// An exchange of one item for another.
class ExchangeData : public ProductDataBase {
 public:
  std::string groupNameKey;  // the group the exchange is listed under
  ItemDataPtr cost = std::make_shared<ItemData>();
  std::string typeStr;
  int type = 0;

  template <class V>
  void VisitFields(V& v) {
    v("id", id);
    v("groupNameKey", groupNameKey);
    v("cost", cost);
    v("item", itemList, ItemArray{"ExchangeData", &id});
    v("typeStr", typeStr);
    v("type", type);
    v("limitedCount", limitedCount);
    v("startTime", startTime);
    v("endTime", endTime);
    v("weight", weight);
  }

  Game::GameEnum::ExchangeType ExchangeType() const { return static_cast<Game::GameEnum::ExchangeType>(type); }
  // The name of the first item; "" without items.
  std::string GetExchangeName() const;
  // The first item, or null.
  ItemDataPtr GetItem() const { return itemList.empty() ? nullptr : itemList.front(); }
  int PurchaseCount() const override;

  KORVANE_RECORD_DECODERS(ExchangeData)
  static Engine::JSONNode EncodeToJson(const ExchangeData& targetData);
};

}  // namespace Data
