#include "GeneralModule/Scripts/FormulaParser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <unordered_map>

#include "engine/core/Log.h"

namespace Ravik::Tool {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsOperatorChar(char c) { return c == '+' || c == '-' || c == '*' || c == '/'; }

// The digits of a number before its exponent: digits, "," after the first digit, one "." and
// digits after it. Returns how many characters it took (0 when it is no number).
struct Mantissa {
  std::size_t length = 0;
  std::size_t intDigits = 0;
  bool anyDigit = false;
  // Decimal exponent of the first non-zero digit (1 for "12", -2 for "0.05"); unset when all zero.
  bool nonZero = false;
  std::int64_t leadExponent = 0;
};

// Where a number's digits are copied for reading, without the group separators.
struct DigitSink {
  char* data;
  std::size_t size = 0;
  void push_back(char c) { data[size++] = c; }
};

Mantissa ScanMantissa(std::string_view s, DigitSink* clean) {
  Mantissa m;
  std::size_t i = 0;
  std::size_t firstNonZeroInt = 0;
  bool nonZeroInInt = false;
  while (i < s.size()) {
    if (IsDigit(s[i])) {
      if (s[i] != '0' && !nonZeroInInt) {
        nonZeroInInt = true;
        firstNonZeroInt = m.intDigits;
      }
      ++m.intDigits;
      m.anyDigit = true;
      if (clean) clean->push_back(s[i]);
    } else if (s[i] != ',' || !m.anyDigit) {
      break;
    }
    ++i;
  }
  if (nonZeroInInt) {
    m.nonZero = true;
    m.leadExponent = static_cast<std::int64_t>(m.intDigits - firstNonZeroInt) - 1;
  }
  if (i < s.size() && s[i] == '.') {
    if (clean) clean->push_back('.');
    ++i;
    std::int64_t fracIndex = 0;
    while (i < s.size() && IsDigit(s[i])) {
      ++fracIndex;
      if (s[i] != '0' && !m.nonZero) {
        m.nonZero = true;
        m.leadExponent = -fracIndex;
      }
      m.anyDigit = true;
      if (clean) clean->push_back(s[i]);
      ++i;
    }
  }
  m.length = m.anyDigit ? i : 0;
  return m;
}

// True for an operand buffer that holds a number up to its exponent mark ("1e", "-2.5E"), so a
// sign that follows is the exponent's own.
bool EndsInExponentMark(std::string_view buffer) {
  if (buffer.size() < 2 || (buffer.back() != 'e' && buffer.back() != 'E')) return false;
  std::string_view body = buffer.substr(0, buffer.size() - 1);
  if (body.front() == '-') body.remove_prefix(1);
  Mantissa m = ScanMantissa(body, nullptr);
  return m.anyDigit && m.length == body.size();
}

}  // namespace

// ---- compiled form

// One parenthesis level of a formula: the groups it evaluates while walked, in text order, and
// its parts. A group's operand reads the group's value, or the text before the group ("" or
// "-") when the group fails; a failed group with nothing before it at the end is no operand.
struct FormulaParser::Program {
  struct Group {
    int level = 0;
    bool negate = false;  // a "-" stood right before the "("
  };
  struct Operand {
    std::string text;
    int group = -1;
  };
  struct Level {
    std::vector<Group> groups;
    std::vector<Operand> operands;
    std::string operators;
    bool malformed = false;  // the walk stops with an error after its groups
  };
  std::vector<Level> levels;  // levels[0] is the whole formula
};

