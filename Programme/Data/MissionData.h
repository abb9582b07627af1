#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "Programme/Data/MissionScoreRewardData.h"
#include "Programme/Data/TaskData.h"
#include "combat/Core/Scripts/OrderedDictionary.h"
#include "engine/json/JSONNode.h"

namespace Data {

class MissionData;
using MissionDataPtr = std::shared_ptr<MissionData>;

// A group of tasks the server runs for a period, with the score rewards its accumulated score
// unlocks. The player's progress is the mission record of the same id.
class MissionData {
 public:
  static constexpr std::string_view Daily = "Daily";
  static constexpr std::string_view Weekly = "Weekly";
  static constexpr std::string_view Achievement = "Achievement";
  static constexpr std::string_view Home = "Home";

  std::string id;
  std::string nameKey;
  std::string firstDate;
  std::string lastDate;
  int startTime = 0;
  int endTime = 0;
  Game::OrderedDictionary<std::string, MissionScoreRewardDataPtr> scoreRewardDict;  // "reward"
  Game::OrderedDictionary<std::string, TaskDataPtr> taskDict;                        // "task"

  template <class V>
  void VisitFields(V& v) {
    v("id", id);
    v("nameKey", nameKey);
    v("firstDate", firstDate);
    v("lastDate", lastDate);
    v("startTime", startTime);
    v("endTime", endTime);
    v("reward", scoreRewardDict, RecordJson::KeyedRecords<MissionScoreRewardData>{"MissionData reward"});
    v("task", taskDict, TaskData::Keyed("MissionData task"));
  }

  // The localized name.
  std::string GetName() const;

  static MissionDataPtr DecodeFromJson(const Engine::JSONNode& json);
  // Null (with a warning) for malformed text.
  static MissionDataPtr DecodeFromJson(std::string_view jsonStr);
  static MissionDataPtr DecodeFromJson(const std::string& jsonStr) { return DecodeFromJson(std::string_view(jsonStr)); }
  static MissionDataPtr DecodeFromJson(const char* jsonStr) { return DecodeFromJson(std::string_view(jsonStr ? jsonStr : "")); }
  static Engine::JSONNode EncodeToJson(const MissionData* targetData);
  static Engine::JSONNode EncodeToJson(const MissionDataPtr& targetData) { return EncodeToJson(targetData.get()); }
};

}  // namespace Data
