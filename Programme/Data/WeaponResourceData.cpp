/*
 * Converts weapon resource rows to and from JSON by way of the class's VisitFields list, so a
 * field added to that list is read and written with no change here.
 */
#include "Programme/Data/WeaponResourceData.h"
#include "combat/GamePlay/Data/RecordFields.h"

namespace Data {

std::shared_ptr<WeaponResourceData> WeaponResourceData::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<WeaponResourceData>();
  RecordFields::Read(*data, RecordText::Nested(json));
  return data;
}

// Parses the text, then shares the node overload's path.
std::shared_ptr<WeaponResourceData> WeaponResourceData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "WeaponResourceData"));
}

Engine::JSONNode WeaponResourceData::EncodeToJsonNode(const WeaponResourceData& targetData) {
  return RecordFields::Write(targetData);
}

std::string WeaponResourceData::EncodeToJson(const WeaponResourceData& targetData) {
  return EncodeToJsonNode(targetData).ToString();
}

}  // namespace Data
