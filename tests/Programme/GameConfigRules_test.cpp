/*
 * Runs the GameCommon rules and the sprite and colour configuration against the shipped content
 * instead of small hand-made tables. Tests that depend on settings or records sign in first, which
 * fills the shared RuntimeData singleton; those that read just templates, the configuration or the
 * language code do without. Sprites and terms go through the engine's own look-ups, so a broken
 * reference in a data file is reported by name. The expected numbers come from the shipped tables,
 * so a change to those tables means working out the rows again.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Programme/Core/Controller/RuntimeAccountSource.h"
#include "Programme/Core/Scripts/GameCommon.h"
#include "Programme/Core/Scripts/GameEnumExtension.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/Data/UserData.h"
#include "Programme/UI/GameConfigAssets.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/json/JSONNode.h"
#include "engine/localization/Localization.h"
#include "engine/ui/Sprite.h"
#include "tests/support/TestWorld.h"

namespace {

using Game::GameCommon;
using Game::GameConfig;
using Game::RuntimeData;
using IT = Game::GameEnum::ItemType;

// A file that cannot be opened fails the test with its path but does not stop it: the caller gets
// an empty string.
std::string ReadContent(const std::string& relative) {
  std::ifstream in(Engine::Assets::ContentRoot() / relative);
  EXPECT_TRUE(in) << relative;
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The shipped sign-in payload with the shipped server's settings and setting records, as the
// local server sends them.
class ShippedRulesTest : public Korvane::Testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // Set after the base set-up, so that this choice of root is the one in force when ReadContent
    // and the asset look-ups run.
    Engine::Assets::SetContentRoot({});
    Game::InstallRuntimeAccountSource();
  }

  Data::UserData& SignIn() {
    Engine::JSONNode payload = Engine::JSONNode::Parse(ReadContent("payload/SignInPayload.json"));
    // The settings file wraps its content in a "setting" key that has to be taken off; the two
    // record files below go in whole.
    payload["setting"] = Engine::JSONNode::Parse(ReadContent("server/settings.json"))["setting"];
    payload["equipmentSetting"] = Engine::JSONNode::Parse(ReadContent("server/equipment.json"));
    payload["characterSetting"] = Engine::JSONNode::Parse(ReadContent("server/characters.json"));
    RuntimeData& data = RuntimeData::GetInstance();
    data._userData = std::make_shared<Data::UserData>();
    data.LoadLoginJson(payload);
    EXPECT_TRUE(data.setting);
    // The reference points into RuntimeData, so a test can write stamina through it and GameCommon
    // sees the new value.
    return *data._userData;
  }
};

// Every sprite the configuration lists, by the names the screens read, in order.
TEST_F(ShippedRulesTest, SpriteConfigNamesEverySpriteAndEachResolves) {
  std::vector<std::string> expected = {"gold", "gem", "gem_Paid", "gem_Free", "stone", "stamina", "staminaRecover",
                                       "ticket_Premium", "ticket_Normal", "characterExp_S", "characterExp_M",
                                       "characterExp_L"};
  for (const char* element : {"Fire", "Water", "Wind", "Earth", "Light", "Chaos"})
    for (const char* size : {"S", "M", "L"}) expected.push_back(std::string("characterGrade_") + element + "_" + size);
  for (const char* name : {"ReinforceStone_S", "ReinforceStone_M", "ReinforceStone_L", "ForgeMaterial_S",
                           "ForgeMaterial_M", "ForgeMaterial_L", "equipmentAsh", "trophy", "watchAdSprite", "Grade_S",
                           "Grade_A", "Grade_B", "Grade_C", "itemIconDefaultSprite", "EquipIconDefaultSprite",
                           "EquipLevelUpMatSprite", "EquipTypeIconSprite"})
    expected.push_back(name);

  // The capture opens before the configuration is first asked for in this test, so that warnings
  // from loading it are counted too.
  Engine::LogCapture log;
  // A copy, because the visitor takes the fields by non-const reference and the shared
  // configuration should not be open to change.
  Game::SpriteConfig config = GameConfig::SpriteConfig();  // loads the shipped asset
  // VisitFields picks the overload by field type: one for a single sprite, one for a list. Both
  // record the field name, which is what makes the order comparable, and collect failures so that
  // one run reports them together.
  struct Visitor {
    std::vector<std::string> names;
    std::vector<std::string> unresolved;
    void Check(const std::string& field, const std::string& sprite) {
      if (!Engine::Sprites::Find(sprite)) unresolved.push_back(field + " = '" + sprite + "'");
    }
    void operator()(const char* field, std::string& sprite) {
      names.push_back(field);
      Check(field, sprite);
    }
    void operator()(const char* field, std::vector<std::string>& sprites) {
      names.push_back(field);
      // An empty list would pass the loop below without a single check, so it is reported itself.
      if (sprites.empty()) unresolved.push_back(std::string(field) + " is empty");
      for (const std::string& s : sprites) Check(field, s);
    }
  } visitor;
  config.VisitFields(visitor);
  EXPECT_EQ(visitor.names, expected);
  EXPECT_TRUE(visitor.unresolved.empty()) << ::testing::PrintToString(visitor.unresolved);
  EXPECT_EQ(log.Count(Engine::LogLevel::Warning) + log.Count(Engine::LogLevel::Error), 0);
  EXPECT_EQ(GameConfig::ColorConfig().gradeColor.size(), 6u);
}

// Every sprite a shipped template names is in its atlas: a reference that lost its atlas or
// sprite would draw nothing, and one left on the atlas' lettered stand-in shows a stray letter.
TEST_F(ShippedRulesTest, EveryTemplatesSpritesResolve) {
  Engine::LogCapture log;
  std::vector<std::string> unresolved;
  int checked = 0;
  // Held in a std::function so that the lambda can call itself by name while it goes through
  // nested arrays and objects.
  std::function<void(const Engine::JSONNode&, const std::string&)> walk = [&](const Engine::JSONNode& n,
                                                                              const std::string& file) {
    if (n.IsArray()) {
      for (const Engine::JSONNode& c : n.Children()) walk(c, file);
      return;
    }
    if (!n.IsObject()) return;
    for (const std::string& key : n.Keys()) {
      const Engine::JSONNode v = n[key];
      // A "sprite" that is not a string goes to the walk below, since an object under that key may
      // hold sprites deeper down. An empty string goes there too and ends at once, without being
      // counted.
      if (key == "sprite" && v.IsString() && !v.AsString().empty()) {
        ++checked;
        if (!Engine::Sprites::Find(v.AsString())) unresolved.push_back(file + ": " + v.AsString());
      } else {
        walk(v, file);
      }
    }
  };
  const std::filesystem::path root = Engine::Assets::ContentRoot() / "resources";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const Engine::JSONNode doc = Engine::JSONNode::Parse(text.str());
    if (!doc.IsObject() || !doc.HasKey("name")) continue;  // templates only: atlases and tables name no object
    walk(doc, std::filesystem::relative(entry.path(), root).string());
  }
  // Without this, a wrong folder or a renamed key would leave the list of failures empty and the
  // test would pass having checked nothing.
  EXPECT_GT(checked, 0);
  EXPECT_TRUE(unresolved.empty()) << ::testing::PrintToString(unresolved);
}

// The stand-ins that once drew the lettered "Icon": the tutorial's pointer, the loading cover's
// emblem, the red dots and the rank locks each have a sprite of their own.
TEST_F(ShippedRulesTest, PointersDotsLocksAndTheLoadingEmblemHaveTheirOwnSprites) {
  struct Row {
    const char* file;
    const char* node;
    const char* sprite;
  } rows[] = {
      {"UI/FocusMask.json", "Arrow", "UI/Atlas/Common:Pointer"},
      {"PickAbility_View.json", "Finger", "UI/Atlas/Common:Pointer"},
      {"UI/KorvaneLoadingCover.json", "Logo", "UI/Atlas/Common:Logo"},
      {"UI/CharacterViewUnit.json", "RedDot", "UI/Atlas/Common:Dot"},
      {"Equip_View.json", "AwakableRedDot", "UI/Atlas/Common:Dot"},
      {"UI/SkillTree/SkillTreeUnit.json", "Lock", "UI/Atlas/Common:Lock"},
      {"UI/StageCatalog/StageCatalogUnit.json", "Icon", "UI/Atlas/Items:stamina"},
  };
  for (const Row& r : rows) {
    std::ifstream in(Engine::Assets::ContentRoot() / "resources" / r.file);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> found;
    // Searches the whole tree, below a matching node as well, because a name may occur more than
    // once. The sprite of each component found this way must then match the row.
    std::function<void(const Engine::JSONNode&)> walk = [&](const Engine::JSONNode& n) {
      if (n["name"].AsString() == r.node)
        for (const Engine::JSONNode& c : n["components"].Children())
          if (c["fields"].HasKey("sprite")) found.push_back(c["fields"]["sprite"].AsString());
      for (const Engine::JSONNode& c : n["children"].Children()) walk(c);
    };
    walk(Engine::JSONNode::Parse(text.str()));
    // A renamed node or a missing file leaves nothing to compare, and the loop below would pass in
    // silence.
    ASSERT_FALSE(found.empty()) << r.file << " " << r.node;
    for (const std::string& s : found) EXPECT_EQ(s, r.sprite) << r.file << " " << r.node;
  }
}

TEST_F(ShippedRulesTest, ItemSpritesByKindAndSubId) {
  SignIn();
  const auto& sprites = GameConfig::SpriteConfig();
  struct Row {
    IT type;
    int subID;
    std::string sprite;  // "" for none
  };
  // A character grade's sub id is element * 100 + size: 402 is element 4 (Earth) and size 2 (M).
  // 104 has no such size and 700 no such element, so both give no sprite. Forge materials count
  // from 1 into a list, so 3 reads entry 2.
  const std::vector<Row> rows = {
      {IT::Gem, 1, sprites.gem_Free},  // every gem shows the free-gem sprite
      {IT::Gem, 7, sprites.gem_Free},
      {IT::Gold, 0, sprites.gold},
      {IT::Stone, 0, sprites.stone},
      {IT::Stamina, 0, sprites.stamina},
      {IT::StaminaRecover, 0, sprites.staminaRecover},
      {IT::EquipmentAsh, 0, sprites.equipmentAsh},
      {IT::Trophy, 0, sprites.trophy},
      {IT::Ticket, 1, sprites.ticket_Premium},
      {IT::Ticket, 2, sprites.ticket_Normal},
      {IT::Ticket, 3, sprites.ticket_Normal},
      {IT::CharacterExp, 1, sprites.characterExp_S},
      {IT::CharacterExp, 3, sprites.characterExp_L},
      {IT::CharacterExp, 4, ""},
      {IT::ReinforceStone, 2, sprites.ReinforceStone_M},
      {IT::ReinforceStone, 0, ""},
      {IT::CharacterGrade, 101, sprites.characterGrade_Fire_S},
      {IT::CharacterGrade, 402, sprites.characterGrade_Earth_M},
      {IT::CharacterGrade, 603, sprites.characterGrade_Chaos_L},
      {IT::CharacterGrade, 104, ""},
      {IT::CharacterGrade, 700, ""},
      {IT::ForgeMaterial, 0, sprites.EquipLevelUpMatSprite[0]},  // 0 or less takes the first entry
      {IT::ForgeMaterial, 3, sprites.EquipLevelUpMatSprite[2]},
      {IT::NONE, 0, ""},
      {static_cast<IT>(99), 0, ""},
  };
  for (const Row& r : rows) {
    Engine::SpritePtr sprite = GameCommon::GetItemSprite(r.type, r.subID);
    // A null sprite is compared as an empty name, which lets one row format cover both found and
    // missing sprites.
    EXPECT_EQ(sprite ? sprite->name : std::string(), r.sprite) << static_cast<int>(r.type) << " " << r.subID;
  }

  // A forge material past the list: an error line and no sprite, never a read past the list.
  Engine::LogCapture log;
  EXPECT_EQ(GameCommon::GetItemSprite(IT::ForgeMaterial, 4), nullptr);
  // Read before the record look-ups that follow, so whatever those log does not enter the count.
  EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1);
  // Records without an icon, or none at all, show nothing.
  EXPECT_EQ(GameCommon::GetItemSprite(IT::Equipment, 987654), nullptr);
  EXPECT_EQ(GameCommon::GetItemSprite(IT::Character, 987654), nullptr);
  EXPECT_EQ(GameCommon::GetItemSprite(IT::CharacterLimitBreak, 987654), nullptr);
}

// Sprites and colours treat a grade out of range differently: GetGradeSprite answers null outside
// 0 to 3, while GetGradeColor holds the grade within 0 to 5 and still gives a colour.
TEST_F(ShippedRulesTest, GradeSpritesAndColours) {
  const auto& sprites = GameConfig::SpriteConfig();
  const std::string expected[] = {sprites.Grade_C, sprites.Grade_B, sprites.Grade_A, sprites.Grade_S};
  for (int g = 0; g < 4; ++g) {
    auto sprite = GameCommon::GetGradeSprite(g);
    ASSERT_TRUE(sprite) << g;
    EXPECT_EQ(sprite->name, expected[g]);
  }
  EXPECT_EQ(GameCommon::GetGradeSprite(4), nullptr);
  EXPECT_EQ(GameCommon::GetGradeSprite(-1), nullptr);

  const auto& colors = GameConfig::ColorConfig().gradeColor;
  // Must stop the test on failure, since the rows below index the list up to entry 5.
  ASSERT_EQ(colors.size(), 6u);
  const std::pair<int, size_t> rows[] = {{INT_MIN, 0}, {-1, 0}, {0, 0}, {3, 3}, {5, 5}, {6, 5}, {99, 5}, {INT_MAX, 5}};
  for (auto [grade, index] : rows) EXPECT_EQ(GameCommon::GetGradeColor(grade), colors[index]) << grade;
}

// Stamina is held in seconds; the refresh adds the seconds since the last refresh up to the
// rank's cap. The shipped settings give 300 s a point, caps 60 to 68 and an overflow limit of 999.
TEST_F(ShippedRulesTest, StaminaPointsAcrossMidnightAndAfterALongAbsence) {
  Data::UserData& user = SignIn();
  EXPECT_EQ(GameCommon::GetRankMaxStamina(1), 60);
  EXPECT_EQ(GameCommon::GetRankMaxStamina(5), 68);
  EXPECT_EQ(GameCommon::GetRankMaxStamina(50), 68);  // past the table: its last cap

  const int dayStart = 1798761600;  // 2027-01-01 00:00:00 UTC
  struct Row {
    const char* why;
    int stored, last, now;  // stored seconds, last refresh, now (Unix seconds)
    int points, remain;
  };
  // First row: 3200 s stored plus 300 s elapsed make 3500 s, which is 11 points (3300 s) and 200
  // s, so 100 s remain. The second reaches 3299 s, one short of point 11, and the third exactly
  // 3300 s. The long absence adds 2592000 s but is cut to 60 * 300 = 18000 s.
  const Row rows[] = {
      {"across midnight: 100 s to go, 300 s pass", 10 * 300 + 200, dayStart - 100, dayStart + 200, 11, 100},
      {"one second before the next point", 10 * 300 + 200, dayStart - 1, dayStart + 98, 10, 1},
      {"exactly on the next point", 10 * 300 + 200, dayStart - 1, dayStart + 99, 11, 300},
      {"a long absence fills to the rank's cap", 0, dayStart - 30 * 86400, dayStart, 60, 300},
      {"a clock behind the stored time adds nothing", 5 * 300, dayStart, dayStart - 3600, 5, 300},
  };
  for (const Row& r : rows) {
    // The refresh is worked out here in the test; GameCommon supplies the cap and turns the
    // resulting seconds into points.
    const std::int64_t cap = static_cast<std::int64_t>(GameCommon::GetRankMaxStamina(1)) * 300;
    const std::int64_t elapsed = std::max<std::int64_t>(static_cast<std::int64_t>(r.now) - r.last, 0);
    // The sum is made in 64 bits and cut to the cap before the cast, so the value always fits an
    // int.
    const int sec = static_cast<int>(std::min<std::int64_t>(r.stored + elapsed, cap));
    int remain = -1;
    EXPECT_EQ(GameCommon::GetCurrentStamina(sec, remain), r.points) << r.why;
    EXPECT_EQ(remain, r.remain) << r.why;
  }

  // Past the cap (potions, gifts) the overflow limit holds: 999 points may be reached, not passed.
  user.stamina = 998 * 300 + 299;
  // The limit is 999 * 300 = 299700 s and 299699 s are stored. One more point gives 299999 s,
  // which passes it, although 998 whole points plus one would be just 999.
  EXPECT_FALSE(GameCommon::IsStaminaOverflowExcessLimit(0));
  EXPECT_TRUE(GameCommon::IsStaminaOverflowExcessLimit(1));  // 999 points and 299 s pass the limit
  user.stamina = 998 * 300;
  // 299400 + 300 = 299700 s meets the limit exactly and is allowed.
  EXPECT_FALSE(GameCommon::IsStaminaOverflowExcessLimit(1));
  EXPECT_TRUE(GameCommon::IsStaminaOverflowExcessLimit(2));
  // INT_MAX points times 300 s is far beyond an int, so the sum needs a wider type; wrapped round,
  // it could look small enough to be allowed.
  EXPECT_TRUE(GameCommon::IsStaminaOverflowExcessLimit(INT_MAX));   // no overflow in the sum
  EXPECT_FALSE(GameCommon::IsStaminaOverflowExcessLimit(INT_MIN));

  // Seconds at the top of the int range: the single-precision quotient stays in range.
  Engine::LogCapture log;
  // Changes the live settings, so it has to come after the checks above that count on 300 s a
  // point.
  RuntimeData::GetInstance().setting->staminaRecoverSecond = 1;
  int remain = -1;
  // In single precision INT_MAX rounds up to 2147483648, one more than an int can hold. The answer
  // is held at INT_MAX and a warning is logged.
  EXPECT_EQ(GameCommon::GetCurrentStamina(INT_MAX, remain), INT_MAX);
  EXPECT_EQ(remain, 1);
  EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1);
}

TEST_F(ShippedRulesTest, RankTablesOfTheShippedSettings) {
  SignIn();  // userRankExpTable {100, 200, 350, 550, 800}
  struct Row {
    int exp, rank, remain;
  };
  // This table starts at 100, not 0, so experience below its first entry is still rank 1 and is
  // kept whole as remainder: 99 gives 99, while 100 gives 0. Further up, 349 - 200 = 149 at rank 2
  // and 799 - 550 = 249 at rank 4. The last rank has no remainder, even at INT_MAX.
  const Row rows[] = {{0, 1, 0}, {99, 1, 99}, {100, 1, 0}, {349, 2, 149}, {350, 3, 0}, {799, 4, 249}, {800, 5, 0},
                      {INT_MAX, 5, 0}};
  for (const Row& r : rows) {
    int rank = -1, remain = -1;
    GameCommon::CalculateUserRankByExp(r.exp, rank, remain);
    EXPECT_EQ(rank, r.rank) << r.exp;
    EXPECT_EQ(remain, r.remain) << r.exp;
  }
  // The rank is the index, so rank 1 reads the second entry, 200, and rank 4 the last, 800.
  EXPECT_EQ(GameCommon::GetRankUpExp(1), 200);
  EXPECT_EQ(GameCommon::GetRankUpExp(4), 800);
  EXPECT_EQ(GameCommon::GetRankUpExp(9), 800);
  Engine::LogCapture log;
  EXPECT_EQ(GameCommon::GetRankMaxStamina(0), 60);  // ranks start at 1
  EXPECT_EQ(GameCommon::GetRankMaxStamina(INT_MIN), 60);  // no overflow in rank - 1
  EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 2);
}

TEST_F(ShippedRulesTest, AnnouncementPageOfTheLanguage) {
  const std::pair<const char*, bool> rows[] = {{"en", true}, {"zh-HK", true}, {"zh-CN", false}, {"ja", false},
                                               {"ko", false}, {"fr", true}};  // other codes count as English
  for (auto [code, page] : rows) {
    // Each code gets a language without terms before it is selected, so the rows differ in nothing
    // but the code.
    ASSERT_TRUE(Engine::Localization::LoadLanguageJson(code, R"({"terms":{}})"));
    ASSERT_TRUE(Engine::Localization::SetLanguageCode(code));
    EXPECT_EQ(!GameCommon::GetAnnouncementURL().empty(), page) << code;
  }
  ASSERT_TRUE(Engine::Localization::SetLanguageCode("en"));
  const std::string en = GameCommon::GetAnnouncementURL();
  ASSERT_TRUE(Engine::Localization::SetLanguageCode("zh-HK"));
  // Having a page is not enough: Hong Kong Chinese must not fall back to the English one.
  EXPECT_NE(GameCommon::GetAnnouncementURL(), en);
}

// The shipped languages name every item the shipped session holds, the task kinds and the
// screens' titles; a term these rules ask for and no language has would show as the term itself.
TEST_F(ShippedRulesTest, ShippedLanguagesNameTheShippedItems) {
  // Stops the test on failure, as the loop below selects two of these languages.
  ASSERT_GE(Engine::Localization::LoadDefaultLanguages(), 2);
  SignIn();
  std::vector<std::pair<IT, int>> items = {{IT::Gem, 0}, {IT::Gem, 1}, {IT::Gem, 2}, {IT::Gold, 0}, {IT::Stone, 0},
                                           {IT::Ticket, 1}, {IT::Ticket, 2}, {IT::StaminaRecover, 0},
                                           {IT::EquipmentAsh, 0}, {IT::Trophy, 0}, {IT::Equipment, 5001},
                                           {IT::Equipment, 5002}, {IT::Character, 1001}, {IT::Character, 1002},
                                           {IT::CharacterLimitBreak, 1001}};
  for (IT sized : {IT::CharacterExp, IT::ReinforceStone, IT::ForgeMaterial})
    for (int sub = 1; sub <= 3; ++sub) items.push_back({sized, sub});
  // Gives the 18 sub ids 101 to 603, built as element * 100 + size.
  for (int element = 1; element <= 6; ++element)
    for (int size = 1; size <= 3; ++size) items.push_back({IT::CharacterGrade, element * 100 + size});

  for (const char* code : {"en", "ja"}) {
    ASSERT_TRUE(Engine::Localization::SetLanguageCode(code));
    for (auto [type, sub] : items) {
      const std::string name = GameCommon::GetItemText(type, sub);
      const std::string desc = GameCommon::GetItemDescriptionText(type, sub);
      const std::string where = std::string(code) + " " + std::to_string(static_cast<int>(type)) + "_" + std::to_string(sub);
      EXPECT_FALSE(name.empty()) << where;
      // A term that is not found comes back as its own key, such as "Item/Desc_gold", so a slash
      // marks a missing text. It follows that a shipped item name or description may not contain a
      // slash of its own.
      EXPECT_EQ(name.find('/'), std::string::npos) << where << ": " << name;
      EXPECT_FALSE(desc.empty()) << where;
      EXPECT_EQ(desc.find('/'), std::string::npos) << where << ": " << desc;
    }
    // Just these task numbers are asked for; 12 to 16 are left out. A new task kind has to be
    // added here to be covered.
    for (int task : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 17}) {
      const std::string text = Game::GameEnumExtension::TaskTypeName(static_cast<Game::GameEnum::TaskType>(task));
      EXPECT_EQ(text.find("UI/TaskType_"), std::string::npos) << code << " " << task;
    }
    for (const auto& [view, term] : GameCommon::ViewNameMapping)
      EXPECT_TRUE(Engine::Localization::HasTerm(term)) << code << " " << term;
  }
  // The loop ends on Japanese, so English is selected again before an English name is compared.
  ASSERT_TRUE(Engine::Localization::SetLanguageCode("en"));
  // The character's name is part of the result, so this covers the character record and the
  // limit-break term together.
  EXPECT_EQ(GameCommon::GetItemText(IT::CharacterLimitBreak, 1001), "Kaede Soul Crystal");
}

}  // namespace
