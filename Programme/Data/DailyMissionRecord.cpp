/*
 * Converts a theater's last daily-mission result between JSON and DailyMissionRecord. Text is
 * parsed first and then takes the same path as a node; malformed text gives null. Encoding a null
 * record gives an empty object, so callers need no check of their own.
 */
#include "Programme/Data/DailyMissionRecord.h"

#include "GeneralModule/Scripts/EditorDebug.h"
#include "Programme/Data/RecordJson.h"
#include "combat/GamePlay/Data/RecordFields.h"

namespace Data {

using Engine::JSONNode;

DailyMissionRecordPtr DailyMissionRecord::DecodeFromJson(const JSONNode& json) {
  auto record = std::make_shared<DailyMissionRecord>();
  RecordFields::Read(*record, json);
  return record;
}

DailyMissionRecordPtr DailyMissionRecord::DecodeFromJson(std::string_view jsonStr) {
  JSONNode json;
  if (!RecordJson::ParseText(jsonStr, "DailyMissionRecord", json)) return nullptr;
  return DecodeFromJson(json);
}

JSONNode DailyMissionRecord::EncodeToJson(const DailyMissionRecord* targetData) {
  return targetData ? RecordFields::Write(*targetData) : JSONNode::Object();
}

}  // namespace Data
