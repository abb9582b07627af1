#include "Programme/Data/TheaterDropData.h"

namespace Data {

TheaterDropDataPtr TheaterDropData::DecodeFromJson(const Engine::JSONNode& json) {
  if (json.Count() == 0) return nullptr;
  auto data = std::make_shared<TheaterDropData>();
  data->dropItem = ItemData::DecodeFromJson_List(json["dropItem"]);
  data->ratio = json["ratio"].AsFloat();
  data->requireTotalRating = json["requireTotalRating"].AsInt();
  return data;
}

TheaterDropDataPtr TheaterDropData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "TheaterDropData"));
}

Engine::JSONNode TheaterDropData::EncodeToJson(const TheaterDropData& targetData) {
  Engine::JSONNode out = Engine::JSONNode::Object();
  out.Add("dropItem", ItemData::EncodeToJson_List(targetData.dropItem));
  out.Add("ratio", Engine::JSONNode(targetData.ratio));
  out.Add("requireTotalRating", Engine::JSONNode(targetData.requireTotalRating));
  return out;
}

}  // namespace Data
