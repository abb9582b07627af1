#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Programme/Data/ProductDataBase.h"
#include "combat/GamePlay/Data/RecordText.h"

namespace Data {

class IAPProductData;
using IAPProductDataPtr = std::shared_ptr<IAPProductData>;

// A real-money store product; month and forever passes among them.
class IAPProductData : public ProductDataBase {
 public:
  int rankRequire = 0;
  std::string storeProductKey;   // the store's product id, for the purchase and its claim
  std::string placeholderPrice;  // shown when the store gives no localized price
  std::string extraInfo;         // JSON text of extra fields
  std::string monthPassID;       // from extraInfo
  std::string foreverPassID;     // from extraInfo
  std::string hideID;            // the shop screens hide related offers by it
  std::string clearStageID;      // from extraInfo
  int limitedTime = 0;

  // "extraInfo": JSON text whose "monthPass", "foreverPass" and "clearStage" give the ids (a
  // text that is not an object gives none, with a warning); written as "{}" when empty.
  struct ExtraInfo {
    IAPProductData* record;
    void Read(const Engine::JSONNode& value, std::string& field) const;
    Engine::JSONNode Write(const std::string& field) const;
  };

  template <class V>
  void VisitFields(V& v) {
    v("id", id);
    v("item", itemList, ItemArray{"IAPProductData", &id});
    v("storeProductKey", storeProductKey);
    v("limitedCount", limitedCount);
    v("rankRequire", rankRequire);
    v("startTime", startTime);
    v("endTime", endTime);
    v("weight", weight);
    v("HideID", hideID);
    v("limitedTime", limitedTime);
    v("resourcePath", resourcePath);
    v("extraInfo", extraInfo, ExtraInfo{this});
    v("Price", placeholderPrice);
    v("overridePrefabPath", overridePrefabPath);
  }

  bool IsMonthPass() const { return !monthPassID.empty(); }
  bool IsForeverPass() const { return !foreverPassID.empty(); }
  bool IsInCharacterTab() const { return id.find("CharacterBundle_") != std::string::npos; }
  std::string GetProductName() const;

  // The pass's items from the game settings, which also become this product's items. Both are
  // copies: the settings' own list is never handed out. None without a pass id or a list for it
  // (itemList then stays as it was).
  std::optional<std::vector<ItemDataPtr>> MonthPassItemList();
  std::optional<std::vector<ItemDataPtr>> ForeverPassItemList();
  int PurchaseCount() const override;
  // The gems among the items.
  int TotalGem() const;

  // "extraInfo" is a JSON object, or a text holding one; anything else gives no extra fields
  // (with a diagnostic warning).
  KORVANE_RECORD_DECODERS(IAPProductData)
  // The listed keys, then those the reader also reads, so a product reads back whole.
  static Engine::JSONNode EncodeToJson(const IAPProductData& targetData);
};

}  // namespace Data