namespace {

using Program = FormulaParser::Program;

// The walk of one level, from its text with the spaces already gone. Mirrors the evaluation
// order: the groups of a level are walked (and later evaluated) before its operands are read.
int CompileLevel(Program& program, std::string_view source, int depth) {
  const int index = static_cast<int>(program.levels.size());
  program.levels.emplace_back();
  std::string text;
  text.reserve(source.size() + 1);
  for (char c : source)
    if (c != ' ') text.push_back(c);
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.insert(text.begin(), '0');

  auto level = [&]() -> Program::Level& { return program.levels[static_cast<std::size_t>(index)]; };
  std::string buffer;
  int group = -1;  // the group whose value the buffer holds
  int open = 0;
  std::size_t groupStart = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n' || c == '\r' || c == '\t') continue;
    if (c == '(') {
      if (open == 0) {
        if (group >= 0 || (!buffer.empty() && buffer != "-")) {
          level().malformed = true;
          return index;
        }
        groupStart = i;
      }
      if (depth + ++open > FormulaParser::kMaxNesting) {
        level().malformed = true;
        return index;
      }
      continue;
    }
    if (c == ')') {
      if (open == 0) {
        level().malformed = true;
        return index;
      }
      if (--open > 0) continue;
      const int child =
          CompileLevel(program, std::string_view(text).substr(groupStart + 1, i - groupStart - 1), depth + 1);
      level().groups.push_back({child, buffer == "-"});
      group = static_cast<int>(level().groups.size()) - 1;
      continue;
    }
    if (open > 0) continue;
    if (IsOperatorChar(c)) {
      if ((c == '-' || c == '+') && group < 0 && EndsInExponentMark(buffer)) {
        buffer.push_back(c);
        continue;
      }
      level().operands.push_back({std::move(buffer), group});
      buffer.clear();
      group = -1;
      level().operators.push_back(c);
      if (i + 1 < text.size() && text[i + 1] == '-') {
        buffer.push_back('-');
        ++i;
      }
      continue;
    }
    if (group >= 0) {
      level().malformed = true;
      return index;
    }
    buffer.push_back(c);
  }
  if (!buffer.empty() || group >= 0) level().operands.push_back({std::move(buffer), group});
  return index;
}

std::shared_ptr<const Program> Compile(std::string_view formula) {
  auto program = std::make_shared<Program>();
  CompileLevel(*program, formula, 0);
  return program;
}

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

struct ProgramCache {
  std::unordered_map<std::string, std::shared_ptr<const Program>, TextHash, std::equal_to<>> programs;
};

// Shared by evaluations in progress: a program stays alive while one runs, even when the
// cache drops it.
std::shared_ptr<const Program> ProgramOf(std::string_view formula) {
  if (formula.size() > FormulaParser::kMaxCachedFormulaLength) return Compile(formula);
  thread_local ProgramCache cache;
  if (auto it = cache.programs.find(formula); it != cache.programs.end()) return it->second;
  if (cache.programs.size() >= FormulaParser::kMaxCachedFormulas) cache.programs.clear();
  auto program = Compile(formula);
  cache.programs.emplace(std::string(formula), program);
  return program;
}

// The outcome of each group of the levels being evaluated, innermost on top. Nested
// evaluations (an operand whose value is another formula) stack above their caller.
struct GroupResult {
  float value = 0;
  bool ok = false;
};
std::vector<GroupResult>& GroupStack() {
  thread_local std::vector<GroupResult> stack;
  return stack;
}

// A failed group at the end with nothing before it leaves no last operand.
std::size_t OperandCount(const Program::Level& level, const std::vector<GroupResult>& stack, std::size_t base) {
  std::size_t operands = level.operands.size();
  if (operands > level.operators.size()) {
    const Program::Operand& last = level.operands.back();
    if (last.group >= 0 && last.text.empty() && !stack[base + static_cast<std::size_t>(last.group)].ok) --operands;
  }
  return operands;
}

// Text that reads back as the same float; NumberToText without the string.
std::string_view WriteNumber(float value, char (&buf)[64]) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return std::string_view(buf, static_cast<std::size_t>((ec == std::errc() ? ptr : buf) - buf));
}

// "* and /" runs first, then "+ and -" over the terms, each left to right, one operand at a time.
class Reduction {
 public:
  explicit Reduction(float first) : term_(first) {}
  void Apply(char op, float value) {
    if (op == '*') {
      term_ = term_ * value;
    } else if (op == '/') {
      term_ = term_ / value;
    } else {
      CloseTerm();
      pending_ = op;
      term_ = value;
    }
  }
  float Result() {
    CloseTerm();
    return sum_;
  }

