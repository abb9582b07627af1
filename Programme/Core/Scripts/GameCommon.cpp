/*
 * Turns item types and sub ids into translated names, descriptions, sprite tags and a sort order,
 * and works out display tiers, levels and stats from plain numbers. The text methods build a
 * translation key and return an empty string where a type or sub id has none. Equipment and
 * character texts also depend on a shared lookup, which must be set through
 * SetSettingNameKeyLookup before they give anything. The rarity methods share one threshold
 * search, and sums and stats that could leave the int range go through IntRange.
 */
#include "Programme/Core/Scripts/GameCommon.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <functional>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "Programme/Core/Scripts/GameEnumExtension.h"
#include "Programme/Core/Scripts/Translate.h"
#include "engine/text/Format.h"

namespace Game {

using IT = GameEnum::ItemType;

// Lowest gem amount of each tier. Both threshold tables must stay ascending, because TierIndex
// searches from the end and stops at the first match.
const std::vector<int> GameCommon::GemsDisplayRarityRange = {80, 500, 1200, 2500, 6500, 14000};
// Lowest rarity of each tier; the numbers between are sub-steps, so 7 to 10 share one tier.
const std::vector<int> GameCommon::EquipmentDisplayRarityRange = {1, 2, 3, 4, 7, 11};
// Must stay descending and match romanNumerals entry by entry. The subtractive pairs such as 900
// and 4 are entries of their own, so ToRomanNumeral needs no special case for them.
const std::vector<int> GameCommon::numerals = {1000, 900, 500, 400, 100, 90, 50, 40, 10, 9, 5, 4, 1};
const std::vector<std::string> GameCommon::romanNumerals = {"M",  "CM", "D",  "CD", "C",  "XC", "L",
                                                            "XL", "X",  "IX", "V",  "IV", "I"};
// The ids have gaps, such as 5 to 13, so a lookup must allow for a missing one.
const std::map<int, std::string> GameCommon::ViewNameMapping = {
    {3, "UI/Inventory"},       {4, "UI/Equip"},      {14, "UI/GiftBox"},      {15, "UI/Mission"},
    {16, "UI/MissionPass"},    {17, "UI/Character"}, {18, "UI/CharacterEdit"}, {20, "UI/SelectCharacter"},
    {21, "UI/Stage"},          {22, "UI/StartGamePlay"}, {30, "UI/Equipment"}, {50, "UI/Shop"},
    {10012, "UI/Achievement"},
};

namespace {

// "_S", "_M", "_L" for sub ids 1 to 3, else "".
std::string SizeSuffix(int subID) {
  switch (subID) {
    case 1: return "_S";
    case 2: return "_M";
    case 3: return "_L";
    default: return {};
  }
}

// The name of a CharacterGradeType sub id, "" when it is none.
std::string GradeName(int subID) {
  return std::string(Engine::EnumName(static_cast<GameEnum::CharacterGradeType>(subID)));
}

// The number of the enum value becomes part of the translation key: type 20 with sub id 3 gives
// "20_3". Renumbering the enum would therefore change the keys.
std::string StackID(IT itemType, int subID) { return std::to_string(static_cast<int>(itemType)) + "_" + std::to_string(subID); }

// Highest index whose threshold is at most `value`, searching from the last down; -1 below all.
int TierIndex(const std::vector<int>& thresholds, int value) {
  // The size is cast to int so that the index can fall to -1 and end the loop. For equipment
  // rarity 6, the entries 11 and 7 are too high and 4 matches, giving index 3.
  for (int i = static_cast<int>(thresholds.size()) - 1; i >= 0; --i)
    if (thresholds[static_cast<size_t>(i)] <= value) return i;
  return -1;
}

// Kept inside a function so that it is initialised on first use, even when that comes from another
// file's static initialiser.
GameCommon::SettingNameKeyLookup& NameKeyLookup() {
  static GameCommon::SettingNameKeyLookup lookup = nullptr;
  return lookup;
}

// No lookup set and no key found look the same to callers: both give nullopt, which they turn into
// an empty string.
std::optional<std::string> SettingNameKey(IT itemType, int subID) {
  auto lookup = NameKeyLookup();
  return lookup ? lookup(itemType, subID) : std::nullopt;
}

}  // namespace

void GameCommon::SetSettingNameKeyLookup(SettingNameKeyLookup lookup) { NameKeyLookup() = lookup; }

std::string GameCommon::Status::ToString() const { return Engine::Format("HP:{0} ATK:{1} DEF:{2}", HP, ATK, DEF); }

// Types without a case here, such as Stamina, give an empty string. A gem with a sub id other than
// 1 or 2 gets the general name, while a ticket with such a sub id gets none.
std::string GameCommon::GetItemText(GameEnum::ItemType itemType, int subID) {
  switch (itemType) {
    case IT::Gem:
      return Translate::T(subID == 1 ? "Keyword/Gem_Paid" : subID == 2 ? "Keyword/Gem_Free" : "Keyword/Gem");
    case IT::Gold: return Translate::T("Keyword/Gold");
    case IT::Stone: return Translate::T("Keyword/Stone");
    case IT::Ticket:
      if (subID == 1) return Translate::T("Item/Name_ticket_Premium");
      if (subID == 2) return Translate::T("Item/Name_ticket_Normal");
      return {};
    case IT::CharacterExp:
      // The suffix is tested first so that an unknown size never asks for a key that lacks its
      // ending. The grade and material cases follow the same pattern.
      return SizeSuffix(subID).empty() ? std::string() : Translate::T("Item/Name_characterExp" + SizeSuffix(subID));
    case IT::CharacterGrade:
      return GradeName(subID).empty() ? std::string() : Translate::T("Item/Name_characterGrade_" + GradeName(subID));
    case IT::ReinforceStone:
      return SizeSuffix(subID).empty() ? std::string() : Translate::T("Item/Name_ReinforceStone" + SizeSuffix(subID));
    case IT::ForgeMaterial:
      return SizeSuffix(subID).empty() ? std::string() : Translate::T("Item/Name_ForgeMaterial" + SizeSuffix(subID));
    case IT::Equipment:
    case IT::Character: {
      auto key = SettingNameKey(itemType, subID);
      return key ? Translate::T(*key) : std::string();
    }
    case IT::CharacterLimitBreak: {
      // The sub id is that of the character, whose translated name is passed as an argument to the
      // item's own text.
      auto key = SettingNameKey(IT::Character, subID);
      return key ? Translate::T("Item/Name_characterLimitBreak", Translate::T(*key)) : std::string();
    }
    case IT::StaminaRecover: return Translate::T("Item/Name_staminaRecover");
    case IT::EventItem: return Translate::T("Item/Name_" + StackID(itemType, subID));
    case IT::EquipmentAsh: return Translate::T("Item/Name_equipmentAsh");
    case IT::Trophy: return Translate::T("Item/Name_trophy");
    case IT::ItemContainer_Unique: return Translate::T("Item/Name_itemContainer_" + std::to_string(subID));
    default: return {};
  }
}

std::string GameCommon::GetItemDescriptionText(GameEnum::ItemType itemType, int subID) {
  switch (itemType) {
    // Unlike in GetItemText, each sub id other than 1 gets the free gem text.
    case IT::Gem: return Translate::T(subID == 1 ? "Item/Desc_gem_Paid" : "Item/Desc_gem_Free");
    case IT::Gold: return Translate::T("Item/Desc_gold");
    case IT::Stone: return Translate::T("Item/Desc_stone");
    case IT::Ticket:
      if (subID == 1) return Translate::T("Item/Desc_ticket_Premium");
      if (subID == 2) return Translate::T("Item/Desc_ticket_Normal");
      return {};
    case IT::CharacterExp:
      return SizeSuffix(subID).empty() ? std::string() : Translate::T("Item/Desc_characterExp" + SizeSuffix(subID));
    case IT::CharacterGrade:
      return GradeName(subID).empty() ? std::string() : Translate::T("Item/Desc_characterGrade_" + GradeName(subID));
    case IT::ReinforceStone:
      return SizeSuffix(subID).empty() ? std::string() : Translate::T("Item/Desc_ReinforceStone" + SizeSuffix(subID));
    case IT::ForgeMaterial:
      return SizeSuffix(subID).empty() ? std::string() : Translate::T("Item/Desc_ForgeMaterial" + SizeSuffix(subID));
    case IT::Equipment:
      // The lookup only tells whether the sub id is known; its key is not used. Sub id 12 reads
      // "Equipment/Desc_12".
      return SettingNameKey(itemType, subID) ? Translate::T("Equipment/Desc_" + std::to_string(subID)) : std::string();
    case IT::Character:
      return SettingNameKey(itemType, subID) ? Translate::T("Character/CharacterIntro_" + std::to_string(subID))
                                             : std::string();
    case IT::CharacterLimitBreak: {
      auto key = SettingNameKey(IT::Character, subID);
      return key ? Translate::T("Item/Desc_characterLimitBreak", Translate::T(*key)) : std::string();
    }
    case IT::StaminaRecover: return Translate::T("Item/Desc_staminaRecover");
    case IT::EquipmentAsh: return Translate::T("Item/Desc_equipmentAsh");
    case IT::Trophy: return Translate::T("Item/Desc_trophy");
    case IT::EventItem: return Translate::T("Item/Desc_" + StackID(itemType, subID));
    case IT::ItemContainer_Unique: return Translate::T("Item/Desc_itemContainer_" + std::to_string(subID));
    default: return {};
  }
}

// Sub ids matter for tickets alone; paid and free gems share one sprite.
std::string GameCommon::GetItemIconText(GameEnum::ItemType itemType, int subID) {
  switch (itemType) {
    case IT::Gem: return "<sprite name=\"gem\">";
    case IT::Gold: return "<sprite name=\"gold\">";
    case IT::Stone: return "<sprite name=\"stone\">";
    case IT::Ticket:
      if (subID == 1) return "<sprite name=\"ticket_premium\">";
      if (subID == 2) return "<sprite name=\"ticket_normal\">";
      return {};
    case IT::StaminaRecover: return "<sprite name=\"staminaRecover\">";
    case IT::EquipmentAsh: return "<sprite name=\"ash\">";
    default: return {};
  }
}

std::string GameCommon::GetElementText(GameEnum::ElementType elementType) {
  std::string name = GameEnumExtension::NameOf(elementType);
  // The character is taken as unsigned because tolower is undefined for negative values other than
  // EOF.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return Engine::Format("<sprite name=\"{0}\">", name);
}

std::string GameCommon::GetEquipmentTypeIconText(GameEnum::EquipmentType eqType) {
  // The order must follow the enum's values from 1 to 6, since the value minus one is the index: 1
  // is "eq_weapon" and 6 is "eq_right".
  static const char* const tags[] = {"eq_weapon", "eq_center", "eq_up", "eq_down", "eq_left", "eq_right"};
  const int v = static_cast<int>(eqType);
  if (v < 1 || v > 6) return {};
  return std::string("<sprite name=\"") + tags[v - 1] + "\">";
}

// A higher score comes first in SortProductItemList. The bands keep types apart only while sub ids
// stay below the gaps between them: a character with sub id 10000 scores 110000, the same as a
// container with sub id 0.
int GameCommon::GetItemSortingScore(const Data::ItemData& item) {
  // A band plus or minus the sub id, kept in the int range (sub ids come from the server).
  const int sub = item.subID;
  auto plus = [&](int band) { return IntRange::Add(band, sub, "GetItemSortingScore"); };
  auto minus = [&](int band) { return IntRange::Subtract(band, sub, "GetItemSortingScore"); };
  switch (item.ItemType()) {
    case IT::ItemContainer_Unique: return plus(110000);
    case IT::Character: return plus(100000);
    case IT::CharacterLimitBreak: return plus(90000);
    case IT::Equipment: return plus(80000);
    case IT::Stone: return 75000;
    // Subtracting puts lower sub ids first: ticket 1 scores 69999 and ticket 2 scores 69998. The
    // added bands put higher sub ids first.
    case IT::Ticket: return minus(70000);
    case IT::Gem: return minus(60000);
    case IT::StaminaRecover: return 50000;
    case IT::ForgeMaterial:
    case IT::ReinforceStone:
    case IT::CharacterGrade:
    // The band grows with the type's number, so these types are ordered among themselves by their
    // enum values. A type number of 8 with sub id 3 would score 40003.
    case IT::CharacterExp: return plus(item.itemType * 5000);
    case IT::EquipmentAsh:
    case IT::EventItem: return plus(item.itemType * 1500);
    case IT::Stamina: return 15000;
    case IT::Trophy: return 10000;
    case IT::Gold: return 5000;
    default: return sub;
  }
}

// Drops null entries and keeps items of equal score in their given order. The result points to the
// same items as the input, so a later change to one shows in both.
std::vector<Data::ItemDataPtr> GameCommon::SortProductItemList(const std::vector<Data::ItemDataPtr>& list) {
  std::vector<Data::ItemDataPtr> sorted;
  sorted.reserve(list.size());
  for (const auto& item : list)
    if (item) sorted.push_back(item);
  std::stable_sort(sorted.begin(), sorted.end(), [](const Data::ItemDataPtr& a, const Data::ItemDataPtr& b) {
    return GetItemSortingScore(*a) > GetItemSortingScore(*b);
  });
  return sorted;
}

// Merges items of the same type and sub id by adding their quantities. Types, and sub ids within a
// type, keep the order in which they first appear. Quantities 2 and 3 of one item with another
// type between them become a single 5, placed before that other type.
std::vector<Data::ItemDataPtr> GameCommon::GroupItemList(const std::vector<Data::ItemDataPtr>& list) {
  struct Group {
    int itemType;
    std::vector<Data::ItemDataPtr> members;
  };
  std::vector<Group> groups;
  for (const auto& item : list) {
    if (!item) continue;
    // Quantities are added up in the clone, so the caller's item keeps its own.
    auto clone = Data::ItemData::Clone(item);
    auto group = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.itemType == clone->itemType; });
    if (group == groups.end()) {
      groups.push_back({clone->itemType, {clone}});
      // Adding a group may move the vector's storage, so the iterator found above must not be used
      // after it.
      continue;
    }
    auto same = std::find_if(group->members.begin(), group->members.end(),
                             [&](const Data::ItemDataPtr& m) { return m->subID == clone->subID; });
    if (same != group->members.end()) {
      (*same)->quantity = IntRange::Add((*same)->quantity, clone->quantity, "GroupItemList quantity");
    } else {
      group->members.push_back(clone);
    }
  }
  std::vector<Data::ItemDataPtr> out;
  for (auto& g : groups)
    for (auto& m : g.members) out.push_back(std::move(m));
  return out;
}

