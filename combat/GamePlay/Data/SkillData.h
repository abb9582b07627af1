#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "combat/GamePlay/Data/RecordText.h"
#include "engine/json/JSONNode.h"

namespace Data {

// A row of the skill table.
class SkillData {
 public:
  int id = 0;
  std::string key;
  float attackDetectAngle = 0;
  float attackDetectDistance = 0;
  float skillCD = 0;
  float mpRequirement = 0;
  float mpCost = 0;
  std::string iconPath;
  // One comma-separated text in JSON.
  std::vector<std::string> tagList;

  template <class V>
  void VisitFields(V& v) {
    v("id", id);
    v("key", key);
    v("attackDetectAngle", attackDetectAngle);
    v("attackDetectDistance", attackDetectDistance);
    v("skillCD", skillCD);
    v("mpRequirement", mpRequirement);
    v("mpCost", mpCost);
    v("iconPath", iconPath);
    v("tagList", tagList, RecordText::Cell{});
  }

  // Every field under its name (absent keys read 0 or no text); "tagList" split at ",".
  KORVANE_RECORD_DECODERS(SkillData)
  static std::string EncodeToJson(const SkillData& targetData);
  static Engine::JSONNode EncodeToJsonNode(const SkillData& targetData);
};

}  // namespace Data