 private:
  void CloseTerm() {
    if (!haveSum_) {
      sum_ = term_;
      haveSum_ = true;
    } else {
      sum_ = pending_ == '+' ? sum_ + term_ : sum_ - term_;
    }
  }
  float term_;
  float sum_ = 0;
  bool haveSum_ = false;
  char pending_ = '+';
};

}  // namespace

bool FormulaParser::Parse(std::string_view formula, float& result) { return FormulaParser().Evaluate(formula, result); }

bool FormulaParser::Calculate(float& result) { return Evaluate(originFormula, result); }

bool FormulaParser::Evaluate(std::string_view formula, float& result) {
  result = 0;
  const std::shared_ptr<const Program> program = ProgramOf(formula);
  const std::string_view* previous = logFormula_;
  logFormula_ = &formula;
  float value = 0;
  const bool ok = RunLevel(*program, 0, value) == Outcome::Value;
  logFormula_ = previous;
  if (ok) result = value;
  return ok;
}

std::vector<std::string> FormulaParser::Analyze(std::string_view formula) {
  std::vector<std::string> parts;
  const std::shared_ptr<const Program> program = ProgramOf(formula);
  std::vector<GroupResult>& stack = GroupStack();
  const std::size_t base = stack.size();
  if (!RunGroups(*program, 0, base)) return parts;
  const Program::Level& level = program->levels[0];
  char buf[64];
  const std::size_t operands = OperandCount(level, stack, base);
  for (std::size_t k = 0; k < std::max(operands, level.operators.size()); ++k) {
    if (k < operands) {
      const Program::Operand& operand = level.operands[k];
      if (operand.group >= 0 && stack[base + static_cast<std::size_t>(operand.group)].ok)
        parts.emplace_back(WriteNumber(stack[base + static_cast<std::size_t>(operand.group)].value, buf));
      else
        parts.push_back(operand.text);
    }
    if (k < level.operators.size()) parts.emplace_back(1, level.operators[k]);
  }
  stack.resize(base);
  return parts;
}

void FormulaParser::LogFormulaError() const {
  Engine::Log::Error("Formula Error! : " + std::string(logFormula_ ? *logFormula_ : std::string_view(originFormula)));
}

// Evaluates the level's groups in order and pushes their results from `base`; false (the
// stack back at `base`) when the formula cannot be evaluated at all: a ")" without "(", two
// operands with nothing between them, nesting beyond kMaxNesting. A group whose inside fails
// to evaluate only contributes nothing, and the missing operand fails the formula later.
bool FormulaParser::RunGroups(const Program& program, int level, std::size_t base) {
  const Program::Level& l = program.levels[static_cast<std::size_t>(level)];
  std::vector<GroupResult>& stack = GroupStack();
  for (const Program::Group& g : l.groups) {
    float value = 0;
    const Outcome outcome = RunLevel(program, g.level, value);
    if (outcome == Outcome::Malformed) {
      stack.resize(base);
      return false;
    }
    stack.push_back({g.negate ? -value : value, outcome == Outcome::Value});
  }
  if (l.malformed) {
    LogFormulaError();
    stack.resize(base);
    return false;
  }
  return true;
}

FormulaParser::Outcome FormulaParser::RunLevel(const Program& program, int level, float& result) {
  result = 0;
  std::vector<GroupResult>& stack = GroupStack();
  const std::size_t base = stack.size();
  if (!RunGroups(program, level, base)) return Outcome::Malformed;
  const Program::Level& l = program.levels[static_cast<std::size_t>(level)];

  const std::size_t operands = OperandCount(l, stack, base);
  Outcome outcome = Outcome::Failed;
  if (operands + l.operators.size() == 0) {
    // no parts: fails without a message
  } else if (operands == l.operators.size()) {
    LogFormulaError();
  } else {
    bool ok = true;
    char buf[64];
    std::optional<Reduction> reduction;
    for (std::size_t k = 0; k < operands && ok; ++k) {
      const Program::Operand& operand = l.operands[k];
      std::string_view text = operand.text;
      if (operand.group >= 0 && stack[base + static_cast<std::size_t>(operand.group)].ok)
        text = WriteNumber(stack[base + static_cast<std::size_t>(operand.group)].value, buf);
      float v = 0;
      ok = ReadOperand(text, v);
      if (!ok) break;
      if (k == 0)
        reduction.emplace(v);
      else
        reduction->Apply(l.operators[k - 1], v);
    }
    if (ok) {
      result = reduction->Result();
      outcome = Outcome::Value;
    }
  }
  stack.resize(base);
  return outcome;
}

