#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "Programme/Core/Scripts/GameEnum.h"
#include "engine/json/JSONNode.h"

namespace Data {

class TaskRecordData;
using TaskRecordDataPtr = std::shared_ptr<TaskRecordData>;

// The player's progress in one task, as the server counts it.
class TaskRecordData {
 public:
  std::string id;  // the key the record is filed under
  bool canClaim = false;
  bool claimed = false;
  int count = 0;
  int progress = 0;
  Game::GameEnum::TaskType taskType = static_cast<Game::GameEnum::TaskType>(0);

  template <class V>
  void VisitFields(V& v) {
    v("id", id);
    v("canClaim", canClaim);
    v("claimed", claimed);
    v("count", count);
    v("progress", progress);
    v("taskType", taskType);
  }

  // Completed and not yet claimed.
  bool HaveCanClaimTask() const { return canClaim && !claimed; }

  static TaskRecordDataPtr DecodeFromJson(const Engine::JSONNode& json);
  // Null (with a warning) for malformed text.
  static TaskRecordDataPtr DecodeFromJson(std::string_view jsonStr);
  static TaskRecordDataPtr DecodeFromJson(const std::string& jsonStr) { return DecodeFromJson(std::string_view(jsonStr)); }
  static TaskRecordDataPtr DecodeFromJson(const char* jsonStr) {
    return DecodeFromJson(std::string_view(jsonStr ? jsonStr : ""));
  }
  // {"id", "canClaim", "claimed", "count", "progress", "taskType"}.
  static Engine::JSONNode EncodeToJson(const TaskRecordData* targetData);
  static Engine::JSONNode EncodeToJson(const TaskRecordDataPtr& targetData) { return EncodeToJson(targetData.get()); }
};

}  // namespace Data
