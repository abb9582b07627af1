#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Programme/Core/Scripts/GameEnum.h"
#include "engine/json/JSONNode.h"

namespace Data {

class ItemData;
using ItemDataPtr = std::shared_ptr<ItemData>;

// One item: a stack of a stackable kind, an amount of a currency or one unique thing. Stackable
// and currency ids are the decimal item type, "_" and the decimal sub id; unique items carry the
// server's id, which also starts with the item type and "_".
class ItemData {
 public:
  using ItemTypeEnum = Game::GameEnum::ItemType;

  ItemData() = default;
  ItemData(ItemTypeEnum itemType, int subID, int quantity, int rarity);
  virtual ~ItemData() = default;

  ItemTypeEnum ItemType() const { return static_cast<ItemTypeEnum>(itemType); }

  // The item's icon text, its name, " x" and the quantity.
  std::string GetTranslatedTextWithAmount() const;

  // "type_subID" for stackable items and currencies, else "".
  static std::string GetStackableItemID(ItemTypeEnum itemType, int subID);
  // Two "_"-separated parts (empty parts dropped): the type, and the sub id when the type is
  // stackable or a currency, else -1. Anything else: NONE and -1.
  static void DecodeItemID(std::string_view itemID, ItemTypeEnum& itemType, int& subID);

  // "rarity" is read from the "info" object when present, else 1.
  static ItemDataPtr DecodeFromJson(const Engine::JSONNode& json);
  // The plain item keys ("id", "itemType", "subID", "quantity") and the info text, shared by the
  // item record classes.
  static void ReadItemKeys(ItemData& item, const Engine::JSONNode& json);
  static void CopyItemKeys(const ItemData& from, ItemData& to);
  // Null for a text shorter than 3 characters.
  static ItemDataPtr DecodeFromJson(std::string_view jsonStr);
  // "id", "itemType", "subID", "quantity", "info"; an empty object for null.
  static Engine::JSONNode EncodeToJson(const ItemData* targetData);
  static Engine::JSONNode EncodeToJson(const ItemDataPtr& targetData) { return EncodeToJson(targetData.get()); }
  // Array elements as plain items.
  static std::vector<ItemDataPtr> DecodeFromJson_List(const Engine::JSONNode& json);
  static Engine::JSONNode EncodeToJson_List(const std::vector<ItemDataPtr>& itemList);
  // A new plain item with the same six fields; null for null.
  static ItemDataPtr Clone(const ItemData* origin);
  static ItemDataPtr Clone(const ItemDataPtr& origin) { return Clone(origin.get()); }

  std::string id;
  int itemType = 0;
  int subID = 0;
  int quantity = 0;
  // JSON text with per-item details.
  std::string info;
  int rarity = 1;

  // The plain item keys; "rarity" comes from the info, not from a key of its own.
  template <class V>
  void VisitFields(V& v) {
    v("id", id);
    v("itemType", itemType);
    v("subID", subID);
    v("quantity", quantity);
    v("info", info);
  }
};

}  // namespace Data