bool FormulaParser::ReadOperand(std::string_view text, float& value) {
  if (GetFloatValue(text, value)) return true;
  Engine::Log::Error("Get Value Fail on: " + std::string(text));
  return false;
}

bool FormulaParser::CalculateFormulaValue(const std::vector<std::string>& partList, float& result) {
  result = 0;
  if (partList.empty()) return false;
  if (partList.size() % 2 == 0) {
    LogFormulaError();
    return false;
  }
  for (std::size_t i = 1; i < partList.size(); i += 2) {
    if (!IsOperator(partList[i])) {
      LogFormulaError();
      return false;
    }
  }
  float v = 0;
  if (!ReadOperand(partList[0], v)) return false;
  Reduction reduction(v);
  for (std::size_t i = 2; i < partList.size(); i += 2) {
    if (!ReadOperand(partList[i], v)) return false;
    reduction.Apply(partList[i - 1][0], v);
  }
  result = reduction.Result();
  return true;
}

bool FormulaParser::GetFloatValue(std::string_view str, float& f) { return TryReadNumber(str, f); }

bool FormulaParser::IsOperator(std::string_view str) { return str.size() == 1 && IsOperatorChar(str[0]); }

bool FormulaParser::TryReadNumber(std::string_view text, float& value) {
  value = 0;
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  if (text == "Infinity") {
    value = std::numeric_limits<float>::infinity();
    return true;
  }
  if (text == "-Infinity") {
    value = -std::numeric_limits<float>::infinity();
    return true;
  }
  if (text == "NaN") {
    value = std::numeric_limits<float>::quiet_NaN();
    return true;
  }

  // The digits never outgrow the text; a long text gets room on the heap.
  char local[64];
  std::string heap;
  if (text.size() > sizeof local) heap.resize(text.size());
  DigitSink clean{heap.empty() ? local : heap.data()};
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    if (negative) clean.push_back('-');
    ++i;
  }
  Mantissa m = ScanMantissa(text.substr(i), &clean);
  if (!m.anyDigit) return false;
  i += m.length;

  std::int64_t exponent = 0;
  if (i + 1 < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    bool expNegative = false;
    if (text[j] == '+' || text[j] == '-') {
      expNegative = text[j] == '-';
      ++j;
    }
    if (j < text.size() && IsDigit(text[j])) {
      clean.push_back('e');
      if (expNegative) clean.push_back('-');
      while (j < text.size() && IsDigit(text[j])) {
        if (exponent < 1000000000) exponent = exponent * 10 + (text[j] - '0');
        clean.push_back(text[j]);
        ++j;
      }
      if (expNegative) exponent = -exponent;
      i = j;
    }
  }
  if (i != text.size()) return false;

  float parsed = 0;
  auto [ptr, ec] = std::from_chars(clean.data, clean.data + clean.size, parsed);
  if (ec == std::errc() && ptr == clean.data + clean.size) {
    value = parsed;
    return true;
  }
  if (ec != std::errc::result_out_of_range) return false;
  // Beyond float range: overflow reads as infinity, underflow as zero, as IEEE rounding would.
  const bool overflow = m.nonZero && m.leadExponent + exponent >= 0;
  const float magnitude = overflow ? std::numeric_limits<float>::infinity() : 0.0f;
  value = negative ? -magnitude : magnitude;
  return true;
}

std::string FormulaParser::NumberToText(float value) {
  char buf[64];
  return std::string(WriteNumber(value, buf));
}

}  // namespace Ravik::Tool
