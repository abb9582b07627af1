/*
 * Converts missions between JSON and shared records, with VisitFields as the one list of keys for
 * both directions.
 */
#include "Programme/Data/MissionData.h"

#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/RecordJson.h"

namespace Data {

using Engine::JSONNode;

std::string MissionData::GetName() const { return Game::Translate::Get(nameKey); }

MissionDataPtr MissionData::DecodeFromJson(const JSONNode& json) {
  auto mission = std::make_shared<MissionData>();
  RecordFields::Read(*mission, json);
  return mission;
}

MissionDataPtr MissionData::DecodeFromJson(std::string_view jsonStr) {
  JSONNode json;
  // A failed parse stops here, so callers of the text overloads must test for null before using
  // the mission.
  if (!RecordJson::ParseText(jsonStr, "MissionData", json)) return nullptr;
  return DecodeFromJson(json);
}

JSONNode MissionData::EncodeToJson(const MissionData* targetData) {
  // A null mission becomes an empty object.
  return targetData ? RecordFields::Write(*targetData) : JSONNode::Object();
}

}  // namespace Data