// Entry i of the table is the total experience at which level i + 1 starts. With {0, 100, 300},
// 150 gives level 2 with 50 left over, and 100 gives level 2 with 0.
void GameCommon::CalculateLevelByExp(const std::vector<int>& expList, int exp, int& level, int& remainExp) {
  if (expList.empty()) {
    RavikCommon::EditorDebug::LogError("CalculateLevelByExp: empty experience table");
    level = 1;
    remainExp = exp;
    return;
  }
  // Equal neighbours are reported as well. The calculation still goes on after the message.
  if (std::adjacent_find(expList.begin(), expList.end(), std::greater_equal<int>()) != expList.end())
    RavikCommon::EditorDebug::LogError("CalculateLevelByExp: experience table is not strictly increasing");
  // At the top level surplus experience is dropped: 350 in the table above gives level 3 and 0.
  // This check and the next one also ensure that the search below finds neither the end nor the
  // first entry.
  if (exp >= expList.back()) {
    level = static_cast<int>(expList.size());
    remainExp = 0;
    return;
  }
  if (exp < expList.front()) {
    level = 1;
    remainExp = exp;
    return;
  }
  // The level L with entry L-1 <= exp < entry L.
  auto next = std::upper_bound(expList.begin(), expList.end(), exp);
  // The position of the first greater entry equals the number of entries reached, which is the
  // level.
  level = static_cast<int>(next - expList.begin());
  remainExp = exp - *(next - 1);
}

