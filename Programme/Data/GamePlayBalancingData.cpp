/*
 * Converts balancing test runs between JSON and records through the one field list in VisitFields,
 * with text overloads that parse or print around the node overloads.
 */
#include "Programme/Data/GamePlayBalancingData.h"
#include "combat/GamePlay/Data/RecordFields.h"

namespace Data {

std::shared_ptr<GamePlayBalancingData> GamePlayBalancingData::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<GamePlayBalancingData>();
  // Nested is applied here, so the text overload gets it too by calling this one.
  RecordFields::Read(*data, RecordText::Nested(json));
  return data;
}

std::shared_ptr<GamePlayBalancingData> GamePlayBalancingData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "GamePlayBalancingData"));
}

Engine::JSONNode GamePlayBalancingData::EncodeToJsonNode(const GamePlayBalancingData& targetData) {
  return RecordFields::Write(targetData);
}

std::string GamePlayBalancingData::EncodeToJson(const GamePlayBalancingData& targetData) {
  return EncodeToJsonNode(targetData).ToString();
}

}  // namespace Data
