#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Programme/Core/Scripts/GameEnum.h"
#include "Programme/Core/Scripts/IntRange.h"
#include "Programme/Core/Scripts/ItemData.h"
#include "engine/math/Color.h"
#include "engine/ui/Sprite.h"

namespace Data {
class EquipmentServerData;
class GameSettingData;
}  // namespace Data

namespace Game {

// Game rules many screens share: item texts, icon tags and sprites, list orders and grouping,
// levels and ranks from cumulative experience, display tiers, Roman numerals, stamina
// arithmetic, grade texts, sprites and colours, and the announcement page. Pure functions of
// their arguments, the server settings, the setting records and the configuration assets; the
// lists returned are new and the inputs stay untouched.
//
// The rules that read the signed-in session (settings, records, inventory) or the configuration
// assets are defined with the game layer (Programme/Core/Controller/GameCommon_Data.cpp); the
// item names that setting records give reach the texts below through the installed lookup.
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

  // The name term of an Equipment or Character sub id from its setting record; none for an
  // unknown id. Installed by the running game (InstallSettingNameKeys); without it those kinds
  // read as unknown.
  using SettingNameKeyLookup = std::optional<std::string> (*)(GameEnum::ItemType itemType, int subID);
  static void SetSettingNameKeyLookup(SettingNameKeyLookup lookup);
  static void InstallSettingNameKeys();

  // Translated display name and description; "" for combinations without a term.
  static std::string GetItemText(GameEnum::ItemType itemType, int subID = 0);
  static std::string GetItemDescriptionText(GameEnum::ItemType itemType, int subID = 0);
  // Inline sprite tag of the kinds that have one, else "".
  static std::string GetItemIconText(GameEnum::ItemType itemType, int subID = 0);
  static std::string GetElementText(GameEnum::ElementType elementType);
  static std::string GetEquipmentTypeIconText(GameEnum::EquipmentType eqType);
  // The item's sprite from the sprite configuration or its record's icon address; null for
  // unknown kinds, sub ids and records.
  static Engine::SpritePtr GetItemSprite(GameEnum::ItemType itemType, int subID);

  // Rarity first, then the lower equipment type, the lower sub id, the higher experience
  // (single precision); with isAwake, 1e9 more for a piece the inventory lists as awakable.
  static float GetEquipmentSortingScore(const Data::EquipmentServerData& eqData, bool isAwake = false);
  // A new list in descending score, stable among equal scores: equipment by its sorting score,
  // any other item 9999 - its item type (after every piece of equipment). Null entries dropped.
  static std::vector<Data::ItemDataPtr> SortEquipmentList(const std::vector<Data::ItemDataPtr>& list);

  // Descending GetItemSortingScore, stable among equal scores.
  static std::vector<Data::ItemDataPtr> SortProductItemList(const std::vector<Data::ItemDataPtr>& list);
  static int GetItemSortingScore(const Data::ItemData& item);
  // Clones merged by type and sub id (quantities added): types in order of first appearance,
  // within a type the sub ids in order of first appearance.
  static std::vector<Data::ItemDataPtr> GroupItemList(const std::vector<Data::ItemDataPtr>& list);

  // `expList`: the total experience at which each level begins (entry i for level i + 1),
  // strictly increasing. At or past the last entry: the maximum level with no remainder.
  // A table that is empty or not strictly increasing logs an error; an empty one answers level 1.
  static void CalculateLevelByExp(const std::vector<int>& expList, int exp, int& level, int& remainExp);
  // Over the settings' tables (characterLevelExpTable, equipmentLevelExpTable, userRankExpTable).
  static void CalculateCharacterLevelByExp(int exp, int& level, int& remainExp);
  static void CalculateEquipmentLevelByExp(int exp, int& level, int& remainExp);
  static void CalculateUserRankByExp(int exp, int& rank, int& remainExp);
  // The total experience at which the rank after `rank` begins (past the table: its last entry).
  static int GetRankUpExp(int rank);
  // The stamina cap of a rank in points; ranks start at 1 (below 1 reads as rank 1, with a warning).
  static int GetRankMaxStamina(int rank);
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

  // Whole points in `sec` seconds of stamina (single precision, truncated) and the seconds to
  // the next point. Without a recovery time above 0: 0 points, 0 seconds and an error line.
  static int GetCurrentStamina(int sec, int& remainSec);
  static int GetCurrentStamina(int sec) {
    int remainSec = 0;
    return GetCurrentStamina(sec, remainSec);
  }
  // Whether adding `addStamina` points to the player's stamina would pass the overflow limit
  // (reaching it exactly is allowed).
  static bool IsStaminaOverflowExcessLimit(int addStamina);

  // "C", "B", "A", "S" for grades 0 to 3; "" otherwise. The sprite: Grade_C .. Grade_S, else
  // null. The colour: the configuration's gradeColor with the grade clamped into the list.
  static std::string GetGradeText(int grade);
  static Engine::SpritePtr GetGradeSprite(int grade);
  static Engine::Color GetGradeColor(int grade);

  // The announcement page of the current language (English and Chinese); "" for the others.
  static std::string GetAnnouncementURL();

  // The server settings in use; null when nobody is signed in.
  static std::shared_ptr<const Data::GameSettingData> Setting();

  // Stats at a level, shared by characters and equipment: ceil((1 + (lv - 1) x grow) x base),
  // each step in single precision; kept in the int range.
  static int StatAtLevel(int lv, float grow, int base);
  // ceil(factor x stat) in single precision (break-level factors); kept in the int range.
  static int ScaleStat(float factor, int stat);
};

}  // namespace Game
