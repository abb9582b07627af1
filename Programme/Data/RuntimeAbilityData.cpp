#include "Programme/Data/RuntimeAbilityData.h"

namespace Data {

std::shared_ptr<RuntimeAbilityData> RuntimeAbilityData::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<RuntimeAbilityData>();
  const Engine::JSONNode row = RecordText::Nested(json);
  data->id = row["id"].AsInt();
  data->key = row["key"].Value();
  data->name = row["name"].Value();
  data->tagList = RecordText::SplitCell(row["tag"].Value());
  data->buffKey = row["buffKey"].Value();
  data->rarity = row["rarity"].AsInt();
  data->prerequisite = row["prerequisite"].AsInt();
  data->restrictCharacterID = row["restrictCharacterID"].AsInt();
  data->restrictStageID = RecordText::SplitCellInts(row["restrictStageID"].Value());
  data->probability = row["probability"].AsFloat();
  data->iconPath = row["iconPath"].Value();
  return data;
}

std::shared_ptr<RuntimeAbilityData> RuntimeAbilityData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "RuntimeAbilityData"));
}

Engine::JSONNode RuntimeAbilityData::EncodeToJsonNode(const RuntimeAbilityData& targetData) {
  const RuntimeAbilityData& d = targetData;
  Engine::JSONNode out = Engine::JSONNode::Object();
  out.Add("id", Engine::JSONNode(d.id));
  out.Add("key", Engine::JSONNode(d.key));
  out.Add("name", Engine::JSONNode(d.name));
  out.Add("tag", Engine::JSONNode(RecordText::JoinCell(d.tagList)));
  out.Add("buffKey", Engine::JSONNode(d.buffKey));
  out.Add("rarity", Engine::JSONNode(d.rarity));
  out.Add("prerequisite", Engine::JSONNode(d.prerequisite));
  out.Add("restrictCharacterID", Engine::JSONNode(d.restrictCharacterID));
  out.Add("restrictStageID", Engine::JSONNode(RecordText::JoinCell(d.restrictStageID)));
  out.Add("probability", Engine::JSONNode(d.probability));
  out.Add("iconPath", Engine::JSONNode(d.iconPath));
  return out;
}

std::string RuntimeAbilityData::EncodeToJson(const RuntimeAbilityData& targetData) {
  return EncodeToJsonNode(targetData).ToString();
}

}  // namespace Data
