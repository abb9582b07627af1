/*
 * Computes an owned character's level limits, stats, buffs and upgrade options, and loads its
 * growth state from the item's info. The design row and the settings are looked up by subID when
 * first needed and then kept; a failed lookup logs a warning and is tried again on the next call.
 * Stats are built in layers: base values, break level bonuses, level growth, then equipment and,
 * in battle, the team's skill tree. Loading has a fixed order: item keys, empty slots, then the
 * info, which overwrites only what it names.
 */
#include "Programme/Data/CharacterServerData.h"

#include <algorithm>
#include <cmath>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "Programme/Data/AccountSource.h"
#include "Programme/Data/CharacterData.h"
#include "Programme/Data/CharacterSettingData.h"
#include "Programme/Data/EquipmentServerData.h"
#include "Programme/Data/EquipmentSettingData.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/Data/GrowthSettings.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/Data/RecordJson.h"
#include "Programme/Data/SubAttributeInfoData.h"
#include "Programme/Data/TeamSetData.h"
#include "Programme/Data/TeamSkillTreeData.h"
#include "combat/GamePlay/Data/RecordFields.h"
#include "engine/json/NumberText.h"

namespace Data {

using Engine::JSONNode;
using Game::GameCommon;
using RavikCommon::EditorDebug;

namespace {

// Skill has to stay the last equipment type, because clearing the slots and checking stored slot
// numbers both depend on this count.
constexpr int kEquipmentTypeCount = static_cast<int>(Game::GameEnum::EquipmentType::Skill) + 1;

// The worn piece of an id, when the inventory holds one.
EquipmentServerDataPtr FindEquipment(const InventoryData* inventory, const std::string& id) {
  if (!inventory || id.empty()) return nullptr;
  auto dict = inventory->inventoryDict.find(Game::GameEnum::ItemType::Equipment);
  if (dict == inventory->inventoryDict.end()) return nullptr;
  auto entry = dict->second.find(id);
  if (entry == dict->second.end()) return nullptr;
  // An entry of another item class gives null here, so callers treat it like a piece that is not
  // in the inventory.
  return std::dynamic_pointer_cast<EquipmentServerData>(entry->second);
}

void Append(std::vector<std::string>& to, const std::vector<std::string>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

// With a cap of 30, a stored 35 reads as 30, and _level itself stays unchanged. The cap is not
// applied to a stored level of 0 or less.
int CharacterServerData::Level() const { return _level <= 0 ? 1 : std::min(_level, MaxLevelClamped()); }

int CharacterServerData::MaxLevelClamped() const {
  auto setting = AccountSource::Get().Setting();
  return setting ? setting->GetCharacterLevelClamp(grade) : 0;
}

int CharacterServerData::MaxBreakLevel() const {
  auto setting = GetSettingData();
  // The highest break level is the last index of the list, so 6 entries give 5. The size is cast
  // before subtracting because it is unsigned, and max turns the -1 of an empty list into 0.
  return setting ? std::max(0, static_cast<int>(setting->breakLevelInfo.size()) - 1) : 0;
}

std::shared_ptr<CharacterSettingData> CharacterServerData::GetSettingData() const {
  if (!_setting) {
    _setting = AccountSource::Get().GetCharacterSetting(subID);
    if (!_setting) EditorDebug::LogWarning("CharacterServerData: no settings for character " + std::to_string(subID));
  }
  return _setting;
}

std::shared_ptr<CharacterData> CharacterServerData::GetCharacterDataCache() const {
  if (!characterData) {
    characterData = AccountSource::Get().GetCharacterData(subID);
    if (!characterData)
      EditorDebug::LogWarning("CharacterServerData: no design row for character " + std::to_string(subID));
  }
  return characterData;
}

int CharacterServerData::BaseHP() const {
  auto row = GetCharacterDataCache();
  return row ? row->baseHP : 0;
}

int CharacterServerData::BaseATK() const {
  auto row = GetCharacterDataCache();
  return row ? row->baseAttack : 0;
}

int CharacterServerData::BaseDEF() const {
  auto row = GetCharacterDataCache();
  return row ? row->baseDefence : 0;
}

Game::GameEnum::ElementType CharacterServerData::elementType() const {
  auto row = GetCharacterDataCache();
  return row ? row->elementType : Game::GameEnum::ElementType::NONE;
}

bool CharacterServerData::CanUpgrade() const {
  const AccountSource& source = AccountSource::Get();
  const int level = Level();
  // The level-up is tried first, and failing it does not end the method: a player short of gold
  // can still get true from the limit break below. At rank 20, level 19 can be raised but level 20
  // cannot.
  if (auto setting = source.Setting(); setting && level < source.Rank()) {
    if (const auto cost = LevelUpCost(setting->characterLevelUpCurrencyTable, level)) {
      if (source.Gold() >= *cost) return true;
    } else {
      EditorDebug::LogWarning("CanUpgrade: no level-up cost for level " + std::to_string(level));
    }
  }
  if (!GetCharacterDataCache()) return false;
  auto setting = GetSettingData();
  // The entry at the current break level lists the items for the next step. The last entry passes
  // this range check too, so an empty item list is also taken to mean that there is no step to
  // offer.
  if (!setting || breakLevel < 0 || breakLevel >= static_cast<int>(setting->breakLevelInfo.size())) return false;
  const auto& required = setting->breakLevelInfo[static_cast<size_t>(breakLevel)].requireItemList;
  if (required.empty()) return false;
  const InventoryData* inventory = source.Inventory();
  return inventory && inventory->HoldsLimitBreakItems(required);
}

std::optional<int> CharacterServerData::LevelUpCost(const std::vector<int>& table, int level) {
  // With the table {0, 100, 250}, level 1 costs 100, level 2 costs 250 and level 3 is refused;
  // entry 0 is not used. A negative entry counts as free.
  if (level < 1 || level >= static_cast<int>(table.size())) return std::nullopt;
  return std::max(table[static_cast<size_t>(level)], 0);
}

GameCommon::Status CharacterServerData::GetBaseStatus(int in_breakLevel) const {
  Status status;
  status.HP = BaseHP();
  status.ATK = BaseATK();
  status.DEF = BaseDEF();
  // The -1 is resolved here because AddBreakLevelStatus passes its argument on as it is.
  AddBreakLevelStatus(in_breakLevel == -1 ? breakLevel : in_breakLevel, status);
  return status;
}

void CharacterServerData::AddBreakLevelStatus(int in_breakLevel, Status& status) const {
  // A named empty list makes both sides of the choice below lvalues, so the settings' list is
  // passed on without being copied.
  static const std::vector<CharacterSettingData::CharacterBreakLevelInfo> kNoLevels;
  auto setting = GetSettingData();
  Growth::AddBreakLevelStatus(setting ? setting->breakLevelInfo : kNoLevels, in_breakLevel, status);
}

GameCommon::Status CharacterServerData::GetLevelStatus(int lv, int in_breakLevel) const {
  // The break level bonuses are already in the base status when growth is applied, so they grow
  // with the level as well. Adding them afterwards would give other numbers.
  return Growth::AtLevel(GetBaseStatus(in_breakLevel), lv, Growth::kCharacterGrow);
}

std::vector<std::string> CharacterServerData::GetBreakLevel_BuffList(int in_breakLevel) const {
  auto setting = GetSettingData();
  if (!setting) return {};
  return Growth::BreakLevelBuffs(setting->breakLevelInfo, in_breakLevel == -1 ? breakLevel : in_breakLevel);
}

std::vector<std::string> CharacterServerData::GetCurrEquippings() const {
  return AccountSource::Get().CurrEquippings();
}

void CharacterServerData::GetFinalStatus(Status& status, std::vector<std::string>& buffList,
                                         std::vector<std::shared_ptr<SubAttributeInfoData>>& subAttributeList) const {
  const AccountSource& source = AccountSource::Get();
  // This replaces whatever status held, so a caller's own bonuses have to be added after the call.
  status = GetLevelStatus(Level(), -1);
  const InventoryData* inventory = source.Inventory();
  for (const std::string& id : GetCurrEquippings()) {
    EquipmentServerDataPtr piece = FindEquipment(inventory, id);
    if (!piece) continue;
    status.AddStatus(piece->GetLevelStatus(piece->Level, -1));
    Append(buffList, piece->GetBreakLevel_BuffList(-1));
    const int tier = GameCommon::CalculateEquipmentDisplayRarity(piece->Rarity);
    // Display tiers 3 and 4 open one base attribute, 5 and above open two. Lower tiers open none
    // and skip the settings lookup.
    if (tier > 2) {
      auto setting = piece->GetSettingData();
      const std::vector<std::string> none;
      // This reference points into setting or into none, so both have to stay in scope until the
      // loop is done.
      const std::vector<std::string>& keys = setting ? setting->baseAttributeKeys : none;
      const size_t unlocked = tier > 4 ? 2 : 1;
      for (size_t i = 0; i < unlocked; ++i) {
        // When the settings list fewer keys than the tier opens, those present are still added and
        // each missing one is logged, counted from 1.
        if (i < keys.size()) {
          buffList.push_back(keys[i]);
        } else {
          EditorDebug::LogWarning("GetFinalStatus: equipment " + piece->id + " has no base attribute " +
                                  std::to_string(i + 1));
        }
      }
    }
    // Each sub-attribute gets a new shared object, so the caller's list does not depend on the
    // piece staying in the inventory.
    for (const auto& sub : piece->SubAttributes)
      subAttributeList.push_back(std::make_shared<SubAttributeInfoData>(sub));
  }
  if (auto team = source.GetTeamSet("0")) {
    // Nodes without a row are skipped. Duplicates are not filtered, so an id listed twice would
    // add its stats and buffs twice.
    for (int nodeID : team->skillTreeIDList) {
      auto node = source.GetTeamSkillTreeData(nodeID);
      if (!node) continue;
      status.AddStatus(node->GetStatus());
      Append(buffList, node->buffKey);
    }
  }
}

// Takes its pieces from equipmentDict instead of the player-wide list. It leaves out base
// attributes, sub-attributes and the skill tree, so its result differs from the battle stats even
// at the same level.
void CharacterServerData::GetFinalStatus(Status& status, std::vector<std::string>& buffList, int level,
                                         int in_breakLevel) const {
  status = GetLevelStatus(level, in_breakLevel);
  Append(buffList, GetBreakLevel_BuffList(-1));
  const InventoryData* inventory = AccountSource::Get().Inventory();
  for (const auto& [slot, id] : equipmentDict) {
    EquipmentServerDataPtr piece = FindEquipment(inventory, id);
    if (!piece) continue;
    status.AddStatus(piece->GetLevelStatus(piece->Level, -1));
    Append(buffList, piece->GetBreakLevel_BuffList(-1));
  }
}

std::vector<ItemDataPtr> CharacterServerData::GetGradeUpItemList(int currentGrade) const {
  auto setting = AccountSource::Get().GetCharacterSetting(subID);
  // The entry at a grade holds the items needed to leave it. An empty result can mean no settings,
  // a grade outside the list or a step that needs nothing, so callers cannot tell these apart.
  if (!setting || currentGrade < 0 || currentGrade >= static_cast<int>(setting->gradeUpInfo.size())) return {};
  return setting->gradeUpInfo[static_cast<size_t>(currentGrade)].requireItemList;
}

void CharacterServerData::ClearEquipmentSlots() {
  // Indexing creates missing keys, so afterwards the map holds an entry for each slot, and a
  // loaded record has no gaps even when its info names few slots.
  for (int type = 0; type < kEquipmentTypeCount; ++type) equipmentDict[static_cast<EquipmentType>(type)] = "";
}

void CharacterServerData::Slots::Read(const JSONNode& value, std::map<EquipmentType, std::string>& field) const {
  for (const auto& [slotName, equipmentID] : value) {
    int slot = 0;
    // With 13 slots, "0" to "12" are accepted, while "13", "-1" and names that are not numbers are
    // skipped. A slot that is not mentioned keeps its value, which is why the slots are cleared
    // before the info is read.
    if (Engine::ParseInt32(slotName, slot) && slot >= 0 && slot < kEquipmentTypeCount) {
      field[static_cast<EquipmentType>(slot)] = equipmentID.Value();
    }
  }
}

void CharacterServerData::ReadInfo(const JSONNode& infoNode) {
  RecordFields::Reader reader(infoNode);
  VisitInfo(reader);
}

CharacterServerDataPtr CharacterServerData::CastFromItemData(const ItemData* itemData) {
  if (!itemData || itemData->ItemType() != Game::GameEnum::ItemType::Character) return nullptr;
  auto record = std::make_shared<CharacterServerData>();
  CopyItemKeys(*itemData, *record);
  record->ClearEquipmentSlots();
  // CopyItemKeys has to run first, since it fills the info text used here. The text is wrapped in
  // a node to suit InfoObject; an empty text leaves the growth values at 0 and the slots empty.
  if (!record->info.empty()) record->ReadInfo(Growth::InfoObject(JSONNode(record->info), "CharacterServerData"));
  return record;
}

CharacterServerDataPtr CharacterServerData::DecodeFromJson(std::string_view jsonStr) {
  // The text {} therefore gives null, while an empty object passed as a node gives a record with
  // default values.
  if (jsonStr.size() < 3) return nullptr;
  JSONNode json;
  if (!RecordJson::ParseText(jsonStr, "CharacterServerData", json)) return nullptr;
  return DecodeFromJson(json);
}

CharacterServerDataPtr CharacterServerData::DecodeFromJson(const JSONNode& json) {
  auto record = std::make_shared<CharacterServerData>();
  ReadItemKeys(*record, json);
  const JSONNode infoNode = json["info"];
  record->ClearEquipmentSlots();
  // A node without info still yields a record, with no growth and no equipment.
  if (infoNode.Exists()) record->ReadInfo(Growth::InfoObject(infoNode, "CharacterServerData"));
  return record;
}

JSONNode CharacterServerData::EncodeToJson(const CharacterServerData* targetData) {
  return ItemData::EncodeToJson(targetData);
}

std::string CharacterServerData::ToString() const {
  JSONNode json = ItemData::EncodeToJson(this);
  // The growth values are added beside the item keys under their field names, such as "_level" and
  // "breakLevel", where the info uses "level" and "break". DecodeFromJson takes growth from the
  // info alone, so it does not read these extra keys back.
  json["rarity"] = rarity;
  json["exp"] = exp;
  json["_level"] = _level;
  json["grade"] = grade;
  json["breakLevel"] = breakLevel;
  JSONNode slots = JSONNode::Object();
  for (const auto& [slot, id] : equipmentDict) slots[std::to_string(static_cast<int>(slot))] = id;
  json["equipmentDict"] = slots;
  return json.ToString();
}

}  // namespace Data
