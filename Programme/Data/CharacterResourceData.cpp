#include "Programme/Data/CharacterResourceData.h"

namespace Data {

std::shared_ptr<CharacterResourceData> CharacterResourceData::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<CharacterResourceData>();
  const Engine::JSONNode row = RecordText::Nested(json);
  data->id = row["id"].AsInt();
  data->key = row["key"].Value();
  data->iconPath = row["iconPath"].Value();
  data->soulCrystalPath = row["soulCrystalPath"].Value();
  data->preview3dPath = row["preview3dPath"].Value();
  data->largeViewPath = row["largeViewPath"].Value();
  return data;
}

std::shared_ptr<CharacterResourceData> CharacterResourceData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "CharacterResourceData"));
}

Engine::JSONNode CharacterResourceData::EncodeToJsonNode(const CharacterResourceData& targetData) {
  const CharacterResourceData& d = targetData;
  Engine::JSONNode out = Engine::JSONNode::Object();
  out.Add("id", Engine::JSONNode(std::to_string(d.id)));
  out.Add("key", Engine::JSONNode(d.key));
  out.Add("iconPath", Engine::JSONNode(d.iconPath));
  out.Add("soulCrystalPath", Engine::JSONNode(d.soulCrystalPath));
  out.Add("preview3dPath", Engine::JSONNode(d.preview3dPath));
  out.Add("largeViewPath", Engine::JSONNode(d.largeViewPath));
  return out;
}

std::string CharacterResourceData::EncodeToJson(const CharacterResourceData& targetData) {
  return EncodeToJsonNode(targetData).ToString();
}

}  // namespace Data
