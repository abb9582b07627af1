#include "Programme/Data/WeaponResourceData.h"

namespace Data {

std::shared_ptr<WeaponResourceData> WeaponResourceData::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<WeaponResourceData>();
  const Engine::JSONNode row = RecordText::Nested(json);
  data->id = row["id"].AsInt();
  data->key = row["key"].Value();
  data->modelPath = row["modelPath"].Value();
  data->part = row["part"].Value();
  return data;
}

std::shared_ptr<WeaponResourceData> WeaponResourceData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "WeaponResourceData"));
}

Engine::JSONNode WeaponResourceData::EncodeToJsonNode(const WeaponResourceData& targetData) {
  Engine::JSONNode out = Engine::JSONNode::Object();
  out.Add("id", Engine::JSONNode(std::to_string(targetData.id)));
  out.Add("key", Engine::JSONNode(targetData.key));
  out.Add("modelPath", Engine::JSONNode(targetData.modelPath));
  out.Add("part", Engine::JSONNode(targetData.part));
  return out;
}

std::string WeaponResourceData::EncodeToJson(const WeaponResourceData& targetData) {
  return EncodeToJsonNode(targetData).ToString();
}

}  // namespace Data
