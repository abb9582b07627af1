#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "combat/GamePlay/Data/RecordText.h"
#include "engine/json/JSONNode.h"

namespace Data {

// A row naming a character's art assets.
class CharacterResourceData {
 public:
  int id = -1;
  std::string key;
  std::string iconPath;
  std::string soulCrystalPath;
  std::string preview3dPath;
  std::string largeViewPath;

  template <class V>
  void VisitFields(V& v) {
    v("id", id, RecordText::NumberText{});
    v("key", key);
    v("iconPath", iconPath);
    v("soulCrystalPath", soulCrystalPath);
    v("preview3dPath", preview3dPath);
    v("largeViewPath", largeViewPath);
  }

  // Every field as a JSON string (the id as decimal text, read back as a number).
  KORVANE_RECORD_DECODERS(CharacterResourceData)
  static std::string EncodeToJson(const CharacterResourceData& targetData);
  static Engine::JSONNode EncodeToJsonNode(const CharacterResourceData& targetData);
};

}  // namespace Data
