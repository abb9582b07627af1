#include "Programme/Data/MissionRecordData.h"

#include <algorithm>

#include "GeneralModule/Scripts/JsonExtension.h"
#include "Programme/Data/MissionData.h"
#include "Programme/Data/RecordJson.h"

namespace Data {

using Engine::JSONNode;

bool MissionRecordData::IsRewardClaimed(std::string_view rewardID) const {
  return std::find(claimedReward.begin(), claimedReward.end(), rewardID) != claimedReward.end();
}

bool MissionRecordData::OwnsPassClass(int classID) const {
  return std::find(missionPassClassList.begin(), missionPassClassList.end(), classID) != missionPassClassList.end();
}

bool MissionRecordData::HaveAnyCanClaimTask() const {
  for (const auto& [taskID, task] : taskRecordDict) {
    if (task && task->HaveCanClaimTask()) return true;
  }
  return false;
}

bool MissionRecordData::HaveCanClaimScoreReward(const MissionData& missionData) const {
  for (const auto& [rewardID, reward] : missionData.scoreRewardDict) {
    if (reward && !IsRewardClaimed(rewardID) && reward->score <= totalScore) return true;
  }
  return false;
}

bool MissionRecordData::MaxScoreNotReached(const MissionData& missionData) const {
  int topScore = 0;
  bool any = false;
  for (const auto& [rewardID, reward] : missionData.scoreRewardDict) {
    if (!reward) continue;
    topScore = any ? std::max(topScore, reward->score) : reward->score;
    any = true;
  }
  if (!any) return true;
  if (totalScore < topScore) return true;
  for (const auto& [rewardID, reward] : missionData.scoreRewardDict) {
    if (reward && !IsRewardClaimed(rewardID)) return true;
  }
  return false;
}

MissionRecordDataPtr MissionRecordData::DecodeFromJson(const JSONNode& json) {
  auto record = std::make_shared<MissionRecordData>();
  record->startTime = json["startTime"].AsInt();
  record->endTime = json["endTime"].AsInt();
  const JSONNode tasks = json["task"];
  if (tasks.IsObject()) {
    record->taskRecordDict.Reserve(static_cast<size_t>(tasks.Count()));
    for (const auto& [taskID, value] : tasks) {
      JSONNode taskJson;
      if (!RecordJson::AsRecordObject(value, "MissionRecordData task", taskJson)) continue;
      TaskRecordDataPtr task = TaskRecordData::DecodeFromJson(taskJson);
      task->id = taskID;
      record->taskRecordDict.TryAdd(taskID, std::move(task));
    }
  }
  if (json.HasKey("summary")) {
    const JSONNode summary = json["summary"];
    if (summary.HasKey("score")) record->totalScore = summary["score"].AsInt();
    if (summary.HasKey("claimedReward")) {
      record->claimedReward = RavikCommon::JsonExtension::ToStringList(summary["claimedReward"]);
    }
  }
  if (json.HasKey("class")) record->missionPassClassList = RavikCommon::JsonExtension::ToIntList(json["class"]);
  return record;
}

MissionRecordDataPtr MissionRecordData::DecodeFromJson(std::string_view jsonStr) {
  JSONNode json;
  if (!RecordJson::ParseText(jsonStr, "MissionRecordData", json)) return nullptr;
  return DecodeFromJson(json);
}

JSONNode MissionRecordData::EncodeToJson(const MissionRecordData* targetData) {
  JSONNode json = JSONNode::Object();
  if (!targetData) return json;
  json["startTime"] = targetData->startTime;
  json["endTime"] = targetData->endTime;
  JSONNode tasks = JSONNode::Object();
  for (const auto& [taskID, task] : targetData->taskRecordDict) tasks[taskID] = TaskRecordData::EncodeToJson(task);
  json["task"] = tasks;
  JSONNode summary = JSONNode::Object();
  summary["score"] = targetData->totalScore;
  summary["claimedReward"] = RecordJson::WriteStrings(targetData->claimedReward);
  json["summary"] = summary;
  if (!targetData->missionPassClassList.empty()) json["class"] = RecordJson::WriteInts(targetData->missionPassClassList);
  return json;
}

}  // namespace Data
