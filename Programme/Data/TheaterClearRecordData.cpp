#include "Programme/Data/TheaterClearRecordData.h"

#include <string>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/Scripts/JsonExtension.h"
#include "Programme/Data/RecordJson.h"

namespace Data {

using Engine::JSONNode;

TheaterClearRecordDataPtr TheaterClearRecordData::DecodeFromJson(const JSONNode& json) {
  auto record = std::make_shared<TheaterClearRecordData>();
  record->ratingRecord = RavikCommon::JsonExtension::ToStringList(json["ratingRecord"]);
  record->count = json["count"].AsInt();
  record->completedCount = json.HasKey("completedCount") ? json["completedCount"].AsInt() : 1;
  record->bestTime = json["bestTime"].AsFloat();
  if (json.HasKey("bestScore")) record->bestScore = json["bestScore"].AsInt();
  if (json.HasKey("bestProgress")) record->bestProgress = json["bestProgress"].AsInt();
  return record;
}

TheaterClearRecordDataPtr TheaterClearRecordData::DecodeFromJson(std::string_view jsonStr) {
  JSONNode json;
  if (!RecordJson::ParseText(jsonStr, "TheaterClearRecordData", json)) return nullptr;
  return DecodeFromJson(json);
}

JSONNode TheaterClearRecordData::EncodeToJson(const TheaterClearRecordData* targetData) {
  JSONNode json = JSONNode::Object();
  if (!targetData) return json;
  JSONNode ratings = JSONNode::Array();
  for (const std::string& id : targetData->ratingRecord) ratings.Add(id);
  json["ratingRecord"] = ratings;
  json["count"] = targetData->count;
  json["completedCount"] = targetData->completedCount;
  json["bestTime"] = targetData->bestTime;
  json["bestScore"] = targetData->bestScore;
  json["bestProgress"] = targetData->bestProgress;
  return json;
}

}  // namespace Data
