/*
 * Turns inventory items and JSON into equipment records, and works out a piece's stats, costs and
 * caps. The item keys are filled in first, then ReadInfo takes the growth state out of the info
 * object if there is one. Stat getters go through GetSettingData, which caches the kind's settings
 * on the record, while the level cap and ash value come from the game settings in AccountSource.
 * Growth does the break-level and level arithmetic on the status that GetBaseStatus starts.
 */
#include "Programme/Data/EquipmentServerData.h"

#include <algorithm>
#include <cmath>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "Programme/Data/AccountSource.h"
#include "Programme/Data/EquipmentSettingData.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/Data/GrowthSettings.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/Data/RecordJson.h"
#include "combat/GamePlay/Data/RecordFields.h"

namespace Data {

using Engine::JSONNode;
using Game::GameCommon;
using RavikCommon::EditorDebug;

std::shared_ptr<EquipmentSettingData> EquipmentServerData::GetSettingData() const {
  if (!_setting) {
    // A failed lookup leaves the cache empty, so the next call tries again and settings that
    // arrive later are picked up. A successful one is kept for the life of the record, so subID
    // must be set before the first call and stay the same after it.
    _setting = AccountSource::Get().GetEquipmentSetting(subID);
    if (!_setting)
      EditorDebug::LogWarning("EquipmentServerData " + id + ": no settings for kind " + std::to_string(subID));
  }
  return _setting;
}

int EquipmentServerData::MaxLevelClamped() const {
  auto setting = AccountSource::Get().Setting();
  return setting ? setting->GetEquipmentLevelClamp(Rarity) : 0;
}

int EquipmentServerData::MaxBreakLevel() const {
  auto setting = GetSettingData();
  // The list is indexed by break level starting at 0, so six entries give a maximum of 5. The max
  // with 0 covers an empty list, which would otherwise give -1.
  return setting ? std::max(0, static_cast<int>(setting->breakLevelInfo.size()) - 1) : 0;
}

Game::GameEnum::EquipmentType EquipmentServerData::EquipmentType() const {
  auto setting = GetSettingData();
  return setting ? setting->equipmentType : Game::GameEnum::EquipmentType::UNDEFINED;
}

int EquipmentServerData::BaseHP() const {
  auto setting = GetSettingData();
  return setting ? setting->baseHP : 0;
}

int EquipmentServerData::BaseATK() const {
  auto setting = GetSettingData();
  return setting ? setting->baseATK : 0;
}

std::string EquipmentServerData::LevelUpMaterial() const {
  auto setting = GetSettingData();
  return setting ? setting->levelUpMaterial : std::string();
}

int EquipmentServerData::SellEquipmentAsh() const {
  auto setting = AccountSource::Get().Setting();
  // Returning early on an empty table also keeps last at 0 or more, which std::clamp below needs
  // for a valid range.
  if (!setting || setting->equipmentAshConvertRate.empty()) {
    EditorDebug::LogWarning("SellEquipmentAsh: no equipment ash table");
    return 0;
  }
  const std::vector<int>& table = setting->equipmentAshConvertRate;
  const int last = static_cast<int>(table.size()) - 1;
  // Rarity counts from 1 and the table from 0. With five entries, rarity 7 gives index 6, is
  // clamped to 4 and is reported as rarity 5; rarity 0 gives -1 and ends at the first entry.
  int index = Rarity - 1;
  if (index < 0 || index > last) {
    index = std::clamp(index, 0, last);
    EditorDebug::LogWarning("SellEquipmentAsh: no entry for rarity " + std::to_string(Rarity) + ", using rarity " +
                            std::to_string(index + 1));
  }
  return table[static_cast<size_t>(index)];
}

GameCommon::Status EquipmentServerData::GetBaseStatus(int in_breakLevel) const {
  GameCommon::Status status;
  status.HP = BaseHP();
  status.ATK = BaseATK();
  status.DEF = BaseDEF;
  // The -1 default is resolved here because AddBreakLevelStatus hands its level to Growth
  // unchanged; callers of that method must pass a real level.
  AddBreakLevelStatus(in_breakLevel == -1 ? breakLevel : in_breakLevel, status);
  return status;
}

void EquipmentServerData::AddBreakLevelStatus(int in_breakLevel, GameCommon::Status& status) const {
  // A static empty list lets the conditional below yield a reference in both cases, so the
  // settings' list is not copied by it.
  static const std::vector<EquipmentSettingData::BreakLevelInfo> kNoLevels;
  auto setting = GetSettingData();
  Growth::AddBreakLevelStatus(setting ? setting->breakLevelInfo : kNoLevels, in_breakLevel, status);
}

GameCommon::Status EquipmentServerData::GetLevelStatus(int lv, int in_breakLevel) const {
  // The break-level bonus is already in the status given to AtLevel, so level growth starts from
  // base plus bonus, not from the bare base stats.
  return Growth::AtLevel(GetBaseStatus(in_breakLevel), lv, Growth::kEquipmentGrow);
}

std::vector<std::string> EquipmentServerData::GetBreakLevel_BuffList(int in_breakLevel) const {
  auto setting = GetSettingData();
  if (!setting) return {};
  return Growth::BreakLevelBuffs(setting->breakLevelInfo, in_breakLevel == -1 ? breakLevel : in_breakLevel);
}

std::vector<ItemDataPtr> EquipmentServerData::GetGradeUpItemList(int currentGrade) const {
  auto setting = AccountSource::Get().GetEquipmentSetting(subID);
  // The grade is the index of the cost entry: with four entries, grades 0 to 3 have a list and
  // grade 4 gets an empty one.
  if (!setting || currentGrade < 0 || currentGrade >= static_cast<int>(setting->gradeUpInfo.size())) return {};
  return setting->gradeUpInfo[static_cast<size_t>(currentGrade)].requireItemList;
}

std::vector<ItemDataPtr> EquipmentServerData::GetSelectableBreakLimitItemList() const {
  std::vector<ItemDataPtr> list;
  const InventoryData* inventory = AccountSource::Get().Inventory();
  if (!inventory) return list;
  auto type = inventory->inventoryDict.find(Game::GameEnum::ItemType::Equipment);
  if (type == inventory->inventoryDict.end()) return list;
  for (const auto& [itemID, item] : type->second) {
    // Pieces match by sub id, and comparing the item id keeps this piece out of its own material
    // list.
    if (item && item->subID == subID && item->id != id) list.push_back(item);
  }
  return list;
}

EquipmentServerDataPtr EquipmentServerData::Clone() const {
  // Copying through a plain item sends the clone through CastFromItemData, so its type check
  // applies and the result can be null. Growth fields changed on this record but not yet written
  // to info are not carried over.
  ItemData plain;
  plain.id = id;
  plain.itemType = itemType;
  plain.subID = subID;
  plain.quantity = quantity;
  plain.info = info;
  return CastFromItemData(&plain);
}

void EquipmentServerData::ReadInfo(const JSONNode& infoNode) {
  RecordFields::Reader reader(infoNode);
  VisitInfo(reader);
  // The reader accepts a list of any length, so the limit is applied afterwards: five
  // sub-attributes keep the first three.
  if (SubAttributes.size() > kMaxSubAttributes) SubAttributes.resize(kMaxSubAttributes);
}

EquipmentServerDataPtr EquipmentServerData::CastFromItemData(const ItemData* itemData) {
  if (!itemData || itemData->ItemType() != Game::GameEnum::ItemType::Equipment) return nullptr;
  auto record = std::make_shared<EquipmentServerData>();
  // The keys must be copied before the next line, which reads info from the new record. With an
  // empty info the growth fields keep their defaults, such as level 1 and rarity 1.
  CopyItemKeys(*itemData, *record);
  if (!record->info.empty()) record->ReadInfo(Growth::InfoObject(JSONNode(record->info), "EquipmentServerData"));
  return record;
}

EquipmentServerDataPtr EquipmentServerData::DecodeFromJson(std::string_view jsonStr) {
  // This length check also turns away "{}", which has two characters, before it reaches the
  // parser.
  if (jsonStr.size() < 3) return nullptr;
  JSONNode json;
  if (!RecordJson::ParseText(jsonStr, "EquipmentServerData", json)) return nullptr;
  return DecodeFromJson(json);
}

EquipmentServerDataPtr EquipmentServerData::DecodeFromJson(const JSONNode& json) {
  auto record = std::make_shared<EquipmentServerData>();
  ReadItemKeys(*record, json);
  const JSONNode infoNode = json["info"];
  if (infoNode.Exists()) record->ReadInfo(Growth::InfoObject(infoNode, "EquipmentServerData"));
  return record;
}

JSONNode EquipmentServerData::EncodeToJson(const EquipmentServerData* targetData) {
  JSONNode json = ItemData::EncodeToJson(targetData);
  // The sub-attributes are written beside the item keys, whereas ReadInfo takes them from inside
  // the info object.
  if (targetData) json["subAttribute"] = RecordFields::WriteValue(targetData->SubAttributes);
  return json;
}

std::string EquipmentServerData::ToString() const {
  JSONNode json = ItemData::EncodeToJson(this);
  // "rarity" is the item's own field and "Rarity" further down is the piece's; the keys differ
  // only in case, so both must stay.
  json["rarity"] = rarity;
  json["exp"] = exp;
  json["Level"] = Level;
  json["grade"] = grade;
  json["breakLevel"] = breakLevel;
  json["Rarity"] = Rarity;
  json["SubAttributes"] = RecordFields::WriteValue(SubAttributes);
  json["BaseDEF"] = BaseDEF;
  return json.ToString();
}

}  // namespace Data
