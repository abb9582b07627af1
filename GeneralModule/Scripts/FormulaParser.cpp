#include "GeneralModule/Scripts/FormulaParser.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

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

Mantissa ScanMantissa(std::string_view s, std::string* clean) {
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

bool FormulaParser::Parse(std::string_view formula, float& result) {
  return FormulaParser(std::string(formula)).Calculate(result);
}

bool FormulaParser::Calculate(float& result) {
  result = 0;
  std::vector<std::string> parts;
  if (!AnalyzeParts(originFormula, 0, parts)) return false;
  return CalculateFormulaValue(parts, result);
}

std::vector<std::string> FormulaParser::Analyze(std::string_view formula) {
  std::vector<std::string> parts;
  if (!AnalyzeParts(formula, 0, parts)) parts.clear();
  return parts;
}

void FormulaParser::LogFormulaError() const { Engine::Log::Error("Formula Error! : " + originFormula); }

// Returns false for a formula that cannot be evaluated at all (already logged): a ")" without
// "(", two operands with nothing between them, nesting beyond kMaxNesting. A group whose inside
// fails to evaluate only contributes nothing, and the missing operand fails the formula later.
bool FormulaParser::AnalyzeParts(std::string_view formula, int depth, std::vector<std::string>& parts) {
  std::string text;
  text.reserve(formula.size() + 1);
  for (char c : formula)
    if (c != ' ') text.push_back(c);
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.insert(text.begin(), '0');

  std::string buffer;
  int open = 0;
  std::size_t groupStart = 0;
  bool afterGroup = false;  // the buffer holds a group's value, or a group just failed
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n' || c == '\r' || c == '\t') continue;
    if (c == '(') {
      if (open == 0) {
        if (afterGroup || (!buffer.empty() && buffer != "-")) {
          LogFormulaError();
          return false;
        }
        groupStart = i;
      }
      if (depth + ++open > kMaxNesting) {
        LogFormulaError();
        return false;
      }
      continue;
    }
    if (c == ')') {
      if (open == 0) {
        LogFormulaError();
        return false;
      }
      if (--open > 0) continue;
      std::vector<std::string> inner;
      if (!AnalyzeParts(std::string_view(text).substr(groupStart + 1, i - groupStart - 1), depth + 1, inner))
        return false;
      float value = 0;
      if (CalculateFormulaValue(inner, value)) buffer = NumberToText(buffer == "-" ? -value : value);
      afterGroup = true;
      continue;
    }
    if (open > 0) continue;
    if (IsOperatorChar(c)) {
      if ((c == '-' || c == '+') && !afterGroup && EndsInExponentMark(buffer)) {
        buffer.push_back(c);
        continue;
      }
      parts.push_back(std::move(buffer));
      buffer.clear();
      parts.emplace_back(1, c);
      afterGroup = false;
      if (i + 1 < text.size() && text[i + 1] == '-') {
        buffer.push_back('-');
        ++i;
      }
      continue;
    }
    if (afterGroup) {
      LogFormulaError();
      return false;
    }
    buffer.push_back(c);
  }
  if (!buffer.empty()) parts.push_back(std::move(buffer));
  return true;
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
  std::vector<float> values;
  values.reserve(partList.size() / 2 + 1);
  for (std::size_t i = 0; i < partList.size(); i += 2) {
    float v = 0;
    if (!GetFloatValue(partList[i], v)) {
      Engine::Log::Error("Get Value Fail on: " + partList[i]);
      return false;
    }
    values.push_back(v);
  }

  // Every run of * and / first, left to right; then + and - over the terms, left to right.
  std::vector<float> terms;
  std::vector<char> addOps;
  float term = values[0];
  for (std::size_t k = 1; k < values.size(); ++k) {
    const char op = partList[2 * k - 1][0];
    if (op == '*') {
      term = term * values[k];
    } else if (op == '/') {
      term = term / values[k];
    } else {
      terms.push_back(term);
      addOps.push_back(op);
      term = values[k];
    }
  }
  terms.push_back(term);
  float sum = terms[0];
  for (std::size_t k = 0; k < addOps.size(); ++k) sum = addOps[k] == '+' ? sum + terms[k + 1] : sum - terms[k + 1];
  result = sum;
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

  std::string clean;
  clean.reserve(text.size());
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
  auto [ptr, ec] = std::from_chars(clean.data(), clean.data() + clean.size(), parsed);
  if (ec == std::errc() && ptr == clean.data() + clean.size()) {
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
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, ec == std::errc() ? ptr : buf);
}

}  // namespace Ravik::Tool
