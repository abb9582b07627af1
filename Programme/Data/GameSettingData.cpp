#include "Programme/Data/GameSettingData.h"

#include <algorithm>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/Scripts/JsonExtension.h"
#include "Programme/Data/AccountSource.h"
#include "Programme/Data/RecordJson.h"

namespace Data {

using Engine::JSONNode;
using RavikCommon::JsonExtension;

namespace {

std::vector<ItemDataPtr> ReadItems(const JSONNode& array) {
  std::vector<ItemDataPtr> items;
  for (const JSONNode element : array.Children()) items.push_back(ItemData::DecodeFromJson(element));
  return items;
}

std::map<std::string, std::vector<ItemDataPtr>> ReadItemDict(const JSONNode& object) {
  std::map<std::string, std::vector<ItemDataPtr>> dict;
  if (!object.IsObject()) return dict;
  for (const auto& [key, items] : object) dict[key] = ReadItems(items);
  return dict;
}

std::map<std::string, int> ReadIntDict(const JSONNode& object) {
  std::map<std::string, int> dict;
  if (!object.IsObject()) return dict;
  for (const auto& [key, value] : object) dict[key] = value.AsInt();
  return dict;
}

JSONNode WriteInts(const std::vector<int>& list) {
  JSONNode array = JSONNode::Array();
  for (int v : list) array.Add(v);
  return array;
}

JSONNode WriteItemDict(const std::map<std::string, std::vector<ItemDataPtr>>& dict) {
  JSONNode object = JSONNode::Object();
  for (const auto& [key, items] : dict) object[key] = ItemData::EncodeToJson_List(items);
  return object;
}

JSONNode WriteIntDict(const std::map<std::string, int>& dict) {
  JSONNode object = JSONNode::Object();
  for (const auto& [key, value] : dict) object[key] = value;
  return object;
}

// The entry `index` of a cap table; 0 outside it (a negative index also logs).
int CapAt(const std::vector<int>& table, int index, std::string_view what) {
  if (index < 0) {
    RavikCommon::EditorDebug::LogWarning(std::string(what) + ": no cap for " + std::to_string(index));
    return 0;
  }
  return static_cast<size_t>(index) < table.size() ? table[static_cast<size_t>(index)] : 0;
}

}  // namespace

int GameSettingData::GetEquipmentLevelClamp(int grade) const {
  return CapAt(equipmentLevelClamp, grade, "GetEquipmentLevelClamp");
}

int GameSettingData::GetCharacterLevelClamp(int grade) const {
  return GetCharacterLevelClamp(grade, AccountSource::Get().Rank());
}

int GameSettingData::GetCharacterLevelClamp(int grade, int rank) const {
  if (grade < 0 || static_cast<size_t>(grade) >= characterLevelClamp.size()) {
    return CapAt(characterLevelClamp, grade, "GetCharacterLevelClamp");
  }
  return std::min(characterLevelClamp[static_cast<size_t>(grade)], rank);
}

GameSettingDataPtr GameSettingData::DecodeFromJson(const JSONNode& json) {
  auto s = std::make_shared<GameSettingData>();
  for (const JSONNode day : json["newUserLoginBonus"].Children()) s->newUserLoginBonus.push_back(ReadItems(day));
  s->monthPassItemDict = ReadItemDict(json["monthPassItem"]);
  s->foreverPassItemDict = ReadItemDict(json["foreverPassItem"]);
  s->reinforceStoneExp = ReadIntDict(json["reinforceStoneExp"]);
  s->characterExp = ReadIntDict(json["characterExp"]);
  s->equipmentLevelExpTable = JsonExtension::ToIntList(json["equipmentLevelExpTable"]);
  s->characterLevelExpTable = JsonExtension::ToIntList(json["characterLevelExpTable"]);
  s->characterLevelUpCurrencyTable = JsonExtension::ToIntList(json["characterLevelUpCurrencyTable"]);
  s->equipmentLevelClamp = JsonExtension::ToIntList(json["equipmentLevelClamp"]);
  s->characterLevelClamp = JsonExtension::ToIntList(json["characterLevelClamp"]);
  s->equipmentLevelUpTableMaterial = JsonExtension::ToIntList(json["equipmentLevelUpTableMaterial"]);
  s->equipmentLevelUpTableCurrency = JsonExtension::ToIntList(json["equipmentLevelUpTableCurrency"]);
  s->equipmentAwakeCost_Gold = JsonExtension::ToIntList(json["equipmentAwakeCost_Gold"]);
  s->characterGradeClamp = json["characterGradeClamp"].AsInt();
  s->equipmentGradeClamp = json["equipmentGradeClamp"].AsInt();
  s->equipmentAwakeReturn_Mat = json["equipmentAwakeReturn_Mat"].AsFloat();
  s->equipmentAwakeReturn_Gold = json["equipmentAwakeReturn_Gold"].AsFloat();
  const JSONNode characterGrow = json["characterGrowStatus"];
  s->characterGrowStatus_HP = characterGrow["hp"].AsFloat();
  s->characterGrowStatus_ATK = characterGrow["atk"].AsFloat();
  s->characterGrowStatus_DEF = characterGrow["def"].AsFloat();
  const JSONNode equipmentGrow = json["equipmentGrowStatus"];
  s->equipmentGrowStatus_HP = equipmentGrow["hp"].AsFloat();
  s->equipmentGrowStatus_ATK = equipmentGrow["atk"].AsFloat();
  s->equipmentGrowStatus_DEF = equipmentGrow["def"].AsFloat();
  s->characterLimitBreakItemConvertRate = json["characterLimitBreakItemConvertRate"].AsInt();
  s->userRankExpTable = JsonExtension::ToIntList(json["userRankExpTable"]);
  s->userRankStaminaTable = JsonExtension::ToIntList(json["userRankStaminaTable"]);
  s->staminaRecoverSecond = json["staminaRecoverSecond"].AsInt();
  s->staminaOverflowLimit = json["staminaOverflowLimit"].AsInt();
  s->staminaRecoverGemCost = JsonExtension::ToIntList(json["staminaRecoverGemCost"]);
  s->staminaRecoverStoneCost = json["staminaRecoverStoneCost"].AsInt();
  s->staminaRecoverItemValue = json["staminaRecoverItemValue"].AsInt();
  s->staminaAdRecoverCount = json["staminaAdRecoverCount"].AsInt();
  s->reviveGemCost = json["reviveGemCost"].AsInt();
  s->reviveStoneCost = json["reviveStoneCost"].AsInt();
  s->reviveCount_Gem = json["reviveCount_Gem"].AsInt();
  s->reviveCount_Ad = json["reviveCount_Ad"].AsInt();
  s->theaterDefaultRating = json["theaterDefaultRating"].AsObject().Clone();
  s->dailyMissionCount = json["daily_dailyMissionCount"].AsInt();
  s->dailyMission_BattleTimeCount = json["dailyMission_BattleTimeCount"].AsFloat();
  s->dailyMission_Factor_Time = json["dailyMission_Factor_Time"].AsFloat();
  s->dailyMission_Factor_DieCount = json["dailyMission_Factor_DieCount"].AsFloat();
  s->dailyMission_Factor_MaxDamage = json["dailyMission_Factor_MaxDamage"].AsFloat();
  s->dailyMission_Factor_BonusAction = json["dailyMission_Factor_BonusAction"].AsFloat();
  s->dailyMission_GradeTable = JsonExtension::ToIntList(json["dailyMission_GradeTable"]);
  s->equipmentAshConvertRate = JsonExtension::ToIntList(json["equipmentAshConvertRate"]);
  s->equipmentSellReturnExp = json["equipmentSellReturnExp"].AsFloat();
  s->watchAdGetStoneDayCount = json["watchAdGetStoneDayCount"].AsInt();
  s->tutorialCharacterLv = json["tutorialCharacterLv"].AsInt();
  s->tutorialStage = JsonExtension::ToIntList(json["tutorialStage"]);
  s->teamSkillTreeResetCost_Stone = json["teamSkillTreeResetCost_Stone"].AsInt();
  return s;
}

GameSettingDataPtr GameSettingData::DecodeFromJson(std::string_view jsonStr) {
  JSONNode json;
  if (!RecordJson::ParseText(jsonStr, "GameSettingData", json)) return nullptr;
  return DecodeFromJson(json);
}

JSONNode GameSettingData::EncodeToJson(const GameSettingData* s) {
  JSONNode json = JSONNode::Object();
  if (!s) return json;
  JSONNode bonus = JSONNode::Array();
  for (const auto& day : s->newUserLoginBonus) bonus.Add(ItemData::EncodeToJson_List(day));
  json["newUserLoginBonus"] = bonus;
  json["monthPassItem"] = WriteItemDict(s->monthPassItemDict);
  json["foreverPassItem"] = WriteItemDict(s->foreverPassItemDict);
  json["reinforceStoneExp"] = WriteIntDict(s->reinforceStoneExp);
  json["characterExp"] = WriteIntDict(s->characterExp);
  json["equipmentLevelExpTable"] = WriteInts(s->equipmentLevelExpTable);
  json["characterLevelExpTable"] = WriteInts(s->characterLevelExpTable);
  json["characterLevelUpCurrencyTable"] = WriteInts(s->characterLevelUpCurrencyTable);
  json["equipmentLevelClamp"] = WriteInts(s->equipmentLevelClamp);
  json["characterLevelClamp"] = WriteInts(s->characterLevelClamp);
  json["equipmentLevelUpTableMaterial"] = WriteInts(s->equipmentLevelUpTableMaterial);
  json["equipmentLevelUpTableCurrency"] = WriteInts(s->equipmentLevelUpTableCurrency);
  json["equipmentAwakeCost_Gold"] = WriteInts(s->equipmentAwakeCost_Gold);
  json["characterGradeClamp"] = s->characterGradeClamp;
  json["equipmentGradeClamp"] = s->equipmentGradeClamp;
  json["equipmentAwakeReturn_Mat"] = s->equipmentAwakeReturn_Mat;
  json["equipmentAwakeReturn_Gold"] = s->equipmentAwakeReturn_Gold;
  json["characterGrowStatus"]["hp"] = s->characterGrowStatus_HP;
  json["characterGrowStatus"]["atk"] = s->characterGrowStatus_ATK;
  json["characterGrowStatus"]["def"] = s->characterGrowStatus_DEF;
  json["equipmentGrowStatus"]["hp"] = s->equipmentGrowStatus_HP;
  json["equipmentGrowStatus"]["atk"] = s->equipmentGrowStatus_ATK;
  json["equipmentGrowStatus"]["def"] = s->equipmentGrowStatus_DEF;
  json["characterLimitBreakItemConvertRate"] = s->characterLimitBreakItemConvertRate;
  json["userRankExpTable"] = WriteInts(s->userRankExpTable);
  json["userRankStaminaTable"] = WriteInts(s->userRankStaminaTable);
  json["staminaRecoverSecond"] = s->staminaRecoverSecond;
  json["staminaOverflowLimit"] = s->staminaOverflowLimit;
  json["staminaRecoverGemCost"] = WriteInts(s->staminaRecoverGemCost);
  json["staminaRecoverStoneCost"] = s->staminaRecoverStoneCost;
  json["staminaRecoverItemValue"] = s->staminaRecoverItemValue;
  json["staminaAdRecoverCount"] = s->staminaAdRecoverCount;
  json["reviveGemCost"] = s->reviveGemCost;
  json["reviveStoneCost"] = s->reviveStoneCost;
  json["reviveCount_Gem"] = s->reviveCount_Gem;
  json["reviveCount_Ad"] = s->reviveCount_Ad;
  json["theaterDefaultRating"] = s->theaterDefaultRating.AsObject().Clone();
  json["daily_dailyMissionCount"] = s->dailyMissionCount;
  json["dailyMission_BattleTimeCount"] = s->dailyMission_BattleTimeCount;
  json["dailyMission_Factor_Time"] = s->dailyMission_Factor_Time;
  json["dailyMission_Factor_DieCount"] = s->dailyMission_Factor_DieCount;
  json["dailyMission_Factor_MaxDamage"] = s->dailyMission_Factor_MaxDamage;
  json["dailyMission_Factor_BonusAction"] = s->dailyMission_Factor_BonusAction;
  json["dailyMission_GradeTable"] = WriteInts(s->dailyMission_GradeTable);
  json["equipmentAshConvertRate"] = WriteInts(s->equipmentAshConvertRate);
  json["equipmentSellReturnExp"] = s->equipmentSellReturnExp;
  json["watchAdGetStoneDayCount"] = s->watchAdGetStoneDayCount;
  json["tutorialCharacterLv"] = s->tutorialCharacterLv;
  json["tutorialStage"] = WriteInts(s->tutorialStage);
  json["teamSkillTreeResetCost_Stone"] = s->teamSkillTreeResetCost_Stone;
  return json;
}

}  // namespace Data
