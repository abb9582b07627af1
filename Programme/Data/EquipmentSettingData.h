#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Programme/Core/Scripts/GameEnum.h"
#include "Programme/Core/Scripts/ItemData.h"
#include "Programme/Data/BreakInfoData.h"
#include "Programme/Data/SubAttributePoolInfoData.h"
#include "engine/json/JSONNode.h"

namespace Data {

class EquipmentSettingData;
using EquipmentSettingDataPtr = std::shared_ptr<EquipmentSettingData>;

// The server's settings of one equipment kind: slot type, base stats, level-up material,
// grade-up costs, break-level bonuses, the sub-attribute pool and the base attribute buffs.
class EquipmentSettingData {
 public:
  // The items a grade-up from one grade consumes.
  class GradeUpInfo {
   public:
    std::vector<ItemDataPtr> requireItemList;

    // The quantity of the first gold item; 0 without one.
    int GetGoldCost() const;
    // An object of item id to quantity.
    static GradeUpInfo DecodeFromJson(const Engine::JSONNode& json);
    static Engine::JSONNode EncodeToJson(const GradeUpInfo& targetData);
  };

  class BreakLevelInfo : public BreakInfoData {
   public:
    // An element without members is a level with no bonus.
    static BreakLevelInfo DecodeFromJson(const Engine::JSONNode& json);
    static Engine::JSONNode EncodeToJson(const BreakLevelInfo& targetData);
  };

  class SubAttributePoolInfo : public SubAttributePoolInfoData {
   public:
    static SubAttributePoolInfo DecodeFromJson(const Engine::JSONNode& json);
    static Engine::JSONNode EncodeToJson(const SubAttributePoolInfo& targetData);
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

namespace SettingJson {

// An object of item id to quantity as items (type and sub id from the id, rarity 1), and back.
std::vector<ItemDataPtr> ReadRequiredItems(const Engine::JSONNode& object);
Engine::JSONNode WriteRequiredItems(const std::vector<ItemDataPtr>& items);
// The first gold item's quantity; 0 without one.
int GoldCost(const std::vector<ItemDataPtr>& items);

}  // namespace SettingJson

}  // namespace Data
