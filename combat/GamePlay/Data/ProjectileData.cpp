#include "combat/GamePlay/Data/ProjectileData.h"

namespace Data {

std::shared_ptr<AttackData> ProjectileData::Clone() const { return std::make_shared<ProjectileData>(*this); }

void ProjectileData::ReadFields(ProjectileData& data, const Engine::JSONNode& row) {
  AttackData::ReadFields(data, row);
  data.damageDelayTime = row["damageDelayTime"].AsFloat();
  data.lifeTime = row["lifeTime"].AsFloat();
  data.killHitCount = row["killHitCount"].AsInt();
  data.resourcePath = row["resourcePath"].Value();
}

void ProjectileData::WriteFields(const ProjectileData& data, Engine::JSONNode& out) {
  AttackData::WriteFields(data, out);
  out.Add("damageDelayTime", Engine::JSONNode(data.damageDelayTime));
  out.Add("lifeTime", Engine::JSONNode(data.lifeTime));
  out.Add("killHitCount", Engine::JSONNode(data.killHitCount));
  out.Add("resourcePath", Engine::JSONNode(data.resourcePath));
}

std::shared_ptr<ProjectileData> ProjectileData::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<ProjectileData>();
  ReadFields(*data, RecordText::Nested(json));
  return data;
}

std::shared_ptr<ProjectileData> ProjectileData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "ProjectileData"));
}

Engine::JSONNode ProjectileData::EncodeToJsonNode(const ProjectileData& targetData) {
  Engine::JSONNode out = Engine::JSONNode::Object();
  WriteFields(targetData, out);
  return out;
}

std::string ProjectileData::EncodeToJson(const ProjectileData& targetData) {
  return EncodeToJsonNode(targetData).ToString();
}

}  // namespace Data
