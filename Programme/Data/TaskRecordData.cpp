#include "Programme/Data/TaskRecordData.h"

#include "Programme/Data/RecordJson.h"

namespace Data {

using Engine::JSONNode;

TaskRecordDataPtr TaskRecordData::DecodeFromJson(const JSONNode& json) {
  auto record = std::make_shared<TaskRecordData>();
  record->id = json["id"].Value();
  record->canClaim = json["canClaim"].AsBool();
  record->claimed = json["claimed"].AsBool();
  record->count = json["count"].AsInt();
  record->progress = json["progress"].AsInt();
  record->taskType = static_cast<Game::GameEnum::TaskType>(json["taskType"].AsInt());
  return record;
}

TaskRecordDataPtr TaskRecordData::DecodeFromJson(std::string_view jsonStr) {
  JSONNode json;
  if (!RecordJson::ParseText(jsonStr, "TaskRecordData", json)) return nullptr;
  return DecodeFromJson(json);
}

JSONNode TaskRecordData::EncodeToJson(const TaskRecordData* targetData) {
  JSONNode json = JSONNode::Object();
  if (!targetData) return json;
  json["id"] = targetData->id;
  json["canClaim"] = targetData->canClaim;
  json["claimed"] = targetData->claimed;
  json["count"] = targetData->count;
  json["progress"] = targetData->progress;
  json["taskType"] = static_cast<int>(targetData->taskType);
  return json;
}

}  // namespace Data
