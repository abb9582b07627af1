#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Programme/Core/Scripts/ItemData.h"
#include "engine/json/JSONNode.h"

namespace Data {

class GameSettingData;
using GameSettingDataPtr = std::shared_ptr<GameSettingData>;

// The server's economy and progression numbers, sent with every sign-in. Every key the
// "setting" object lacks reads as 0 or an empty list; only the three display flags, which
// the payload's "dynamicSetting" overrides, keep their defaults.
class GameSettingData {
 public:
  std::vector<std::vector<ItemDataPtr>> newUserLoginBonus;  // one list of rewards per login day
  std::map<std::string, std::vector<ItemDataPtr>> monthPassItemDict;
  std::map<std::string, std::vector<ItemDataPtr>> foreverPassItemDict;
  std::map<std::string, int> reinforceStoneExp;
  std::map<std::string, int> characterExp;
  std::vector<int> equipmentLevelExpTable;
  std::vector<int> characterLevelExpTable;
  std::vector<int> characterLevelUpCurrencyTable;  // gold cost, by current level
  std::vector<int> equipmentLevelClamp;            // maximum level, by rarity
  std::vector<int> characterLevelClamp;            // maximum level, by grade
  std::vector<int> equipmentLevelUpTableMaterial;
  std::vector<int> equipmentLevelUpTableCurrency;
  std::vector<int> equipmentAwakeCost_Gold;
  int characterGradeClamp = 0;
  int equipmentGradeClamp = 0;
  float equipmentAwakeReturn_Mat = 0.0f;
  float equipmentAwakeReturn_Gold = 0.0f;
  float characterGrowStatus_HP = 0.0f;
  float characterGrowStatus_ATK = 0.0f;
  float characterGrowStatus_DEF = 0.0f;
  float equipmentGrowStatus_HP = 0.0f;
  float equipmentGrowStatus_ATK = 0.0f;
  float equipmentGrowStatus_DEF = 0.0f;
  int characterLimitBreakItemConvertRate = 0;  // limit-break items for a duplicate character
  std::vector<int> userRankExpTable;
  std::vector<int> userRankStaminaTable;
  int staminaRecoverSecond = 0;
  int staminaOverflowLimit = 0;
  std::vector<int> staminaRecoverGemCost;  // by recoveries already bought today
  int staminaRecoverStoneCost = 0;
  int staminaRecoverItemValue = 0;
  int staminaAdRecoverCount = 0;
  int reviveGemCost = 0;
  int reviveStoneCost = 0;
  int reviveCount_Gem = 0;
  int reviveCount_Ad = 0;
  // The default rating goals of theaters as sent (an object); the theater records read it.
  Engine::JSONNode theaterDefaultRating = Engine::JSONNode::Object();
  int dailyMissionCount = 0;
  float dailyMission_BattleTimeCount = 0.0f;
  float dailyMission_Factor_Time = 0.0f;
  float dailyMission_Factor_DieCount = 0.0f;
  float dailyMission_Factor_MaxDamage = 0.0f;
  float dailyMission_Factor_BonusAction = 0.0f;
  std::vector<int> dailyMission_GradeTable;
  std::vector<int> equipmentAshConvertRate;  // by rarity - 1
  float equipmentSellReturnExp = 0.0f;
  int watchAdGetStoneDayCount = 0;
  int tutorialCharacterLv = 0;
  std::vector<int> tutorialStage;
  int teamSkillTreeResetCost_Stone = 0;
  bool showAnnouncement = true;
  bool enableCharacterDialogue = false;
  bool enableTeamSkillTree = false;

  // The settings' three grow factors of one kind, as the object {"hp", "atk", "def"}.
  struct GrowStatus {
    float* hp;
    float* atk;
    float* def;
    void Read(const Engine::JSONNode& value, float&) const;
    Engine::JSONNode Write(const float&) const;
  };
  // The "theaterDefaultRating" object as sent (anything else an empty object), copied.
  struct ObjectCopy {
    void Read(const Engine::JSONNode& value, Engine::JSONNode& field) const { field = value.AsObject().Clone(); }
    Engine::JSONNode Write(const Engine::JSONNode& field) const { return field.AsObject().Clone(); }
  };

