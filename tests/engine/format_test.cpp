/*
 * Runs composite and numeric format strings through the engine's text formatter and compares both
 * the resulting text and the number of warnings logged. The first test is table-driven: each row
 * goes through FormatWith under a log capture of its own, and a row marked with the sentinel
 * expects its format string back plus one warning. The second test covers the other entry points:
 * the variadic form, the single-value forms, and the Try forms, which report failure through their
 * return value and an error string instead of the log. Either way, a failed call still yields
 * usable text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/text/Format.h"

using Engine::FormatArg;
using Engine::LogCapture;
using Engine::LogLevel;

namespace {

// One table entry; format and args are passed to FormatWith unchanged, and format also labels the
// row in failure messages.
struct Row {
  std::string format;
  std::vector<FormatArg> args;
  std::string expected;  // kUnchanged: the format comes back as it is, with one warning
};
// Compared by value with Row::expected, so this text can't double as the genuine output of a
// well-formed row.
const std::string kUnchanged = "<unchanged>";

// NaN and the infinities print as symbols whatever numeric format the item carries: 0.00 on
// infinity gives ∞, with no decimals.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Rounding works on the shortest decimal digits, not the stored binary value: 1.005 is held
// slightly below 1.005, yet 0.00 gives 1.01. Signs and sections are settled after rounding, so
// -0.001 as N2 is 0.00 without a minus, and 0.01 under 0.0;(0.0);zero picks the zero section.
TEST(Format, CompositeAndNumericTable) {
  // The C++ type of an argument matters, so keep suffixes and casts when editing rows: 0.1f prints
  // 0.1, but the same value cast to double prints 0.10000000149011612, and X on -1 gives eight
  // digits for int and sixteen for int64_t. A trailing comma in a custom format divides by a
  // thousand: 1234567 under #,##0, becomes 1234.567 and then 1,235.
  const std::vector<Row> rows = {
      // composite items, alignment, escapes, argument kinds
      {"{0}/{1}", {3, 10}, "3/10"},
      {"{1}{0}{1}", {"a", "b"}, "bab"},
      {"{0:00}:{1:00}", {2, 5}, "02:05"},
      {"{0}:{1:00}:{2:00}", {1, 2, 5}, "1:02:05"},
      {"{0}'{1:00}\"{2:00}", {1, 5, 7}, "1'05\"07"},
      {"[{0,5}|{0,-5}]", {42}, "[   42|42   ]"},
      {"{0, -4}|{0 ,2}", {7}, "7   | 7"},
      {"{0,3}", {"日本"}, " 日本"},
      {"{{{0}}} {{}}", {"x"}, "{x} {}"},
      {"{0}}}", {5}, "5}"},
      {"{0:0}}}}", {5}, kUnchanged},
      {"{0} {1} {2} {3:00}", {true, "text", 'c', "abc"}, "True text c abc"},
      {"<color=#{0}>{1}</color>", {"FFAA00", 30}, "<color=#FFAA00>30</color>"},
      {"50% off %s %d {0}", {"now"}, "50% off %s %d now"},
      {"#{0:X2}{1:X2}{2:X2}{3:X2}", {255, 0, 128, 10}, "#FF00800A"},
      // half away from zero on the shortest digits
      {"{0:0}|{1:0}|{2:0}|{3:0}|{4:0}", {2.5, -2.5, 0.5, 0.4, -0.4}, "3|-3|1|0|0"},
      {"{0:0.00}|{1:0.00}|{2:0.0}|{3:0.0}", {0.125, 1.005, 3.35, 0.05}, "0.13|1.01|3.4|0.1"},
      {"{0:F0}|{1:F1}|{2:F2}|{3:F3}", {2.5, 2.25, 0.125f, -1}, "3|2.3|0.13|-1.000"},
      {"{0:N2}|{1:0.00}|{2}", {-0.001, -0.001, -0.0}, "0.00|0.00|0"},
      // float arguments at their shortest float text; doubles keep all their digits
      {"{0}|{1}|{2}|{3}", {0.1f, static_cast<double>(0.1f), 1e7f, 16777216.0f},
       "0.1|0.10000000149011612|1E+07|16777216"},
      {"{0:#,##0.##}|{1:0.####}", {1234.5f, 1234.5677f}, "1,234.5|1234.568"},
      // default texts of doubles and integers
      {"{0}|{1}|{2}|{3}|{4}", {1e15, 1e14, 0.0001, 0.00001, 0.1 + 0.2},
       "1E+15|100000000000000|0.0001|1E-05|0.30000000000000004"},
      {"{0}|{1}|{2}", {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::uint64_t>::max(), -12},
       "-9223372036854775808|18446744073709551615|-12"},
      {"{0}|{1:0.00}|{2:N0}", {kNaN, kInf, -kInf}, "NaN|∞|-∞"},
      // custom formats
      {"{0:#,##0}|{1:#,##0}|{2:#,##0}", {1234567, 1234567.5, 0}, "1,234,567|1,234,568|0"},
      {"{0:#,##0.##}|{1:#,##0.##}", {0.001f, -1234.567}, "0|-1,234.57"},
      {"{0:#,#}|{1:#.##}|{2:0.##}", {0, 0.5, 1.0 / 3}, "|.5|0.33"},
      {"{0:0.00}|{1:00}|{2:000}", {5, -5, 1234}, "5.00|-05|1234"},
      {"{0:(0%)}|{1:0.0%}|{2:0‰}", {1.0f / 3.0f, 0.1234, 0.0125}, "(33%)|12.3%|13‰"},
      {"{0:#,##0,}|{1:0,,}", {1234567, 2500000000LL}, "1,235|2500"},
      {"{0:0.#################}", {0.1 + 0.2}, "0.3"},
      {"{0:0.0;(0.0);zero}|{1:0.0;(0.0);zero}|{2:0.0;(0.0);zero}|{3:0.0;(0.0);zero}", {-1.25, 0, 0.01, 2},
       "(1.3)|zero|zero|2.0"},
      {"{0:0;(0)}|{1:0;;none}", {-0.4, -3}, "0|-3"},
      {"{0:0 'pts'}|{1:\\#0}|{2:0\"x\"}", {5, 5, 5}, "5 pts|#5|5x"},
      {"{0:0.00E+00}|{1:0.0e0}|{2:0E0}", {1234.5, 0.00012, 0}, "1.23E+03|1.2e-4|0E0"},
      // standard formats
      {"{0:N0}|{1:N2}|{2:N}|{3:N1}", {1234567.891, 1234.5, 1234, -9876.55}, "1,234,568|1,234.50|1,234.00|-9,876.6"},
      {"{0:D3}|{1:D3}|{2:D}|{3:d5}", {7, -7, 123, 0}, "007|-007|123|00000"},
      {"{0:X2}|{1:X2}|{2:x}|{3:X}|{4:X}|{5:x4}", {255, 10, 255, -1, std::int64_t{-1}, 171u},
       "FF|0A|ff|FFFFFFFF|FFFFFFFFFFFFFFFF|00ab"},
      {"{0:P0}|{1:P1}|{2:P}|{3:P0}", {0.5, 0.12345, -0.5, 12}, "50%|12.3%|-50.00%|1,200%"},
      {"{0:E2}|{1:e}|{2:E0}", {1234.5, 0, -0.00056}, "1.23E+003|0.000000e+000|-6E-004"},
      {"{0:G}|{1:G3}|{2:G3}|{3:g2}|{4:R}", {1e15, 12345, 0.00012345, 1e-7, 0.1}, "1E+15|1.23E+04|0.000123|1e-07|0.1"},
      {"{0:C}|{1:C0}", {1234.5, -3}, "$1,234.50|-$3"},
      {"{0:}", {1.5}, "1.5"},
      // malformed: the format itself comes back, with a warning
      {"{0", {1}, kUnchanged},
      {"Score {0", {1}, kUnchanged},
      {"{0}{1}", {1}, kUnchanged},
      {"{0}", {}, kUnchanged},
      {"a } b {0}", {1}, kUnchanged},
      {"{{0}", {1}, kUnchanged},
      {"{ 0}", {1}, kUnchanged},
      {"{-1}", {1}, kUnchanged},
      {"{0,}", {1}, kUnchanged},
      {"{0:{}", {1}, kUnchanged},
      {"{0:X2}", {1.5}, kUnchanged},
      {"{0:D2}", {2.0f}, kUnchanged},
      {"{0:Z}", {5}, kUnchanged},
      {"{0:F1000}", {5}, kUnchanged},
      {"{99999999}", {5}, kUnchanged},
  };
  for (const Row& row : rows) {
    // Declared inside the loop so that a warning from one row can't count towards the next.
    LogCapture log;
    const std::string out = Engine::FormatWith(row.format, row.args);
    const bool malformed = row.expected == kUnchanged;
    EXPECT_EQ(out, malformed ? row.format : row.expected) << row.format;
    // Well-formed rows must log no warning at all, so a correct text with a stray warning still
    // fails.
    EXPECT_EQ(log.Count(LogLevel::Warning), malformed ? 1 : 0) << row.format;
  }
}

TEST(Format, VariadicSingleValueAndSilentForms) {
  EXPECT_EQ(Engine::Format("{0} of {1}: {2:0.0}", 3, std::string("ten"), 0.25f), "3 of ten: 0.3");
  // With no arguments the format is still parsed, so doubled braces collapse to single ones.
  EXPECT_EQ(Engine::Format("no items {{here}}"), "no items {here}");
  EXPECT_EQ(Engine::FormatNumber(0.125, "0.00"), "0.13");
  EXPECT_EQ(Engine::FormatNumber(1234.5f, "#,##0.##"), "1,234.5");
  EXPECT_EQ(Engine::FormatNumber(255, "X2"), "FF");
  EXPECT_EQ(Engine::FormatNumber(12.5, ""), "12.5");
  EXPECT_EQ(Engine::ToText(false), "False");

  {
    LogCapture log;
    EXPECT_EQ(Engine::FormatNumber(1.5, "X2"), "1.5");  // invalid for a double: the default text
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  }
  {
    LogCapture log;
    std::string out, error;
    // With a single argument the highest valid index is 0, which makes {1} below out of range.
    const std::vector<FormatArg> args{1};
    EXPECT_FALSE(Engine::TryFormat("{1} left", args, out, &error));
    EXPECT_EQ(out, "{1} left");
    EXPECT_FALSE(error.empty());
    // D needs an integer argument, so a double is refused, and out is overwritten with the value's
    // default text.
    EXPECT_FALSE(Engine::TryFormatNumber(2.0, "D3", out, &error));
    EXPECT_EQ(out, "2");
    // Checks the whole captured list, not just warnings, to show that the Try forms leave
    // reporting to the caller.
    EXPECT_EQ(log.Lines().size(), 0u);
  }
}

}  // namespace
