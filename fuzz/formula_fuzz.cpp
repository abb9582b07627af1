// Evaluates arbitrary text as a formula, with the plain number lookup and with one that also
// knows a few names. Never crashes; a failed evaluation yields 0, the parts of Analyze alternate
// operand and operator, and a result's text reads back as the same value.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "GeneralModule/Scripts/FormulaParser.h"
#include "engine/core/Log.h"

namespace {

using RavikCommon::FormulaParser;

class NamedParser : public FormulaParser {
 public:
  using FormulaParser::FormulaParser;
  bool GetFloatValue(std::string_view str, float& f) override {
    if (str == "ATK") return f = 120.5f, true;
    if (str == "Zero") return f = 0, true;
    if (str.size() > 9 && str.substr(0, 10) == "BuffStack<") return f = 3, true;
    return FormulaParser::GetFloatValue(str, f);
  }
};

void Check(FormulaParser& parser) {
  float result = 1;
  if (!parser.Calculate(result)) {
    if (result != 0) std::abort();
    return;
  }
  float back = 0;
  if (!FormulaParser::TryReadNumber(FormulaParser::NumberToText(result), back)) std::abort();
  if (std::isnan(result) ? !std::isnan(back) : std::memcmp(&result, &back, sizeof result) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    Engine::Log::SetConsoleEnabled(false);
    return true;
  }();
  (void)quiet;
  std::string text(reinterpret_cast<const char*>(data), size);

  FormulaParser plain(text);
  Check(plain);
  NamedParser named(text);
  Check(named);

  FormulaParser analyzer(text);
  auto parts = analyzer.Analyze(text);
  for (std::size_t i = 1; i < parts.size(); i += 2)
    if (!FormulaParser::IsOperator(parts[i])) std::abort();

  float number = 1;
  if (!FormulaParser::TryReadNumber(text, number) && number != 0) std::abort();
  return 0;
}
