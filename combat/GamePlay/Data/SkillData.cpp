/*
 * Converts a skill row between JSON and SkillData. Text goes through ParseRow to the node
 * overload, where RecordFields fills a fresh object from the fields VisitFields names; encoding
 * runs the same field list the other way.
 */
#include "combat/GamePlay/Data/SkillData.h"
#include "combat/GamePlay/Data/RecordFields.h"

namespace Data {

std::shared_ptr<SkillData> SkillData::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<SkillData>();
  RecordFields::Read(*data, RecordText::Nested(json));
  return data;
}

std::shared_ptr<SkillData> SkillData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "SkillData"));
}

Engine::JSONNode SkillData::EncodeToJsonNode(const SkillData& targetData) { return RecordFields::Write(targetData); }

std::string SkillData::EncodeToJson(const SkillData& targetData) { return EncodeToJsonNode(targetData).ToString(); }

}  // namespace Data
