/*
 * Turns item-cost objects into item lists and back, and computes stats at a level.
 * ReadRequiredItems and WriteRequiredItems serve both the RequiredItems field rule and
 * GradeUpInfoData. AtLevel takes its factors from the signed-in settings when called, through
 * member pointers that select the character or the equipment set, so one function serves both.
 */
#include "Programme/Data/GrowthSettings.h"

#include "GeneralModule/Scripts/EditorDebug.h"
#include "Programme/Data/AccountSource.h"
#include "Programme/Data/GameSettingData.h"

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
    // Keyed by id: of two items with the same id, the later quantity replaces the earlier one.
    if (item) object[item->id] = item->quantity;
  }
  return object;
}

int GoldCost(const std::vector<ItemDataPtr>& items) {
  for (const ItemDataPtr& item : items) {
    // Stops at the first gold item: entries of 100 and 50 give 100, not 150.
    if (item && item->ItemType() == ItemTypeEnum::Gold) return item->quantity;
  }
  return 0;
}

void CheckLevelArrays(const JSONNode& json, std::string_view record, int id) {
  // A mismatch is only logged; nothing is returned, so the caller carries on either way.
  if (json["gradeUpInfo"].IsArray() && json["breakLevelInfo"].IsArray()) return;
  RavikCommon::EditorDebug::LogWarning(std::string(record) + " " + std::to_string(id) +
                                       ": gradeUpInfo and breakLevelInfo should be arrays");
}

}  // namespace SettingJson

namespace Growth {

JSONNode InfoObject(const JSONNode& info, std::string_view record) {
  if (info.IsObject()) return info;
  // An empty text gives an empty object without a warning. A text such as [1] parses but is no
  // object, so it is logged.
  if (info.IsString() && !info.Value().empty()) {
    JSONNode parsed;
    if (JSONNode::TryParse(info.Value(), parsed) && parsed.IsObject()) return parsed;
    RavikCommon::EditorDebug::LogWarning(std::string(record) + ": info is not a JSON object: " + info.Value());
  }
  return JSONNode::Object();
}

const GrowNames kCharacterGrow{&GameSettingData::characterGrowStatus_HP, &GameSettingData::characterGrowStatus_ATK,
                               &GameSettingData::characterGrowStatus_DEF};
const GrowNames kEquipmentGrow{&GameSettingData::equipmentGrowStatus_HP, &GameSettingData::equipmentGrowStatus_ATK,
                               &GameSettingData::equipmentGrowStatus_DEF};

Game::GameCommon::Status AtLevel(Game::GameCommon::Status base, int lv, const GrowNames& names) {
  // Fetched once, so all three stats grow by the same settings. `base` is a copy, and the caller's
  // status stays unchanged.
  auto setting = AccountSource::Get().Setting();
  auto grow = [&setting](float GameSettingData::*name) { return setting ? (*setting).*name : 0.0f; };
  base.HP = Game::GameCommon::StatAtLevel(lv, grow(names.hp), base.HP);
  base.ATK = Game::GameCommon::StatAtLevel(lv, grow(names.atk), base.ATK);
  base.DEF = Game::GameCommon::StatAtLevel(lv, grow(names.def), base.DEF);
  return base;
}

}  // namespace Growth

}  // namespace Data
