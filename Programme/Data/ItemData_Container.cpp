/*
 * Builds container items from a plain item or from JSON text, and writes them back as JSON or
 * debug text. Both builders fill the item keys first and call ReadInfo last, since the contents
 * are parsed out of the info string.
 */
#include "Programme/Data/ItemData_Container.h"

#include "GeneralModule/Scripts/EditorDebug.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/Data/RecordJson.h"

namespace Data {

using Engine::JSONNode;

void ItemData_Container::ReadInfo() {
  if (info.empty()) return;
  JSONNode json;
  if (!JSONNode::TryParse(info, json)) {
    // The container is still handed out after this, with pickOne true and no contents, just as for
    // an empty info.
    RavikCommon::EditorDebug::LogWarning("ItemData_Container " + id + ": info is not JSON: " + info);
    return;
  }
  RecordFields::Reader reader(json);
  VisitInfo(reader);
}

ItemData_ContainerPtr ItemData_Container::CastFromItemData(const ItemData* itemData) {
  if (!itemData || itemData->ItemType() != Game::GameEnum::ItemType::ItemContainer_Unique) return nullptr;
  auto container = std::make_shared<ItemData_Container>();
  CopyItemKeys(*itemData, *container);
  container->ReadInfo();
  return container;
}

ItemData_ContainerPtr ItemData_Container::DecodeFromJson(std::string_view jsonStr) {
  if (jsonStr.size() < 3) return nullptr;
  JSONNode json;
  if (!RecordJson::ParseText(jsonStr, "ItemData_Container", json)) return nullptr;
  auto container = std::make_shared<ItemData_Container>();
  ReadItemKeys(*container, json);
  container->ReadInfo();
  return container;
}

JSONNode ItemData_Container::EncodeToJson(const ItemData_Container* targetData) {
  return ItemData::EncodeToJson(targetData);
}

std::string ItemData_Container::ToString() const {
  // The item JSON holds info as text, so the parsed values are added beside it.
  JSONNode json = ItemData::EncodeToJson(this);
  json["rarity"] = rarity;
  json["pickOne"] = pickOne;
  json["contentList"] = ItemData::EncodeToJson_List(contentList);
  return json.ToString();
}

}  // namespace Data
