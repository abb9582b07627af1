#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "combat/GamePlay/Data/RecordText.h"
#include "engine/json/JSONNode.h"

namespace Data {

// A row naming a weapon's model and the rig part it is attached to.
class WeaponResourceData {
 public:
  int id = -1;
  std::string key;
  std::string modelPath;
  std::string part;

  template <class V>
  void VisitFields(V& v) {
    v("id", id, RecordText::NumberText{});
    v("key", key);
    v("modelPath", modelPath);
    v("part", part);
  }

  // Every field as a JSON string (the id as decimal text, read back as a number).
  KORVANE_RECORD_DECODERS(WeaponResourceData)
  static std::string EncodeToJson(const WeaponResourceData& targetData);
  static Engine::JSONNode EncodeToJsonNode(const WeaponResourceData& targetData);
};

}  // namespace Data
