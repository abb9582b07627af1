#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Programme/Core/Scripts/ItemData.h"
#include "Programme/Data/InventoryData.h"
#include "engine/json/JSONNode.h"

namespace Data {

class GiftData;
using GiftDataPtr = std::shared_ptr<GiftData>;

// One entry of the player's gift box.
class GiftData {
 public:
  std::string id;
  std::string des;      // description text
  std::string nameKey;  // localization term of the name; empty when the gift has none
  std::vector<ItemDataPtr> itemList;  // equipment and characters as their record classes
  int expire = 0;

  template <class V>
  void VisitFields(V& v) {
    v("id", id);
    v("des", des);
    v("nameKey", nameKey);
    v("item", itemList, InventoryData::OwnedItems{});
    v("expire", expire);
  }

  static GiftDataPtr DecodeFromJson(const Engine::JSONNode& json);
  // Null (with a warning) for malformed text.
  static GiftDataPtr DecodeFromJson(std::string_view jsonStr);
  static GiftDataPtr DecodeFromJson(const std::string& jsonStr) { return DecodeFromJson(std::string_view(jsonStr)); }
  static GiftDataPtr DecodeFromJson(const char* jsonStr) { return DecodeFromJson(std::string_view(jsonStr ? jsonStr : "")); }
  // {"id", "des", "nameKey", "item", "expire"}.
  static Engine::JSONNode EncodeToJson(const GiftData* targetData);
  static Engine::JSONNode EncodeToJson(const GiftDataPtr& targetData) { return EncodeToJson(targetData.get()); }
};

}  // namespace Data
