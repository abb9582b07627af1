#include "Programme/Data/CharacterSettingData.h"

#include "GeneralModule/Scripts/EditorDebug.h"
#include "Programme/Data/AccountSource.h"
#include "Programme/Data/EquipmentSettingData.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/Data/RecordJson.h"

namespace Data {

using Engine::JSONNode;

int CharacterSettingData::CharacterGradeUpInfo::GetGoldCost() const { return SettingJson::GoldCost(requireItemList); }

CharacterSettingData::CharacterGradeUpInfo CharacterSettingData::CharacterGradeUpInfo::DecodeFromJson(
    const JSONNode& json) {
  CharacterGradeUpInfo info;
  info.requireItemList = SettingJson::ReadRequiredItems(json);
  return info;
}

JSONNode CharacterSettingData::CharacterGradeUpInfo::EncodeToJson(const CharacterGradeUpInfo& targetData) {
  return SettingJson::WriteRequiredItems(targetData.requireItemList);
}

bool CharacterSettingData::CharacterBreakLevelInfo::HasBreakLevelMaterial() const {
  if (requireItemList.empty()) return true;
  const InventoryData* inventory = AccountSource::Get().Inventory();
  return inventory && inventory->HoldsLimitBreakItems(requireItemList);
}

CharacterSettingData::CharacterBreakLevelInfo CharacterSettingData::CharacterBreakLevelInfo::DecodeFromJson(
    const JSONNode& json) {
  CharacterBreakLevelInfo info;
  if (json.Count() == 0) return info;
  info.hp = json["hp"].AsFloat();
  info.atk = json["atk"].AsFloat();
  info.def = json["def"].AsFloat();
  if (json.HasKey("cost")) info.requireItemList = SettingJson::ReadRequiredItems(json["cost"]);
  info.buffKey = json["buffKey"].Value();
  return info;
}

JSONNode CharacterSettingData::CharacterBreakLevelInfo::EncodeToJson(const CharacterBreakLevelInfo& targetData) {
  JSONNode json = JSONNode::Object();
  json["hp"] = targetData.hp;
  json["atk"] = targetData.atk;
  json["def"] = targetData.def;
  json["cost"] = SettingJson::WriteRequiredItems(targetData.requireItemList);
  json["buffKey"] = targetData.buffKey;
  return json;
}

std::shared_ptr<CharacterResourceData> CharacterSettingData::ResourceData() const {
  if (!characterResourceData) {
    characterResourceData = AccountSource::Get().GetCharacterResourceData(id);
    if (!characterResourceData) {
      RavikCommon::EditorDebug::LogWarning("CharacterSettingData: no resource row for character " + std::to_string(id));
    }
  }
  return characterResourceData;
}

CharacterSettingDataPtr CharacterSettingData::DecodeFromJson(const JSONNode& json) {
  auto setting = AccountSource::Get().Setting();
  return DecodeFromJson(json, setting ? setting->characterGradeClamp : 0);
}

CharacterSettingDataPtr CharacterSettingData::DecodeFromJson(const JSONNode& json, int gradeClamp) {
  auto s = std::make_shared<CharacterSettingData>();
  s->id = json["id"].AsInt();
  s->nameKey = json["nameKey"].Value();
  if (json.HasKey("expose")) s->expose = json["expose"].AsBool();
  const JSONNode gradeUp = json["gradeUpInfo"];
  const JSONNode breakLevel = json["breakLevelInfo"];
  if (!gradeUp.IsArray() || !breakLevel.IsArray()) {
    RavikCommon::EditorDebug::LogWarning("CharacterSettingData " + std::to_string(s->id) +
                                         ": gradeUpInfo and breakLevelInfo should be arrays");
  }
  for (const JSONNode element : gradeUp.Children()) {
    if (static_cast<int>(s->gradeUpInfo.size()) >= gradeClamp) break;
    s->gradeUpInfo.push_back(CharacterGradeUpInfo::DecodeFromJson(element));
  }
  for (const JSONNode element : breakLevel.Children()) {
    s->breakLevelInfo.push_back(CharacterBreakLevelInfo::DecodeFromJson(element));
  }
  return s;
}

CharacterSettingDataPtr CharacterSettingData::DecodeFromJson(std::string_view jsonStr) {
  JSONNode json;
  if (!RecordJson::ParseText(jsonStr, "CharacterSettingData", json)) return nullptr;
  return DecodeFromJson(json);
}

JSONNode CharacterSettingData::EncodeToJson(const CharacterSettingData* s) {
  JSONNode json = JSONNode::Object();
  if (!s) return json;
  json["id"] = s->id;
  json["nameKey"] = s->nameKey;
  json["expose"] = s->expose;
  JSONNode gradeUp = JSONNode::Array();
  for (const CharacterGradeUpInfo& info : s->gradeUpInfo) gradeUp.Add(CharacterGradeUpInfo::EncodeToJson(info));
  json["gradeUpInfo"] = gradeUp;
  JSONNode breakLevel = JSONNode::Array();
  for (const CharacterBreakLevelInfo& info : s->breakLevelInfo) {
    breakLevel.Add(CharacterBreakLevelInfo::EncodeToJson(info));
  }
  json["breakLevelInfo"] = breakLevel;
  return json;
}

}  // namespace Data
