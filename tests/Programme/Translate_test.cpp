/*
 * Tests how a term becomes a sentence and how a buff's sentence gets its numbers. Plain terms go
 * through Translate; buff entries go through DataExtension, which looks for numbers in the entry's
 * own formula, then in a buff its action adds or in its registry group, and puts them coloured
 * into the term. The fixture loads a small English table and builds a table source, which takes
 * effect only in tests that call Install.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Programme/Core/Scripts/DataExtension.h"
#include "Programme/Core/Scripts/Translate.h"
#include "engine/core/Log.h"
#include "engine/localization/Localization.h"
#include "tests/support/TestWorld.h"

using Data::BuffTextEntry;
using Data::DataExtension;
using Game::Translate;

namespace {

// A buff table and group map of a few rows.
class TableSource : public Data::BuffTextSource {
 public:
  std::map<std::string, BuffTextEntry> rows;
  std::map<std::string, std::vector<std::string>> groups;        // buff system groups
  std::map<std::string, std::vector<std::string>> registryGroups;  // the registry's group map

  // An unknown group gives nullopt, which keeps it apart from a group that exists but has no
  // members.
  std::optional<std::vector<BuffTextEntry>> GetBuffEntryListInGroup(std::string_view name) const override {
    auto it = groups.find(std::string(name));
    if (it == groups.end()) return std::nullopt;
    std::vector<BuffTextEntry> out;
    for (const auto& key : it->second) {
      BuffTextEntry e = CreateBuffEntry(key);
      // The group name is written to the copy, so the stored row stays as the test set it.
      e.groupKey = std::string(name);
      out.push_back(e);
    }
    return out;
  }
  BuffTextEntry CreateBuffEntry(std::string_view key) const override {
    auto it = rows.find(std::string(key));
    if (it != rows.end()) return it->second;
    // Keys without a row go to the base class, as they would with no table at all.
    return BuffTextSource::CreateBuffEntry(key);
  }
  std::vector<std::string> BuffGroupMembers(std::string_view key) const override {
    auto it = registryGroups.find(std::string(key));
    return it == registryGroups.end() ? std::vector<std::string>{} : it->second;
  }
};

// The key given here picks the "Buff/" term and may differ from the key the row is stored under,
// so several rows can share one sentence.
BuffTextEntry Row(std::string key, std::string formula, std::string action = {}, std::vector<std::string> groupNames = {}) {
  BuffTextEntry e;
  e.key = std::move(key);
  e.formula = std::move(formula);
  e.actionCallbackKey = std::move(action);
  e.buffGroupName = std::move(groupNames);
  return e;
}

class TranslateTest : public Korvane::Testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    ASSERT_TRUE(Engine::Localization::LoadLanguageJson("en", R"({"terms":{
      "UI/Hello":"Hello {0}, you have {1:00} gems",
      "UI/Plain":"No arguments {0}",
      "UI/Broken":"Two {0} and {2}",
      "Buff/Atk":"ATK +{0}% and {1} more",
      "Buff/Range":"Heals {0}% HP",
      "Buff/One":"One value {0}",
      "Buff/Words":"No numbers here",
      "Buff/FireSet":"The fire set sentence",
      "Buff/Shield":"Shield {0}%",
      "Buff/Combo":"Combo {0}"
    }})"));
    ASSERT_TRUE(Engine::Localization::SetLanguageCode("en"));
    // A fresh source for each test, not yet installed, so a test can fill its rows first.
    source = std::make_shared<TableSource>();
  }
  void Install() { DataExtension::SetBuffTextSource(source); }
  std::shared_ptr<TableSource> source;
};

TEST_F(TranslateTest, TermsArgumentsAndMissingTerms) {
  // The format 00 pads to two digits: 7 becomes 07, while 12 stays 12.
  EXPECT_EQ(Translate::Get("UI/Hello", "Ann", 7), "Hello Ann, you have 07 gems");
  EXPECT_EQ(Translate::T("UI/Plain"), "No arguments {0}");  // no arguments: not formatted
  EXPECT_EQ(Translate::Get("UI/Missing {0}", 5), "UI/Missing {0}");  // the term itself, unformatted
  std::string result;
  EXPECT_TRUE(Translate::TryGet("UI/Hello", result, "Bo", 12));
  EXPECT_EQ(result, "Hello Bo, you have 12 gems");
  // The result is written on failure too, with the term itself, so callers can show it without
  // checking the return value.
  EXPECT_FALSE(Translate::TryT("UI/Nope", result, 1));
  EXPECT_EQ(result, "UI/Nope");
}

TEST_F(TranslateTest, FormatFailureGivesTheUnformattedSentence) {
  Engine::LogCapture log;
  // Two arguments fill {0} and {1}; {2} has none, so the whole sentence stays unformatted, {0}
  // included, and one warning is logged.
  EXPECT_EQ(Translate::Get("UI/Broken", 1, 2), "Two {0} and {2}");
  EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1);
}

TEST_F(TranslateTest, LanguageCodes) {
  // Codes are matched in full: zh-HK and zh-CN have their own values, while zh-TW falls back to EN
  // just as fr does.
  const std::vector<std::pair<std::string, Game::GameEnum::LanguageType>> rows = {
      {"en", Game::GameEnum::LanguageType::EN},    {"zh-HK", Game::GameEnum::LanguageType::ZH},
      {"zh-CN", Game::GameEnum::LanguageType::ZH_CN}, {"ja", Game::GameEnum::LanguageType::JA},
      {"ko", Game::GameEnum::LanguageType::KO},    {"zh-TW", Game::GameEnum::LanguageType::EN},
      {"fr", Game::GameEnum::LanguageType::EN},
  };
  for (const auto& [code, expected] : rows) {
    ASSERT_TRUE(Engine::Localization::LoadLanguageJson(code, R"({"terms":{}})"));
    ASSERT_TRUE(Engine::Localization::SetLanguageCode(code));
    EXPECT_EQ(Translate::GetLanguage(), expected) << code;
  }
}

TEST_F(TranslateTest, DescriptionNumbersFromFormulas) {
  struct Case {
    const char* name;
    BuffTextEntry data;
    float min, max;
    int stack;
    std::string expected;
  };
  const std::string c = "<color=#FFAA00>";
  // A min and max of -1 leave the numbers to the formula. In the first row 0.15 is shown as 15 and
  // doubled by the stack to 30, and 30 doubles to 60. In the range row 0.1 and 0.25 replace the
  // formula's 0.5 and give "10 - 25".
  const Case cases[] = {
      // "0.15" holds a point: a percentage. Both numbers times the stack count.
      {"fraction and whole", Row("Atk", "0.15*ATK+30"), -1, -1, 2,
       "ATK +" + c + "30</color>% and " + c + "60</color> more"},
      {"range", Row("Range", "0.5"), 0.1f, 0.25f, 1, "Heals " + c + "10 - 25</color>% HP"},
      // Halves go to even: 2.625 -> 2.62, 1.125 -> 1.12; 0.03375 is 3.3750002 in single precision.
      {"half to even", Row("One", "0.02625"), -1, -1, 1, "One value " + c + "2.62</color>"},
      {"half to even 2", Row("One", "0.01125"), -1, -1, 1, "One value " + c + "1.12</color>"},
      {"float precision", Row("One", "0.03375"), -1, -1, 1, "One value " + c + "3.38</color>"},
      {"group value", Row("One", "(0.1+0.05)*ATK"), -1, -1, 1, "One value " + c + "15</color>"},
      {"no numbers", Row("Words", ""), -1, -1, 1, "No numbers here"},
      {"names only", Row("Words", "ATK*DEF"), -1, -1, 1, "No numbers here"},
      {"missing term", Row("Unknown", "0.5"), -1, -1, 1, "Buff/Unknown"},
      {"missing term plain", Row("Unknown", ""), -1, -1, 1, "Buff/Unknown"},
  };
  for (const Case& k : cases)
    EXPECT_EQ(DataExtension::GetTranslatedDescription(&k.data, "FFAA00", k.min, k.max, k.stack), k.expected) << k.name;
  // A null entry gives an empty text rather than a missing-term key.
  EXPECT_EQ(DataExtension::GetTranslatedDescription(nullptr, "FFAA00", -1, -1, 1), "");
  EXPECT_EQ(DataExtension::GetDescriptionKey(Row("Atk", "")), "Buff/Atk");
}

TEST_F(TranslateTest, NameInsideAGroupGivesNoNumberAndALogLine) {
  Engine::LogCapture log;
  // ATK in brackets cannot be read as a number, so it is logged and dropped; the 2 is then the
  // first number found and fills {0}.
  BuffTextEntry data = Row("One", "(ATK)*2");
  EXPECT_EQ(DataExtension::GetTranslatedDescription(&data, "FFAA00", -1, -1, 1),
            "One value <color=#FFAA00>2</color>");
  EXPECT_TRUE(log.Contains("Get Value Fail on: ATK"));
}

TEST_F(TranslateTest, DescriptionNumbersFromAddedBuffsAndGroups) {
  source->rows["Shield"] = Row("Shield", "0.2");
  source->rows["G1"] = Row("G1", "5");
  source->rows["G2"] = Row("G2", "9");
  source->groups["G"] = {"G1", "G2"};
  // G2 stands first on purpose: Combo must show 9, from the first member in list order, not the 5
  // of G1.
  source->registryGroups["Combo"] = {"G2", "G1"};
  Install();
  const std::string c = "<color=#00FF00>";
  struct Case {
    const char* name;
    BuffTextEntry data;
    std::string expected;
  };
  // The action name matches in either case and with spaces around it. AddBuff(Shield) reads
  // Shield's 0.2 and shows 20; addBuffToSelf(G) reads G1, the first member, and shows 5. Where no
  // number is found the placeholder stays in the sentence.
  const Case cases[] = {
      {"added buff", Row("Shield", "", " AddBuff(Shield) "), "Shield " + c + "20</color>%"},
      {"added group: its first member", Row("One", "", "addBuffToSelf(G)"), "One value " + c + "5</color>"},
      {"not an add action", Row("One", "", "Heal(Shield)"), "One value {0}"},
      {"add action without parameters", Row("One", "", "AddBuff"), "One value {0}"},
      {"added buff without formula", Row("One", "", "AddBuff(Nothing)"), "One value {0}"},
      {"registry group member's formula", Row("Combo", ""), "Combo " + c + "9</color>"},
      {"own formula first", Row("Combo", "7"), "Combo " + c + "7</color>"},
  };
  for (const Case& k : cases)
    EXPECT_EQ(DataExtension::GetTranslatedDescription(&k.data, "00FF00", -1, -1, 1), k.expected) << k.name;
}

TEST_F(TranslateTest, BuffTextOfKeysAndGroups) {
  // An empty key gives nothing, not even the line break that ends the sentences below.
  EXPECT_EQ(Translate::BuffT(""), "");
  EXPECT_EQ(Translate::BuffT("Words", 1, 2), "No numbers here\n");  // arguments are not used
  EXPECT_EQ(Translate::BuffT("Nothing"), "Buff/Nothing\n");

  // Both rows name FireSet alone, so the group is told by one sentence and neither 0.1 nor 3
  // appears in it.
  source->rows["F1"] = Row("F1", "0.1", "", {"FireSet"});
  source->rows["F2"] = Row("One", "3", "", {"FireSet"});
  source->groups["Fire"] = {"F1", "F2"};
  // With two group names the shared sentence is not used; each entry writes its own line, with 4
  // as it is and 0.5 as 50.
  source->rows["M1"] = Row("One", "4", "", {"A", "B"});
  source->rows["M2"] = Row("Shield", "0.5", "", {"A", "B"});
  source->groups["Mixed"] = {"M1", "M2"};
  Install();
  // The first entry names exactly one group: that group's sentence alone.
  EXPECT_EQ(Translate::BuffT("Fire"), "The fire set sentence");
  EXPECT_EQ(Translate::BuffT("Mixed"),
            "One value <color=#FFAA00>4</color>\nShield <color=#FFAA00>50</color>%\n");
  // Without a source the name Fire is no longer a group and is treated as a plain buff key.
  DataExtension::SetBuffTextSource(nullptr);
  EXPECT_EQ(Translate::BuffT("Fire"), "Buff/Fire\n");
}

TEST(BuffRounding, HalvesToEven) {
  // 2.625 * 100 is exactly 262.5, a tie, and goes to the even 262; the next line's 263.5 goes to
  // 264.
  EXPECT_DOUBLE_EQ(DataExtension::RoundHalfEven(2.625, 2), 2.62);
  EXPECT_DOUBLE_EQ(DataExtension::RoundHalfEven(2.635, 2), 2.64);  // 2.635 * 100 is 263.5 in double
  EXPECT_DOUBLE_EQ(DataExtension::RoundHalfEven(0.5, 0), 0.0);
  EXPECT_DOUBLE_EQ(DataExtension::RoundHalfEven(1.5, 0), 2.0);
  EXPECT_DOUBLE_EQ(DataExtension::RoundHalfEven(-2.5, 0), -2.0);
  // A small single-precision remainder disappears at two decimals: 3000.00019 rounds to 3000,
  // giving 30.
  EXPECT_DOUBLE_EQ(DataExtension::RoundHalfEven(30.0000019073, 2), 30.0);
}

}  // namespace
