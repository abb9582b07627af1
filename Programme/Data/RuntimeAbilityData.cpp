/*
 * Turns rows of the ability table into RuntimeAbilityData and back. Text is parsed by ParseRow and
 * handed to the node decoder, so both forms share one path, and VisitFields supplies the keys in
 * both directions.
 */
#include "Programme/Data/RuntimeAbilityData.h"
#include "combat/GamePlay/Data/RecordFields.h"

namespace Data {

std::shared_ptr<RuntimeAbilityData> RuntimeAbilityData::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<RuntimeAbilityData>();
  RecordFields::Read(*data, RecordText::Nested(json));
  return data;
}

std::shared_ptr<RuntimeAbilityData> RuntimeAbilityData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "RuntimeAbilityData"));
}

Engine::JSONNode RuntimeAbilityData::EncodeToJsonNode(const RuntimeAbilityData& targetData) {
  return RecordFields::Write(targetData);
}

std::string RuntimeAbilityData::EncodeToJson(const RuntimeAbilityData& targetData) {
  return EncodeToJsonNode(targetData).ToString();
}

}  // namespace Data
