#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Programme/Core/Scripts/ItemData.h"
#include "engine/json/JSONNode.h"

namespace Data {

class MissionPassLevelRewardData;
using MissionPassLevelRewardDataPtr = std::shared_ptr<MissionPassLevelRewardData>;

// The reward of one pass level for one pass class.
class MissionPassLevelRewardData {
 public:
  int lv = 0;
  int classID = 0;  // MissionPassClass: Basic 0, VIP 1, VVIP 2 ("class")
  std::vector<ItemDataPtr> itemList;

  template <class V>
  void VisitFields(V& v) {
    v("lv", lv);
    v("class", classID);
    v("item", itemList);
  }

  // The reward id, from the key it is filed under; not in the JSON.
  const std::string& id() const { return id_; }
  void SetId(std::string value) { id_ = std::move(value); }

  // levelScore x lv, held within the int range.
  int GetRequiredScore(int levelScore) const;

  // The items are read as plain items.
  static MissionPassLevelRewardDataPtr DecodeFromJson(const Engine::JSONNode& json);
  // Null (with a warning) for malformed text.
  static MissionPassLevelRewardDataPtr DecodeFromJson(std::string_view jsonStr);
  static MissionPassLevelRewardDataPtr DecodeFromJson(const std::string& jsonStr) {
    return DecodeFromJson(std::string_view(jsonStr));
  }
  static MissionPassLevelRewardDataPtr DecodeFromJson(const char* jsonStr) {
    return DecodeFromJson(std::string_view(jsonStr ? jsonStr : ""));
  }
  // {"lv", "class", "item"}.
  static Engine::JSONNode EncodeToJson(const MissionPassLevelRewardData* targetData);
  static Engine::JSONNode EncodeToJson(const MissionPassLevelRewardDataPtr& targetData) {
    return EncodeToJson(targetData.get());
  }

 private:
  std::string id_;
};

}  // namespace Data