  // The "setting" object (the display flags are not part of it).
  template <class V>
  void VisitFields(V& v) {
    v("newUserLoginBonus", newUserLoginBonus);
    v("monthPassItem", monthPassItemDict);
    v("foreverPassItem", foreverPassItemDict);
    v("reinforceStoneExp", reinforceStoneExp);
    v("characterExp", characterExp);
    v("equipmentLevelExpTable", equipmentLevelExpTable);
    v("characterLevelExpTable", characterLevelExpTable);
    v("characterLevelUpCurrencyTable", characterLevelUpCurrencyTable);
    v("equipmentLevelClamp", equipmentLevelClamp);
    v("characterLevelClamp", characterLevelClamp);
    v("equipmentLevelUpTableMaterial", equipmentLevelUpTableMaterial);
    v("equipmentLevelUpTableCurrency", equipmentLevelUpTableCurrency);
    v("equipmentAwakeCost_Gold", equipmentAwakeCost_Gold);
    v("characterGradeClamp", characterGradeClamp);
    v("equipmentGradeClamp", equipmentGradeClamp);
    v("equipmentAwakeReturn_Mat", equipmentAwakeReturn_Mat);
    v("equipmentAwakeReturn_Gold", equipmentAwakeReturn_Gold);
    v("characterGrowStatus", characterGrowStatus_HP,
      GrowStatus{&characterGrowStatus_HP, &characterGrowStatus_ATK, &characterGrowStatus_DEF});
    v("equipmentGrowStatus", equipmentGrowStatus_HP,
      GrowStatus{&equipmentGrowStatus_HP, &equipmentGrowStatus_ATK, &equipmentGrowStatus_DEF});
    v("characterLimitBreakItemConvertRate", characterLimitBreakItemConvertRate);
    v("userRankExpTable", userRankExpTable);
    v("userRankStaminaTable", userRankStaminaTable);
    v("staminaRecoverSecond", staminaRecoverSecond);
    v("staminaOverflowLimit", staminaOverflowLimit);
    v("staminaRecoverGemCost", staminaRecoverGemCost);
    v("staminaRecoverStoneCost", staminaRecoverStoneCost);
    v("staminaRecoverItemValue", staminaRecoverItemValue);
    v("staminaAdRecoverCount", staminaAdRecoverCount);
    v("reviveGemCost", reviveGemCost);
    v("reviveStoneCost", reviveStoneCost);
    v("reviveCount_Gem", reviveCount_Gem);
    v("reviveCount_Ad", reviveCount_Ad);
    v("theaterDefaultRating", theaterDefaultRating, ObjectCopy{});
    v("daily_dailyMissionCount", dailyMissionCount);
    v("dailyMission_BattleTimeCount", dailyMission_BattleTimeCount);
    v("dailyMission_Factor_Time", dailyMission_Factor_Time);
    v("dailyMission_Factor_DieCount", dailyMission_Factor_DieCount);
    v("dailyMission_Factor_MaxDamage", dailyMission_Factor_MaxDamage);
    v("dailyMission_Factor_BonusAction", dailyMission_Factor_BonusAction);
    v("dailyMission_GradeTable", dailyMission_GradeTable);
    v("equipmentAshConvertRate", equipmentAshConvertRate);
    v("equipmentSellReturnExp", equipmentSellReturnExp);
    v("watchAdGetStoneDayCount", watchAdGetStoneDayCount);
    v("tutorialCharacterLv", tutorialCharacterLv);
    v("tutorialStage", tutorialStage);
    v("teamSkillTreeResetCost_Stone", teamSkillTreeResetCost_Stone);
  }

  // The cap of equipment of a rarity; 0 outside the table.
  int GetEquipmentLevelClamp(int grade) const;
  // The cap of a grade, never above the signed-in player's rank; 0 outside the table.
  int GetCharacterLevelClamp(int grade) const;
  int GetCharacterLevelClamp(int grade, int rank) const;

  static GameSettingDataPtr DecodeFromJson(const Engine::JSONNode& json);
  // Null (with a warning) for malformed text.
  static GameSettingDataPtr DecodeFromJson(std::string_view jsonStr);
  static GameSettingDataPtr DecodeFromJson(const std::string& jsonStr) {
    return DecodeFromJson(std::string_view(jsonStr));
  }
  static GameSettingDataPtr DecodeFromJson(const char* jsonStr) {
    return DecodeFromJson(std::string_view(jsonStr ? jsonStr : ""));
  }
  // The "setting" object the reader reads back (the display flags are not part of it).
  static Engine::JSONNode EncodeToJson(const GameSettingData* targetData);
  static Engine::JSONNode EncodeToJson(const GameSettingDataPtr& targetData) { return EncodeToJson(targetData.get()); }
};

}  // namespace Data
