/*
 * Declares one asset class per design table, each binding a row type to the address its rows are
 * loaded from. RuntimeDB_Project passes the class and its DB_Path to the table builders, which
 * fill the dictionaries the game reads. Most classes add nothing else; the attack and projectile
 * tables also map a field name, and the character table has its own JSON export.
 */
#pragma once
// The game's design-table assets. The extended attack, projectile and character tables live at
// the addresses of the framework tables they extend.
#include <string>
#include <string_view>

#include "GoogleSheetTool/Scripts/GoogleSheetLinkedDB.h"
#include "Programme/Data/AttackDataEx.h"
#include "Programme/Data/CharacterData.h"
#include "Programme/Data/CharacterResourceData.h"
#include "Programme/Data/CharacterSkillDescData.h"
#include "Programme/Data/CharacterTheaterDialogueData.h"
#include "Programme/Data/GamePlayBalancingData.h"
#include "Programme/Data/ProjectileDataEx.h"
#include "Programme/Data/RuntimeAbilityData.h"
#include "Programme/Data/TeamSkillTreeData.h"
#include "Programme/Data/WeaponResourceData.h"

namespace Data {

class AttackDataExDB : public GoogleSheetConnectTool::GoogleSheetLinkedDB<AttackDataEx> {
 public:
  // The address has no "Ex" although the class name does, so the base table's address yields the
  // extended rows.
  static constexpr std::string_view DB_Path = "AttackDataDB";
  // Pairs the name "Tag" with "tagList", since the two spellings differ and would not match by
  // name alone.
  void SetupFieldNameMapping() override { AddFieldNameMapping("Tag", "tagList"); }
  KORVANE_TABLE_ASSET(AttackDataExDB)
};

// Export starts from the generic field list and then sets two keys: the element as its enum name,
// and the base abilities as one encoded string inside the JSON.
class CharacterDataDB : public GoogleSheetConnectTool::GoogleSheetLinkedDB<CharacterData> {
 public:
  static constexpr std::string_view DB_Path = "CharacterDataDB";
  // The row's field list as JSON, with "element" and "baseAbilityList" as the reader takes them.
  std::string DataToJson(const GoogleSheetConnectTool::RowObject& obj) override;
  KORVANE_TABLE_ASSET(CharacterDataDB)
};

class CharacterResourceDataDB : public GoogleSheetConnectTool::GoogleSheetLinkedDB<CharacterResourceData> {
 public:
  static constexpr std::string_view DB_Path = "CharacterResourceDataDB";
  KORVANE_TABLE_ASSET(CharacterResourceDataDB)
};

// The row type is CharacterSkillDescRow, while RuntimeDB_Project::CharacterSkills hands out
// CharacterSkillDescData, so a change to either type has to keep that conversion working.
class CharacterSkillDescDataDB : public GoogleSheetConnectTool::GoogleSheetLinkedDB<CharacterSkillDescRow> {
 public:
  static constexpr std::string_view DB_Path = "CharacterSkillDescDataDB";
  KORVANE_TABLE_ASSET(CharacterSkillDescDataDB)
};

// RuntimeDB_Project groups these rows by triggerTiming, so many rows may share one timing.
class CharacterTheaterDialogueDataDB : public GoogleSheetConnectTool::GoogleSheetLinkedDB<CharacterTheaterDialogueData> {
 public:
  static constexpr std::string_view DB_Path = "CharacterTheaterDialogueDataDB";
  KORVANE_TABLE_ASSET(CharacterTheaterDialogueDataDB)
};

// Has a second address for a preset beside the usual one; RuntimeDB_Project keeps no dictionary
// for this table.
class GamePlayBalancingDataDB : public GoogleSheetConnectTool::GoogleSheetLinkedDB<GamePlayBalancingData> {
 public:
  static constexpr std::string_view DB_Path = "GamePlayBalancingDataDB";
  static constexpr std::string_view DB_PathPreset = "GamePlayBalancingDataDBpreset";
  KORVANE_TABLE_ASSET(GamePlayBalancingDataDB)
};

class ProjectileDataExDB : public GoogleSheetConnectTool::GoogleSheetLinkedDB<ProjectileDataEx> {
 public:
  static constexpr std::string_view DB_Path = "ProjectileDataDB";
  // Same name pairing as in AttackDataExDB.
  void SetupFieldNameMapping() override { AddFieldNameMapping("Tag", "tagList"); }
  KORVANE_TABLE_ASSET(ProjectileDataExDB)
};

class RuntimeAbilityDataDB : public GoogleSheetConnectTool::GoogleSheetLinkedDB<RuntimeAbilityData> {
 public:
  static constexpr std::string_view DB_Path = "RuntimeAbilityDataDB";
  KORVANE_TABLE_ASSET(RuntimeAbilityDataDB)
};

class TeamSkillTreeDataDB : public GoogleSheetConnectTool::GoogleSheetLinkedDB<TeamSkillTreeData> {
 public:
  static constexpr std::string_view DB_Path = "TeamSkillTreeDataDB";
  KORVANE_TABLE_ASSET(TeamSkillTreeDataDB)
};

class WeaponResourceDataDB : public GoogleSheetConnectTool::GoogleSheetLinkedDB<WeaponResourceData> {
 public:
  static constexpr std::string_view DB_Path = "WeaponResourceDataDB";
  KORVANE_TABLE_ASSET(WeaponResourceDataDB)
};

}  // namespace Data
