#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "combat/GamePlay/Data/RecordText.h"
#include "engine/json/JSONNode.h"

namespace Data {

// A row of the battlefield table: the scene a stage is fought on and its object template.
class BattlefieldData {
 public:
  int id = 0;
  std::string key;
  std::string resourcePath;
  std::string loadSceneName;
  std::string loadVolumeProfilePath;

  template <class V>
  void VisitFields(V& v) {
    v("id", id);
    v("key", key);
    v("resourcePath", resourcePath);
    v("loadSceneName", loadSceneName);
    v("loadVolumeProfilePath", loadVolumeProfilePath);
  }

  // Keyed by field name; a missing key keeps the field's default.
  KORVANE_RECORD_DECODERS(BattlefieldData)
  static std::string EncodeToJson(const BattlefieldData& targetData);
  static Engine::JSONNode EncodeToJsonNode(const BattlefieldData& targetData);
};

}  // namespace Data
