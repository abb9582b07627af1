// Spreadsheet rows imported through the table assets' column names land in the right fields, and
// an exported row imports again unchanged.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Programme/Database/TableAssets_Project.h"
#include "combat/Core/Scripts/Database/TableAssets.h"
#include "engine/core/Log.h"

namespace {

using Cells = std::vector<std::pair<std::string, std::string>>;

// The row a sheet row becomes: each column under the table's field name for it.
template <class Table>
std::shared_ptr<typename Table::Row> Import(Table& table, const Cells& cells) {
  // Cells are stored as strings whatever the field's type, as a sheet delivers them, so the import
  // has to convert numbers, flags and lists from text.
  Engine::JSONNode row = Engine::JSONNode::Object();
  for (const auto& [column, cell] : cells) row[table.GetFieldName(column)] = cell;
  table.AddData(row.ToString());
  // Relies on AddData appending the new row at the end of data.
  return table.data.back();
}

// Exports the last row and imports the text again: the second export must be the first.
template <class Table>
void ExpectExportImportStable(Table& table) {
  // Compares export with export, not with the cells, because the first import may already change
  // their form. The second import adds another row with the same id, and back() is then that new
  // row.
  std::string exported = table.DataToJson(table.data.back());
  table.AddData(exported);
  EXPECT_EQ(table.DataToJson(table.data.back()), exported);
}

}  // namespace

// Several headers differ from the field they fill: LifeTime goes to lifeTimeFormula, TargetStat to
// associateFormulaEntry and Action to actionCallbackKey. A wrong mapping would leave those fields
// at their defaults.
TEST(RecordColumns, BuffColumnsIncludingRenames) {
  Data::BuffDataDB table;
  auto buff = Import(table, {{"Id", "7"},
                             {"Key", "Shield"},
                             {"Buff Group", "Guard, Defence"},
                             {"Stack Type", "Add Stack + Refresh Life Time"},
                             {"Deduct Type", "Per Stack"},
                             {"Max Stack Count", "3"},
                             {"LifeTime", "10"},
                             {"Condition", "HpBelow(0.5,1),IsBoss"},
                             {"TargetStat", "DEF"},
                             {"Formula", "DEF*0.2"},
                             {"Trigger Event", "OnHurt,OnBuffStart"},
                             {"Tick Rate", "0.5"},
                             {"Action", "ReflectDamage"},
                             {"Action CD", "2"},
                             {"Action Max Count", "4"},
                             {"Vfx Key", "ShieldGlow"},
                             {"Description", "Blocks"}});
  ASSERT_NE(buff, nullptr);
  EXPECT_EQ(buff->id, 7);
  EXPECT_EQ(buff->buffGroupName, (std::vector<std::string>{"Guard", "Defence"}));
  EXPECT_EQ(buff->stackType, Data::BuffData::StackType::StackAndRefresh);
  EXPECT_EQ(buff->maxStackCount, 3);
  // Stays text, since the field holds a formula of which a plain number is just the simplest kind.
  EXPECT_EQ(buff->lifeTimeFormula, "10");
  // Only commas outside the brackets separate conditions: "HpBelow(0.5,1),IsBoss" gives two, and
  // the inner comma splits the parameters of the first.
  ASSERT_EQ(buff->conditionDataList.size(), 2u);
  EXPECT_EQ(buff->conditionDataList[0].parameters, (std::vector<std::string>{"0.5", "1"}));
  EXPECT_EQ(buff->associateFormulaEntry, "DEF");
  // Event names are resolved to their numbers on import, so renumbering the events changes this
  // result.
  EXPECT_EQ(buff->triggerEvent, (std::vector<int>{11, 22}));
  EXPECT_EQ(buff->actionCallbackKey, "ReflectDamage");
  EXPECT_EQ(buff->actionMaxCount, 4);
  EXPECT_EQ(buff->vfxKey, std::vector<std::string>{"ShieldGlow"});
  ExpectExportImportStable(table);
}

