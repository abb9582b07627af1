/*
 * Builds the game's design tables on first request and keeps them in the registry object. Each
 * table accessor fills its own optional from a table asset, with one row per id or a list of rows
 * per group key, and returns a reference to the stored dictionary. The three overrides fill
 * members inherited from Database, so code that knows only the base registry also receives the
 * game's extended rows. The character and skill lookups go through these accessors and may
 * therefore trigger a build.
 */
#include "Programme/Database/RuntimeDB_Project.h"

#include "Programme/Database/TableAssets_Project.h"
#include "combat/Core/Scripts/Database/TableBuilding.h"

namespace Game {

using TableBuilding::BuildGrouped;
using TableBuilding::BuildKeyed;
using TableBuilding::RepeatedKey;

namespace {
constexpr auto kId = [](const auto& row) { return row.id; };
}  // namespace

const Database::ById<Data::CharacterDataBase>& RuntimeDB_Project::CharacterDataDict() {
  if (!characterDataDict) {
    // The optional is set before the rows are read, so a build that finds no rows still counts as
    // done: later calls return the empty table instead of reading the asset again.
    characterDataDict.emplace();
    BuildKeyed<Data::CharacterDataDB>(*characterDataDict, Data::CharacterDataDB::DB_Path, "id", RepeatedKey::Error,
                                      kId);
  }
  return *characterDataDict;
}

const Database::ById<Data::AttackData>& RuntimeDB_Project::AttackDataDict() {
  if (!attackDataDict) {
    attackDataDict.emplace();
    // AttackDataEx rows are stored under their base type here; code that needs the extended fields
    // has to cast down, as TryGetCharacterData does for characters.
    BuildKeyed<Data::AttackDataExDB>(*attackDataDict, Data::AttackDataExDB::DB_Path, "id", RepeatedKey::Error, kId);
  }
  return *attackDataDict;
}

const Database::ById<Data::ProjectileData>& RuntimeDB_Project::ProjectileDataDict() {
  if (!projectileDataDict) {
    projectileDataDict.emplace();
    BuildKeyed<Data::ProjectileDataExDB>(*projectileDataDict, Data::ProjectileDataExDB::DB_Path, "id",
                                         RepeatedKey::Error, kId);
  }
  return *projectileDataDict;
}

const Database::ById<Data::CharacterResourceData>& RuntimeDB_Project::CharacterResourceDataDict() {
  if (!characterResourceDataDict) {
    characterResourceDataDict.emplace();
    BuildKeyed<Data::CharacterResourceDataDB>(*characterResourceDataDict, Data::CharacterResourceDataDB::DB_Path, "id",
                                              RepeatedKey::Error, kId);
  }
  return *characterResourceDataDict;
}

const OrderedDictionary<int, std::vector<std::shared_ptr<Data::CharacterSkillDescRow>>>&
RuntimeDB_Project::CharacterSkillDescDataDict() {
  if (!characterSkillDescDataDict) {
    characterSkillDescDataDict.emplace();
    // Several rows may share a characterID, so there is no repeated-key rule here: rows for
    // characters 7, 7 and 9 give a list of two under 7 and a list of one under 9.
    BuildGrouped<Data::CharacterSkillDescDataDB>(*characterSkillDescDataDict, Data::CharacterSkillDescDataDB::DB_Path,
                                                 [](const auto& row) { return row.characterID; });
  }
  return *characterSkillDescDataDict;
}

// Copies the rows out by value and skips null entries, so the result can be shorter than the
// stored list.
std::vector<Data::CharacterSkillDescData> RuntimeDB_Project::CharacterSkills(int characterID) {
  std::vector<Data::CharacterSkillDescData> out;
  if (const auto* rows = CharacterSkillDescDataDict().Find(characterID))
    for (const auto& row : *rows)
      if (row) out.push_back(*row);
  return out;
}

const OrderedDictionary<RuntimeDB_Project::TriggerTiming,
                        std::vector<std::shared_ptr<Data::CharacterTheaterDialogueData>>>&
RuntimeDB_Project::CharacterTheaterDialogueDataDict() {
  if (!characterTheaterDialogueDataDict) {
    characterTheaterDialogueDataDict.emplace();
    BuildGrouped<Data::CharacterTheaterDialogueDataDB>(*characterTheaterDialogueDataDict,
                                                       Data::CharacterTheaterDialogueDataDB::DB_Path,
                                                       [](const auto& row) { return row.triggerTiming; });
  }
  return *characterTheaterDialogueDataDict;
}

const Database::ById<Data::RuntimeAbilityData>& RuntimeDB_Project::RuntimeAbilityDataDict() {
  if (!runtimeAbilityDataDict) {
    runtimeAbilityDataDict.emplace();
    BuildKeyed<Data::RuntimeAbilityDataDB>(*runtimeAbilityDataDict, Data::RuntimeAbilityDataDB::DB_Path, "id",
                                           RepeatedKey::Error, kId);
  }
  return *runtimeAbilityDataDict;
}

const Database::ById<Data::TeamSkillTreeData>& RuntimeDB_Project::TeamSkillTreeDataDict() {
  if (!teamSkillTreeDataDict) {
    teamSkillTreeDataDict.emplace();
    BuildKeyed<Data::TeamSkillTreeDataDB>(*teamSkillTreeDataDict, Data::TeamSkillTreeDataDB::DB_Path, "id",
                                          RepeatedKey::Error, kId);
  }
  return *teamSkillTreeDataDict;
}

const Database::ById<Data::WeaponResourceData>& RuntimeDB_Project::WeaponResourceDataDict() {
  if (!weaponResourceDataDict) {
    weaponResourceDataDict.emplace();
    BuildKeyed<Data::WeaponResourceDataDB>(*weaponResourceDataDict, Data::WeaponResourceDataDB::DB_Path, "id",
                                           RepeatedKey::Error, kId);
  }
  return *weaponResourceDataDict;
}

bool RuntimeDB_Project::TryGetCharacterData(int id, std::shared_ptr<Data::CharacterData>& data) {
  const auto* row = CharacterDataDict().Find(id);
  // The table holds base pointers, hence the cast; a row of another type counts as a miss. The
  // assignment happens either way, so a value the caller passed in never survives a failed lookup.
  // On success the pointer shares the table's own row, and edits through it show up in the table.
  data = row ? std::dynamic_pointer_cast<Data::CharacterData>(*row) : nullptr;
  return data != nullptr;
}

// The bool can be dropped because a miss already leaves the pointer null.
std::shared_ptr<Data::CharacterData> RuntimeDB_Project::GetCharacterData(int id) {
  std::shared_ptr<Data::CharacterData> data;
  TryGetCharacterData(id, data);
  return data;
}

}  // namespace Game
