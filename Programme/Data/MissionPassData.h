#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Programme/Core/Scripts/ItemData.h"
#include "Programme/Data/MissionPassLevelRewardData.h"
#include "Programme/Data/TaskData.h"
#include "combat/Core/Scripts/OrderedDictionary.h"
#include "engine/json/JSONNode.h"
#include "Programme/Data/RecordJson.h"

namespace Data {

class MissionRecordData;
class MissionPassData;
using MissionPassDataPtr = std::shared_ptr<MissionPassData>;

// One mission pass season: its tasks, the score per pass level and the level rewards of each
// pass class. The player's progress is the mission record of the same id.
class MissionPassData {
 public:
  std::string id;
  std::string firstDate;
  std::string lastDate;
  int startTime = 0;
  int endTime = 0;
  int levelScore = 0;  // score per pass level
  ItemDataPtr levelUpGem;
  ItemDataPtr vipGem;
  ItemDataPtr vvipGem;
  Game::OrderedDictionary<std::string, MissionPassLevelRewardDataPtr> rewardDict;  // "reward"
  Game::OrderedDictionary<std::string, TaskDataPtr> taskDict;                      // "task"
  std::string bannerURL;

  template <class V>
  void VisitFields(V& v) {
    v("id", id);
    v("firstDate", firstDate);
    v("lastDate", lastDate);
    v("startTime", startTime);
    v("endTime", endTime);
    v("levelScore", levelScore);
    v("levelUpGem", levelUpGem, RecordJson::RecordOrText{});
    v("vipGem", vipGem, RecordJson::RecordOrText{});
    v("vvipGem", vvipGem, RecordJson::RecordOrText{});
    v("reward", rewardDict,
      RecordJson::KeyedRecords<MissionPassLevelRewardData>{
          "MissionPassData reward", [](MissionPassLevelRewardData& reward, const std::string& key) { reward.SetId(key); }});
    v("task", taskDict, TaskData::Keyed("MissionPassData task"));
    v("bannerURL", bannerURL);
  }

  // The largest level among the level rewards; 0 without any.
  int GetMaxLevel() const;
  // The level reached with `totalScore` and the points towards the next one. A season without
  // a positive score per level has no levels: level 0 and score 0.
  void GetLevelAndScore(int totalScore, int& level, int& score) const;
  // Level -> that level's rewards, each list in the order of the rewards.
  std::map<int, std::vector<MissionPassLevelRewardDataPtr>> GetLevelToRewardDataDict() const;
  // The levels whose rewards the pass screen features.
  static std::vector<int> GetHighlightRewardList() { return {10, 20, 30, 40, 50}; }

  // Some level reward is reached, of an owned class and not yet claimed. False without a record.
  static bool HaveAnyCanClaim(const MissionPassData& passData, const MissionRecordData* recordData);
  // Whether the reward's class is owned and its level reached (claimed or not); all outputs false
  // when the season has no such reward or there is no record.
  static bool RewardCanClaim(const MissionPassData& passData, std::string_view rewardID,
                             const MissionRecordData* recordData, bool& progessReach, bool& isUnlocked, bool& claimed);

  static MissionPassDataPtr DecodeFromJson(const Engine::JSONNode& json);
  // Null (with a warning) for malformed text.
  static MissionPassDataPtr DecodeFromJson(std::string_view jsonStr);
  static MissionPassDataPtr DecodeFromJson(const std::string& jsonStr) { return DecodeFromJson(std::string_view(jsonStr)); }
  static MissionPassDataPtr DecodeFromJson(const char* jsonStr) {
    return DecodeFromJson(std::string_view(jsonStr ? jsonStr : ""));
  }
  static Engine::JSONNode EncodeToJson(const MissionPassData* targetData);
  static Engine::JSONNode EncodeToJson(const MissionPassDataPtr& targetData) { return EncodeToJson(targetData.get()); }
};

}  // namespace Data
