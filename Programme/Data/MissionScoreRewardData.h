#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Programme/Core/Scripts/ItemData.h"
#include "engine/json/JSONNode.h"
#include "Programme/Data/InventoryData.h"

namespace Data {

class MissionScoreRewardData;
using MissionScoreRewardDataPtr = std::shared_ptr<MissionScoreRewardData>;

// A reward that a mission's accumulated score unlocks.
class MissionScoreRewardData {
 public:
  int score = 0;  // the mission score that unlocks it
  std::vector<ItemDataPtr> itemList;

  template <class V>
  void VisitFields(V& v) {
    v("score", score);
    v("item", itemList, InventoryData::OwnedItems{});
  }

  static MissionScoreRewardDataPtr DecodeFromJson(const Engine::JSONNode& json);
  // Null (with a warning) for malformed text.
  static MissionScoreRewardDataPtr DecodeFromJson(std::string_view jsonStr);
  static MissionScoreRewardDataPtr DecodeFromJson(const std::string& jsonStr) {
    return DecodeFromJson(std::string_view(jsonStr));
  }
  static MissionScoreRewardDataPtr DecodeFromJson(const char* jsonStr) {
    return DecodeFromJson(std::string_view(jsonStr ? jsonStr : ""));
  }
  // {"score", "item"}.
  static Engine::JSONNode EncodeToJson(const MissionScoreRewardData* targetData);
  static Engine::JSONNode EncodeToJson(const MissionScoreRewardDataPtr& targetData) {
    return EncodeToJson(targetData.get());
  }
};

}  // namespace Data
