/*
 * Answers level and claim questions for a pass season and converts the season to and from JSON.
 * The claim checks set the season's rewards against the player's mission record, which supplies
 * the total score, the owned classes and the claimed ids. Both take their threshold from
 * RequiredScore, so they agree on when a level is reached. The record is only read here.
 */
#include "Programme/Data/MissionPassData.h"

#include <algorithm>
#include <limits>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "Programme/Data/MissionRecordData.h"
#include "Programme/Data/RecordJson.h"

namespace Data {

using Engine::JSONNode;

namespace {

// Score needed for a level, in 64 bits so that no product wraps. A season without a positive
// score per level has no levels: no level is ever reached.
long long RequiredScore(int levelScore, int lv) {
  // An int total score stays below this value, so the >= tests in both claim checks fail even for
  // a reward at level 0.
  if (levelScore <= 0) return std::numeric_limits<long long>::max();
  return static_cast<long long>(levelScore) * lv;
}

}  // namespace

int MissionPassData::GetMaxLevel() const {
  int maxLevel = 0;
  bool any = false;
  for (const auto& [rewardID, reward] : rewardDict) {
    if (!reward) continue;
    // The first reward replaces the initial 0 instead of competing with it, so a season with only
    // negative levels still reports its largest one.
    maxLevel = any ? std::max(maxLevel, reward->lv) : reward->lv;
    any = true;
  }
  return maxLevel;
}

void MissionPassData::GetLevelAndScore(int totalScore, int& level, int& score) const {
  // Returning early also keeps a zero divisor out of the division and remainder below.
  if (levelScore <= 0) {
    RavikCommon::EditorDebug::LogWarning("MissionPassData " + id + ": no score per level (" +
                                         std::to_string(levelScore) + ")");
    level = 0;
    score = 0;
    return;
  }
  // With 100 points per level, a total of 250 gives level 2 and score 50. The result is not capped
  // at GetMaxLevel.
  level = totalScore / levelScore;
  score = totalScore % levelScore;
}

std::map<int, std::vector<MissionPassLevelRewardDataPtr>> MissionPassData::GetLevelToRewardDataDict() const {
  std::map<int, std::vector<MissionPassLevelRewardDataPtr>> dict;
  for (const auto& [rewardID, reward] : rewardDict) {
    // Rewards at levels 2, 1, 2 become level 1 with one entry and level 2 with two; the lists
    // share the season's reward objects.
    if (reward) dict[reward->lv].push_back(reward);
  }
  return dict;
}

bool MissionPassData::HaveAnyCanClaim(const MissionPassData& passData, const MissionRecordData* recordData) {
  if (!recordData) return false;
  for (const auto& [rewardID, reward] : passData.rewardDict) {
    if (!reward) continue;
    if (recordData->totalScore >= RequiredScore(passData.levelScore, reward->lv) &&
        recordData->OwnsPassClass(reward->classID) && !recordData->IsRewardClaimed(rewardID)) {
      return true;
    }
  }
  return false;
}

bool MissionPassData::RewardCanClaim(const MissionPassData& passData, std::string_view rewardID,
                                     const MissionRecordData* recordData, bool& progessReach, bool& isUnlocked,
                                     bool& claimed) {
  // The outputs are reset before the lookup so that the early return leaves no stale values with
  // the caller.
  progessReach = false;
  isUnlocked = false;
  claimed = false;
  const MissionPassLevelRewardDataPtr* found = passData.rewardDict.Find(rewardID);
  if (!found || !*found || !recordData) return false;
  const MissionPassLevelRewardData& reward = **found;
  isUnlocked = recordData->OwnsPassClass(reward.classID);
  progessReach = recordData->totalScore >= RequiredScore(passData.levelScore, reward.lv);
  claimed = recordData->IsRewardClaimed(rewardID);
  // A claimed reward can still return true, unlike in HaveAnyCanClaim, so callers must check the
  // claimed output as well.
  return isUnlocked && progessReach;
}

MissionPassDataPtr MissionPassData::DecodeFromJson(const JSONNode& json) {
  auto pass = std::make_shared<MissionPassData>();
  RecordFields::Read(*pass, json);
  return pass;
}

MissionPassDataPtr MissionPassData::DecodeFromJson(std::string_view jsonStr) {
  JSONNode json;
  if (!RecordJson::ParseText(jsonStr, "MissionPassData", json)) return nullptr;
  return DecodeFromJson(json);
}

JSONNode MissionPassData::EncodeToJson(const MissionPassData* targetData) {
  return targetData ? RecordFields::Write(*targetData) : JSONNode::Object();
}

}  // namespace Data
