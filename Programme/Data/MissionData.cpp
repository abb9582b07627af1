#include "Programme/Data/MissionData.h"

#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/RecordJson.h"

namespace Data {

using Engine::JSONNode;

std::string MissionData::GetName() const { return Game::Translate::Get(nameKey); }

MissionDataPtr MissionData::DecodeFromJson(const JSONNode& json) {
  auto mission = std::make_shared<MissionData>();
  mission->id = json["id"].Value();
  mission->nameKey = json["nameKey"].Value();
  mission->firstDate = json["firstDate"].Value();
  mission->lastDate = json["lastDate"].Value();
  mission->startTime = json["startTime"].AsInt();
  mission->endTime = json["endTime"].AsInt();
  const JSONNode rewards = json["reward"];
  if (rewards.IsObject()) {
    for (const auto& [rewardID, value] : rewards) {
      JSONNode rewardJson;
      if (!RecordJson::AsRecordObject(value, "MissionData reward", rewardJson)) continue;
      mission->scoreRewardDict.TryAdd(rewardID, MissionScoreRewardData::DecodeFromJson(rewardJson));
    }
  }
  const JSONNode tasks = json["task"];
  if (tasks.IsObject()) {
    for (const auto& [taskID, value] : tasks) {
      JSONNode taskJson;
      if (!RecordJson::AsRecordObject(value, "MissionData task", taskJson)) continue;
      TaskDataPtr task = TaskData::DecodeFromJson(taskJson);
      task->taskID = taskID;
      mission->taskDict.TryAdd(taskID, std::move(task));
    }
  }
  return mission;
}

MissionDataPtr MissionData::DecodeFromJson(std::string_view jsonStr) {
  JSONNode json;
  if (!RecordJson::ParseText(jsonStr, "MissionData", json)) return nullptr;
  return DecodeFromJson(json);
}

JSONNode MissionData::EncodeToJson(const MissionData* targetData) {
  JSONNode json = JSONNode::Object();
  if (!targetData) return json;
  json["id"] = targetData->id;
  json["nameKey"] = targetData->nameKey;
  json["firstDate"] = targetData->firstDate;
  json["lastDate"] = targetData->lastDate;
  json["startTime"] = targetData->startTime;
  json["endTime"] = targetData->endTime;
  JSONNode rewards = JSONNode::Object();
  for (const auto& [rewardID, reward] : targetData->scoreRewardDict) {
    rewards[rewardID] = MissionScoreRewardData::EncodeToJson(reward);
  }
  json["reward"] = rewards;
  JSONNode tasks = JSONNode::Object();
  for (const auto& [taskID, task] : targetData->taskDict) tasks[taskID] = TaskData::EncodeToJson(task);
  json["task"] = tasks;
  return json;
}

}  // namespace Data
