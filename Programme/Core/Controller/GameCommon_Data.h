#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Programme/Core/Scripts/GameCommon.h"
#include "Programme/Core/Scripts/GameEnum.h"
#include "Programme/Core/Scripts/ItemData.h"

namespace Data {
class EquipmentServerData;
class GameSettingData;
}  // namespace Data

namespace Game {

// The game rules that read the server settings and the player's records: levels and ranks
// from the settings' experience tables, stamina arithmetic, equipment sorting, and the names
// of items that their settings records name. The settings come from RuntimeData when it has
// them, else from the account source. Without settings every rule logs an error and answers
// as for empty tables.
class GameCommonData {
 public:
  GameCommonData() = delete;

  // The server settings in use; null when nobody is signed in.
  static std::shared_ptr<const Data::GameSettingData> Setting();

  // GameCommon's names and descriptions, with Equipment, Character and CharacterLimitBreak
  // named by their settings records ("" for an unknown id).
  static std::string GetItemText(GameEnum::ItemType itemType, int subID = 0);
  static std::string GetItemDescriptionText(GameEnum::ItemType itemType, int subID = 0);

  // Level (or rank) and the experience within it, over the settings' tables.
  static void CalculateCharacterLevelByExp(int exp, int& level, int& remainExp);
  static void CalculateEquipmentLevelByExp(int exp, int& level, int& remainExp);
  static void CalculateUserRankByExp(int exp, int& rank, int& remainExp);

  // The total experience at which the rank after `rank` begins (past the table: its last entry).
  static int GetRankUpExp(int rank);
  // The stamina cap of a rank in points; ranks start at 1 (below 1 reads as rank 1).
  static int GetRankMaxStamina(int rank);

  // Whole points in `sec` seconds of stamina and the seconds to the next point.
  static int GetCurrentStamina(int sec, int& remainSec);
  static int GetCurrentStamina(int sec) {
    int remainSec = 0;
    return GetCurrentStamina(sec, remainSec);
  }
  // Whether adding `addStamina` points to the player's stamina would pass the overflow limit
  // (reaching it exactly is allowed).
  static bool IsStaminaOverflowExcessLimit(int addStamina);

  // Rarity first, then the lower equipment type, the lower sub id, the higher experience
  // (single precision); with isAwake, 1e9 more for a piece the inventory lists as awakable.
  static float GetEquipmentSortingScore(const Data::EquipmentServerData& eqData, bool isAwake = false);
  // A new list in descending score, stable among equal scores: equipment by its sorting score,
  // any other item 9999 - its item type (after every piece of equipment). Null entries dropped.
  static std::vector<Data::ItemDataPtr> SortEquipmentList(const std::vector<Data::ItemDataPtr>& list);
};

}  // namespace Game
