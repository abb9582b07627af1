#include "Programme/Core/Controller/GameCommon_Data.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/AccountSource.h"
#include "Programme/Data/CharacterSettingData.h"
#include "Programme/Data/EquipmentServerData.h"
#include "Programme/Data/EquipmentSettingData.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/Data/UserData.h"
#include "combat/Core/Scripts/RuntimeData.h"

namespace Game {

using IT = GameEnum::ItemType;
using RavikCommon::EditorDebug;

namespace {

// The settings, or null with an error line naming the rule that needed them.
std::shared_ptr<const Data::GameSettingData> SettingFor(const char* rule) {
  auto setting = GameCommonData::Setting();
  if (!setting) EditorDebug::LogError(std::string(rule) + ": no game settings");
  return setting;
}

std::shared_ptr<Data::EquipmentSettingData> EquipmentSetting(int id) {
  if (RuntimeData::InstanceExist())
    if (auto found = RuntimeData::GetInstance().equipmentSetting.GetValueOrDefault(id)) return found;
  return Data::AccountSource::Get().GetEquipmentSetting(id);
}

std::shared_ptr<Data::CharacterSettingData> CharacterSetting(int id) {
  if (RuntimeData::InstanceExist())
    if (auto found = RuntimeData::GetInstance().characterSetting.GetValueOrDefault(id)) return found;
  return Data::AccountSource::Get().GetCharacterSetting(id);
}

Data::InventoryData* Inventory() {
  if (RuntimeData::InstanceExist() && RuntimeData::GetInstance().inventory)
    return RuntimeData::GetInstance().inventory.get();
  return Data::AccountSource::Get().Inventory();
}

// table[index] with the index clamped to the table; 0 with an error line for an empty table.
int ClampedEntry(const std::vector<int>& table, int index, const char* rule) {
  if (table.empty()) {
    EditorDebug::LogError(std::string(rule) + ": empty table");
    return 0;
  }
  const int last = static_cast<int>(table.size()) - 1;
  return table[static_cast<size_t>(std::clamp(index, 0, last))];
}

void LevelOver(const std::vector<int>* table, int exp, int& level, int& remainExp, const char* rule) {
  if (!table || table->empty()) {
    if (table) EditorDebug::LogError(std::string(rule) + ": empty experience table");
    level = 1;
    remainExp = exp;
    return;
  }
  GameCommon::CalculateLevelByExp(*table, exp, level, remainExp);
}

}  // namespace

std::shared_ptr<const Data::GameSettingData> GameCommonData::Setting() {
  if (RuntimeData::InstanceExist())
    if (auto setting = RuntimeData::GetInstance().setting) return setting;
  return Data::AccountSource::Get().Setting();
}

std::string GameCommonData::GetItemText(GameEnum::ItemType itemType, int subID) {
  switch (itemType) {
    case IT::Equipment: {
      auto setting = EquipmentSetting(subID);
      return setting ? Translate::T(setting->nameKey) : std::string();
    }
    case IT::Character: {
      auto setting = CharacterSetting(subID);
      return setting ? Translate::T(setting->nameKey) : std::string();
    }
    case IT::CharacterLimitBreak: {
      auto setting = CharacterSetting(subID);
      return setting ? Translate::T("Item/Name_characterLimitBreak", Translate::T(setting->nameKey)) : std::string();
    }
    default: return GameCommon::GetItemText(itemType, subID);
  }
}

std::string GameCommonData::GetItemDescriptionText(GameEnum::ItemType itemType, int subID) {
  switch (itemType) {
    case IT::Equipment:
      return EquipmentSetting(subID) ? Translate::T("Equipment/Desc_" + std::to_string(subID)) : std::string();
    case IT::Character:
      return CharacterSetting(subID) ? Translate::T("Character/CharacterIntro_" + std::to_string(subID))
                                     : std::string();
    case IT::CharacterLimitBreak: {
      auto setting = CharacterSetting(subID);
      return setting ? Translate::T("Item/Desc_characterLimitBreak", Translate::T(setting->nameKey)) : std::string();
    }
    default: return GameCommon::GetItemDescriptionText(itemType, subID);
  }
}

void GameCommonData::CalculateCharacterLevelByExp(int exp, int& level, int& remainExp) {
  auto setting = SettingFor("CalculateCharacterLevelByExp");
  LevelOver(setting ? &setting->characterLevelExpTable : nullptr, exp, level, remainExp,
            "CalculateCharacterLevelByExp");
}

void GameCommonData::CalculateEquipmentLevelByExp(int exp, int& level, int& remainExp) {
  auto setting = SettingFor("CalculateEquipmentLevelByExp");
  LevelOver(setting ? &setting->equipmentLevelExpTable : nullptr, exp, level, remainExp,
            "CalculateEquipmentLevelByExp");
}

void GameCommonData::CalculateUserRankByExp(int exp, int& rank, int& remainExp) {
  auto setting = SettingFor("CalculateUserRankByExp");
  LevelOver(setting ? &setting->userRankExpTable : nullptr, exp, rank, remainExp, "CalculateUserRankByExp");
}

int GameCommonData::GetRankUpExp(int rank) {
  auto setting = SettingFor("GetRankUpExp");
  return setting ? ClampedEntry(setting->userRankExpTable, rank, "GetRankUpExp") : 0;
}

int GameCommonData::GetRankMaxStamina(int rank) {
  auto setting = SettingFor("GetRankMaxStamina");
  if (!setting) return 0;
  if (rank < 1) EditorDebug::LogWarning("GetRankMaxStamina: rank " + std::to_string(rank) + " read as rank 1");
  return ClampedEntry(setting->userRankStaminaTable, rank - 1, "GetRankMaxStamina");
}

int GameCommonData::GetCurrentStamina(int sec, int& remainSec) {
  auto setting = SettingFor("GetCurrentStamina");
  const int perPoint = setting ? setting->staminaRecoverSecond : 0;
  if (perPoint <= 0) {
    if (setting) EditorDebug::LogError("GetCurrentStamina: staminaRecoverSecond is not above 0");
    remainSec = 0;
    return 0;
  }
  const float points = std::trunc(static_cast<float>(sec) / static_cast<float>(perPoint));
  const int whole = static_cast<int>(points);
  remainSec = static_cast<int>((static_cast<std::int64_t>(whole) + 1) * perPoint - sec);
  return whole;
}

bool GameCommonData::IsStaminaOverflowExcessLimit(int addStamina) {
  auto setting = SettingFor("IsStaminaOverflowExcessLimit");
  if (!setting) return false;
  std::int64_t stamina = 0;
  if (RuntimeData::InstanceExist() && RuntimeData::GetInstance()._userData)
    stamina = RuntimeData::GetInstance()._userData->stamina;
  else
    EditorDebug::LogError("IsStaminaOverflowExcessLimit: no user record");
  const std::int64_t perPoint = setting->staminaRecoverSecond;
  return stamina + static_cast<std::int64_t>(addStamina) * perPoint >
         static_cast<std::int64_t>(setting->staminaOverflowLimit) * perPoint;
}

float GameCommonData::GetEquipmentSortingScore(const Data::EquipmentServerData& eqData, bool isAwake) {
  float score = static_cast<float>(eqData.Rarity) * 10000000.0f;
  score += 1000000.0f - static_cast<float>(static_cast<int>(eqData.EquipmentType()));
  score += (100000.0f - static_cast<float>(eqData.subID)) * 10.0f;
  score += static_cast<float>(eqData.exp) / 1000000.0f;
  if (isAwake) {
    const Data::InventoryData* inventory = Inventory();
    if (inventory) {
      const auto& awakable = inventory->AwakableEquipIDList;
      if (std::find(awakable.begin(), awakable.end(), eqData.id) != awakable.end()) score += 1000000000.0f;
    }
  }
  return score;
}

std::vector<Data::ItemDataPtr> GameCommonData::SortEquipmentList(const std::vector<Data::ItemDataPtr>& list) {
  // Keys first: a piece's score reads its settings once, not once per comparison.
  std::vector<std::pair<float, Data::ItemDataPtr>> keyed;
  keyed.reserve(list.size());
  for (const auto& item : list) {
    if (!item) continue;
    const auto* eq = dynamic_cast<const Data::EquipmentServerData*>(item.get());
    const float key = eq ? GetEquipmentSortingScore(*eq, false) : static_cast<float>(9999 - item->itemType);
    keyed.emplace_back(key, item);
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<Data::ItemDataPtr> sorted;
  sorted.reserve(keyed.size());
  for (auto& [key, item] : keyed) sorted.push_back(std::move(item));
  return sorted;
}

}  // namespace Game
