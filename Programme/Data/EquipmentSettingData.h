#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Programme/Core/Scripts/GameEnum.h"
#include "Programme/Core/Scripts/ItemData.h"
#include "Programme/Data/BreakInfoData.h"
#include "Programme/Data/GrowthSettings.h"
#include "Programme/Data/SubAttributePoolInfoData.h"
#include "engine/json/JSONNode.h"

namespace Data {

class EquipmentSettingData;
using EquipmentSettingDataPtr = std::shared_ptr<EquipmentSettingData>;

// The server's settings of one equipment kind: slot type, base stats, level-up material,
// grade-up costs, break-level bonuses, the sub-attribute pool and the base attribute buffs.
class EquipmentSettingData {
 public:
  using GradeUpInfo = GradeUpInfoData;

  class BreakLevelInfo : public BreakInfoData {
   public:
    // An element without members is a level with no bonus.
    template <class V>
    void VisitFields(V& v) {
      v("buffKey", buffKey);
      v("hp", hp);
      v("atk", atk);
      v("def", def);
    }
  };

  class SubAttributePoolInfo : public SubAttributePoolInfoData {
   public:
    template <class V>
    void VisitFields(V& v) {
      v("index", index);
      v("buffKey", buffKey);
      v("min", min);
      v("max", max);
    }
  };

  int id = 0;
  std::string key;
  std::string nameKey;
  Game::GameEnum::EquipmentType equipmentType = Game::GameEnum::EquipmentType::UNDEFINED;
  int baseHP = 0;
  int baseATK = 0;
  std::string levelUpMaterial;                 // item id of the level-up material
  std::vector<GradeUpInfo> gradeUpInfo;        // by current grade
  std::vector<BreakLevelInfo> breakLevelInfo;  // by break level
  std::string largeViewPath;
  std::string iconPath;
  std::vector<SubAttributePoolInfo> subAttributeInfo;
  // Buffs unlocked by display tier: the first from tier 3, the second from tier 5.
  std::vector<std::string> baseAttributeKeys;

  template <class V>
  void VisitFields(V& v) {
    v("id", id);
    v("key", key);
    v("nameKey", nameKey);
    v("type", equipmentType);
    v("baseHP", baseHP);
    v("baseATK", baseATK);
    v("levelUpMaterial", levelUpMaterial);
    v("gradeUpInfo", gradeUpInfo);
    v("breakLevelInfo", breakLevelInfo);
    v("largeViewPath", largeViewPath);
    v("iconPath", iconPath);
    v("subAttributePoolInfo", subAttributeInfo);
    v("baseAttributeList", baseAttributeKeys);
  }

  // Grade-up entries beyond the game settings' equipment grade cap are ignored.
  static EquipmentSettingDataPtr DecodeFromJson(const Engine::JSONNode& json);
  static EquipmentSettingDataPtr DecodeFromJson(const Engine::JSONNode& json, int gradeClamp);
  // Null (with a warning) for malformed text.
  static EquipmentSettingDataPtr DecodeFromJson(std::string_view jsonStr);
  static EquipmentSettingDataPtr DecodeFromJson(const std::string& jsonStr) {
    return DecodeFromJson(std::string_view(jsonStr));
  }
  static EquipmentSettingDataPtr DecodeFromJson(const char* jsonStr) {
    return DecodeFromJson(std::string_view(jsonStr ? jsonStr : ""));
  }
  static Engine::JSONNode EncodeToJson(const EquipmentSettingData* targetData);
  static Engine::JSONNode EncodeToJson(const EquipmentSettingDataPtr& targetData) {
    return EncodeToJson(targetData.get());
  }
};

}  // namespace Data
