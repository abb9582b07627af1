#include "combat/GamePlay/Data/SkillData.h"

namespace Data {

std::shared_ptr<SkillData> SkillData::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<SkillData>();
  const Engine::JSONNode row = RecordText::Nested(json);
  data->id = row["id"].AsInt();
  data->key = row["key"].Value();
  data->attackDetectAngle = row["attackDetectAngle"].AsFloat();
  data->attackDetectDistance = row["attackDetectDistance"].AsFloat();
  data->skillCD = row["skillCD"].AsFloat();
  data->mpRequirement = row["mpRequirement"].AsFloat();
  data->mpCost = row["mpCost"].AsFloat();
  data->iconPath = row["iconPath"].Value();
  data->tagList = RecordText::SplitCell(row["tagList"].Value());
  return data;
}

std::shared_ptr<SkillData> SkillData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "SkillData"));
}

Engine::JSONNode SkillData::EncodeToJsonNode(const SkillData& targetData) {
  const SkillData& d = targetData;
  Engine::JSONNode out = Engine::JSONNode::Object();
  out.Add("id", Engine::JSONNode(d.id));
  out.Add("key", Engine::JSONNode(d.key));
  out.Add("attackDetectAngle", Engine::JSONNode(d.attackDetectAngle));
  out.Add("attackDetectDistance", Engine::JSONNode(d.attackDetectDistance));
  out.Add("skillCD", Engine::JSONNode(d.skillCD));
  out.Add("mpRequirement", Engine::JSONNode(d.mpRequirement));
  out.Add("mpCost", Engine::JSONNode(d.mpCost));
  out.Add("iconPath", Engine::JSONNode(d.iconPath));
  out.Add("tagList", Engine::JSONNode(RecordText::JoinCell(d.tagList)));
  return out;
}

std::string SkillData::EncodeToJson(const SkillData& targetData) { return EncodeToJsonNode(targetData).ToString(); }

}  // namespace Data
