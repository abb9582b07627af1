/*
 * Converts battle spots and their end conditions between JSON and objects, and collects the
 * enemies a spot uses. The text decoders parse a row and pass it to the node decoders, which also
 * accept a node holding JSON as text. A spot's condition and waves go through their own codecs, so
 * the type check on conditions also applies inside a spot.
 */
#include "combat/GamePlay/Data/SpotData.h"

#include <algorithm>

#include "combat/GamePlay/Data/RecordFields.h"

namespace Data {

void SpotData::EndCondition::Params::Read(const Engine::JSONNode& value, std::vector<std::string>& field) const {
  RecordFields::ReadValue(value, field);
}

Engine::JSONNode SpotData::EndCondition::Params::Write(const std::vector<std::string>& field) const {
  // An empty list yields a default node rather than an empty array, which is what keeps "param"
  // out of the output.
  return field.empty() ? Engine::JSONNode() : RecordFields::WriteValue(field);
}

std::shared_ptr<SpotData::EndCondition> SpotData::EndCondition::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<EndCondition>();
  // NumberText casts the integer to the enum unchecked, so the range has to be tested after the
  // read. Type 7 with parameters ends as KillAll with an empty list; -1 passes as None.
  RecordFields::Read(*data, RecordText::Nested(json));
  // A type the battle does not know ends on KillAll without parameters.
  if (static_cast<int>(data->type) < -1 || static_cast<int>(data->type) > 1) *data = EndCondition();
  return data;
}

std::shared_ptr<SpotData::EndCondition> SpotData::EndCondition::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "SpotData.EndCondition"));
}

Engine::JSONNode SpotData::EndCondition::EncodeToJsonNode(const EndCondition& targetData) {
  return RecordFields::Write(targetData);
}

std::string SpotData::EndCondition::EncodeToJson(const EndCondition& targetData) {
  return EncodeToJsonNode(targetData).ToString();
}

std::vector<int> SpotData::GetAllEnemyIDList() const {
  // A linear search keeps the order of first appearance: entries 5, 3, 5 give 5, 3.
  std::vector<int> ids;
  for (const WaveData& wave : waveList)
    for (const WaveEnemyData& enemy : wave.enemyDataList)
      if (std::find(ids.begin(), ids.end(), enemy.enemyID) == ids.end()) ids.push_back(enemy.enemyID);
  return ids;
}

std::shared_ptr<SpotData> SpotData::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<SpotData>();
  RecordFields::Read(*data, RecordText::Nested(json));
  return data;
}

std::shared_ptr<SpotData> SpotData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "SpotData"));
}

Engine::JSONNode SpotData::EncodeToJsonNode(const SpotData& targetData) { return RecordFields::Write(targetData); }

std::string SpotData::EncodeToJson(const SpotData& targetData) { return EncodeToJsonNode(targetData).ToString(); }

}  // namespace Data
