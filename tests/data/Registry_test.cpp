/*
 * Checks how the design tables become registries: rows are read from JSON files in a per-test
 * content folder, built into dictionaries by id, key or timing, and handed out by a registry that
 * RuntimeData creates from a class name. A dictionary is built when it is first asked for, so a
 * test changes files or the catalogue before that access and opens its log capture before it too.
 * The fixture supplies the folder and the catalogue, and the log capture shows what a build or a
 * class lookup reported. The later tests turn to the lifetimes involved: what a new registry
 * rebuilds, what a held asset saves, and what survives dropping the RuntimeData singleton.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "GoogleSheetTool/Scripts/TableAssetLoading.h"
#include "Programme/Database/DatabaseClasses.h"
#include "Programme/Database/RuntimeDB_Project.h"
#include "Programme/Database/TableAssets_Project.h"
#include "combat/Core/Scripts/Database/TableAssets.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/assets/Assets.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "tests/data/SampleTables.h"

namespace {

using Engine::LogLevel;
using Game::RuntimeDB_Project;
using Korvane::Testing::SampleTablesTest;
using Timing = Data::CharacterTheaterDialogueData::TriggerTiming;

class RegistryTest : public SampleTablesTest {};

// Registered by name further down to stand for a class that can be looked up but does not derive
// from the database type.
struct NotARegistry {
  using Extends = Engine::Root<NotARegistry>;
};

// Downcasts a row while sharing its ownership. The result is null when the row is of the
// framework's own type, which is how the tests tell which registry built it; a null row also gives
// null.
template <class T, class Row>
std::shared_ptr<T> As(const std::shared_ptr<Row>& row) {
  return std::dynamic_pointer_cast<T>(row);
}

TEST_F(RegistryTest, EveryTableLoadsFromTheSampleContent) {
  // Opened before the registry so that whatever the table builds report falls inside the capture
  // checked at the end.
  Engine::LogCapture log;
  RuntimeDB_Project db;

  auto kaede = db.GetCharacterData(1001);
  ASSERT_TRUE(kaede);
  EXPECT_EQ(kaede->key, "Kaede");
  EXPECT_EQ(kaede->elementType, Data::CharacterData::ElementType::Fire);
  EXPECT_TRUE(db.GetCharacterData(1002));
  EXPECT_TRUE(db.GetCharacterData(1011));
  EXPECT_TRUE(db.GetCharacterData(1021));
  // An id the sample lacks must give false and leave the output null. The log checks below also
  // demand that this miss produces no warning or error.
  std::shared_ptr<Data::CharacterData> none;
  EXPECT_FALSE(db.TryGetCharacterData(4242, none));
  EXPECT_EQ(none, nullptr);

  // Find yields a pointer to the stored value, which is itself a shared pointer to the row. The
  // assertion guards the double dereference on the next line.
  ASSERT_TRUE(db.SkillDataDict().Find(11001));
  EXPECT_EQ((*db.SkillDataDict().Find(11001))->tagList, (std::vector<std::string>{"Normal", "Melee"}));

  // The game's registry holds the game's attack and projectile rows.
  for (const auto& [id, attack] : db.AttackDataDict()) EXPECT_TRUE(As<Data::AttackDataEx>(attack)) << id;
  auto slam = As<Data::AttackDataEx>(*db.AttackDataDict().Find(220011));
  EXPECT_EQ(slam->breakImmunityLevel, 2);
  EXPECT_EQ(slam->PostureDamage(), 30.0f);
  EXPECT_EQ(slam->meatsuckerStrengthOverride, -1.0f);
  auto lance = As<Data::ProjectileDataEx>(*db.ProjectileDataDict().Find(130001));
  ASSERT_TRUE(lance);
  EXPECT_EQ(lance->resourcePath, "GamePlay/Projectile/FrostLance");
  EXPECT_EQ(lance->tagList, (std::vector<std::string>{"Ranged", "Water"}));

  EXPECT_EQ((*db.BattlefieldDataDict().Find(1))->loadSceneName, "Samples/SampleField");
  EXPECT_EQ((*db.BattlefieldDataDict().Find(2))->loadSceneName, "");

  const auto& stages = db.StageDataDict();
  // A reference into a row that the registry keeps alive, so it must not be used after db is gone.
  const Data::StageData& first = **stages.Find(101);
  ASSERT_EQ(first.spotList.size(), 1u);
  EXPECT_TRUE(first.spotList[0].isKeySpot);
  EXPECT_EQ(first.spotList[0].endCondition.type, Data::SpotData::EndCondition::Type::KillAll);
  EXPECT_EQ(first.spotList[0].waveList.size(), 2u);
  const Data::StageData& second = **stages.Find(102);
  ASSERT_EQ(second.spotList.size(), 2u);
  EXPECT_EQ(second.spotList[0].waveList[0].autoEndTime, 12.0f);
  EXPECT_EQ(second.spotList[1].endCondition.type, Data::SpotData::EndCondition::Type::KillCount);
  // Parameters stay text even when they look like numbers.
  EXPECT_EQ(second.spotList[1].endCondition.parameterList, (std::vector<std::string>{"1011", "3"}));
  EXPECT_TRUE((*stages.Find(103))->HasBoss());
  EXPECT_FALSE(first.HasBoss());

  auto frenzy = *db.BuffDataDict().Find("Frenzy");
  EXPECT_EQ(frenzy->stackType, Data::BuffData::StackType::StackAndRefresh);
  EXPECT_EQ(frenzy->stackDeductType, Data::BuffData::StackDeductType::RemoveAll);
  // This dictionary is derived from the buff rows: it maps a group name to the keys of the buffs
  // naming that group, in table order.
  EXPECT_EQ(*db.BuffGroupDict().Find("Offense"), (std::vector<std::string>{"AtkUp", "Frenzy"}));

  EXPECT_EQ((*db.CharacterResourceDataDict().Find(1001))->key, "Kaede");
  EXPECT_EQ((*db.RuntimeAbilityDataDict().Find(3003))->prerequisite, 3001);
  EXPECT_EQ((*db.TeamSkillTreeDataDict().Find(2))->parentNodeList, (std::vector<int>{1}));
  EXPECT_EQ((*db.WeaponResourceDataDict().Find(1))->key, "Weapon_EmberBlade");

  const auto& dialogue = db.CharacterTheaterDialogueDataDict();
  // Dialogue rows are grouped by timing, so Count is the number of distinct timings, not of rows.
  // That is why this table is absent from the row count comparison below.
  ASSERT_EQ(dialogue.Count(), 3u);
  std::vector<int> bossAppear;
  for (const auto& row : *dialogue.Find(Timing::BossAppear)) bossAppear.push_back(row->id);
  // Rows 1 and 3 share a timing and must both be kept, in table order, rather than the second
  // being taken for a repeat.
  EXPECT_EQ(bossAppear, (std::vector<int>{1, 3}));
  EXPECT_EQ(dialogue.Find(Timing::KillBoss)->size(), 1u);

  // No row was lost to a repeated key and no reader complained about the content.
  const std::vector<std::pair<std::string, std::size_t>> counts = {
      {"CharacterDataDB", db.CharacterDataDict().Count()},
      {"SkillDataDB", db.SkillDataDict().Count()},
      {"AttackDataDB", db.AttackDataDict().Count()},
      {"ProjectileDataDB", db.ProjectileDataDict().Count()},
      {"BattlefieldDataDB", db.BattlefieldDataDict().Count()},
      {"StageDataDB", db.StageDataDict().Count()},
      {"BuffDataDB", db.BuffDataDict().Count()},
      {"CharacterResourceDataDB", db.CharacterResourceDataDict().Count()},
      {"RuntimeAbilityDataDB", db.RuntimeAbilityDataDict().Count()},
      {"TeamSkillTreeDataDB", db.TeamSkillTreeDataDict().Count()},
      {"WeaponResourceDataDB", db.WeaponResourceDataDict().Count()},
  };
  // Compares each dictionary with the raw row count of the shipped file. The log alone would not
  // do, as some tables drop a repeated key quietly: three rows with one repeat would give 2
  // against 3.
  for (const auto& [address, count] : counts)
    EXPECT_EQ(count, static_cast<std::size_t>(SampleRows(address).Count())) << address;
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  // Puts the text of each offending line in the test output, which the two counts above cannot do,
  // and fails on any level other than Info.
  for (const auto& line : log.Lines())
    if (line.level != LogLevel::Info) ADD_FAILURE() << line.text;

  // The tables the registry does not serve load as assets of their own.
  EXPECT_EQ(GoogleSheetConnectTool::LoadTableAsset<Data::HitBoxDataDB>("HitBoxDataDB")->RowCount(), 5);
  auto emitter = GoogleSheetConnectTool::LoadTableAsset<Data::ProjectileEmitterDataDB>("ProjectileEmitterDataDB");
  // Fatal on a mismatch, because rows 0 and 2 are indexed below.
  ASSERT_EQ(emitter->RowCount(), 3);
  EXPECT_TRUE(emitter->data[0]->alignEmitterRotation);
  EXPECT_EQ(emitter->data[2]->key, "Burst5");
  // 0.1 has no exact binary form, hence the tolerant comparison; values such as 12.0 and 30.0
  // above are exact and can use plain equality.
  EXPECT_FLOAT_EQ(emitter->data[2]->shotInterval, 0.1f);
  EXPECT_EQ(GoogleSheetConnectTool::LoadTableAsset<Data::GamePlayBalancingDataDB>("GamePlayBalancingDataDB")->RowCount(), 2);
}

// The sample content refers only to rows it has: the battle runs on it.
TEST_F(RegistryTest, SampleContentIsConsistent) {
  RuntimeDB_Project db;
  for (const auto& [id, stage] : db.StageDataDict()) {
    EXPECT_TRUE(db.BattlefieldDataDict().ContainsKey(stage->battleFieldID)) << "stage " << id;
    for (const auto& spot : stage->spotList)
      for (const auto& wave : spot.waveList)
        for (const auto& enemy : wave.enemyDataList) {
          EXPECT_TRUE(db.GetCharacterData(enemy.enemyID)) << "stage " << id << " enemy " << enemy.enemyID;
          // Extra buffs are named by key, the same key the buff dictionary uses, not by numeric
          // id.
          for (const auto& buff : enemy.extraBuffs) EXPECT_TRUE(db.BuffDataDict().ContainsKey(buff)) << buff;
        }
  }
  for (const auto& [id, character] : db.CharacterDataDict())
    EXPECT_TRUE(db.CharacterResourceDataDict().ContainsKey(id)) << "resource row of character " << id;
  for (const auto& [id, ability] : db.RuntimeAbilityDataDict()) {
    EXPECT_TRUE(db.BuffDataDict().ContainsKey(ability->buffKey)) << "ability " << id;
    // Zero or less means the ability has no prerequisite, so there is nothing to look up. The
    // character restriction below follows the same rule.
    if (ability->prerequisite > 0) {
      EXPECT_TRUE(db.RuntimeAbilityDataDict().ContainsKey(ability->prerequisite)) << "ability " << id;
    }
    if (ability->restrictCharacterID > 0) {
      EXPECT_TRUE(db.GetCharacterData(ability->restrictCharacterID)) << "ability " << id;
    }
  }
  // Buffs that add buffs name buffs of the table.
  for (const auto& [key, buff] : db.BuffDataDict()) {
    const std::string& action = buff->actionCallbackKey;
    auto open = action.find('(');
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // Actions without an argument, or of another kind, are skipped.
    if (open == std::string::npos || action.rfind("addbuff", 0) != 0) continue;
    // Takes the text between the parentheses, relying on the closing one being the last character.
    // For "addbuff(Frenzy)", open is 7 and the size 15, so 15 - 7 - 2 = 6 characters from position
    // 8 give "Frenzy".
    std::string target = action.substr(open + 1, action.size() - open - 2);
    EXPECT_TRUE(db.BuffDataDict().ContainsKey(target)) << key << ": " << action;
  }
  for (const auto& [id, node] : db.TeamSkillTreeDataDict())
    for (int parent : node->parentNodeList) EXPECT_TRUE(db.TeamSkillTreeDataDict().ContainsKey(parent)) << id;
}

// Repeated keys: tables whose policy is "error" report the key, keep the first row and still
// build the rest; the other tables keep the first row quietly.
TEST_F(RegistryTest, RepeatedKeysFollowEachTablesPolicy) {
  struct Case {
    std::string address;
    // True when the repeat must be logged as an error; false when the build must log nothing at
    // all.
    bool reported;
    // The row keys of the built table in order, and the key of the repeated entry.
    std::function<std::vector<std::string>(RuntimeDB_Project&)> keys;
  };
  // Collects the key field rather than the id: both repeated rows have id 5, so only "First" or
  // "Second" shows which one was kept.
  auto keysOf = [](const auto& dict) {
    std::vector<std::string> out;
    for (const auto& [id, row] : dict) out.push_back(row->key);
    return out;
  };
  // The lambdas postpone the dictionary access, and with it the table build, until the loop below
  // calls them. They hold keysOf by reference, so the list must not outlive it.
  const std::vector<Case> cases = {
      {"CharacterDataDB", true, [&](RuntimeDB_Project& db) { return keysOf(db.CharacterDataDict()); }},
      {"SkillDataDB", true, [&](RuntimeDB_Project& db) { return keysOf(db.SkillDataDict()); }},
      {"AttackDataDB", true, [&](RuntimeDB_Project& db) { return keysOf(db.AttackDataDict()); }},
      {"ProjectileDataDB", true, [&](RuntimeDB_Project& db) { return keysOf(db.ProjectileDataDict()); }},
      {"CharacterResourceDataDB", true, [&](RuntimeDB_Project& db) { return keysOf(db.CharacterResourceDataDict()); }},
      {"RuntimeAbilityDataDB", true, [&](RuntimeDB_Project& db) { return keysOf(db.RuntimeAbilityDataDict()); }},
      {"TeamSkillTreeDataDB", true, [&](RuntimeDB_Project& db) { return keysOf(db.TeamSkillTreeDataDict()); }},
      {"WeaponResourceDataDB", true, [&](RuntimeDB_Project& db) { return keysOf(db.WeaponResourceDataDict()); }},
      {"BattlefieldDataDB", false, [&](RuntimeDB_Project& db) { return keysOf(db.BattlefieldDataDict()); }},
      {"StageDataDB", false, [&](RuntimeDB_Project& db) { return keysOf(db.StageDataDict()); }},
  };
  // Files are rewritten before any dictionary is asked for. Id 6 stands after the repeat to show
  // that the build carries on past it: 5, 5, 6 must give "First", "After".
  for (const Case& c : cases)
    WriteRows(c.address, R"([{"id":5,"key":"First"},{"id":5,"key":"Second"},{"id":6,"key":"After"}])");
  // The buff table is keyed by "key".
  WriteRows("BuffDataDB", R"([{"id":1,"key":"Shield"},{"id":2,"key":"Shield"},{"id":3,"key":"After"}])");

  RuntimeDB_Project db;
  for (const Case& c : cases) {
    // A new capture per case works with one shared registry because each table is built inside its
    // own keys call, so only that table's lines are seen.
    Engine::LogCapture log;
    EXPECT_EQ(c.keys(db), (std::vector<std::string>{"First", "After"})) << c.address;
    if (c.reported) {
      // Fatal, so that the first log line exists when the messages below index it.
      ASSERT_EQ(log.Count(LogLevel::Error), 1) << c.address;
      EXPECT_TRUE(log.Contains("\"" + c.address + "\"")) << log.Lines()[0].text;
      EXPECT_TRUE(log.Contains("id 5 is repeated")) << log.Lines()[0].text;
    } else {
      EXPECT_TRUE(log.Lines().empty()) << c.address;
    }
  }
  Engine::LogCapture log;
  const auto& buffs = db.BuffDataDict();
  ASSERT_EQ(buffs.Count(), 2u);
  // The three ids differ and only the key repeats, so two entries with id 1 under "Shield" prove
  // both the keying and that the first row wins.
  EXPECT_EQ((*buffs.Find("Shield"))->id, 1);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(RegistryTest, BuffGroupsListEveryNamedMembership) {
  WriteRows("BuffDataDB", R"([{"id":1,"key":"B0","buffGroup":"Shield"},
                              {"id":2,"key":"B1","buffGroup":" ,Shield,Shield"},
                              {"id":3,"key":"B2","buffGroup":"Ward, Shield"}])");
  Game::Database db;
  const auto& groups = db.BuffGroupDict();
  // A group field is split at commas, trimmed, and stripped of blank names, but repeats within one
  // row are kept. " ,Shield,Shield" therefore adds B1 twice and creates no group with an empty
  // name, while "Ward, Shield" puts B2 in both groups.
  EXPECT_EQ(*groups.Find("Shield"), (std::vector<std::string>{"B0", "B1", "B1", "B2"}));
  EXPECT_EQ(*groups.Find("Ward"), (std::vector<std::string>{"B2"}));
  EXPECT_FALSE(groups.ContainsKey(""));
  EXPECT_EQ(groups.Count(), 2u);
}

TEST_F(RegistryTest, MissingTableAssetIsReportedOncePerLoad) {
  // Two different failures: one address is missing from the catalogue, the other has a file of
  // valid JSON that is an object instead of a list of rows.
  DropFromCatalog("SkillDataDB");
  WriteRows("StageDataDB", R"({"notRows": true})");
  Engine::LogCapture log;
  // Counts the lines of any level that name the address. The surrounding quotes keep it from
  // matching inside a longer name, and a line naming it twice counts once.
  auto countLines = [&](const std::string& address) {
    int n = 0;
    for (const auto& line : log.Lines())
      if (line.text.find("\"" + address + "\"") != std::string::npos) ++n;
    return n;
  };

  auto db = std::make_unique<RuntimeDB_Project>();
  EXPECT_EQ(db->SkillDataDict().Count(), 0u);
  // The repeated access must return the empty table already built; another load attempt would
  // raise the count checked below to 2.
  EXPECT_EQ(db->SkillDataDict().Count(), 0u);
  EXPECT_EQ(db->StageDataDict().Count(), 0u);
  EXPECT_EQ(countLines("SkillDataDB"), 1);
  EXPECT_EQ(countLines("StageDataDB"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
  EXPECT_TRUE(db->BuffDataDict().Count() > 0);  // the other tables are unaffected

  // A failed load is not remembered: the next registry tries (and reports) again.
  db = std::make_unique<RuntimeDB_Project>();
  EXPECT_EQ(db->SkillDataDict().Count(), 0u);
  EXPECT_EQ(countLines("SkillDataDB"), 2);
}

TEST_F(RegistryTest, FailingTableNamesItsFileAndTheFault) {
  const std::string stages = ReadFile(root_ / "tables" / "StageDataDB.json");
  // Cutting the file after 40 bytes leaves the JSON unfinished, so the parser must report the
  // fault at byte 40, where the text ends.
  WriteRows("StageDataDB", stages.substr(0, 40));
  // The real file has to go first, since a symlink cannot be created over an existing path.
  // Reading the link's target would never reach an end, so the load must be refused because of
  // where the path leads.
  std::filesystem::remove(root_ / "tables" / "BuffDataDB.json");
  std::filesystem::create_symlink("/dev/zero", root_ / "tables" / "BuffDataDB.json");
  Engine::LogCapture log;
  auto db = std::make_unique<RuntimeDB_Project>();
  // The order of these two accesses fixes the order of the errors: stages at index 0, buffs at
  // index 1.
  EXPECT_EQ(db->StageDataDict().Count(), 0u);
  EXPECT_EQ(db->BuffDataDict().Count(), 0u);
  std::vector<std::string> errors;
  for (const auto& line : log.Lines())
    if (line.level == LogLevel::Error) errors.push_back(line.text);
  ASSERT_EQ(errors.size(), 2u);
  const std::string stageFile = (root_ / "tables" / "StageDataDB.json").string();
  const std::string buffFile = (root_ / "tables" / "BuffDataDB.json").string();
  EXPECT_NE(errors[0].find(stageFile + ") is not valid JSON: parse error at byte 40"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find(buffFile + " leads out of the content folder"), std::string::npos) << errors[1];
}

TEST_F(RegistryTest, FreshRegistryRebuildsFromTheHeldAssets) {
  Game::RuntimeData& data = Game::RuntimeData::GetInstance();
  data.SetupOverrideDatabase("Game.RuntimeDB_Project");
  auto first = Game::RuntimeData::GetDatabase<RuntimeDB_Project>();
  ASSERT_TRUE(first);
  // Stays comparable below because first is still held: with both registries alive, differing
  // addresses really mean two dictionaries.
  const auto* firstStages = &first->StageDataDict();
  auto stage = *firstStages->Find(101);
  // Taken after the stage table has been loaded, so any later rise would mean a file was read
  // again.
  const int fileLoads = Engine::Assets::GetStats().fileLoads;

  // Naming the same class again still replaces the registry; it is not treated as already set up.
  data.SetupOverrideDatabase("Game.RuntimeDB_Project");
  auto second = Game::RuntimeData::GetDatabase<RuntimeDB_Project>();
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  EXPECT_NE(&second->StageDataDict(), firstStages);
  // The profile still holds the asset: same rows, no file read again.
  EXPECT_EQ(*second->StageDataDict().Find(101), stage);
  EXPECT_EQ(Engine::Assets::GetStats().fileLoads, fileLoads);
  // The plain registry reads the same address as the framework's rows.
  Game::Database plain;
  // Placed after the file count check, because the attack table was not asked for earlier in this
  // test and may need a read of its own.
  auto attack = *plain.AttackDataDict().Find(110011);
  EXPECT_FALSE(As<Data::AttackDataEx>(attack));
  EXPECT_EQ(attack->key, "Kaede_Combo_1");
}

TEST_F(RegistryTest, RegistryClassByName) {
  struct Case {
    std::string name;
    bool project;  // the registry is a RuntimeDB_Project (else a plain Database)
    // A bad name costs 2: one error when it is set up, and one when GetDatabase finds no registry
    // and falls back to the plain one.
    int errors;  // the set-up's and, without a registry, the fallback's
  };
  const std::vector<Case> cases = {
      {"Game.RuntimeDB_Project", true, 0},
      {"Game.Database", false, 0},
      {"Game.NoSuchRegistry", false, 2},  // unknown: falls back to the plain registry
      {"RuntimeDB_Project", false, 2},    // the full name is needed
      {"Test.NotARegistry", false, 2},    // a class, but not a registry
  };
  Game::RegisterDatabaseClasses();
  // Must be registered before the loop, or its case would only repeat the unknown name case
  // instead of testing a known class of the wrong kind.
  Engine::ClassRegistry::Register<NotARegistry>("Test.NotARegistry");
  for (const Case& c : cases) {
    // Clears the registry of the previous case. Without this a bad name would keep that one, as
    // checked after the loop, and the fallback would not be reached.
    Game::RuntimeData::Dump();
    Engine::LogCapture log;
    Game::RuntimeData::GetInstance().SetupOverrideDatabase(c.name);
    auto db = Game::RuntimeData::GetDatabase();
    ASSERT_TRUE(db) << c.name;
    EXPECT_EQ(dynamic_cast<RuntimeDB_Project*>(db.get()) != nullptr, c.project) << c.name;
    EXPECT_EQ(log.Count(LogLevel::Error), c.errors) << c.name;
    // The requested name is remembered even when it could not be used.
    EXPECT_EQ(Game::RuntimeData::DatabaseOverrideClass(), c.name);
  }

  // An unknown name keeps the registry there was.
  Game::RuntimeData::Dump();
  Game::RuntimeData::GetInstance().SetupOverrideDatabase("Game.RuntimeDB_Project");
  auto kept = Game::RuntimeData::GetDatabase();
  {
    Engine::LogCapture log;
    Game::RuntimeData::GetInstance().SetupOverrideDatabase("Game.NoSuchRegistry");
    EXPECT_EQ(Game::RuntimeData::GetDatabase(), kept);
    // Only the set-up reports here: a registry is already present, so GetDatabase has no need to
    // fall back.
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
  }

  // Asking for the game's registry of a plain one is an error, not a crash.
  Game::RuntimeData::Dump();
  Game::RuntimeData::GetInstance().SetupOverrideDatabase("Game.Database");
  Engine::LogCapture log;
  EXPECT_EQ(Game::RuntimeData::GetDatabase<RuntimeDB_Project>(), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST_F(RegistryTest, DumpDropsTheSingletonButNotTheRegistryClass) {
  EXPECT_FALSE(Game::RuntimeData::InstanceExist());
  EXPECT_FALSE(dynamic_cast<RuntimeDB_Project*>(Game::RuntimeData::GetDatabase().get()));  // nothing named yet
  Game::RuntimeData::GetInstance().SetupOverrideDatabase("Game.RuntimeDB_Project");
  // Set away from its default so that the check after the dump can tell a new singleton from the
  // old one.
  Game::RuntimeData::GetInstance().isNewLogin = true;
  // Holding the old registry keeps its address in use, so the inequality below cannot fail through
  // reuse of the same memory.
  auto before = Game::RuntimeData::GetDatabase();

  Game::RuntimeData::Dump();
  EXPECT_FALSE(Game::RuntimeData::InstanceExist());
  // No class is named again after the dump: this call creates the singleton anew and builds the
  // registry from the class name that outlived it.
  auto after = Game::RuntimeData::GetDatabase();
  EXPECT_TRUE(Game::RuntimeData::InstanceExist());
  EXPECT_FALSE(Game::RuntimeData::GetInstance().isNewLogin);
  EXPECT_NE(after, before);
  EXPECT_TRUE(dynamic_cast<RuntimeDB_Project*>(after.get()));
}

// The shipped catalogue must list the sample tables, or the game finds no design tables.
TEST_F(RegistryTest, ShippedCatalogueListsTheSampleTables) {
  Engine::JSONNode shipped = Engine::JSONNode::Parse(ReadFile(source_ / "catalog.json"));
  // Checked in one direction: the shipped catalogue may list further assets, but each sample table
  // needs an entry with the same file and the type "table".
  for (const auto& entry : catalog_["assets"]) {
    const Engine::JSONNode listed = shipped["assets"][entry.key];
    EXPECT_TRUE(listed.IsObject()) << "content/catalog.json lacks \"" << entry.key << "\"";
    EXPECT_EQ(listed["file"].Value(), entry.value["file"].Value()) << entry.key;
    EXPECT_EQ(listed["type"].Value(), "table") << entry.key;
  }
}

}  // namespace
