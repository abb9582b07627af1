#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "combat/GamePlay/Data/RecordText.h"
#include "engine/json/JSONNode.h"

namespace Data {

// A row of the table of abilities a player may pick during a run.
class RuntimeAbilityData {
 public:
  int id = 0;
  std::string key;
  // Designer's name.
  std::string name;
  // JSON "tag", one comma-separated text.
  std::vector<std::string> tagList;
  // The buff the ability grants.
  std::string buffKey;
  int rarity = 0;
  // Id of the ability that must be held first.
  int prerequisite = 0;
  int restrictCharacterID = 0;
  // Only in these stages (comma-separated ids).
  std::vector<int> restrictStageID;
  // Weight in a pick.
  float probability = 0;
  std::string iconPath;

  template <class V>
  void VisitFields(V& v) {
    v("id", id);
    v("key", key);
    v("name", name);
    v("tag", tagList, RecordText::Cell{});
    v("buffKey", buffKey);
    v("rarity", rarity);
    v("prerequisite", prerequisite);
    v("restrictCharacterID", restrictCharacterID);
    v("restrictStageID", restrictStageID, RecordText::Cell{});
    v("probability", probability);
    v("iconPath", iconPath);
  }

  // "RuntimeAbility/" and the key.
  std::string NameKey() const { return "RuntimeAbility/" + key; }

  KORVANE_RECORD_DECODERS(RuntimeAbilityData)
  static std::string EncodeToJson(const RuntimeAbilityData& targetData);
  static Engine::JSONNode EncodeToJsonNode(const RuntimeAbilityData& targetData);
};

}  // namespace Data
