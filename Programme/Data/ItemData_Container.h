#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Programme/Core/Scripts/ItemData.h"
#include "engine/json/JSONNode.h"
#include "Programme/Data/InventoryData.h"
#include "combat/GamePlay/Data/RecordFields.h"

namespace Data {

class ItemData_Container;
using ItemData_ContainerPtr = std::shared_ptr<ItemData_Container>;

// A unique container holding further items; its contents travel inside the info text
// ("pickOne", "item").
class ItemData_Container : public ItemData {
 public:
  bool pickOne = true;  // the player picks one of the contents rather than receiving them all
  std::vector<ItemDataPtr> contentList;

  // Null unless the item is an ItemContainer_Unique. Contents that are equipment or characters
  // become their record classes.
  static ItemData_ContainerPtr CastFromItemData(const ItemData* itemData);
  static ItemData_ContainerPtr CastFromItemData(const ItemDataPtr& itemData) {
    return CastFromItemData(itemData.get());
  }
  // Null for a text shorter than 3 characters or malformed text.
  static ItemData_ContainerPtr DecodeFromJson(std::string_view jsonStr);
  static ItemData_ContainerPtr DecodeFromJson(const std::string& jsonStr) {
    return DecodeFromJson(std::string_view(jsonStr));
  }
  static ItemData_ContainerPtr DecodeFromJson(const char* jsonStr) {
    return DecodeFromJson(std::string_view(jsonStr ? jsonStr : ""));
  }
  // The item JSON; the contents are carried inside "info".
  static Engine::JSONNode EncodeToJson(const ItemData_Container* targetData);
  static Engine::JSONNode EncodeToJson(const ItemData_ContainerPtr& targetData) {
    return EncodeToJson(targetData.get());
  }

  // Every field, contents included, as JSON text (debug text).
  std::string ToString() const;

 private:
  // The contents in the info object; "pickOne" absent keeps the default.
  template <class V>
  void VisitInfo(V& v) {
    v("pickOne", pickOne, RecordFields::KeepWhenAbsent{});
    v("item", contentList, InventoryData::OwnedItems{});
  }
  void ReadInfo();
};

}  // namespace Data
