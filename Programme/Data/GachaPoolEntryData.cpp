#include "Programme/Data/GachaPoolEntryData.h"

namespace Data {

GachaPoolEntryDataPtr GachaPoolEntryData::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<GachaPoolEntryData>();
  data->item = ItemData::DecodeFromJson(json["item"]);
  data->isPickUp = json["isPickUp"].AsBool();
  data->ratio = json["ratio"].AsFloat();
  return data;
}

GachaPoolEntryDataPtr GachaPoolEntryData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "GachaPoolEntryData"));
}

Engine::JSONNode GachaPoolEntryData::EncodeToJson(const GachaPoolEntryData& targetData) {
  Engine::JSONNode out = Engine::JSONNode::Object();
  out.Add("item", ItemData::EncodeToJson(targetData.item));
  out.Add("isPickUp", Engine::JSONNode(targetData.isPickUp));
  out.Add("ratio", Engine::JSONNode(targetData.ratio));
  return out;
}

}  // namespace Data
