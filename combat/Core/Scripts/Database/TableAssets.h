/*
 * Ties nine row classes to asset types that the table builders take as a template argument.
 * Database hands seven of them to BuildKeyed together with their DB_Path. Four types also override
 * SetupFieldNameMapping to pair a second name with a row field; the other five add no pairs.
 */
#pragma once
// The framework's design-table assets. DB_Path is the asset address the registry loads the table
// from; TypeName names the row class.
#include <string_view>

#include "GoogleSheetTool/Scripts/GoogleSheetLinkedDB.h"
#include "combat/GamePlay/Data/AttackData.h"
#include "combat/GamePlay/Data/BattlefieldData.h"
#include "combat/GamePlay/Data/BuffData.h"
#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Data/HitBoxData.h"
#include "combat/GamePlay/Data/ProjectileData.h"
#include "combat/GamePlay/Data/ProjectileEmitterData.h"
#include "combat/GamePlay/Data/SkillData.h"
#include "combat/GamePlay/Data/StageData.h"

namespace Data {

class AttackDataDB : public GoogleSheetConnectTool::GoogleSheetLinkedDB<AttackData> {
 public:
  // A view of a string literal, valid for the whole run, so the builders can pass it on to the
  // error reports without copying it.
  static constexpr std::string_view DB_Path = "AttackDataDB";
  static constexpr std::string_view TypeName = "Data.AttackData";
  // The second name is the one AttackData::VisitFields gives the field, so the two have to be
  // renamed together.
  void SetupFieldNameMapping() override { AddFieldNameMapping("Tag", "tagList"); }
  KORVANE_TABLE_ASSET(AttackDataDB)
};

class BattlefieldDataDB : public GoogleSheetConnectTool::GoogleSheetLinkedDB<BattlefieldData> {
 public:
  static constexpr std::string_view DB_Path = "BattlefieldDataDB";
  static constexpr std::string_view TypeName = "Data.BattlefieldData";
  KORVANE_TABLE_ASSET(BattlefieldDataDB)
};

class BuffDataDB : public GoogleSheetConnectTool::GoogleSheetLinkedDB<BuffData> {
 public:
  static constexpr std::string_view DB_Path = "BuffDataDB";
  static constexpr std::string_view TypeName = "Data.BuffData";
  // lifeTimeFormula and actionCallbackKey are BuffData members; renaming either one means changing
  // its pair here as well.
  void SetupFieldNameMapping() override {
    AddFieldNameMapping("LifeTime", "lifeTimeFormula");
    AddFieldNameMapping("TargetStat", "formulaEntry");
    AddFieldNameMapping("Action", "actionCallbackKey");
  }
  KORVANE_TABLE_ASSET(BuffDataDB)
};

class CharacterDataBaseDB : public GoogleSheetConnectTool::GoogleSheetLinkedDB<CharacterDataBase> {
 public:
  // The address is not the class name: it lacks the "Base", so it can't be derived from the type.
  static constexpr std::string_view DB_Path = "CharacterDataDB";
  static constexpr std::string_view TypeName = "Data.CharacterDataBase";
  KORVANE_TABLE_ASSET(CharacterDataBaseDB)
};

// No Database getter reads this asset, so filling the registry's tables does not load it.
class HitBoxDataDB : public GoogleSheetConnectTool::GoogleSheetLinkedDB<HitBoxData> {
 public:
  static constexpr std::string_view DB_Path = "HitBoxDataDB";
  static constexpr std::string_view TypeName = "Data.HitBoxData";
  KORVANE_TABLE_ASSET(HitBoxDataDB)
};

class ProjectileDataDB : public GoogleSheetConnectTool::GoogleSheetLinkedDB<ProjectileData> {
 public:
  static constexpr std::string_view DB_Path = "ProjectileDataDB";
  static constexpr std::string_view TypeName = "Data.ProjectileData";
  void SetupFieldNameMapping() override { AddFieldNameMapping("Tag", "tagList"); }
  KORVANE_TABLE_ASSET(ProjectileDataDB)
};

// Like the hit box asset, this one has no getter in Database.
class ProjectileEmitterDataDB : public GoogleSheetConnectTool::GoogleSheetLinkedDB<ProjectileEmitterData> {
 public:
  static constexpr std::string_view DB_Path = "ProjectileEmitterDataDB";
  static constexpr std::string_view TypeName = "Data.ProjectileEmitterData";
  KORVANE_TABLE_ASSET(ProjectileEmitterDataDB)
};

// Database treats a repeated skill id as a data error: it is logged and the earlier row stays.
class SkillDataDB : public GoogleSheetConnectTool::GoogleSheetLinkedDB<SkillData> {
 public:
  static constexpr std::string_view DB_Path = "SkillDataDB";
  static constexpr std::string_view TypeName = "Data.SkillData";
  void SetupFieldNameMapping() override { AddFieldNameMapping("Tag", "tagList"); }
  KORVANE_TABLE_ASSET(SkillDataDB)
};

// Database keeps the first row of a repeated stage id without logging, so moving rows within the
// asset can change which stage is found.
class StageDataDB : public GoogleSheetConnectTool::GoogleSheetLinkedDB<StageData> {
 public:
  static constexpr std::string_view DB_Path = "StageDataDB";
  static constexpr std::string_view TypeName = "Data.StageData";
  KORVANE_TABLE_ASSET(StageDataDB)
};

}  // namespace Data
