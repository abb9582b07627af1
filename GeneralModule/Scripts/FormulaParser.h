#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Ravik::Tool {

// Evaluates a small arithmetic formula ("ATK*1.5+(2-1)/4") to one float: + - * / and
// parentheses, * and / binding tighter, equal ranks left to right. Operands go through the
// virtual GetFloatValue, which subclasses extend with named values. One object per evaluation.
//
// A formula's text is walked once into a program (its operands, operators and parenthesised
// groups) kept in a bounded per-thread cache, so evaluating a known formula again allocates
// nothing; the group values live on a reused per-thread stack.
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

  // Formulas up to this long are kept compiled, at most kMaxCachedFormulas of them per thread.
  static constexpr std::size_t kMaxCachedFormulaLength = 256;
  static constexpr std::size_t kMaxCachedFormulas = 512;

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

  struct Program;

 protected:
  // Evaluates `formula` as Calculate does originFormula; error lines name `formula`.
  bool Evaluate(std::string_view formula, float& result);

 private:
  enum class Outcome { Value, Failed, Malformed };
  Outcome RunLevel(const Program& program, int level, float& result);
  bool RunGroups(const Program& program, int level, std::size_t base);
  bool ReadOperand(std::string_view text, float& value);
  void LogFormulaError() const;

  const std::string_view* logFormula_ = nullptr;  // set while Evaluate runs
};

}  // namespace Ravik::Tool

namespace RavikCommon {
using Ravik::Tool::FormulaParser;
}
