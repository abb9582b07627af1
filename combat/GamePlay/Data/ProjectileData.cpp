/*
 * Copies projectile records and converts them to and from JSON through RecordFields, which walks
 * the attack fields before the projectile's own.
 */
#include "combat/GamePlay/Data/ProjectileData.h"
#include "combat/GamePlay/Data/RecordFields.h"

namespace Data {

std::shared_ptr<AttackData> ProjectileData::Clone() const { return std::make_shared<ProjectileData>(*this); }

std::shared_ptr<ProjectileData> ProjectileData::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<ProjectileData>();
  // Absent keys are read as well, so killHitCount drops from its default of 1 to 0 on a row
  // without it.
  RecordFields::Read(*data, RecordText::Nested(json));
  return data;
}

std::shared_ptr<ProjectileData> ProjectileData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "ProjectileData"));
}

Engine::JSONNode ProjectileData::EncodeToJsonNode(const ProjectileData& targetData) {
  return RecordFields::Write(targetData);
}

std::string ProjectileData::EncodeToJson(const ProjectileData& targetData) {
  return EncodeToJsonNode(targetData).ToString();
}

}  // namespace Data
