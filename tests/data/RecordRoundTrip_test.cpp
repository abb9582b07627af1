// Every record family over the shipped and fixture JSON: what a record writes after reading the
// shipped text is the text the records wrote before they read and wrote through their field
// lists (tests/fixtures/records/<family>.json), and reading that text back writes it again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Programme/Core/Scripts/TutorialRecord.h"
#include "Programme/Data/AttackDataEx.h"
#include "Programme/Data/BundleData.h"
#include "Programme/Data/CharacterData.h"
#include "Programme/Data/CharacterResourceData.h"
#include "Programme/Data/CharacterSettingData.h"
#include "Programme/Data/CharacterTheaterDialogueData.h"
#include "Programme/Data/DailyMissionRecord.h"
#include "Programme/Data/EquipmentSettingData.h"
#include "Programme/Data/EventData.h"
#include "Programme/Data/ExchangeData.h"
#include "Programme/Data/ForeverPassRecordData.h"
#include "Programme/Data/GachaData.h"
#include "Programme/Data/GamePlayBalancingData.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/Data/GiftData.h"
#include "Programme/Data/IAPProductData.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/Data/LoginEventData.h"
#include "Programme/Data/MissionData.h"
#include "Programme/Data/MissionPassData.h"
#include "Programme/Data/MissionRecordData.h"
#include "Programme/Data/MonthPassRecordData.h"
#include "Programme/Data/ProjectileDataEx.h"
#include "Programme/Data/RuntimeAbilityData.h"
#include "Programme/Data/TeamSetData.h"
#include "Programme/Data/TeamSkillTreeData.h"
#include "Programme/Data/TheaterClearRecordData.h"
#include "Programme/Data/TheaterData.h"
#include "Programme/Data/UserData.h"
#include "Programme/Data/WeaponResourceData.h"
#include "combat/GamePlay/Data/BuffData.h"
#include "combat/GamePlay/Data/ProjectileEmitterData.h"
#include "combat/GamePlay/Data/SkillData.h"
#include "combat/GamePlay/Data/StageData.h"
#include "engine/core/Log.h"
#include "engine/json/JSONNode.h"

