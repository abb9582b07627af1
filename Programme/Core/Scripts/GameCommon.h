#pragma once
#include <map>
#include <string>
#include <vector>

#include "Programme/Core/Scripts/GameEnum.h"
#include "Programme/Core/Scripts/IntRange.h"
#include "Programme/Core/Scripts/ItemData.h"

namespace Game {

// Game rules many screens share: item texts and icon tags, list orders and grouping, levels
// from cumulative experience, display tiers, Roman numerals and grade texts. Pure functions;
// the lists returned are new and the inputs stay untouched.
class GameCommon {
 public:
  GameCommon() = delete;

  // A stat triple of characters and equipment.
  class Status {
   public:
    int HP = 0;
    int ATK = 0;
    int DEF = 0;

    void AddStatus(const Status& statusB) {
      HP = IntRange::Add(HP, statusB.HP, "Status.HP");
      ATK = IntRange::Add(ATK, statusB.ATK, "Status.ATK");
      DEF = IntRange::Add(DEF, statusB.DEF, "Status.DEF");
    }
    std::string ToString() const;
  };

  // Gem amounts and equipment rarities at which display tiers 0 to 5 begin.
  static const std::vector<int> GemsDisplayRarityRange;
  static const std::vector<int> EquipmentDisplayRarityRange;
  static const std::vector<int> numerals;
  static const std::vector<std::string> romanNumerals;
  // View id to the screen's title term.
  static const std::map<int, std::string> ViewNameMapping;

  // Translated display name and description; "" for combinations without a term.
  static std::string GetItemText(GameEnum::ItemType itemType, int subID = 0);
  static std::string GetItemDescriptionText(GameEnum::ItemType itemType, int subID = 0);
  // Inline sprite tag of the kinds that have one, else "".
  static std::string GetItemIconText(GameEnum::ItemType itemType, int subID = 0);
  static std::string GetElementText(GameEnum::ElementType elementType);
  static std::string GetEquipmentTypeIconText(GameEnum::EquipmentType eqType);

  // Descending GetItemSortingScore, stable among equal scores.
  static std::vector<Data::ItemDataPtr> SortProductItemList(const std::vector<Data::ItemDataPtr>& list);
  static int GetItemSortingScore(const Data::ItemData& item);
  // Clones merged by type and sub id (quantities added): types in order of first appearance,
  // within a type the sub ids in order of first appearance.
  static std::vector<Data::ItemDataPtr> GroupItemList(const std::vector<Data::ItemDataPtr>& list);

  // `expList`: the total experience at which each level begins (entry i for level i + 1),
  // strictly increasing. At or past the last entry: the maximum level with no remainder.
  static void CalculateLevelByExp(const std::vector<int>& expList, int exp, int& level, int& remainExp);
  // The level-up cost equals the experience gained.
  static int CalculateCharacterLevelUpCost(int exp) { return exp; }
  static int CalculateEquipmentLevelUpCost(int exp) { return exp; }

  // Highest tier whose threshold is at most the value; 0 below every threshold.
  static int CalculateGemsDisplayRarity(int gems);
  static int CalculateEquipmentDisplayRarity(int rarity);
  // The step within the tier (0 below every threshold) and the tier's base rarity (1 below).
  static int CalculateEquipmentSubRarity(int rarity);
  static int CalculateEquipmentNoSubRarity(int rarity);

  // "" for 0 or less; subtractive notation, M repeated past 3999.
  static std::string ToRomanNumeral(int number);

  // "C", "B", "A", "S" for grades 0 to 3; "" otherwise.
  static std::string GetGradeText(int grade);

  // Stats at a level, shared by characters and equipment: ceil((1 + (lv - 1) x grow) x base),
  // each step in single precision; kept in the int range.
  static int StatAtLevel(int lv, float grow, int base);
  // ceil(factor x stat) in single precision (break-level factors); kept in the int range.
  static int ScaleStat(float factor, int stat);
};

}  // namespace Game
