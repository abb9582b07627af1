#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/JSONNode.h"
#include "combat/GamePlay/Data/RecordFields.h"

namespace Data {

class TheaterClearRecordData;
using TheaterClearRecordDataPtr = std::shared_ptr<TheaterClearRecordData>;

// The player's battle record of one theater. A record without "completedCount" is a cleared
// one (count 1); 0 keeps it among the uncleared records.
class TheaterClearRecordData {
 public:
  std::vector<std::string> ratingRecord;  // ids of the rating goals achieved
  int count = 0;
  int completedCount = 1;
  float bestTime = 0.0f;
  int bestScore = 0;
  int bestProgress = 0;

  template <class V>
  void VisitFields(V& v) {
    v("ratingRecord", ratingRecord);
    v("count", count);
    v("completedCount", completedCount, RecordFields::KeepWhenAbsent{});
    v("bestTime", bestTime);
    v("bestScore", bestScore);
    v("bestProgress", bestProgress);
  }

  static TheaterClearRecordDataPtr DecodeFromJson(const Engine::JSONNode& json);
  // Null (with a warning) for malformed text.
  static TheaterClearRecordDataPtr DecodeFromJson(std::string_view jsonStr);
  static TheaterClearRecordDataPtr DecodeFromJson(const std::string& jsonStr) {
    return DecodeFromJson(std::string_view(jsonStr));
  }
  static TheaterClearRecordDataPtr DecodeFromJson(const char* jsonStr) {
    return DecodeFromJson(std::string_view(jsonStr ? jsonStr : ""));
  }
  static Engine::JSONNode EncodeToJson(const TheaterClearRecordData* targetData);
  static Engine::JSONNode EncodeToJson(const TheaterClearRecordDataPtr& targetData) {
    return EncodeToJson(targetData.get());
  }
};

}  // namespace Data
