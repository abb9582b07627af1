#include "Programme/Data/EquipmentSettingData.h"

#include "GeneralModule/Scripts/EditorDebug.h"
#include "Programme/Data/AccountSource.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/Data/RecordJson.h"

namespace Data {

using Engine::JSONNode;
using ItemTypeEnum = Game::GameEnum::ItemType;

namespace SettingJson {

std::vector<ItemDataPtr> ReadRequiredItems(const JSONNode& object) {
  std::vector<ItemDataPtr> items;
  if (!object.IsObject()) return items;
  for (const auto& [itemID, quantity] : object) {
    ItemTypeEnum type = ItemTypeEnum::NONE;
    int subID = -1;
    ItemData::DecodeItemID(itemID, type, subID);
    items.push_back(std::make_shared<ItemData>(type, subID, quantity.AsInt(), 1));
  }
  return items;
}

JSONNode WriteRequiredItems(const std::vector<ItemDataPtr>& items) {
  JSONNode object = JSONNode::Object();
  for (const ItemDataPtr& item : items) {
    if (item) object[item->id] = item->quantity;
  }
  return object;
}

int GoldCost(const std::vector<ItemDataPtr>& items) {
  for (const ItemDataPtr& item : items) {
    if (item && item->ItemType() == ItemTypeEnum::Gold) return item->quantity;
  }
  return 0;
}

}  // namespace SettingJson

int EquipmentSettingData::GradeUpInfo::GetGoldCost() const { return SettingJson::GoldCost(requireItemList); }

EquipmentSettingData::GradeUpInfo EquipmentSettingData::GradeUpInfo::DecodeFromJson(const JSONNode& json) {
  GradeUpInfo info;
  info.requireItemList = SettingJson::ReadRequiredItems(json);
  return info;
}

JSONNode EquipmentSettingData::GradeUpInfo::EncodeToJson(const GradeUpInfo& targetData) {
  return SettingJson::WriteRequiredItems(targetData.requireItemList);
}

EquipmentSettingData::BreakLevelInfo EquipmentSettingData::BreakLevelInfo::DecodeFromJson(const JSONNode& json) {
  BreakLevelInfo info;
  if (json.Count() == 0) return info;
  info.buffKey = json["buffKey"].Value();
  info.hp = json["hp"].AsFloat();
  info.atk = json["atk"].AsFloat();
  info.def = json["def"].AsFloat();
  return info;
}

JSONNode EquipmentSettingData::BreakLevelInfo::EncodeToJson(const BreakLevelInfo& targetData) {
  JSONNode json = JSONNode::Object();
  json["buffKey"] = targetData.buffKey;
  json["hp"] = targetData.hp;
  json["atk"] = targetData.atk;
  json["def"] = targetData.def;
  return json;
}

EquipmentSettingData::SubAttributePoolInfo EquipmentSettingData::SubAttributePoolInfo::DecodeFromJson(
    const JSONNode& json) {
  SubAttributePoolInfo info;
  info.index = json["index"].Value();
  info.buffKey = json["buffKey"].Value();
  info.min = json["min"].AsFloat();
  info.max = json["max"].AsFloat();
  return info;
}

JSONNode EquipmentSettingData::SubAttributePoolInfo::EncodeToJson(const SubAttributePoolInfo& targetData) {
  JSONNode json = JSONNode::Object();
  json["index"] = targetData.index;
  json["buffKey"] = targetData.buffKey;
  json["min"] = targetData.min;
  json["max"] = targetData.max;
  return json;
}

EquipmentSettingDataPtr EquipmentSettingData::DecodeFromJson(const JSONNode& json) {
  auto setting = AccountSource::Get().Setting();
  return DecodeFromJson(json, setting ? setting->equipmentGradeClamp : 0);
}

EquipmentSettingDataPtr EquipmentSettingData::DecodeFromJson(const JSONNode& json, int gradeClamp) {
  auto s = std::make_shared<EquipmentSettingData>();
  s->id = json["id"].AsInt();
  s->key = json["key"].Value();
  s->nameKey = json["nameKey"].Value();
  s->equipmentType = static_cast<Game::GameEnum::EquipmentType>(json["type"].AsInt());
  s->levelUpMaterial = json["levelUpMaterial"].Value();
  s->baseHP = json["baseHP"].AsInt();
  s->baseATK = json["baseATK"].AsInt();
  const JSONNode gradeUp = json["gradeUpInfo"];
  const JSONNode breakLevel = json["breakLevelInfo"];
  if (!gradeUp.IsArray() || !breakLevel.IsArray()) {
    RavikCommon::EditorDebug::LogWarning("EquipmentSettingData " + std::to_string(s->id) +
                                         ": gradeUpInfo and breakLevelInfo should be arrays");
  }
  for (const JSONNode element : gradeUp.Children()) {
    if (static_cast<int>(s->gradeUpInfo.size()) >= gradeClamp) break;
    s->gradeUpInfo.push_back(GradeUpInfo::DecodeFromJson(element));
  }
  for (const JSONNode element : breakLevel.Children())
    s->breakLevelInfo.push_back(BreakLevelInfo::DecodeFromJson(element));
  if (json.HasKey("subAttributePoolInfo")) {
    for (const JSONNode element : json["subAttributePoolInfo"].Children()) {
      s->subAttributeInfo.push_back(SubAttributePoolInfo::DecodeFromJson(element));
    }
  }
  if (json.HasKey("baseAttributeList")) {
    for (const JSONNode element : json["baseAttributeList"].Children()) s->baseAttributeKeys.push_back(element.Value());
  }
  s->largeViewPath = json["largeViewPath"].Value();
  s->iconPath = json["iconPath"].Value();
  return s;
}

EquipmentSettingDataPtr EquipmentSettingData::DecodeFromJson(std::string_view jsonStr) {
  JSONNode json;
  if (!RecordJson::ParseText(jsonStr, "EquipmentSettingData", json)) return nullptr;
  return DecodeFromJson(json);
}

JSONNode EquipmentSettingData::EncodeToJson(const EquipmentSettingData* s) {
  JSONNode json = JSONNode::Object();
  if (!s) return json;
  json["id"] = s->id;
  json["key"] = s->key;
  json["nameKey"] = s->nameKey;
  json["type"] = static_cast<int>(s->equipmentType);
  json["baseHP"] = s->baseHP;
  json["baseATK"] = s->baseATK;
  json["levelUpMaterial"] = s->levelUpMaterial;
  JSONNode gradeUp = JSONNode::Array();
  for (const GradeUpInfo& info : s->gradeUpInfo) gradeUp.Add(GradeUpInfo::EncodeToJson(info));
  json["gradeUpInfo"] = gradeUp;
  JSONNode breakLevel = JSONNode::Array();
  for (const BreakLevelInfo& info : s->breakLevelInfo) breakLevel.Add(BreakLevelInfo::EncodeToJson(info));
  json["breakLevelInfo"] = breakLevel;
  json["largeViewPath"] = s->largeViewPath;
  json["iconPath"] = s->iconPath;
  JSONNode pool = JSONNode::Array();
  for (const SubAttributePoolInfo& info : s->subAttributeInfo) pool.Add(SubAttributePoolInfo::EncodeToJson(info));
  json["subAttributePoolInfo"] = pool;
  JSONNode baseAttributes = JSONNode::Array();
  for (const std::string& buff : s->baseAttributeKeys) baseAttributes.Add(buff);
  json["baseAttributeList"] = baseAttributes;
  return json;
}

}  // namespace Data
