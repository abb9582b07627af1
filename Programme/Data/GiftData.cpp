#include "Programme/Data/GiftData.h"

#include "Programme/Data/InventoryData.h"
#include "Programme/Data/RecordJson.h"

namespace Data {

using Engine::JSONNode;

GiftDataPtr GiftData::DecodeFromJson(const JSONNode& json) {
  auto gift = std::make_shared<GiftData>();
  gift->id = json["id"].Value();
  gift->des = json["des"].Value();
  if (json.HasKey("nameKey")) gift->nameKey = json["nameKey"].Value();
  gift->itemList = InventoryData::DecodeItemList(json["item"]);
  gift->expire = json["expire"].AsInt();
  return gift;
}

GiftDataPtr GiftData::DecodeFromJson(std::string_view jsonStr) {
  JSONNode json;
  if (!RecordJson::ParseText(jsonStr, "GiftData", json)) return nullptr;
  return DecodeFromJson(json);
}

JSONNode GiftData::EncodeToJson(const GiftData* targetData) {
  JSONNode json = JSONNode::Object();
  if (!targetData) return json;
  json["id"] = targetData->id;
  json["des"] = targetData->des;
  json["nameKey"] = targetData->nameKey;
  json["item"] = ItemData::EncodeToJson_List(targetData->itemList);
  json["expire"] = targetData->expire;
  return json;
}

}  // namespace Data
