#include "Programme/Data/ProjectileDataEx.h"

#include "Programme/Data/AttackDataEx.h"

namespace Data {

std::shared_ptr<AttackData> ProjectileDataEx::Clone() const { return std::make_shared<ProjectileDataEx>(*this); }

std::shared_ptr<ProjectileDataEx> ProjectileDataEx::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<ProjectileDataEx>();
  const Engine::JSONNode row = RecordText::Nested(json);
  ReadFields(*data, row);
  ReadGameAttackKeys(*data, row);
  return data;
}

std::shared_ptr<ProjectileDataEx> ProjectileDataEx::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "ProjectileDataEx"));
}

Engine::JSONNode ProjectileDataEx::EncodeToJsonNode(const ProjectileDataEx& targetData) {
  Engine::JSONNode out = Engine::JSONNode::Object();
  WriteFields(targetData, out);
  WriteGameAttackKeys(targetData, out);
  return out;
}

std::string ProjectileDataEx::EncodeToJson(const ProjectileDataEx& targetData) {
  return EncodeToJsonNode(targetData).ToString();
}

}  // namespace Data