TEST(RecordColumns, TagColumnOfAttackProjectileAndSkillTables) {
  const Cells cells = {{"Id", "11"}, {"Stagger Strength", "2.5"}, {"Break Immunity Level", "3"}, {"Tag", "Heavy, ,Fire"}};
  // Tags keep a blank entry as an empty string, so "Heavy, ,Fire" gives three tags and the
  // position of each one is preserved.
  const std::vector<std::string> tags = {"Heavy", "", "Fire"};

  Data::AttackDataDB attacks;
  auto attack = Import(attacks, cells);
  // Exact comparison works because 2.5 is representable in a float without rounding.
  EXPECT_EQ(attack->staggerStrength, 2.5f);
  EXPECT_EQ(attack->breakImmunityLevel, 3);
  EXPECT_EQ(attack->tagList, tags);
  ExpectExportImportStable(attacks);

  Data::AttackDataExDB gameAttacks;
  auto gameAttack = Import(gameAttacks, {{"Id", "12"}, {"Tag", "Light"}, {"Posture Damage", "8"}, {"Guard Push Level", "2"}});
  EXPECT_EQ(gameAttack->tagList, std::vector<std::string>{"Light"});
  EXPECT_EQ(gameAttack->postureDamage, 8.0f);
  EXPECT_EQ(gameAttack->GuardPushLevel(), 2);
  // The sheet row has no such column, so the field must keep its default of -1 instead of turning
  // into 0.
  EXPECT_EQ(gameAttack->meatsuckerStrengthOverride, -1.0f);
  ExpectExportImportStable(gameAttacks);

  Data::ProjectileDataExDB projectiles;
  // There is no Id column here or in the skill row below; a row without one must still import and
  // export.
  auto projectile = Import(projectiles, {{"Tag", "Arrow"}, {"Kill Hit Count", "2"}, {"Resource Path", "Projectile/Arrow"}});
  EXPECT_EQ(projectile->tagList, std::vector<std::string>{"Arrow"});
  EXPECT_EQ(projectile->killHitCount, 2);
  EXPECT_EQ(projectile->resourcePath, "Projectile/Arrow");
  ExpectExportImportStable(projectiles);

  Data::SkillDataDB skills;
  auto skill = Import(skills, {{"Tag", "Dash,Move"}, {"Skill CD", "6"}});
  EXPECT_EQ(skill->tagList, (std::vector<std::string>{"Dash", "Move"}));
  EXPECT_EQ(skill->skillCD, 6.0f);
  ExpectExportImportStable(skills);
}

TEST(RecordColumns, EmitterAndStageTablesExportAndImport) {
  Data::ProjectileEmitterDataDB emitters;
  auto emitter = Import(emitters, {{"Projectile Count", "3"},
                                   {"Align Emiiter Rotation", "TRUE"},
                                   {"Random Angle Range", "-10,10"},
                                   {"Projectile Start Offset List", "{0,0,1},{0,0,2}"}});
  EXPECT_EQ(emitter->projectileCount, 3);
  EXPECT_TRUE(emitter->alignEmitterRotation);
  // The two numbers of the cell become x and y, so the lower end of the range is x.
  EXPECT_EQ(emitter->randomAngleRange, Engine::Vector2(-10, 10));
  // The commas inside the braces belong to one offset: the cell holds two entries, not six
  // numbers.
  EXPECT_EQ(emitter->projectileStartOffsetList.size(), 2u);
  ExpectExportImportStable(emitters);

  Engine::LogCapture quiet;
  Data::StageDataDB stages;
  // The spot list is a single cell that holds JSON text with nested waves and enemies, so it has
  // to be parsed a second time after the row itself.
  auto stage = Import(stages, {{"Id", "5"}, {"Battle Field ID", "2"},
                               {"Spot List", R"([{"battleFieldLinkedSpotID":1,"isKeySpot":true,"waveList":[{"waveEnemy":[{"enemyID":1011,"count":2}]}]}])"}});
  EXPECT_EQ(stage->battleFieldID, 2);
  ASSERT_EQ(stage->spotList.size(), 1u);
  EXPECT_TRUE(stage->spotList[0].isKeySpot);
  ExpectExportImportStable(stages);
}