// Amounts below the first threshold share tier 0 with those that reach it: 79 and 80 both give 0,
// and 1200 gives 2.
int GameCommon::CalculateGemsDisplayRarity(int gems) { return std::max(0, TierIndex(GemsDisplayRarityRange, gems)); }

int GameCommon::CalculateEquipmentDisplayRarity(int rarity) {
  return std::max(0, TierIndex(EquipmentDisplayRarityRange, rarity));
}

// Steps above the start of the tier: rarity 9 lies in the tier that starts at 7 and gives 2.
int GameCommon::CalculateEquipmentSubRarity(int rarity) {
  int i = TierIndex(EquipmentDisplayRarityRange, rarity);
  return i < 0 ? 0 : rarity - EquipmentDisplayRarityRange[static_cast<size_t>(i)];
}

// The tier's starting rarity, so 9 gives 7. From rarity 1 upwards, this plus
// CalculateEquipmentSubRarity is the rarity again. Lower values give 1.
int GameCommon::CalculateEquipmentNoSubRarity(int rarity) {
  int i = TierIndex(EquipmentDisplayRarityRange, rarity);
  return i < 0 ? 1 : EquipmentDisplayRarityRange[static_cast<size_t>(i)];
}

// Takes the largest numeral that fits, then starts again from the top: 1994 becomes M, CM, XC, IV.
// The final 1 in the table guarantees that each pass subtracts something. Zero and negative
// numbers give an empty string.
std::string GameCommon::ToRomanNumeral(int number) {
  std::string out;
  int rest = number;
  while (rest > 0) {
    for (size_t i = 0; i < numerals.size(); ++i) {
      if (numerals[i] <= rest) {
        out += romanNumerals[i];
        rest -= numerals[i];
        break;
      }
    }
  }
  return out;
}

