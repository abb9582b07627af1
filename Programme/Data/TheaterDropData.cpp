/*
 * Turns a theater drop into its record and back through RecordFields; text is parsed to a node
 * first and then takes the node path, so the empty check covers both.
 */
#include "Programme/Data/TheaterDropData.h"
#include "combat/GamePlay/Data/RecordFields.h"

namespace Data {

TheaterDropDataPtr TheaterDropData::DecodeFromJson(const Engine::JSONNode& json) {
  if (json.Count() == 0) return nullptr;
  auto data = std::make_shared<TheaterDropData>();
  RecordFields::Read(*data, json);
  return data;
}

TheaterDropDataPtr TheaterDropData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "TheaterDropData"));
}

Engine::JSONNode TheaterDropData::EncodeToJson(const TheaterDropData& targetData) {
  return RecordFields::Write(targetData);
}

}  // namespace Data
