#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Ravik::Tool {

// Evaluates a small arithmetic formula ("ATK*1.5+(2-1)/4") to one float: + - * / and
// parentheses, * and / binding tighter, equal ranks left to right. Operands go through the
// virtual GetFloatValue, which subclasses extend with named values. One object per evaluation.
//
// Failures come back as false with a result of 0, and two lines on the engine's log:
// "Formula Error! : " + formula (malformed formula) and "Get Value Fail on: " + operand.
class FormulaParser {
 public:
  // Deeper parenthesis nesting than this fails the formula rather than recursing further.
  static constexpr int kMaxNesting = 64;

  FormulaParser() = default;
  explicit FormulaParser(std::string formula) : originFormula(std::move(formula)) {}
  virtual ~FormulaParser() = default;

  static bool Parse(std::string_view formula, float& result);

  // Evaluates originFormula.
  bool Calculate(float& result);

  // Operands and operators alternating, operands at even positions; each parenthesised group
  // is already replaced by its value as decimal text. Empty for a malformed formula.
  std::vector<std::string> Analyze(std::string_view formula);

  bool CalculateFormulaValue(const std::vector<std::string>& partList, float& result);

  // The value of one operand; the base reads decimal numbers only.
  virtual bool GetFloatValue(std::string_view str, float& f);

  static bool IsOperator(std::string_view str);

  // Trace hook; discards what it is given.
  static void DebugPrint(std::string_view) {}

  // A number in the invariant (en-US) format: optional sign, digits with "." as the decimal
  // point and "," as a group separator after the first digit, an optional exponent; blanks
  // around it are allowed. "Infinity", "-Infinity" and "NaN" read as those values.
  static bool TryReadNumber(std::string_view text, float& value);
  // Shortest text that reads back through TryReadNumber as the same float.
  static std::string NumberToText(float value);

  std::string originFormula;

 private:
  bool AnalyzeParts(std::string_view formula, int depth, std::vector<std::string>& parts);
  void LogFormulaError() const;
};

}  // namespace Ravik::Tool

namespace RavikCommon {
using Ravik::Tool::FormulaParser;
}
