#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <optional>
#include <vector>

#include "Programme/Core/Scripts/GameCommon.h"
#include "Programme/Core/Scripts/GameEnum.h"
#include "Programme/Core/Scripts/ItemData.h"
#include "combat/GamePlay/Data/RecordFields.h"
#include "engine/json/JSONNode.h"

namespace Data {

class CharacterData;
class CharacterSettingData;
class SubAttributeInfoData;
class CharacterServerData;
using CharacterServerDataPtr = std::shared_ptr<CharacterServerData>;

// One owned character (item type Character; the sub id is the character id): growth state kept
// in the item's info text, the equipment recorded in its slots, and its stats from the design
// row, the server's character settings and the game settings' grow factors.
class CharacterServerData : public ItemData {
 public:
  using EquipmentType = Game::GameEnum::EquipmentType;
  using Status = Game::GameCommon::Status;

  int exp = 0;
  int _level = 0;  // stored level; read through Level()
  int grade = 0;
  int breakLevel = 0;
  // Equipment id in each of the 13 slots; "" for none.
  std::map<EquipmentType, std::string> equipmentDict;

  // 1 for a stored level of 0 or less; never above MaxLevelClamped.
  int Level() const;
  // The grade's cap, capped by the player's rank; 0 beyond the cap table.
  int MaxLevelClamped() const;
  int MaxBreakLevel() const;
  bool MaxBreakLevelReached() const { return breakLevel >= MaxBreakLevel(); }

  // The character's settings, looked up by sub id until found.
  std::shared_ptr<CharacterSettingData> Setting() const { return GetSettingData(); }
  std::shared_ptr<CharacterSettingData> GetSettingData() const;
  // The design row, looked up by sub id until found. Without a row the stats read 0.
  std::shared_ptr<CharacterData> GetCharacterDataCache() const;
  int BaseHP() const;
  int BaseATK() const;
  int BaseDEF() const;
  Game::GameEnum::ElementType elementType() const;

  // The level can be raised (below the player's rank, with the gold for it) or the next limit
  // break is affordable. Looks up the design row itself, so the answer never depends on what
  // was asked before.
  bool CanUpgrade() const;
  // Gold for the step from `level` to the next: the cost table's entry of the current level.
  // None below level 1 or past the table: that level-up is refused.
  static std::optional<int> LevelUpCost(const std::vector<int>& table, int level);

  // -1 means the current break level. Every rounding goes up, in single precision.
  Status GetBaseStatus(int in_breakLevel = -1) const;
  void AddBreakLevelStatus(int in_breakLevel, Status& status) const;
  Status GetLevelStatus(int lv, int in_breakLevel = -1) const;
  std::vector<std::string> GetBreakLevel_BuffList(int in_breakLevel = -1) const;

  // The ids of the equipment the player wears (player-wide, not per character).
  std::vector<std::string> GetCurrEquippings() const;
  // Battle stats: the level stats, plus every worn piece's stats, break-level buffs, base
  // attribute buffs (by display tier) and sub-attributes, plus the main team's skill-tree nodes.
  // The lists are appended to.
  void GetFinalStatus(Status& status, std::vector<std::string>& buffList,
                      std::vector<std::shared_ptr<SubAttributeInfoData>>& subAttributeList) const;
  // The stats at a level and break level plus the pieces in this character's own slots.
  void GetFinalStatus(Status& status, std::vector<std::string>& buffList, int level, int in_breakLevel) const;

  std::vector<ItemDataPtr> GetGradeUpItemList(int currentGrade) const;

  // Null unless the item is a Character.
  static CharacterServerDataPtr CastFromItemData(const ItemData* itemData);
  static CharacterServerDataPtr CastFromItemData(const ItemDataPtr& itemData) {
    return CastFromItemData(itemData.get());
  }
  // Null for a text shorter than 3 characters or malformed text.
  static CharacterServerDataPtr DecodeFromJson(std::string_view jsonStr);
  static CharacterServerDataPtr DecodeFromJson(const std::string& jsonStr) {
    return DecodeFromJson(std::string_view(jsonStr));
  }
  static CharacterServerDataPtr DecodeFromJson(const char* jsonStr) {
    return DecodeFromJson(std::string_view(jsonStr ? jsonStr : ""));
  }
  static CharacterServerDataPtr DecodeFromJson(const Engine::JSONNode& json);
  // The item keys; growth travels inside the info text.
  static Engine::JSONNode EncodeToJson(const CharacterServerData* targetData);
  static Engine::JSONNode EncodeToJson(const CharacterServerDataPtr& targetData) {
    return EncodeToJson(targetData.get());
  }

  std::string ToString() const;

 private:
  // "equipment": equipment ids by slot number; other slot names are skipped.
  struct Slots {
    void Read(const Engine::JSONNode& value, std::map<EquipmentType, std::string>& field) const;
  };
  // The growth state in the item's info object; a key it lacks keeps the value.
  template <class V>
  void VisitInfo(V& v) {
    const RecordFields::KeepWhenAbsent keep;
    v("exp", exp, keep);
    v("grade", grade, keep);
    v("break", breakLevel, keep);
    v("level", _level, keep);
    v("equipment", equipmentDict, Slots{});
  }
  void ClearEquipmentSlots();
  void ReadInfo(const Engine::JSONNode& info);

  mutable std::shared_ptr<CharacterSettingData> _setting;
  mutable std::shared_ptr<CharacterData> characterData;
};

}  // namespace Data
