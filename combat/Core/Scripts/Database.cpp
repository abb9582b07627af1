/*
 * Builds the design tables on demand and hands out references to the stored results. Each getter
 * tests its own optional, puts an empty table into it, fills that table and from then on returns
 * the same object. Seven tables are filled by BuildKeyed from a table asset; the group table is
 * derived from the finished buff table instead.
 */
#include "combat/Core/Scripts/Database.h"

#include "combat/Core/Scripts/Database/TableAssets.h"
#include "combat/Core/Scripts/Database/TableBuilding.h"

namespace Game {

using TableBuilding::BuildKeyed;
using TableBuilding::RepeatedKey;

namespace {
constexpr auto kId = [](const auto& row) { return row.id; };
constexpr auto kKey = [](const auto& row) { return row.key; };
}  // namespace

const Database::ById<Data::CharacterDataBase>& Database::CharacterDataDict() {
  if (!characterDataDict) {
    // The empty table is stored before the build, so a failed load leaves an empty table behind,
    // and later calls return it without loading or logging again.
    characterDataDict.emplace();
    BuildKeyed<Data::CharacterDataBaseDB>(*characterDataDict, Data::CharacterDataBaseDB::DB_Path, "id",
                                          RepeatedKey::Error, kId);
  }
  return *characterDataDict;
}

const Database::ById<Data::SkillData>& Database::SkillDataDict() {
  if (!skillDataDict) {
    skillDataDict.emplace();
    BuildKeyed<Data::SkillDataDB>(*skillDataDict, Data::SkillDataDB::DB_Path, "id", RepeatedKey::Error, kId);
  }
  return *skillDataDict;
}

const Database::ById<Data::AttackData>& Database::AttackDataDict() {
  if (!attackDataDict) {
    attackDataDict.emplace();
    BuildKeyed<Data::AttackDataDB>(*attackDataDict, Data::AttackDataDB::DB_Path, "id", RepeatedKey::Error, kId);
  }
  return *attackDataDict;
}

const Database::ById<Data::ProjectileData>& Database::ProjectileDataDict() {
  if (!projectileDataDict) {
    projectileDataDict.emplace();
    BuildKeyed<Data::ProjectileDataDB>(*projectileDataDict, Data::ProjectileDataDB::DB_Path, "id",
                                       RepeatedKey::Error, kId);
  }
  return *projectileDataDict;
}

const Database::ById<Data::BattlefieldData>& Database::BattlefieldDataDict() {
  if (!battlefieldDataDict) {
    battlefieldDataDict.emplace();
    // With KeepFirst a later row with the same id is skipped without a log entry, so row order in
    // the asset decides which one counts.
    BuildKeyed<Data::BattlefieldDataDB>(*battlefieldDataDict, Data::BattlefieldDataDB::DB_Path, "id",
                                        RepeatedKey::KeepFirst, kId);
  }
  return *battlefieldDataDict;
}

const Database::ById<Data::StageData>& Database::StageDataDict() {
  if (!stageDataDict) {
    stageDataDict.emplace();
    BuildKeyed<Data::StageDataDB>(*stageDataDict, Data::StageDataDB::DB_Path, "id", RepeatedKey::KeepFirst, kId);
  }
  return *stageDataDict;
}

const Database::ByKey<Data::BuffData>& Database::BuffDataDict() {
  if (!buffDataDict) {
    buffDataDict.emplace();
    BuildKeyed<Data::BuffDataDB>(*buffDataDict, Data::BuffDataDB::DB_Path, "key", RepeatedKey::KeepFirst, kKey);
  }
  return *buffDataDict;
}

const OrderedDictionary<std::string, std::vector<std::string>>& Database::BuffGroupDict() {
  if (!buffGroupDict) {
    buffGroupDict.emplace();
    // Reads the buffs through the getter, which builds them first if needed. A row dropped there
    // as a repeated key adds nothing here. Buff A in groups x and y, then buff B in x, gives x: A,
    // B and y: A.
    for (const auto& [key, buff] : BuffDataDict()) {
      for (const std::string& group : buff->buffGroupName)
        if (!group.empty()) buffGroupDict->GetOrAdd(group).push_back(buff->key);
    }
  }
  return *buffGroupDict;
}

}  // namespace Game
