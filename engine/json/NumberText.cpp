/*
 * Converts between text and numbers without using the process locale. Text to be parsed is
 * trimmed, loses one sign and must pass a strict syntax check before std::from_chars sees it,
 * because that function alone would accept a numeric prefix or words such as "nan". A parse that
 * returns false leaves its output argument unchanged.
 */
#include "engine/json/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace Engine {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Removes one leading sign; false when nothing but a sign (or a second sign) follows.
bool TakeSign(std::string_view& text, bool& negative) {
  // The sign is taken here because std::from_chars refuses a leading "+". Refusing a second sign
  // matters for reals, where "+-5" would otherwise reach from_chars as "-5" and be accepted.
  negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  return !text.empty() && text.front() != '+' && text.front() != '-';
}

template <class T>
bool ParseInteger(std::string_view text, T& out) {
  text = TrimSpace(text);
  bool negative = false;
  if (!TakeSign(text, negative)) return false;
  for (char c : text) {
    if (!IsDigit(c)) return false;
  }
  std::uint64_t magnitude = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (ec != std::errc{} || end != text.data() + text.size()) return false;
  // The magnitude is parsed unsigned because the negative range reaches one further than the
  // positive. For 32 bits, "-2147483648" has magnitude max + 1 and maps straight to min, since
  // negating it as a T is impossible; "2147483648" is refused.
  constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<T>::max());
  if (negative) {
    if (magnitude > max + 1) return false;
    out = magnitude == max + 1 ? std::numeric_limits<T>::min() : static_cast<T>(-static_cast<T>(magnitude));
  } else {
    if (magnitude > max) return false;
    out = static_cast<T>(magnitude);
  }
  return true;
}

// digits [ "." digits ] [ ("e"|"E") [sign] digits ], with at least one mantissa digit.
bool IsDecimalSyntax(std::string_view t, bool& negativeExponent, bool& hasExponent, bool& zeroIntegerPart) {
  size_t i = 0;
  size_t mantissaDigits = 0;
  // Stays true when there are no integer digits, so ".5" counts as a zero integer part. Both "5."
  // and ".5" pass, while "." and "1e" fail.
  zeroIntegerPart = true;
  while (i < t.size() && IsDigit(t[i])) {
    if (t[i] != '0') zeroIntegerPart = false;
    ++i;
    ++mantissaDigits;
  }
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && IsDigit(t[i])) {
      ++i;
      ++mantissaDigits;
    }
  }
  if (mantissaDigits == 0) return false;
  hasExponent = false;
  negativeExponent = false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    hasExponent = true;
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
      negativeExponent = t[i] == '-';
      ++i;
    }
    size_t expDigits = 0;
    while (i < t.size() && IsDigit(t[i])) {
      ++i;
      ++expDigits;
    }
    if (expDigits == 0) return false;
  }
  return i == t.size();
}

template <class T>
bool ParseReal(std::string_view text, T& out) {
  text = TrimSpace(text);
  bool negative = false;
  if (!TakeSign(text, negative)) return false;
  bool negativeExponent = false, hasExponent = false, zeroIntegerPart = false;
  if (!IsDecimalSyntax(text, negativeExponent, hasExponent, zeroIntegerPart)) return false;
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  // from_chars reports the same error for both directions and leaves value unset, so the text
  // decides: the exponent's sign, or without an exponent whether the integer part is zero. Thus
  // "1e-400" gives 0 and "1e400" fails.
  if (ec == std::errc::result_out_of_range) {
    // Too small reads as 0, too large is refused.
    bool underflow = hasExponent ? negativeExponent : zeroIntegerPart;
    if (!underflow) return false;
    value = T(0);
  } else if (ec != std::errc{} || end != text.data() + text.size()) {
    return false;
  }
  if (!std::isfinite(value)) return false;
  out = negative ? -value : value;
  return true;
}

template <class T>
std::string Shortest(T value) {
  // Without a format argument, to_chars writes the fewest digits that read back to the same value,
  // so 100.0 becomes "100". It adds no terminator, hence the string is built from the end pointer.
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  if (ec != std::errc{}) return "0";
  return std::string(buf, end);
}

}  // namespace

// The result points into the caller's text and must not outlive it; all-space input gives an empty
// view, which the parsers refuse.
std::string_view TrimSpace(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

bool ParseInt32(std::string_view text, std::int32_t& out) { return ParseInteger(text, out); }
bool ParseInt64(std::string_view text, std::int64_t& out) { return ParseInteger(text, out); }
bool ParseFloat(std::string_view text, float& out) { return ParseReal(text, out); }
bool ParseDouble(std::string_view text, double& out) { return ParseReal(text, out); }

std::string FormatFloat(float value) { return Shortest(value); }
std::string FormatDouble(double value) { return Shortest(value); }

}  // namespace Engine
