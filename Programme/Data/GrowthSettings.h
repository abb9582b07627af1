#pragma once
// What the character and equipment records share: the item-cost objects of their settings, the
// grade-up entry, and the growth of an owned piece (break-level bonuses, level stats, the
// growth state in the item's info).
#include <string>
#include <string_view>
#include <vector>

#include "Programme/Core/Scripts/GameCommon.h"
#include "Programme/Core/Scripts/ItemData.h"
#include "engine/json/JSONNode.h"

namespace Data {

class GameSettingData;

namespace SettingJson {

// An object of item id to quantity as items (type and sub id from the id, rarity 1), and back.
std::vector<ItemDataPtr> ReadRequiredItems(const Engine::JSONNode& object);
Engine::JSONNode WriteRequiredItems(const std::vector<ItemDataPtr>& items);
// The first gold item's quantity; 0 without one.
int GoldCost(const std::vector<ItemDataPtr>& items);

// The field rule of an item-cost object (ReadRequiredItems / WriteRequiredItems).
struct RequiredItems {
  void Read(const Engine::JSONNode& value, std::vector<ItemDataPtr>& field) const { field = ReadRequiredItems(value); }
  Engine::JSONNode Write(const std::vector<ItemDataPtr>& field) const { return WriteRequiredItems(field); }
};

// The warning of a settings record whose "gradeUpInfo" or "breakLevelInfo" is not an array.
void CheckLevelArrays(const Engine::JSONNode& json, std::string_view record, int id);

}  // namespace SettingJson

// The items a grade-up from one grade consumes: the entry is the item-cost object itself.
class GradeUpInfoData {
 public:
  std::vector<ItemDataPtr> requireItemList;

  // The quantity of the first gold item; 0 without one.
  int GetGoldCost() const { return SettingJson::GoldCost(requireItemList); }
  static GradeUpInfoData DecodeFromJson(const Engine::JSONNode& json) { return {SettingJson::ReadRequiredItems(json)}; }
  static Engine::JSONNode EncodeToJson(const GradeUpInfoData& targetData) {
    return SettingJson::WriteRequiredItems(targetData.requireItemList);
  }
};

namespace Growth {

// The info of an owned piece as an object: an object, or a text holding one; anything else is
// an empty object (a text that is not an object logs a warning naming `record`).
Engine::JSONNode InfoObject(const Engine::JSONNode& info, std::string_view record);

// `status` scaled by 1 plus the bonuses of break levels 0 to `breakLevel` (Info: BreakInfoData).
template <class Info>
void AddBreakLevelStatus(const std::vector<Info>& levels, int breakLevel, Game::GameCommon::Status& status) {
  float hp = 1.0f, atk = 1.0f, def = 1.0f;
  for (int i = 0; i <= breakLevel && i < static_cast<int>(levels.size()); ++i) {
    hp += levels[static_cast<size_t>(i)].hp;
    atk += levels[static_cast<size_t>(i)].atk;
    def += levels[static_cast<size_t>(i)].def;
  }
  status.HP = Game::GameCommon::ScaleStat(hp, status.HP);
  status.ATK = Game::GameCommon::ScaleStat(atk, status.ATK);
  status.DEF = Game::GameCommon::ScaleStat(def, status.DEF);
}

// The buffs of break levels 0 to `breakLevel`, in order.
template <class Info>
std::vector<std::string> BreakLevelBuffs(const std::vector<Info>& levels, int breakLevel) {
  std::vector<std::string> buffs;
  for (int i = 0; i <= breakLevel && i < static_cast<int>(levels.size()); ++i) {
    if (!levels[static_cast<size_t>(i)].buffKey.empty()) buffs.push_back(levels[static_cast<size_t>(i)].buffKey);
  }
  return buffs;
}

// The grow factors of one kind, by their names in the game settings.
struct GrowNames {
  float GameSettingData::*hp;
  float GameSettingData::*atk;
  float GameSettingData::*def;
};
extern const GrowNames kCharacterGrow;
extern const GrowNames kEquipmentGrow;

// `base` at level `lv`: each stat grown by the signed-in settings' factor of that name (0
// without settings).
Game::GameCommon::Status AtLevel(Game::GameCommon::Status base, int lv, const GrowNames& names);

}  // namespace Growth

}  // namespace Data