namespace {

using Engine::JSONNode;
using namespace Data;

// The build supplies the source root, so the tests find their files from whatever directory they
// are started in.
std::filesystem::path SourcePath(const std::string& relative) {
  return std::filesystem::path(KORVANE_SOURCE_DIR) / relative;
}

std::string ReadText(const std::filesystem::path& path) {
  // Binary mode keeps line endings as they are on disk, which the byte-for-byte comparison with
  // the golden text needs. A file that cannot be opened gives an empty string, not an error.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The entries of `key` in a file: an array's elements, an object's member values, or the value
// itself (whole: true); an empty key names the file's root.
std::vector<JSONNode> Entries(const std::string& file, const std::string& key, bool whole = false) {
  const JSONNode root = JSONNode::Parse(ReadText(SourcePath(file)), file);
  const JSONNode value = key.empty() ? root : root[key];
  // With whole set there is exactly one entry even if the key is missing; the test then stops at
  // its Exists check.
  if (whole) return {value};
  std::vector<JSONNode> out;
  // Entries keep the order of the file, and the golden text is written in that order, so moving a
  // row in a source changes the expected text.
  for (const JSONNode element : value.Children()) out.push_back(element);
  return out;
}

// Some encoders return text instead of a node; parsing it lets them fit the same roundTrip
// signature as the others.
JSONNode Parsed(const std::string& text) { return JSONNode::Parse(text, "encoded record"); }

struct Family {
  // Serves both as the test's name suffix and as the stem of its golden file. It must therefore be
  // unique, use only letters, digits and underscores, and be renamed together with that file.
  const char* name;
  // A function rather than a ready list, so files are read when the family's test runs and not
  // while the parameter list is built.
  std::function<std::vector<JSONNode>()> entries;
  // Reads an entry and writes it again.
  std::function<JSONNode(const JSONNode&)> roundTrip;
};

// GoogleTest finds this by argument-dependent lookup. Without it a parameter would be printed as
// the raw bytes of the struct, which says nothing about the family.
void PrintTo(const Family& family, std::ostream* os) { *os << family.name; }

const char* const kPayload = "tests/fixtures/login_payload.json";
const char* const kSignIn = "content/payload/SignInPayload.json";
const char* const kUser = "tests/fixtures/user.json";
// Rows at the edges of the readers' rules (text-held lists, odd cells, missing keys).
const char* const kEdges = "tests/fixtures/records/edge_rows.json";
// Ends with a slash because file names are appended directly; the uses wrap it in std::string, as
// two C strings cannot be added.
const char* const kCorpus = "fuzz/corpus/table_rows/";

// Takes the first list by value so a temporary can be extended and returned without copying its
// entries. The order is a, then b, and the golden text depends on it.
std::vector<JSONNode> Join(std::vector<JSONNode> a, const std::vector<JSONNode>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Every family with its sources: the fixture payload and user, the shipped sign-in payload and
// design tables, and what the local server serves.
std::vector<Family> Families() {
  // Each entry pairs the sources of a family with a lambda that hides how its record is decoded:
  // some decoders return a value, others a pointer that is dereferenced before encoding. A new
  // family needs an entry here and a golden file of the same name.
  return {
      {"Inventory",
       [] { return Join(Entries(kPayload, "inventory", true), Entries(kSignIn, "inventory", true)); },
       [](const JSONNode& e) { return InventoryData::EncodeToJson(*InventoryData::DecodeFromJson(e)); }},
      {"GameSetting",
       [] {
         // Join takes two lists, so three sources are nested; the result runs payload, sign-in,
         // server settings.
         return Join(Join(Entries(kPayload, "setting", true), Entries(kSignIn, "setting", true)),
                     Entries("content/server/settings.json", "setting", true));
       },
       [](const JSONNode& e) { return GameSettingData::EncodeToJson(GameSettingData::DecodeFromJson(e)); }},
      {"EquipmentSetting",
       [] {
         return Join(Join(Entries(kPayload, "equipmentSetting"), Entries(kSignIn, "equipmentSetting")),
                     Entries("content/server/equipment.json", ""));
       },
       [](const JSONNode& e) { return EquipmentSettingData::EncodeToJson(EquipmentSettingData::DecodeFromJson(e, 99)); }},
      {"CharacterSetting",
       [] {
         return Join(Join(Entries(kPayload, "characterSetting"), Entries(kSignIn, "characterSetting")),
                     Entries("content/server/characters.json", ""));
       },
       [](const JSONNode& e) { return CharacterSettingData::EncodeToJson(CharacterSettingData::DecodeFromJson(e, 99)); }},
      {"LoginEvent",
       [] {
         return Join(Join(Entries(kPayload, "loginEvent"), Entries(kSignIn, "loginEvent")),
                     Entries("content/server/login_events.json", ""));
       },
       [](const JSONNode& e) { return LoginEventData::EncodeToJson(LoginEventData::DecodeFromJson(e)); }},
      {"Mission",
       [] {
         return Join(Join(Entries(kPayload, "missionData"), Entries(kSignIn, "missionData")),
                     Entries("content/server/missions.json", ""));
       },
       [](const JSONNode& e) { return MissionData::EncodeToJson(MissionData::DecodeFromJson(e)); }},
      {"MissionPass",
       [] { return Join(Entries(kPayload, "missionPassData"), Entries("content/server/passes.json", "")); },
       [](const JSONNode& e) { return MissionPassData::EncodeToJson(MissionPassData::DecodeFromJson(e)); }},
      {"Gift",
       [] {
         return Join(Join(Entries(kPayload, "giftData"), Entries(kSignIn, "giftData")),
                     Entries("content/server/gifts.json", ""));
       },
       [](const JSONNode& e) { return GiftData::EncodeToJson(GiftData::DecodeFromJson(e)); }},
      {"Event", [] { return Join(Entries(kPayload, "eventData"), Entries(kSignIn, "eventData")); },
       [](const JSONNode& e) { return EventData::EncodeToJson(EventData::DecodeFromJson(e)); }},
      {"MissionRecord", [] { return Entries(kUser, "missionRecord"); },
       [](const JSONNode& e) { return MissionRecordData::EncodeToJson(MissionRecordData::DecodeFromJson(e)); }},
      {"MonthPassRecord", [] { return Entries(kUser, "monthPassRecord"); },
       [](const JSONNode& e) { return MonthPassRecordData::EncodeToJson(MonthPassRecordData::DecodeFromJson(e)); }},
      {"ForeverPassRecord", [] { return Entries(kUser, "foreverPassRecord"); },
       [](const JSONNode& e) { return ForeverPassRecordData::EncodeToJson(ForeverPassRecordData::DecodeFromJson(e)); }},
      {"TeamSet", [] { return Entries(kUser, "teamSet"); },
       [](const JSONNode& e) { return TeamSetData::EncodeToJson(TeamSetData::DecodeFromJson(e)); }},
      {"TheaterClearRecord", [] { return Entries(kUser, "battleRecord"); },
       [](const JSONNode& e) { return TheaterClearRecordData::EncodeToJson(TheaterClearRecordData::DecodeFromJson(e)); }},
      {"DailyMissionRecord",
       [] {
         std::vector<JSONNode> out;
         // These records sit two keys deep, which Entries cannot reach with its single key, so the
         // whole user is fetched first. It is copied out of the returned list, because a reference
         // to front() would dangle after this statement.
         const JSONNode user = Entries(kUser, "", true).front();
         for (const JSONNode record : user["dailyRefresh"]["dailyMissionRecord"].Children()) out.push_back(record);
         return out;
       },
       [](const JSONNode& e) { return DailyMissionRecord::EncodeToJson(DailyMissionRecord::DecodeFromJson(e)); }},
      {"TutorialRecord", [] { return Join(Entries(kUser, "tutorialRecord", true), Entries(kEdges, "tutorial")); },
       [](const JSONNode& e) { return Game::TutorialRecord::EncodeToJson(Game::TutorialRecord::DecodeFromJson(e)); }},
      {"Gacha", [] { return Entries("content/server/shop.json", "gachas"); },
       [](const JSONNode& e) { return GachaData::EncodeToJson(*GachaData::DecodeFromJson(e)); }},
      {"Bundle", [] { return Entries("content/server/shop.json", "bundles"); },
       [](const JSONNode& e) { return BundleData::EncodeToJson(*BundleData::DecodeFromJson(e)); }},
      {"Exchange", [] { return Entries("content/server/shop.json", "exchanges"); },
       [](const JSONNode& e) { return ExchangeData::EncodeToJson(*ExchangeData::DecodeFromJson(e)); }},
      {"IAPProduct", [] { return Entries("content/server/shop.json", "products"); },
       [](const JSONNode& e) { return IAPProductData::EncodeToJson(*IAPProductData::DecodeFromJson(e)); }},
      {"Theater",
       [] {
         // Both files keep their rows under the same key, so the shipped table and the server's
         // list go through one decoder, shipped rows first.
         return Join(Entries("content/tables/TheaterList.json", "theaterList"),
                     Entries("content/server/theaters.json", "theaterList"));
       },
       [](const JSONNode& e) { return TheaterData::EncodeToJson(*TheaterData::DecodeFromJson(e)); }},
      {"AttackRow", [] { return Entries("content/tables/AttackDataDB.json", ""); },
       [](const JSONNode& e) { return AttackDataEx::EncodeToJsonNode(*AttackDataEx::DecodeFromJson(e)); }},
      {"ProjectileRow", [] { return Entries("content/tables/ProjectileDataDB.json", ""); },
       [](const JSONNode& e) { return ProjectileDataEx::EncodeToJsonNode(*ProjectileDataEx::DecodeFromJson(e)); }},
      {"CharacterRow", [] { return Entries("content/tables/CharacterDataDB.json", ""); },
       [](const JSONNode& e) { return CharacterData::EncodeToJsonNode(*CharacterData::DecodeFromJson(e)); }},
      {"CharacterResourceRow", [] { return Entries("content/tables/CharacterResourceDataDB.json", ""); },
       [](const JSONNode& e) { return CharacterResourceData::EncodeToJsonNode(*CharacterResourceData::DecodeFromJson(e)); }},
      {"DialogueRow", [] { return Entries("content/tables/CharacterTheaterDialogueDataDB.json", ""); },
       [](const JSONNode& e) {
         // This encoder returns text, so the result is parsed to give the node that roundTrip
         // promises.
         return Parsed(CharacterTheaterDialogueData::EncodeToJson(*CharacterTheaterDialogueData::DecodeFromJson(e)));
       }},
      {"BalancingRow", [] { return Entries("content/tables/GamePlayBalancingDataDB.json", ""); },
       [](const JSONNode& e) { return GamePlayBalancingData::EncodeToJsonNode(*GamePlayBalancingData::DecodeFromJson(e)); }},
      {"RuntimeAbilityRow", [] { return Entries("content/tables/RuntimeAbilityDataDB.json", ""); },
       [](const JSONNode& e) { return RuntimeAbilityData::EncodeToJsonNode(*RuntimeAbilityData::DecodeFromJson(e)); }},
      {"SkillRow", [] { return Entries("content/tables/SkillDataDB.json", ""); },
       [](const JSONNode& e) { return SkillData::EncodeToJsonNode(*SkillData::DecodeFromJson(e)); }},
      {"TeamSkillTreeRow", [] { return Entries("content/tables/TeamSkillTreeDataDB.json", ""); },
       [](const JSONNode& e) { return Parsed(TeamSkillTreeData::EncodeToJson(*TeamSkillTreeData::DecodeFromJson(e))); }},
      {"WeaponResourceRow", [] { return Entries("content/tables/WeaponResourceDataDB.json", ""); },
       [](const JSONNode& e) { return WeaponResourceData::EncodeToJsonNode(*WeaponResourceData::DecodeFromJson(e)); }},
      {"StageRow",
       [] {
         // Three kinds of rows are joined: the shipped table, a file of the fuzz corpus and the
         // hand-written edge rows. Editing the corpus file therefore also changes what this
         // family's golden text must hold; the emitter and buff families are built the same way.
         return Join(Join(Entries("content/tables/StageDataDB.json", ""),
                          Entries(std::string(kCorpus) + "StageDataDB.json", "")),
                     Entries(kEdges, "stage"));
       },
       [](const JSONNode& e) { return StageData::EncodeToJsonNode(*StageData::DecodeFromJson(e)); }},
      {"ProjectileEmitterRow",
       [] {
         return Join(Join(Entries("content/tables/ProjectileEmitterDataDB.json", ""),
                          Entries(std::string(kCorpus) + "ProjectileEmitterDataDB.json", "")),
                     Entries(kEdges, "emitter"));
       },
       [](const JSONNode& e) { return ProjectileEmitterData::EncodeToJsonNode(*ProjectileEmitterData::DecodeFromJson(e)); }},
      {"BuffRow",
       [] {
         return Join(Join(Entries("content/tables/BuffDataDB.json", ""),
                          Entries(std::string(kCorpus) + "BuffDataDB.json", "")),
                     Entries(kEdges, "buff"));
       },
       [](const JSONNode& e) { return BuffData::EncodeToJsonNode(*BuffData::DecodeFromJson(e)); }},
  };
}

class RecordRoundTrip : public ::testing::TestWithParam<Family> {
 protected:
  // The console switch belongs to the process, not to the test, so it has to be turned back on.
  // TearDown also runs after a failed ASSERT, so later tests don't stay silent.
  void SetUp() override { Engine::Log::SetConsoleEnabled(false); }
  void TearDown() override { Engine::Log::SetConsoleEnabled(true); }
};

// Two checks complement each other. Writing, reading and writing again shows that the written form
// is stable, but a field that is lost on reading would stay lost and still look stable. Only the
// comparison with the stored golden text notices that.
TEST_P(RecordRoundTrip, WritesTheTextItWroteBeforeAndReadsItBack) {
  const Family& family = GetParam();
  const std::vector<JSONNode> entries = family.entries();
  // Without this a family with a wrong path or key could pass: no entries give an empty text, and
  // a missing golden file is read as an empty text too.
  ASSERT_FALSE(entries.empty()) << family.name << ": no entries in its sources";
  std::string written;
  for (const JSONNode& entry : entries) {
    // Catches a whole-value source whose key is gone, which would otherwise be decoded into a
    // record of defaults and compared as if it were real data.
    ASSERT_TRUE(entry.Exists()) << family.name;
    // The first trip may change the form of the input, such as a number held as text, so stability
    // is measured from this text on and not from the source entry.
    const std::string once = family.roundTrip(entry).ToString();
    // Read back, the written text writes itself again.
    EXPECT_EQ(family.roundTrip(Parsed(once)).ToString(), once) << family.name;
    // Each entry is followed by a newline, the last one included, so the golden file must end with
    // one as well.
    written += once;
    written += '\n';
  }
  const std::filesystem::path golden =
      SourcePath("tests/fixtures/records") / (std::string(family.name) + ".jsonl");
  // With this variable set the test writes the golden text instead of comparing it. The directory
  // must already exist, since opening an output stream creates none.
  if (const char* dir = std::getenv("KORVANE_RECORD_GOLDEN_DIR")) {
    // The stream is a temporary, so the file is flushed and closed by the end of this statement.
    // Binary mode matches the way ReadText will read it.
    std::ofstream(std::filesystem::path(dir) / golden.filename(), std::ios::binary) << written;
    // Returns from the test before the comparison and reports it as skipped, so a run that only
    // wrote files is not counted as a pass.
    GTEST_SKIP() << "wrote " << golden.filename();
  }
  // Compares the family's whole text at once, so an added, missing or reordered entry fails just
  // like a changed field.
  EXPECT_EQ(written, ReadText(golden)) << family.name << " against " << golden;
}

// Makes one test per family and names it after the family instead of its index, so a single one
// can be selected with a filter and adding a family does not rename the others.
INSTANTIATE_TEST_SUITE_P(Families, RecordRoundTrip, ::testing::ValuesIn(Families()),
                         [](const ::testing::TestParamInfo<Family>& info) { return std::string(info.param.name); });

}  // namespace
