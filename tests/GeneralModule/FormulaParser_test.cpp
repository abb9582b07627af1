/*
 * Pins down the arithmetic, the failure messages and the number format of FormulaParser. Most
 * formulas go through CheckRows, which compares the result and the exact error lines of one parse.
 * Other tests reach the steps beneath: Analyze splits text into operands and operators,
 * CalculateFormulaValue works on such parts, and GetFloatValue turns an operand into a number. A
 * bracketed group is evaluated first and its value goes back into the outer formula as text, so
 * NumberToText and TryReadNumber must round-trip without loss.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <locale>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "GeneralModule/Scripts/FormulaParser.h"
#include "engine/core/Log.h"

using Engine::LogCapture;
using RavikCommon::FormulaParser;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

std::vector<std::string> ErrorLines(const LogCapture& capture) {
  std::vector<std::string> out;
  for (const auto& line : capture.Lines())
    if (line.level == Engine::LogLevel::Error) out.push_back(line.text);
  return out;
}

struct Row {
  std::string formula;
  std::optional<float> value;           // none: the evaluation fails
  std::vector<std::string> errorLines;  // exactly these, in order
};

// The result starts at 12345 so that a failed parse must actively write 0 to pass. Values are
// compared exactly, which rules out NaN rows, since NaN never equals itself.
void CheckRows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE("formula: \"" + row.formula + "\"");
    LogCapture capture;
    float result = 12345;
    bool ok = FormulaParser::Parse(row.formula, result);
    EXPECT_EQ(ok, row.value.has_value());
    if (row.value)
      EXPECT_EQ(result, *row.value);
    else
      EXPECT_EQ(result, 0.0f);
    EXPECT_EQ(ErrorLines(capture), row.errorLines);
  }
}

// Equal operators group from the left: 10-4-3 is 3 rather than 9, and 8/4/2 is 1 rather than 4. In
// "2**3" the operand between the two stars is empty, so the message ends after the colon. "(3" and
// the empty formula fail without an error line.
TEST(FormulaParserTest, EdgeCaseTable) {
  CheckRows({
      {"2+3*4", 14, {}},
      {"(2+3)*4", 20, {}},
      {"10-4-3", 3, {}},
      {"8/4/2", 1, {}},
      {"2 * 3", 6, {}},
      {"-5+2", -3, {}},
      {"+4", 4, {}},
      {"2*-3", -6, {}},
      {"2*-(3)", -6, {}},
      {"(1)(2)", std::nullopt, {"Formula Error! : (1)(2)"}},
      {"((1+2)*3)", 9, {}},
      {"2+", std::nullopt, {"Formula Error! : 2+"}},
      {"2+(3", std::nullopt, {"Formula Error! : 2+(3"}},
      {"(3", std::nullopt, {}},
      {"2**3", std::nullopt, {"Get Value Fail on: "}},
      {"1e3+1", 1001, {}},
      {"1e-3", 0.001f, {}},
      {"1/0", kInf, {}},
      {"", std::nullopt, {}},
  });
}

// A minus before a group negates the group's value: 2*-(0-3) becomes 2*3, which is 6. A sign after
// "e" belongs to the number in "2.5E+1-1e-1", giving 25-0.1, but "x1e-3" does not start as a
// number, so its operand ends at "x1e".
TEST(FormulaParserTest, SignsGroupsAndMalformedText) {
  CheckRows({
      {"2*-(0-3)", 6, {}},
      {"2--(3)", 5, {}},
      {"-(2+3)*2", -10, {}},
      {"2*(3-(4-5))", 8, {}},
      {"1-2*3+8/4", -3, {}},
      {"2\t+\n3\r", 5, {}},
      {"2*+3", std::nullopt, {"Get Value Fail on: "}},
      {"2*--3", std::nullopt, {"Get Value Fail on: -"}},
      {"2.5E+1-1e-1", 24.9f, {}},
      {"x1e-3", std::nullopt, {"Get Value Fail on: x1e"}},
      {"1,000+0.5", 1000.5f, {}},
      // A group that fails contributes nothing; the operand it leaves empty then fails.
      {"2*(3+)", std::nullopt, {"Formula Error! : 2*(3+)", "Formula Error! : 2*(3+)"}},
      {"(x)+1", std::nullopt, {"Get Value Fail on: x", "Get Value Fail on: "}},
      // Two operands with no operator between them.
      {"2(3)", std::nullopt, {"Formula Error! : 2(3)"}},
      {"(2)3", std::nullopt, {"Formula Error! : (2)3"}},
      {"(x)5", std::nullopt, {"Get Value Fail on: x", "Formula Error! : (x)5"}},
      {"1e(2)", std::nullopt, {"Formula Error! : 1e(2)"}},
      // A ")" with no "(".
      {")", std::nullopt, {"Formula Error! : )"}},
      {"1)+(2", std::nullopt, {"Formula Error! : 1)+(2"}},
      {"(1+2))", std::nullopt, {"Formula Error! : (1+2))"}},
      // Non-finite values pass through groups.
      {"(1/0)+1", kInf, {}},
      {"-(1/0)", -kInf, {}},
      {"1e39", kInf, {}},
      {"(1e-50)*2", 0, {}},
  });
  float result = 1;
  EXPECT_TRUE(FormulaParser::Parse("(0/0)+1", result));
  EXPECT_TRUE(std::isnan(result));
}

// A lookup that resolves letters and records every operand it is asked for.
class RecordingParser : public FormulaParser {
 public:
  using FormulaParser::FormulaParser;
  bool GetFloatValue(std::string_view str, float& f) override {
    // Copied into an owned string, because the view may point at text that does not outlive the
    // call.
    asked.emplace_back(str);
    // The comma operator stores the value in f first and then returns true.
    if (str == "x") return f = 2, true;
    if (str == "y") return f = 3, true;
    return FormulaParser::GetFloatValue(str, f);
  }
  std::vector<std::string> asked;
};

// With x as 2 and y as 3 the formula is 2*(3+1)-(2), which is 6.
TEST(FormulaParserTest, EveryOperandGoesThroughTheVirtualLookup) {
  RecordingParser parser("x*(y+1)-(x)");
  float result = 0;
  ASSERT_TRUE(parser.Calculate(result));
  EXPECT_EQ(result, 6);
  // Groups are evaluated while the outer text is walked; their values are operands again.
  EXPECT_EQ(parser.asked, (std::vector<std::string>{"y", "1", "x", "x", "4", "2"}));
}

// Operands sit at even positions and operators at odd ones. A leading minus becomes "0" and "-",
// which keeps that pattern: 0-1e-3*0.25 has the same value as the signed product. A minus after
// another operator is joined to its operand instead, as in "-3". Text that cannot be split gives
// an empty list.
TEST(FormulaParserTest, AnalyzeGivesAlternatingParts) {
  FormulaParser parser;
  using Parts = std::vector<std::string>;
  EXPECT_EQ(parser.Analyze("a + b*c"), (Parts{"a", "+", "b", "*", "c"}));
  EXPECT_EQ(parser.Analyze("2*-(3)"), (Parts{"2", "*", "-3"}));
  EXPECT_EQ(parser.Analyze("-1e-3*(1/4)"), (Parts{"0", "-", "1e-3", "*", "0.25"}));
  EXPECT_EQ(parser.Analyze("(3"), Parts{});
  EXPECT_EQ(parser.Analyze("(1)(2)"), Parts{});

  LogCapture capture;
  float result = 1;
  EXPECT_FALSE(parser.CalculateFormulaValue({"1", "x", "2"}, result));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ErrorLines(capture).size(), 1u);
}

TEST(FormulaParserTest, NumberReading) {
  struct Case {
    const char* text;
    std::optional<float> value;
  };
  // Commas after the first digit and before the point are skipped wherever they stand, so "1,5" is
  // 15. Overflow to infinity and underflow to zero count as success. The words are matched
  // exactly: "Infinity" reads, "inf" does not.
  const Case cases[] = {
      {"12", 12.0f},        {"-0.25", -0.25f},   {"+3", 3.0f},        {".5", 0.5f},
      {"5.", 5.0f},         {"1E3", 1000.0f},    {"1e+3", 1000.0f},   {"2.5e-1", 0.25f},
      {"1,000.5", 1000.5f}, {"1,5", 15.0f},      {" 7\t", 7.0f},      {"0.1", 0.1f},
      {"1e39", kInf},       {"-1e39", -kInf},    {"1e-50", 0.0f},     {"1e99999999999999", kInf},
      {"Infinity", kInf},   {"-Infinity", -kInf}, {"", std::nullopt}, {".", std::nullopt},
      {",5", std::nullopt}, {"1.2.3", std::nullopt}, {"1.,5", std::nullopt}, {"1e", std::nullopt},
      {"1e+", std::nullopt}, {"--1", std::nullopt}, {"+-1", std::nullopt}, {"0x10", std::nullopt},
      {"inf", std::nullopt}, {"nan", std::nullopt}, {"1 2", std::nullopt}, {"ATK", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("text: \"") + c.text + "\"");
    float value = 99;
    EXPECT_EQ(FormulaParser::TryReadNumber(c.text, value), c.value.has_value());
    EXPECT_EQ(value, c.value.value_or(0.0f));
  }
  float nan = 0;
  EXPECT_TRUE(FormulaParser::TryReadNumber("NaN", nan));
  EXPECT_TRUE(std::isnan(nan));
}

// Random bit patterns cover subnormals, infinities and negative zero as well as ordinary values.
// The comparison is by memcmp because == would accept -0 for 0. NaN is checked by kind alone, as
// its many bit patterns share one text.
TEST(FormulaParserTest, GroupValuesReadBackAsTheSameFloat) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::uint32_t> bits;
  for (int i = 0; i < 20000; ++i) {
    std::uint32_t b = bits(rng);
    float v;
    std::memcpy(&v, &b, sizeof v);
    float back = 0;
    ASSERT_TRUE(FormulaParser::TryReadNumber(FormulaParser::NumberToText(v), back)) << FormulaParser::NumberToText(v);
    if (std::isnan(v))
      EXPECT_TRUE(std::isnan(back));
    else
      EXPECT_EQ(std::memcmp(&v, &back, sizeof v), 0) << FormulaParser::NumberToText(v);
  }
  float third = 0;
  ASSERT_TRUE(FormulaParser::Parse("(1/3)*3", third));
  EXPECT_EQ(third, (1.0f / 3.0f) * 3.0f);
}

struct CommaDecimal : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

TEST(FormulaParserTest, NumbersIgnoreTheGlobalLocale) {
  // The locale object owns the facet and deletes it. Were the group written as "0,25" under this
  // locale, the comma would be skipped and the text read as 25.
  std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
  float result = 0;
  bool ok = FormulaParser::Parse("1.5+(1/4)", result);
  // Restored before the checks so that neither their output nor later tests run under the changed
  // locale.
  std::locale::global(previous);
  EXPECT_TRUE(ok);
  EXPECT_EQ(result, 1.75f);
}

TEST(FormulaParserTest, DeepAndHugeInputsFailOrFinishCleanly) {
  auto nested = [](int depth) { return std::string(depth, '(') + "1" + std::string(depth, ')'); };
  float result = 0;
  // Exactly kMaxNesting levels still evaluate; one more fails below.
  EXPECT_TRUE(FormulaParser::Parse(nested(FormulaParser::kMaxNesting), result));
  EXPECT_EQ(result, 1);

  LogCapture capture;
  Engine::Log::SetConsoleEnabled(false);  // the error lines carry the whole megabyte of text
  EXPECT_FALSE(FormulaParser::Parse(nested(FormulaParser::kMaxNesting + 1), result));
  EXPECT_FALSE(FormulaParser::Parse(std::string(1000000, '('), result));
  EXPECT_FALSE(FormulaParser::Parse(std::string(1000000, ')'), result));
  Engine::Log::SetConsoleEnabled(true);
  EXPECT_EQ(ErrorLines(capture).size(), 3u);

  // Long flat input must not cost stack depth per operator. The sum stays far below 2^24, so a
  // float holds each partial sum exactly. The second text reads 1*1-0*1-0 and so on, where each
  // product after the first is 0, leaving 1.
  std::string sum;
  for (int i = 0; i < 200000; ++i) sum += "1+";
  sum += "1";
  EXPECT_TRUE(FormulaParser::Parse(sum, result));
  EXPECT_EQ(result, 200001);
  std::string products = "1";
  for (int i = 0; i < 200000; ++i) products += "*1-0";
  EXPECT_TRUE(FormulaParser::Parse(products, result));
  EXPECT_EQ(result, 1);
}

}  // namespace
