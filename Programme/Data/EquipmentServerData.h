#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Programme/Core/Scripts/GameCommon.h"
#include "Programme/Core/Scripts/GameEnum.h"
#include "Programme/Core/Scripts/ItemData.h"
#include "Programme/Data/SubAttributeInfoData.h"
#include "combat/GamePlay/Data/RecordFields.h"
#include "engine/json/JSONNode.h"

namespace Data {

class EquipmentSettingData;
class EquipmentServerData;
using EquipmentServerDataPtr = std::shared_ptr<EquipmentServerData>;

// One owned piece of equipment (item type Equipment): its growth state, kept in the item's
// info text, and its stats from the kind's settings and the game settings' grow factors.
class EquipmentServerData : public ItemData {
 public:
  class SubAttributeInfo : public SubAttributeInfoData {
   public:
    using SubAttributeInfoData::SubAttributeInfoData;
    template <class V>
    void VisitFields(V& v) {
      v("buffKey", buffKey);
      v("rolledValue", rolledValue);
    }
  };

  static constexpr int kMaxSubAttributes = 3;

  int exp = 0;
  int Level = 1;
  int grade = 0;
  int breakLevel = 0;
  // The piece's own rarity (level cap, sell value, display tier); not the item's `rarity`.
  int Rarity = 1;
  std::vector<SubAttributeInfo> SubAttributes;
  // Nothing sets it: equipment has no DEF.
  int BaseDEF = 0;

  int MaxLevelClamped() const;
  int MaxBreakLevel() const;
  bool MaxBreakLevelReached() const { return breakLevel >= MaxBreakLevel(); }

  // The kind's settings, looked up by sub id until found. Without them the getters below
  // answer as for a kind with no stats, bonuses or costs.
  std::shared_ptr<EquipmentSettingData> Setting() const { return GetSettingData(); }
  std::shared_ptr<EquipmentSettingData> GetSettingData() const;
  Game::GameEnum::EquipmentType EquipmentType() const;
  int BaseHP() const;
  int BaseATK() const;
  std::string LevelUpMaterial() const;
  // Equipment ash a sale returns, by rarity; a rarity outside the table takes the nearest entry.
  int SellEquipmentAsh() const;

  // -1 means the current break level.
  Game::GameCommon::Status GetBaseStatus(int in_breakLevel = -1) const;
  void AddBreakLevelStatus(int in_breakLevel, Game::GameCommon::Status& status) const;
  Game::GameCommon::Status GetLevelStatus(int lv, int in_breakLevel = -1) const;
  std::vector<std::string> GetBreakLevel_BuffList(int in_breakLevel = -1) const;

  std::vector<ItemDataPtr> GetGradeUpItemList(int currentGrade) const;
  // The other pieces of the same kind in the signed-in player's inventory.
  std::vector<ItemDataPtr> GetSelectableBreakLimitItemList() const;
  // A fresh record from the item fields; growth comes from the info text, not from this record.
  EquipmentServerDataPtr Clone() const;

  // Null unless the item is Equipment.
  static EquipmentServerDataPtr CastFromItemData(const ItemData* itemData);
  static EquipmentServerDataPtr CastFromItemData(const ItemDataPtr& itemData) {
    return CastFromItemData(itemData.get());
  }
  // Null for a text shorter than 3 characters or malformed text.
  static EquipmentServerDataPtr DecodeFromJson(std::string_view jsonStr);
  static EquipmentServerDataPtr DecodeFromJson(const std::string& jsonStr) {
    return DecodeFromJson(std::string_view(jsonStr));
  }
  static EquipmentServerDataPtr DecodeFromJson(const char* jsonStr) {
    return DecodeFromJson(std::string_view(jsonStr ? jsonStr : ""));
  }
  static EquipmentServerDataPtr DecodeFromJson(const Engine::JSONNode& json);
  // The item keys with the info text, then "subAttribute"; an empty object for null.
  static Engine::JSONNode EncodeToJson(const EquipmentServerData* targetData);
  static Engine::JSONNode EncodeToJson(const EquipmentServerDataPtr& targetData) {
    return EncodeToJson(targetData.get());
  }

  std::string ToString() const;

 private:
  // The growth state in the item's info object; a key it lacks keeps the value.
  template <class V>
  void VisitInfo(V& v) {
    const RecordFields::KeepWhenAbsent keep;
    v("exp", exp, keep);
    v("grade", grade, keep);
    v("break", breakLevel, keep);
    v("rarity", Rarity, keep);
    v("level", Level, keep);
    v("subAttribute", SubAttributes, keep);
  }
  void ReadInfo(const Engine::JSONNode& info);

  mutable std::shared_ptr<EquipmentSettingData> _setting;
};

}  // namespace Data