// Numbers outside 0 to 3 give an empty string, not the nearest grade.
std::string GameCommon::GetGradeText(int grade) {
  switch (grade) {
    case 0: return "C";
    case 1: return "B";
    case 2: return "A";
    case 3: return "S";
    default: return {};
  }
}

// One statement per operation, so no step is fused or widened.
int GameCommon::StatAtLevel(int lv, float grow, int base) {
  // Widened before the subtraction so that the lowest int cannot overflow. Level 1 gives 0 here
  // and so leaves the base stat unscaled.
  const float levels = static_cast<float>(static_cast<std::int64_t>(lv) - 1);
  const float step = levels * grow;
  const float factor = 1.0f + step;
  const float value = factor * static_cast<float>(base);
  // Level 4 with grow 0.25 and base 10 gives 1.75 times 10, which is 17.5 and rounds up to 18.
  // Because of the ceiling, a tiny change in float precision can shift the result by a whole
  // point.
  return IntRange::Saturate(static_cast<double>(std::ceil(value)), "StatAtLevel");
}

// Rounds towards positive infinity: factor 1.5 turns 5 into 8 and -5 into -7.
int GameCommon::ScaleStat(float factor, int stat) {
  const float value = factor * static_cast<float>(stat);
  return IntRange::Saturate(static_cast<double>(std::ceil(value)), "ScaleStat");
}

}  // namespace Game
