// GameCommon's rules that read the signed-in session (server settings, setting and design
// records, inventory, user record) and the configuration assets.
#include "Programme/Core/Scripts/GameCommon.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/AccountSource.h"
#include "Programme/Data/CharacterData.h"
#include "Programme/Data/CharacterResourceData.h"
#include "Programme/Data/CharacterSettingData.h"
#include "Programme/Data/EquipmentServerData.h"
#include "Programme/Data/EquipmentSettingData.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/Data/UserData.h"
#include "Programme/UI/GameConfigAssets.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/text/Format.h"

namespace Game {

using IT = GameEnum::ItemType;
using RavikCommon::EditorDebug;

namespace {

// The settings, or null with an error line naming the rule that needed them.
std::shared_ptr<const Data::GameSettingData> SettingFor(const char* rule) {
  auto setting = GameCommon::Setting();
  if (!setting) EditorDebug::LogError(std::string(rule) + ": no game settings");
  return setting;
}

// The session's table in RuntimeData is asked first; the account source answers when there is no
// RuntimeData instance or its table has no entry for the id. The result can be null, so callers
// test it before reading.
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

// Returns a borrowed pointer: the session's inventory when there is one, else whatever the account
// source offers, which callers must test for null. Fetch it again for each use instead of keeping
// it, since the session may replace its inventory.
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
  // With three entries, index 7 reads entry 2 and index -1 reads entry 0. The empty case has to be
  // handled earlier, because std::clamp needs an upper bound that is not below the lower one.
  return table[static_cast<size_t>(std::clamp(index, 0, last))];
}

// A sprite by name ("atlas:sprite", from the sprite configuration or a record's icon address);
// null for an empty name, null and a warning for a missing one.
Engine::SpritePtr SpriteNamed(const std::string& name) { return Engine::Sprites::Find(name); }

// Answers for equipment and characters; another item type, or an id without a setting, gives
// nullopt so that the caller can fall back to something else.
std::optional<std::string> RecordNameKey(IT itemType, int subID) {
  if (itemType == IT::Equipment) {
    if (auto setting = EquipmentSetting(subID)) return setting->nameKey;
  } else if (itemType == IT::Character) {
    if (auto setting = CharacterSetting(subID)) return setting->nameKey;
  }
  return std::nullopt;
}

// A null table means the settings were missing, which SettingFor has already logged, so just the
// empty table is logged here. Both cases fall back to level 1 with the whole experience as the
// remainder, so the outputs are always set.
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

// The settings are returned as a shared pointer, so a caller's copy stays valid even if the
// session swaps its own during the call.
std::shared_ptr<const Data::GameSettingData> GameCommon::Setting() {
  if (RuntimeData::InstanceExist())
    if (auto setting = RuntimeData::GetInstance().setting) return setting;
  return Data::AccountSource::Get().Setting();
}

void GameCommon::InstallSettingNameKeys() { SetSettingNameKeyLookup(&RecordNameKey); }

void GameCommon::CalculateCharacterLevelByExp(int exp, int& level, int& remainExp) {
  auto setting = SettingFor("CalculateCharacterLevelByExp");
  LevelOver(setting ? &setting->characterLevelExpTable : nullptr, exp, level, remainExp,
            "CalculateCharacterLevelByExp");
}

void GameCommon::CalculateEquipmentLevelByExp(int exp, int& level, int& remainExp) {
  auto setting = SettingFor("CalculateEquipmentLevelByExp");
  LevelOver(setting ? &setting->equipmentLevelExpTable : nullptr, exp, level, remainExp,
            "CalculateEquipmentLevelByExp");
}

void GameCommon::CalculateUserRankByExp(int exp, int& rank, int& remainExp) {
  auto setting = SettingFor("CalculateUserRankByExp");
  LevelOver(setting ? &setting->userRankExpTable : nullptr, exp, rank, remainExp, "CalculateUserRankByExp");
}

int GameCommon::GetRankUpExp(int rank) {
  auto setting = SettingFor("GetRankUpExp");
  if (!setting) return 0;
  if (rank < 0) EditorDebug::LogWarning("GetRankUpExp: rank " + std::to_string(rank) + " read as rank 0");
  // The rank is the index itself: rank 3 reads entry 3, and a rank past the end reads the last
  // entry. GetRankMaxStamina counts differently, from rank - 1.
  return ClampedEntry(setting->userRankExpTable, rank, "GetRankUpExp");
}

int GameCommon::GetRankMaxStamina(int rank) {
  auto setting = SettingFor("GetRankMaxStamina");
  if (!setting) return 0;
  if (rank < 1) EditorDebug::LogWarning("GetRankMaxStamina: rank " + std::to_string(rank) + " read as rank 1");
  // This table starts at rank 1, so rank 1 reads entry 0 and rank 5 reads entry 4. Testing the
  // rank before subtracting also keeps rank - 1 from overflowing at the lowest int.
  return ClampedEntry(setting->userRankStaminaTable, rank < 1 ? 0 : rank - 1, "GetRankMaxStamina");
}

// Turns stored seconds into whole points and sets remainSec to the seconds until the next point.
// With 300 seconds per point, 650 seconds give 2 points and (2 + 1) * 300 - 650 = 250 seconds to
// wait; exactly 600 gives 2 points and a full 300.
int GameCommon::GetCurrentStamina(int sec, int& remainSec) {
  auto setting = SettingFor("GetCurrentStamina");
  const int perPoint = setting ? setting->staminaRecoverSecond : 0;
  // Guards the division below. Missing settings were logged by SettingFor, so the second error
  // line is kept for a bad value in settings that do exist.
  if (perPoint <= 0) {
    if (setting) EditorDebug::LogError("GetCurrentStamina: staminaRecoverSecond is not above 0");
    remainSec = 0;
    return 0;
  }
  const float points = std::trunc(static_cast<float>(sec) / static_cast<float>(perPoint));
  // Near the top of the int range the single-precision quotient can round past it.
  const int whole = IntRange::Saturate(static_cast<double>(points), "GetCurrentStamina points");
  // Worked out in 64 bits because the end of the next point can lie past the int range when sec is
  // close to its top.
  remainSec = IntRange::Saturate((static_cast<std::int64_t>(whole) + 1) * perPoint - sec, "GetCurrentStamina remainSec");
  return whole;
}

// Stored stamina is in seconds while addStamina and the limit are in points, so both are
// multiplied by the seconds per point. Landing exactly on the limit is allowed: at 300 seconds per
// point and a limit of 100, a stored 29400 plus 2 points is 30000 and passes, while 3 points make
// 30300 and exceed it.
bool GameCommon::IsStaminaOverflowExcessLimit(int addStamina) {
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

// Rarity leads the score: one step is worth 10 million, while the type and sub id terms start at 1
// million each and shrink as their values grow. Rarity 4, type 8, sub id 120 and no experience
// give 40000000 + 999992 + 998800 = 41998792.
float GameCommon::GetEquipmentSortingScore(const Data::EquipmentServerData& eqData, bool isAwake) {
  float score = static_cast<float>(eqData.Rarity) * 10000000.0f;
  score += 1000000.0f - static_cast<float>(static_cast<int>(eqData.EquipmentType()));
  score += (100000.0f - static_cast<float>(eqData.subID)) * 10.0f;
  score += static_cast<float>(eqData.exp) / 1000000.0f;
  if (isAwake) {
    const Data::InventoryData* inventory = Inventory();
    if (inventory) {
      const auto& awakable = inventory->AwakableEquipIDList;
      // Matched by the piece's own id, not its sub id, so two pieces of the same kind can differ.
      // The bonus equals 100 rarity steps, which lifts a listed piece above unlisted ones of
      // ordinary rarity.
      if (std::find(awakable.begin(), awakable.end(), eqData.id) != awakable.end()) score += 1000000000.0f;
    }
  }
  return score;
}

std::vector<Data::ItemDataPtr> GameCommon::SortEquipmentList(const std::vector<Data::ItemDataPtr>& list) {
  // Keys first: a piece's score reads its settings once, not once per comparison.
  std::vector<std::pair<float, Data::ItemDataPtr>> keyed;
  keyed.reserve(list.size());
  for (const auto& item : list) {
    // Null entries are dropped, so the result can be shorter than the input.
    if (!item) continue;
    const auto* eq = dynamic_cast<const Data::EquipmentServerData*>(item.get());
    // Items that are not equipment get a small key from their type, for example 9996 for type 3,
    // which puts them after equipment, whose scores run into the millions. Awakening is left out
    // of this order.
    const float key = eq ? GetEquipmentSortingScore(*eq, false) : static_cast<float>(9999 - item->itemType);
    keyed.emplace_back(key, item);
  }
  // Highest key first. The stable sort keeps items with equal keys, such as two stacks of the same
  // type, in their input order.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<Data::ItemDataPtr> sorted;
  sorted.reserve(keyed.size());
  for (auto& [key, item] : keyed) sorted.push_back(std::move(item));
  return sorted;
}

Engine::SpritePtr GameCommon::GetItemSprite(GameEnum::ItemType itemType, int subID) {
  const SpriteConfig& sprites = GameConfig::SpriteConfig();
  // For items in three sizes: sub ids 1, 2 and 3 pick small, medium and large, and another sub id
  // gives null without a log line.
  auto sized = [&](const std::string& s, const std::string& m, const std::string& l) -> Engine::SpritePtr {
    switch (subID) {
      case 1: return SpriteNamed(s);
      case 2: return SpriteNamed(m);
      case 3: return SpriteNamed(l);
      default: return nullptr;
    }
  };
  switch (itemType) {
    case IT::Gem: return SpriteNamed(sprites.gem_Free);
    case IT::Gold: return SpriteNamed(sprites.gold);
    case IT::Stone: return SpriteNamed(sprites.stone);
    case IT::Stamina: return SpriteNamed(sprites.stamina);
    case IT::StaminaRecover: return SpriteNamed(sprites.staminaRecover);
    case IT::EquipmentAsh: return SpriteNamed(sprites.equipmentAsh);
    case IT::Trophy: return SpriteNamed(sprites.trophy);
    // Sub id 1 is the premium ticket; every other value shows the normal one.
    case IT::Ticket: return SpriteNamed(subID == 1 ? sprites.ticket_Premium : sprites.ticket_Normal);
    case IT::CharacterExp: return sized(sprites.characterExp_S, sprites.characterExp_M, sprites.characterExp_L);
    case IT::ReinforceStone: return sized(sprites.ReinforceStone_S, sprites.ReinforceStone_M, sprites.ReinforceStone_L);
    case IT::CharacterGrade: {
      const std::string* grade = sprites.CharacterGradeSprite(static_cast<GameEnum::CharacterGradeType>(subID));
      return grade ? SpriteNamed(*grade) : nullptr;
    }
    case IT::ForgeMaterial: {
      const auto& list = sprites.EquipLevelUpMatSprite;
      // Material sub ids count from 1: sub id 1 reads entry 0, and 0 also reads entry 0. With five
      // sprites listed, sub id 6 gives index 5 and is refused with an error.
      const int index = std::max(0, subID - 1);
      if (static_cast<size_t>(index) >= list.size()) {
        EditorDebug::LogError("GetItemSprite: forge material " + std::to_string(subID) + " has no sprite (" +
                              std::to_string(list.size()) + " listed)");
        return nullptr;
      }
      return SpriteNamed(list[static_cast<size_t>(index)]);
    }
    case IT::Equipment: {
      auto setting = EquipmentSetting(subID);
      return setting && !setting->iconPath.empty() ? SpriteNamed(setting->iconPath) : nullptr;
    }
    case IT::Character: {
      // A character's icon lies two steps away, in the resource record reached through its
      // character data, and either step may yield null. The limit-break case below looks up the
      // resource record directly by sub id.
      auto data = Data::AccountSource::Get().GetCharacterData(subID);
      auto resource = data ? data->ResourceData() : nullptr;
      return resource && !resource->iconPath.empty() ? SpriteNamed(resource->iconPath) : nullptr;
    }
    case IT::CharacterLimitBreak: {
      auto resource = Data::AccountSource::Get().GetCharacterResourceData(subID);
      return resource && !resource->soulCrystalPath.empty() ? SpriteNamed(resource->soulCrystalPath) : nullptr;
    }
    // The sprite name is built from the sub id, so event item 7 needs a sprite named
    // ItemIcon_Event_7.
    case IT::EventItem: return SpriteNamed(Engine::Format("ItemIcon_Event_{0}", subID));
    case IT::ItemContainer_Unique: return SpriteNamed(Engine::Format("ItemIcon_ItemContainer_{0}", subID));
    default: return nullptr;
  }
}

// Grades 0 to 3 map to C, B, A and S. An unknown grade gives null here, whereas GetGradeColor
// clamps it to the nearest colour.
Engine::SpritePtr GameCommon::GetGradeSprite(int grade) {
  const SpriteConfig& sprites = GameConfig::SpriteConfig();
  switch (grade) {
    case 0: return SpriteNamed(sprites.Grade_C);
    case 1: return SpriteNamed(sprites.Grade_B);
    case 2: return SpriteNamed(sprites.Grade_A);
    case 3: return SpriteNamed(sprites.Grade_S);
    default: return nullptr;
  }
}

Engine::Color GameCommon::GetGradeColor(int grade) {
  const auto& colors = GameConfig::ColorConfig().gradeColor;
  if (colors.empty()) {
    EditorDebug::LogError("GetGradeColor: the colour configuration has no grade colours");
    return Engine::Color::white();
  }
  // With four colours, grade 9 takes entry 3 and grade -1 takes entry 0. The empty check above
  // must come first, or the upper bound would be -1.
  return colors[static_cast<size_t>(std::clamp(grade, 0, static_cast<int>(colors.size()) - 1))];
}

// Settings of the build; a build may name its own pages.
#ifndef KORVANE_ANNOUNCEMENT_URL_EN
#define KORVANE_ANNOUNCEMENT_URL_EN "https://korvane.example/announcement/en"
#endif
#ifndef KORVANE_ANNOUNCEMENT_URL_ZH
#define KORVANE_ANNOUNCEMENT_URL_ZH "https://korvane.example/announcement/zh"
#endif

// Languages other than EN and ZH give an empty string, so callers test for it before opening a
// page.
std::string GameCommon::GetAnnouncementURL() {
  switch (Translate::GetLanguage()) {
    case GameEnum::LanguageType::EN: return KORVANE_ANNOUNCEMENT_URL_EN;
    case GameEnum::LanguageType::ZH: return KORVANE_ANNOUNCEMENT_URL_ZH;
    default: return {};
  }
}

}  // namespace Game
