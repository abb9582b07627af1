#pragma once
#include <memory>
#include <string_view>

#include "engine/json/JSONNode.h"

namespace Data {

class DailyMissionRecord;
using DailyMissionRecordPtr = std::shared_ptr<DailyMissionRecord>;

// The last daily-mission score and grade of a theater. -1 means no result yet; a record read
// from JSON takes its values from there (0 when a key is missing).
class DailyMissionRecord {
 public:
  int score = -1;
  int grade = -1;

  template <class V>
  void VisitFields(V& v) {
    v("lastDailyScore", score);
    v("lastDailyGrade", grade);
  }

  DailyMissionRecord() = default;
  DailyMissionRecord(int score, int grade) : score(score), grade(grade) {}

  bool IsAvailable() const { return score != -1 && grade != -1; }

  static DailyMissionRecordPtr DecodeFromJson(const Engine::JSONNode& json);
  // Null (with a warning) for malformed text.
  static DailyMissionRecordPtr DecodeFromJson(std::string_view jsonStr);
  static DailyMissionRecordPtr DecodeFromJson(const std::string& jsonStr) {
    return DecodeFromJson(std::string_view(jsonStr));
  }
  static DailyMissionRecordPtr DecodeFromJson(const char* jsonStr) {
    return DecodeFromJson(std::string_view(jsonStr ? jsonStr : ""));
  }
  static Engine::JSONNode EncodeToJson(const DailyMissionRecord* targetData);
  static Engine::JSONNode EncodeToJson(const DailyMissionRecordPtr& targetData) {
    return EncodeToJson(targetData.get());
  }
};

}  // namespace Data
