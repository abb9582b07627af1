#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Programme/Data/TaskRecordData.h"
#include "combat/Core/Scripts/OrderedDictionary.h"
#include "engine/json/JSONNode.h"
#include "Programme/Data/RecordJson.h"
#include "combat/GamePlay/Data/RecordFields.h"

namespace Data {

class MissionData;
class MissionRecordData;
using MissionRecordDataPtr = std::shared_ptr<MissionRecordData>;

// The player's progress in one mission or mission pass. The server owns it: claims and record
// requests replace the whole record.
class MissionRecordData {
 public:
  std::string id;  // the mission or pass id, from the key the record is filed under
  int startTime = 0;
  int endTime = 0;
  Game::OrderedDictionary<std::string, TaskRecordDataPtr> taskRecordDict;
  int totalScore = 0;
  std::vector<std::string> claimedReward;  // score reward (or pass level reward) ids
  std::vector<int> missionPassClassList;   // owned pass classes (MissionPassClass values)

  // "summary": {"score", "claimedReward"}.
  struct Summary {
    MissionRecordData* record;
    void Read(const Engine::JSONNode& value, int&) const;
    Engine::JSONNode Write(const int&) const;
  };
  // "class": left out when empty.
  struct Classes {
    void Read(const Engine::JSONNode& value, std::vector<int>& field) const { RecordFields::ReadValue(value, field); }
    Engine::JSONNode Write(const std::vector<int>& field) const {
      return field.empty() ? Engine::JSONNode() : RecordFields::WriteValue(field);
    }
  };

  template <class V>
  void VisitFields(V& v) {
    v("startTime", startTime);
    v("endTime", endTime);
    v("task", taskRecordDict,
      RecordJson::KeyedRecords<TaskRecordData>{"MissionRecordData task",
                                               [](TaskRecordData& task, const std::string& key) { task.id = key; }});
    v("summary", totalScore, Summary{this});
    v("class", missionPassClassList, Classes{});
  }

  bool IsRewardClaimed(std::string_view rewardID) const;
  bool OwnsPassClass(int classID) const;

  // Some task can be claimed.
  bool HaveAnyCanClaimTask() const;
  // Some unclaimed score reward is within the total score.
  bool HaveCanClaimScoreReward(const MissionData& missionData) const;
  // The top score is not reached yet, or some score reward is still unclaimed. A mission
  // without score rewards has nothing to cap its tasks, so it counts as not reached.
  bool MaxScoreNotReached(const MissionData& missionData) const;

  static MissionRecordDataPtr DecodeFromJson(const Engine::JSONNode& json);
  // Null (with a warning) for malformed text.
  static MissionRecordDataPtr DecodeFromJson(std::string_view jsonStr);
  static MissionRecordDataPtr DecodeFromJson(const std::string& jsonStr) {
    return DecodeFromJson(std::string_view(jsonStr));
  }
  static MissionRecordDataPtr DecodeFromJson(const char* jsonStr) {
    return DecodeFromJson(std::string_view(jsonStr ? jsonStr : ""));
  }
  // "startTime", "endTime", "task", "summary" {"score", "claimedReward"}, and "class" when the
  // record owns pass classes.
  static Engine::JSONNode EncodeToJson(const MissionRecordData* targetData);
  static Engine::JSONNode EncodeToJson(const MissionRecordDataPtr& targetData) { return EncodeToJson(targetData.get()); }
};

}  // namespace Data
