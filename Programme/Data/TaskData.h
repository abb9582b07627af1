#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Programme/Core/Scripts/GameEnum.h"
#include "Programme/Core/Scripts/ItemData.h"
#include "engine/json/JSONNode.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/Data/RecordJson.h"

namespace Data {

class TaskData;
using TaskDataPtr = std::shared_ptr<TaskData>;

// One task of a mission or mission pass: what is counted, how far, and what claiming gives.
class TaskData {
 public:
  std::string taskID;  // the key the task is filed under; not in the task's JSON
  Game::GameEnum::TaskType taskType = static_cast<Game::GameEnum::TaskType>(0);
  int count = 0;  // the count that completes the task
  std::vector<ItemDataPtr> reward;
  int score = 0;          // mission score granted on claiming
  std::string extraInfo;  // JSON text with task-specific details
  std::string theater;    // "extraInfo" -> "theater", only when "extraInfo" came as an object

  // "extraInfo": kept as text; an object also gives the theater, and text holding an object is
  // written as that object, so the theater travels inside it.
  struct ExtraInfo {
    std::string* theater;
    void Read(const Engine::JSONNode& value, std::string& field) const;
    Engine::JSONNode Write(const std::string& field) const;
  };

  // The rule of a "task" object: tasks by id, each filed under its key.
  static RecordJson::KeyedRecords<TaskData> Keyed(const char* where) {
    return {where, [](TaskData& task, const std::string& key) { task.taskID = key; }};
  }

  template <class V>
  void VisitFields(V& v) {
    v("taskType", taskType);
    v("count", count);
    v("reward", reward, InventoryData::OwnedItems{});
    v("score", score);
    v("extraInfo", extraInfo, ExtraInfo{&theater});
  }

  static TaskDataPtr DecodeFromJson(const Engine::JSONNode& json);
  // Null (with a warning) for malformed text.
  static TaskDataPtr DecodeFromJson(std::string_view jsonStr);
  static TaskDataPtr DecodeFromJson(const std::string& jsonStr) { return DecodeFromJson(std::string_view(jsonStr)); }
  static TaskDataPtr DecodeFromJson(const char* jsonStr) { return DecodeFromJson(std::string_view(jsonStr ? jsonStr : "")); }
  // {"taskType", "count", "reward", "score", "extraInfo"}; an "extraInfo" text holding an object
  // is written as that object, so the theater travels inside it.
  static Engine::JSONNode EncodeToJson(const TaskData* targetData);
  static Engine::JSONNode EncodeToJson(const TaskDataPtr& targetData) { return EncodeToJson(targetData.get()); }
};

}  // namespace Data
