/*
 * Answers what the player has reached and claimed in a mission or pass, and converts that progress
 * to and from JSON. The score reward checks take the mission as an argument, because the record
 * holds only the total and the claimed ids, not the thresholds. Score rewards and pass level
 * rewards share the one list of claimed ids.
 */
#include "Programme/Data/MissionRecordData.h"

#include <algorithm>

#include "GeneralModule/Scripts/JsonExtension.h"
#include "Programme/Data/MissionData.h"
#include "Programme/Data/RecordJson.h"
#include "combat/GamePlay/Data/RecordFields.h"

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
    // Reaching the threshold exactly is enough: a total of 300 unlocks a reward at 300.
    if (reward && !IsRewardClaimed(rewardID) && reward->score <= totalScore) return true;
  }
  return false;
}

bool MissionRecordData::MaxScoreNotReached(const MissionData& missionData) const {
  int topScore = 0;
  bool any = false;
  for (const auto& [rewardID, reward] : missionData.scoreRewardDict) {
    if (!reward) continue;
    // The top score is the largest threshold found, so the rewards need not be sorted by score.
    topScore = any ? std::max(topScore, reward->score) : reward->score;
    any = true;
  }
  if (!any) return true;
  if (totalScore < topScore) return true;
  // With rewards at 100 and 300 and a total of 300, this still returns true until both ids are
  // claimed.
  for (const auto& [rewardID, reward] : missionData.scoreRewardDict) {
    if (reward && !IsRewardClaimed(rewardID)) return true;
  }
  return false;
}

void MissionRecordData::Summary::Read(const JSONNode& value, int&) const {
  // One JSON key fills two members, so the values go through the record pointer and the field
  // argument stays unused. That pointer must outlive the visit.
  record->totalScore = value["score"].AsInt();
  record->claimedReward = RavikCommon::JsonExtension::ToStringList(value["claimedReward"]);
}

JSONNode MissionRecordData::Summary::Write(const int&) const {
  JSONNode summary = JSONNode::Object();
  summary.Add("score", JSONNode(record->totalScore));
  summary.Add("claimedReward", RecordJson::WriteStrings(record->claimedReward));
  return summary;
}

MissionRecordDataPtr MissionRecordData::DecodeFromJson(const JSONNode& json) {
  auto record = std::make_shared<MissionRecordData>();
  RecordFields::Read(*record, json);
  // The id is not among the visited fields, so the caller has to set it from the key.
  return record;
}

MissionRecordDataPtr MissionRecordData::DecodeFromJson(std::string_view jsonStr) {
  JSONNode json;
  if (!RecordJson::ParseText(jsonStr, "MissionRecordData", json)) return nullptr;
  return DecodeFromJson(json);
}

JSONNode MissionRecordData::EncodeToJson(const MissionRecordData* targetData) {
  return targetData ? RecordFields::Write(*targetData) : JSONNode::Object();
}

}  // namespace Data
