#include "Programme/Data/TaskData.h"

#include "Programme/Data/InventoryData.h"
#include "Programme/Data/RecordJson.h"

namespace Data {

using Engine::JSONNode;

TaskDataPtr TaskData::DecodeFromJson(const JSONNode& json) {
  auto task = std::make_shared<TaskData>();
  task->taskType = static_cast<Game::GameEnum::TaskType>(json["taskType"].AsInt());
  task->count = json["count"].AsInt();
  task->reward = InventoryData::DecodeItemList(json["reward"]);
  task->score = json["score"].AsInt();
  const JSONNode extraInfo = json["extraInfo"];
  task->extraInfo = extraInfo.Value();
  if (extraInfo.IsObject() && extraInfo.HasKey("theater")) task->theater = extraInfo["theater"].Value();
  return task;
}

TaskDataPtr TaskData::DecodeFromJson(std::string_view jsonStr) {
  JSONNode json;
  if (!RecordJson::ParseText(jsonStr, "TaskData", json)) return nullptr;
  return DecodeFromJson(json);
}

JSONNode TaskData::EncodeToJson(const TaskData* targetData) {
  JSONNode json = JSONNode::Object();
  if (!targetData) return json;
  json["taskType"] = static_cast<int>(targetData->taskType);
  json["count"] = targetData->count;
  json["reward"] = ItemData::EncodeToJson_List(targetData->reward);
  json["score"] = targetData->score;
  JSONNode extraInfo;
  if (JSONNode::TryParse(targetData->extraInfo, extraInfo) && extraInfo.IsObject()) {
    json["extraInfo"] = extraInfo;
  } else {
    json["extraInfo"] = targetData->extraInfo;
  }
  return json;
}

}  // namespace Data
