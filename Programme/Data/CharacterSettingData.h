#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Programme/Core/Scripts/ItemData.h"
#include "Programme/Data/BreakInfoData.h"
#include "engine/json/JSONNode.h"
#include "Programme/Data/GrowthSettings.h"

namespace Data {

class CharacterResourceData;
class CharacterSettingData;
using CharacterSettingDataPtr = std::shared_ptr<CharacterSettingData>;

// The server's growth settings of one character: grade-up costs by grade and the bonuses and
// limit-break items of each break level.
class CharacterSettingData {
 public:
  using CharacterGradeUpInfo = GradeUpInfoData;

  class CharacterBreakLevelInfo : public BreakInfoData {
   public:
    std::vector<ItemDataPtr> requireItemList;  // limit-break items needed at this level

    // Nothing required, or every required item held among the signed-in player's
    // limit-break items in at least the required quantity.
    bool HasBreakLevelMaterial() const;
    // An element without members is a level with no bonus, buff or cost.
    template <class V>
    void VisitFields(V& v) {
      v("hp", hp);
      v("atk", atk);
      v("def", def);
      v("cost", requireItemList, SettingJson::RequiredItems{});
      v("buffKey", buffKey);
    }
  };

  int id = 0;
  std::string nameKey;
  bool expose = false;                                  // shown in the character roster
  std::vector<CharacterGradeUpInfo> gradeUpInfo;        // by current grade
  std::vector<CharacterBreakLevelInfo> breakLevelInfo;  // by break level

  template <class V>
  void VisitFields(V& v) {
    v("id", id);
    v("nameKey", nameKey);
    v("expose", expose);
    v("gradeUpInfo", gradeUpInfo);
    v("breakLevelInfo", breakLevelInfo);
  }

  // The character's resource row, looked up once found.
  std::shared_ptr<CharacterResourceData> ResourceData() const;

  // Grade-up entries beyond the game settings' character grade cap are ignored.
  static CharacterSettingDataPtr DecodeFromJson(const Engine::JSONNode& json);
  static CharacterSettingDataPtr DecodeFromJson(const Engine::JSONNode& json, int gradeClamp);
  // Null (with a warning) for malformed text.
  static CharacterSettingDataPtr DecodeFromJson(std::string_view jsonStr);
  static CharacterSettingDataPtr DecodeFromJson(const std::string& jsonStr) {
    return DecodeFromJson(std::string_view(jsonStr));
  }
  static CharacterSettingDataPtr DecodeFromJson(const char* jsonStr) {
    return DecodeFromJson(std::string_view(jsonStr ? jsonStr : ""));
  }
  static Engine::JSONNode EncodeToJson(const CharacterSettingData* targetData);
  static Engine::JSONNode EncodeToJson(const CharacterSettingDataPtr& targetData) {
    return EncodeToJson(targetData.get());
  }

 private:
  mutable std::shared_ptr<CharacterResourceData> characterResourceData;
};

}  // namespace Data
