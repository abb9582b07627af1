#include "Programme/Data/DailyMissionRecord.h"

#include "GeneralModule/Scripts/EditorDebug.h"
#include "Programme/Data/RecordJson.h"

namespace Data {

using Engine::JSONNode;

DailyMissionRecordPtr DailyMissionRecord::DecodeFromJson(const JSONNode& json) {
  return std::make_shared<DailyMissionRecord>(json["lastDailyScore"].AsInt(), json["lastDailyGrade"].AsInt());
}

DailyMissionRecordPtr DailyMissionRecord::DecodeFromJson(std::string_view jsonStr) {
  JSONNode json;
  if (!RecordJson::ParseText(jsonStr, "DailyMissionRecord", json)) return nullptr;
  return DecodeFromJson(json);
}

JSONNode DailyMissionRecord::EncodeToJson(const DailyMissionRecord* targetData) {
  JSONNode json = JSONNode::Object();
  if (!targetData) return json;
  json["lastDailyScore"] = targetData->score;
  json["lastDailyGrade"] = targetData->grade;
  return json;
}

}  // namespace Data
