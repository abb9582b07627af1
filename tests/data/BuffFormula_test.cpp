/*
 * Checks the text layer under buffs: evaluating formulas against a map of named entries, splitting
 * and joining "Key(a,b)" texts, and translating trigger names to codes. The formula tests share a
 * fixture whose map entries call back into its fields, so changing a field between two parses
 * changes the result. The decoding tests are tables of input and expected pieces, and they pin
 * down odd input such as blanks, empty brackets and a missing closing bracket as firmly as the
 * regular forms. Log output is captured wherever a failing parse has to report a specific error.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/BuffFormulaParser.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/BuffSystemUtility.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/FormulaEntry.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/KeyParamInfo.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/TriggerEventKey.h"
#include "engine/core/Log.h"

using namespace Ravik::GamePlay::BuffSystem;
using Engine::LogCapture;
using Strings = std::vector<std::string>;

namespace {

// Keeps the order in which the errors were logged and drops other levels, so a comparison fails on
// an extra or swapped error but not on an informational line.
std::vector<std::string> ErrorLines(const LogCapture& capture) {
  std::vector<std::string> out;
  for (const auto& line : capture.Lines())
    if (line.level == Engine::LogLevel::Error) out.push_back(line.text);
  return out;
}

// A small stat map: plain entries, a parameterised stack count and a probe that records the
// parameters it is given.
class BuffFormulaTest : public ::testing::Test {
 protected:
  // The lambdas capture this and read the fixture's fields when called, not when registered, so
  // the entries must not be used after the fixture is gone.
  void SetUp() override {
    Add(std::make_shared<FormulaEntry>("ATK", FormulaEntry::GetValueFunc([this] { return atk; })));
    Add(std::make_shared<FormulaEntry>("MaxHP", FormulaEntry::GetValueFunc([] { return 500.0f; })));
    Add(std::make_shared<FormulaEntry>(
        "BuffStack", FormulaEntry::GetValueWithParamFunc([this](const Strings& p) {
          // With no parameters the search uses an empty name, which is not in the map, and so
          // gives 0 like any other unknown stack.
          auto it = stacks.find(p.empty() ? "" : p[0]);
          return it == stacks.end() ? 0.0f : static_cast<float>(it->second);
        })));
    // The returned parameter count lets a formula's value show how its text was split:
    // "Probe<a,,b>" gives 3 because the empty middle piece counts.
    Add(std::make_shared<FormulaEntry>("Probe", FormulaEntry::GetValueWithParamFunc([this](const Strings& p) {
                                         probed = p;
                                         return static_cast<float>(p.size());
                                       })));
  }
  // std::move only casts here; the pointer is emptied inside the assignment, after e->key has been
  // read. A second entry with the same key would replace the first.
  void Add(std::shared_ptr<FormulaEntry> e) { dict[e->key] = std::move(e); }

  FormulaEntryDict dict;
  float atk = 100;
  std::map<std::string, int> stacks{{"Fire", 3}};
  Strings probed;
};

TEST_F(BuffFormulaTest, ResolvesNamedStatsAndParameters) {
  struct Row {
    std::string formula;
    std::optional<float> value;
    std::vector<std::string> errorLines;
  };
  // A row without a value expects Parse to return false. Worked example:
  // 1+BuffStack<Fire>*(MaxHP/ATK) is 1 + 3 * (500 / 100) = 16, which needs brackets before
  // products and products before sums.
  const Row rows[] = {
      {"ATK*1.5", 150, {}},
      {"ATK*-1", -100, {}},
      {"2 * (3 + 4)", 14, {}},
      {"-2 + 5", 3, {}},
      {"(ATK+MaxHP)/2", 300, {}},
      {"-(ATK)", -100, {}},
      {"BuffStack<Fire>*2", 6, {}},
      {"BuffStack<Ice>*0.1", 0, {}},
      {"1+BuffStack<Fire>*(MaxHP/ATK)", 16, {}},
      {"Probe<a,,b>", 3, {}},
      {"Probe<>", 1, {}},
      // A parameterised entry named without parameters, a plain one given some, an unknown name.
      {"BuffStack+1", std::nullopt, {"Get Value Fail on: BuffStack"}},
      {"ATK<x>", std::nullopt, {"Get Value Fail on: ATK<x>"}},
      {"DEF*2", std::nullopt, {"Get Value Fail on: DEF"}},
      {"ATK*", std::nullopt, {"Formula Error! : ATK*"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("formula: \"" + row.formula + "\"");
    // Made anew for each row, so errors from an earlier formula can't count towards this one.
    LogCapture capture;
    // Starts from a value no row expects, which proves that a failed parse resets the result to 0
    // instead of leaving it alone.
    float result = 12345;
    EXPECT_EQ(BuffFormulaParser::Parse(dict, row.formula, result), row.value.has_value());
    EXPECT_EQ(result, row.value.value_or(0.0f));
    EXPECT_EQ(ErrorLines(capture), row.errorLines);
  }

  float result = 0;
  ASSERT_TRUE(BuffFormulaParser::Parse(dict, "Probe<K, x>", result));
  EXPECT_EQ(probed, (Strings{"K", "x"}));  // the evaluator removes spaces before the lookup
  atk = 40;  // entries made with a function recompute on every read
  ASSERT_TRUE(BuffFormulaParser::Parse(dict, "ATK", result));
  EXPECT_EQ(result, 40);
}

TEST_F(BuffFormulaTest, WithoutAMapNamesAreReportedMissing) {
  LogCapture capture;
  float result = 1;
  // The cast gives the null a pointer type; the other tests pass the map itself. A missing map
  // logs two errors, first for the entry and then for the value that depended on it.
  EXPECT_FALSE(BuffFormulaParser::Parse(static_cast<FormulaEntryDict*>(nullptr), "ATK*2", result));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ErrorLines(capture), (Strings{"FormulaEntry ATK Not found", "Get Value Fail on: ATK"}));
  // A formula made only of numbers needs no lookup, so a null map is no obstacle.
  EXPECT_TRUE(BuffFormulaParser::Parse(static_cast<FormulaEntryDict*>(nullptr), "(2+1)*2", result));
  EXPECT_EQ(result, 6);
}

TEST(FormulaEntryTest, CachingAndText) {
  // The counter makes each call of the function visible in the returned value. Two uncached reads
  // give 1 and 2, the cached reads stay at 2, and Refresh makes the third call, hence "Stack: 3".
  int calls = 0;
  FormulaEntry counted("Stack", FormulaEntry::GetValueFunc([&] { return static_cast<float>(++calls); }));
  EXPECT_TRUE(counted.skipCacheCheck);
  EXPECT_EQ(counted.GetValue(), 1);
  EXPECT_EQ(counted.GetValue(), 2);
  counted.SetSkipCacheCheck(false);
  EXPECT_EQ(counted.GetValue(), 2);
  EXPECT_EQ(static_cast<float>(counted), 2);
  counted.Refresh();
  EXPECT_EQ(counted.ToString(), "Stack: 3");

  FormulaEntry bare("Bare");
  float value = 7;
  EXPECT_FALSE(bare.skipCacheCheck);
  EXPECT_FALSE(bare.TryGetValue(value));
  EXPECT_EQ(bare.GetValue(), 0);
  // Without a function the stored value is all GetValue can return: 0 at first, then whatever is
  // assigned here. TryGetValue reports the missing value by returning false.
  bare.cacheValue = 0.5f;
  EXPECT_EQ(bare.GetValue(), 0.5f);
}

TEST(BuffSystemUtilityTest, RawDecoding) {
  struct Case {
    std::string input;
    char open;
    std::string key;
    Strings params;
  };
  // The outer text and the key are trimmed but parameters are not, so " b" keeps its blank.
  // Brackets with nothing inside give one empty parameter, while a text without the opening
  // character gives none.
  const Case cases[] = {
      {"  Key  ", '(', "Key", {}},
      {"Key(a,b)", '(', "Key", {"a", "b"}},
      {"Key(a, b)", '(', "Key", {"a", " b"}},
      {"Key()", '(', "Key", {""}},
      {"Key(a,,)", '(', "Key", {"a", "", ""}},
      {" Key (a,b ", '(', "Key", {"a", ""}},  // no closing bracket: the last character is lost
      {"Key(", '(', "Key", {""}},
      {"(x)", '(', "", {"x"}},
      {"A(b(c),d)", '(', "A", {"b(c)", "d"}},
      {"BuffStack<K>", '<', "BuffStack", {"K"}},
      {"BuffStack(K)", '<', "BuffStack(K)", {}},
      {"", '(', "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("input: \"" + c.input + "\"");
    // Old content in both outputs shows that the decoder replaces it, even for an empty input, and
    // doesn't append.
    std::string key = "old";
    Strings params{"old"};
    BuffSystemUtility::DecodeKeyParamString_WithRawParameter(c.input, c.open, key, params);
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(params, c.params);
    // KeyParamInfo splits at the round bracket, so only those rows can be compared with it.
    if (c.open == '(') {
      KeyParamInfo info(c.input);
      EXPECT_EQ(info.key, c.key);
      EXPECT_EQ(info.parameters, c.params);
    }
  }
}

TEST(BuffSystemUtilityTest, NumericDecodingAndEncoding) {
  struct Case {
    std::string input;
    std::string key;
    std::vector<float> params;
  };
  // A piece that can't be read as a number becomes 0 and keeps its position. A comma is a
  // separator even inside "1,000", which therefore yields 1 and 0.
  const Case cases[] = {
      {"Key(1, 2.5,x)", "Key", {1, 2.5f, 0}},
      {" Key ", " Key ", {}},               // the input is not trimmed
      {" Key (1,2) ", "Key", {1, 0}},       // so its last character is the blank: "2)" is no number
      {"Key()", "Key", {0}},
      {"Key(1e3,-0.5,1,000)", "Key", {1000, -0.5f, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("input: \"" + c.input + "\"");
    std::string key;
    std::vector<float> params{42};
    BuffSystemUtility::DecodeKeyParamString(c.input, key, params);
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(params, c.params);
  }
  // The separator is a bare comma; the blank in the result belongs to the parameter " b".
  EXPECT_EQ(BuffSystemUtility::EncodeKeyParamString("K", Strings{"a", " b"}), "K(a, b)");
  EXPECT_EQ(BuffSystemUtility::EncodeKeyParamString("K", Strings{}), "K()");
  EXPECT_EQ(BuffSystemUtility::EncodeKeyParamString("K", std::vector<float>{0.5f, 2, -1e-3f}), "K(0.5,2,-0.001)");
}

TEST(KeyParamInfoTest, TypedParametersCloneAndText) {
  KeyParamInfo info("HpAbove(0.5,K)");
  const auto* typed = info.TypedParameters();
  ASSERT_NE(typed, nullptr);
  ASSERT_EQ(typed->size(), 2u);
  EXPECT_EQ(std::get<float>((*typed)[0]), 0.5f);
  EXPECT_EQ(std::get<std::string>((*typed)[1]), "K");
  EXPECT_EQ(info.TypedParameters(), typed);  // made once

  KeyParamInfo spaced("Cond(K, 2)");
  ASSERT_NE(spaced.TypedParameters(), nullptr);
  EXPECT_EQ(std::get<float>((*spaced.TypedParameters())[1]), 2.0f);  // " 2" still reads as a number

  // No brackets means no parameters and a null pointer, so callers must check before
  // dereferencing; "Empty()" does have a list, holding one empty string.
  EXPECT_EQ(KeyParamInfo("NoBrackets").TypedParameters(), nullptr);
  KeyParamInfo empty("Empty()");
  ASSERT_NE(empty.TypedParameters(), nullptr);
  EXPECT_EQ(std::get<std::string>((*empty.TypedParameters())[0]), "");

  KeyParamInfo copy = info.Clone();
  EXPECT_EQ(copy.key, "HpAbove");
  EXPECT_EQ(copy.parameters, info.parameters);
  // Edited before the copy's first TypedParameters call, because that call builds the typed list
  // from the strings.
  copy.parameters[0] = "0.25";
  EXPECT_EQ(std::get<float>((*copy.TypedParameters())[0]), 0.25f);  // the cache was not copied
  EXPECT_EQ(info.parameters[0], "0.5");

  EXPECT_EQ(info.ToKeyParamString(), "HpAbove(0.5,K)");
  EXPECT_EQ(KeyParamInfo("Cond(a, b)").ToKeyParamString(), "Cond(a, b)");
  // The brackets are added even without parameters, so this text decodes to one empty parameter,
  // not to none. A blank key yields an empty text without brackets.
  EXPECT_EQ(KeyParamInfo("Alone").ToKeyParamString(), "Alone()");
  EXPECT_EQ(KeyParamInfo("  ").ToKeyParamString(), "");
  EXPECT_EQ(KeyParamInfo().ToKeyParamString(), "");
}

TEST(TriggerEventKeyTest, CodesByNameAndBack) {
  const std::map<int, std::string> expected = {
      {1, "OnSkillStart"},  {2, "OnAttackHit"},       {3, "OnAttackEnd"},     {4, "OnSkillEnd"},
      {5, "OnKill"},        {6, "OnParryProjectile"}, {7, "OnPreAttackHit"},  {8, "OnStage"},
      {9, "OnOffStage"},    {11, "OnHurt"},           {12, "OnDeath"},        {21, "OnTick"},
      {22, "OnBuffStart"},  {23, "OnBuffEnd"},        {24, "OnWaveStart"},    {31, "OnImmune_Lv1"},
      {32, "OnImmune_Lv2"}, {33, "OnImmune_Lv3"},     {34, "OnImmune_Lv4"},   {35, "OnImmune_Lv5"},
  };
  // Comparing the whole map means a new, removed or renumbered code fails here. The numbers have
  // gaps, for example 10 and 13 to 20, so codes can't be treated as a continuous range.
  EXPECT_EQ(TriggerEventKey::GetValueToFieldMap(), expected);
  for (const auto& [code, name] : expected) EXPECT_EQ(TriggerEventKey::GetValue(name), code) << name;
  // Lookup neither ignores case nor trims, so callers that split a list have to deal with blanks
  // themselves.
  EXPECT_EQ(TriggerEventKey::GetValue("onhurt"), std::nullopt);
  EXPECT_EQ(TriggerEventKey::GetValue(" OnHurt"), std::nullopt);
  EXPECT_EQ(TriggerEventKey::GetValue(""), std::nullopt);
}

}  // namespace
