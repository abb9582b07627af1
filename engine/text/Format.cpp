/*
 * Turns composite strings such as "{0,5:F2}" and single values into text. Composite copies the
 * literal text and, for each item, calls AppendValue, which writes booleans, text, NaN and
 * infinity itself. Other values become a Number, a string of decimal digits with a scale, and go
 * to FormatStandard for a letter with an optional precision or to FormatCustom for a pattern. Both
 * round the digits first and only then lay them out, so the layout code never rounds. Errors
 * travel up as false plus a message; the Try functions hand them to the caller, while FormatWith
 * and FormatNumber log a warning and return fallback text.
 */
#include "engine/text/Format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"

namespace Engine {
namespace {

constexpr int kMaxPrecision = 999;       // longer standard precisions are rejected
constexpr int kMaxIndexOrWidth = 1000000;
constexpr int kDoubleCustomDigits = 15;  // significant digits a custom format keeps of a double
constexpr int kFloatCustomDigits = 7;
constexpr int kDoubleGeneralDigits = 15; // "G" switches to an exponent beyond these
constexpr int kFloatGeneralDigits = 7;
constexpr std::string_view kPerMille = "\xE2\x80\xB0";  // U+2030

// A number as decimal digits: value = 0.d1d2d3... x 10^scale. No leading or trailing zero
// digits; zero has no digits.
struct Number {
  // 1234.5 is held as "12345" with scale 4, and 0.05 as "5" with scale -1. Multiplying by a power
  // of ten therefore changes only the scale.
  std::string digits;
  int scale = 0;
  bool negative = false;
  bool floating = false;
  bool narrow = false;  // float rather than double
};

// The scale stays as it is because the digits are a fraction: "1200" with scale 4 becomes "12"
// with scale 4, still 1200. If no digit is left the value is zero, and its scale and sign are
// reset.
void StripTrailingZeros(Number& n) {
  while (!n.digits.empty() && n.digits.back() == '0') n.digits.pop_back();
  if (n.digits.empty()) {
    n.scale = 0;
    n.negative = false;
  }
}

Number FromUnsigned(std::uint64_t magnitude, bool negative) {
  Number n;
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, magnitude);
  n.digits.assign(buf, r.ptr);
  n.scale = static_cast<int>(n.digits.size());
  n.negative = negative;
  if (magnitude == 0) n.digits.clear();
  StripTrailingZeros(n);
  return n;
}

// Digits of the shortest text that reads back as the same value.
template <class F>
Number FromFloating(F value) {
  Number n;
  n.floating = true;
  n.narrow = std::is_same_v<F, float>;
  // Negative zero compares equal to 0 and leaves here too, before its sign is read, so it prints
  // without a minus.
  if (value == 0) return n;
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view text(buf, static_cast<size_t>(r.ptr - buf));  // "-1.2345e+03"
  size_t pos = 0;
  if (text[pos] == '-') {
    n.negative = true;
    ++pos;
  }
  // NaN and infinity have no 'e' in their text. AppendValue must write them before a Number is
  // built, as this search relies on finding one.
  size_t e = text.find('e');
  for (size_t i = pos; i < e; ++i) {
    if (text[i] != '.') n.digits += text[i];
  }
  int exponent = 0;
  std::string_view exp = text.substr(e + 1);
  // from_chars accepts a minus but not a leading plus.
  if (!exp.empty() && exp[0] == '+') exp.remove_prefix(1);
  std::from_chars(exp.data(), exp.data() + exp.size(), exponent);
  // Scientific text has one digit before the point, while Number has none: 1.2345e+03 becomes
  // "12345" with scale 4.
  n.scale = exponent + 1;
  size_t lead = n.digits.find_first_not_of('0');
  if (lead == std::string::npos) return Number{};
  n.digits.erase(0, lead);
  StripTrailingZeros(n);
  return n;
}

Number ToNumber(const FormatArg& a) {
  switch (a.kind()) {
    case FormatArg::Kind::Int32:
    case FormatArg::Kind::Int64: {
      std::int64_t v = a.AsInt64();
      // Negating in unsigned arithmetic also gives the right magnitude for the smallest 64-bit
      // value, where -v would overflow.
      std::uint64_t m = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
      return FromUnsigned(m, v < 0);
    }
    case FormatArg::Kind::UInt32:
    case FormatArg::Kind::UInt64:
      return FromUnsigned(a.AsUInt64(), false);
    case FormatArg::Kind::Float:
      return FromFloating(a.AsFloat());
    case FormatArg::Kind::Double:
      return FromFloating(a.AsDouble());
    default:
      return Number{};
  }
}

// Keeps the first `pos` digits, rounding half away from zero on the digit after them.
void RoundNumber(Number& n, int pos) {
  int size = static_cast<int>(n.digits.size());
  int i = 0;
  while (i < pos && i < size) ++i;
  // Rounding up drops the nines before the cut and raises the digit before them: "1996" cut at 3
  // becomes "2". With `pos` 0 the first digit alone decides, so 0.006 at two decimals becomes
  // 0.01. A negative `pos` never matches `i` and ends as zero.
  if (i == pos && i < size && n.digits[static_cast<size_t>(i)] >= '5') {
    while (i > 0 && n.digits[static_cast<size_t>(i - 1)] == '9') --i;
    if (i > 0) {
      ++n.digits[static_cast<size_t>(i - 1)];
    } else {
      // The carry ran past the first digit: 999 cut at 2 becomes "1" with scale 4, which is 1000.
      ++n.scale;
      n.digits = "1";
      i = 1;
    }
  } else {
    while (i > 0 && n.digits[static_cast<size_t>(i - 1)] == '0') --i;
  }
  n.digits.resize(static_cast<size_t>(i));
  // A value rounded away to zero loses its sign, so -0.001 with F2 prints 0.00. Callers must
  // therefore read `negative` only after rounding.
  if (i == 0) {
    n.scale = 0;
    n.negative = false;
  }
}

// `minDigits` pads with zeros, so 5 with three digits and a sign gives E+005. `positiveSign`
// governs only the plus; a minus is written regardless.
void AppendExponent(std::string& out, int value, char expChar, int minDigits, bool positiveSign) {
  out += expChar;
  if (value < 0) {
    out += '-';
    value = -value;
  } else if (positiveSign) {
    out += '+';
  }
  std::string d = std::to_string(value);
  if (static_cast<int>(d.size()) < minDigits) out.append(static_cast<size_t>(minDigits) - d.size(), '0');
  out += d;
}

// ---- standard formats ----

void AppendGeneral(std::string& out, const Number& n, int maxDigits, char expChar, bool suppressScientific) {
  int digPos = n.scale;
  bool scientific = false;
  // digPos is the number of digits before the point. 0.0001 has scale -3 and stays plain, while
  // 0.00001 has scale -4 and becomes 1E-05.
  if (!suppressScientific && (digPos > maxDigits || digPos < -3)) {
    digPos = 1;
    scientific = true;
  }
  size_t cur = 0;
  const std::string& d = n.digits;
  if (digPos > 0) {
    do {
      // Digits that were stripped as trailing zeros are supplied again here: "12" with scale 4
      // gives 1200.
      out += cur < d.size() ? d[cur++] : '0';
    } while (--digPos > 0);
  } else {
    out += '0';
  }
  if (cur < d.size() || digPos < 0) {
    out += '.';
    while (digPos < 0) {
      out += '0';
      ++digPos;
    }
    while (cur < d.size()) out += d[cur++];
  }
  if (scientific) AppendExponent(out, n.scale - 1, expChar, 2, true);
}

// The number must already be rounded to `decimals`, because digits beyond them are simply not
// written.
void AppendFixed(std::string& out, const Number& n, int decimals, bool grouped) {
  int digPos = n.scale;
  size_t cur = 0;
  const std::string& d = n.digits;
  if (digPos > 0) {
    for (int left = digPos; left > 0; --left) {
      out += cur < d.size() ? d[cur++] : '0';
      // `left` still counts the digit just written, so 1234567 gets its commas at left 7 and 4,
      // and none after the last digit.
      if (grouped && left > 1 && (left - 1) % 3 == 0) out += ',';
    }
  } else {
    out += '0';
  }
  if (decimals > 0) {
    out += '.';
    // Zeros between the point and the first digit come from a negative scale: 0.05 with three
    // decimals writes one such zero, then 5, then a filler 0.
    if (digPos < 0) {
      int zeros = std::min(-digPos, decimals);
      out.append(static_cast<size_t>(zeros), '0');
      decimals -= zeros;
    }
    for (; decimals > 0; --decimals) out += cur < d.size() ? d[cur++] : '0';
  }
}

// `digits` counts all significant digits, including the one before the point. 1234.5 with E2
// arrives rounded to three and gives 1.23E+003.
void AppendScientific(std::string& out, const Number& n, int digits, char expChar) {
  const std::string& d = n.digits;
  size_t cur = 0;
  out += cur < d.size() ? d[cur++] : '0';
  if (digits != 1) {
    out += '.';
    for (int i = 1; i < digits; ++i) out += cur < d.size() ? d[cur++] : '0';
  }
  AppendExponent(out, d.empty() ? 0 : n.scale - 1, expChar, 3, true);
}

std::string Hex(const FormatArg& a, bool upper, int precision) {
  std::uint64_t bits = 0;
  switch (a.kind()) {
    case FormatArg::Kind::Int32:
      // Narrowing to 32 bits first keeps the sign extension out: an Int32 of -1 gives eight f
      // digits, not sixteen.
      bits = static_cast<std::uint32_t>(static_cast<std::int32_t>(a.AsInt64()));
      break;
    case FormatArg::Kind::Int64:
      bits = static_cast<std::uint64_t>(a.AsInt64());
      break;
    default:
      bits = a.AsUInt64();
      break;
  }
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, bits, 16);
  std::string s(buf, r.ptr);
  if (upper) {
    for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'f' ? c - 'a' + 'A' : c);
  }
  if (static_cast<int>(s.size()) < precision) s.insert(0, static_cast<size_t>(precision) - s.size(), '0');
  return s;
}

// A standard format: a letter and up to three digits of precision (-1 when none).
bool ParseStandard(std::string_view format, char& letter, int& precision) {
  if (format.empty()) {
    letter = 'G';
    precision = -1;
    return true;
  }
  char c = format[0];
  // False is not an error here: the caller then treats the text as a custom pattern. Any non-digit
  // after the letter has the same effect.
  if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  if (format.size() == 1) {
    letter = c;
    precision = -1;
    return true;
  }
  int p = 0;
  for (size_t i = 1; i < format.size(); ++i) {
    if (format[i] < '0' || format[i] > '9') return false;
    // Growth stops once the value passes the limit, so a long run of digits cannot overflow, yet
    // the result is still large enough for FormatStandard to reject.
    if (p <= kMaxPrecision) p = p * 10 + (format[i] - '0');
  }
  letter = c;
  precision = p;
  return true;
}

// The text is built in `s` and appended at the end, so a failed format leaves `out` unchanged.
bool FormatStandard(const FormatArg& a, char letter, int precision, std::string& out, std::string& error) {
  Number n = ToNumber(a);
  const bool integer = a.IsInteger();
  if (precision > kMaxPrecision) {
    error = "precision too large";
    return false;
  }
  const char upper = static_cast<char>(letter >= 'a' ? letter - 'a' + 'A' : letter);
  std::string s;
  switch (upper) {
    case 'G':
    case 'R': {
      const char expChar = letter == 'g' || letter == 'r' ? 'e' : 'E';
      // Without a precision all the shortest round-trip digits are kept, and integers never switch
      // to an exponent. With a precision they can: 12345 with G2 rounds to "12" with scale 5 and
      // prints 1.2E+04. R ignores its precision.
      if (precision <= 0 || upper == 'R') {
        const int general = n.narrow ? kFloatGeneralDigits : kDoubleGeneralDigits;
        if (n.negative) s += '-';
        AppendGeneral(s, n, std::max(static_cast<int>(n.digits.size()), general), expChar, integer);
      } else {
        RoundNumber(n, precision);
        if (n.negative) s += '-';
        AppendGeneral(s, n, precision, expChar, false);
      }
      break;
    }
    case 'D':
      if (!integer) {
        error = "format D needs an integer";
        return false;
      } else {
        std::string d = n.digits;
        // Restores the zeros that Number strips: 1200 is "12" with scale 4. The sign goes on after
        // the padding, so -5 with D3 gives -005.
        d.append(static_cast<size_t>(std::max(0, n.scale - static_cast<int>(d.size()))), '0');
        if (d.empty()) d = "0";
        if (static_cast<int>(d.size()) < precision) d.insert(0, static_cast<size_t>(precision) - d.size(), '0');
        if (n.negative) s += '-';
        s += d;
      }
      break;
    case 'X':
      if (!integer) {
        error = "format X needs an integer";
        return false;
      }
      s = Hex(a, letter == 'X', precision);
      break;
    case 'F':
    case 'N': {
      const int decimals = precision < 0 ? 2 : precision;
      // The scale counts the integer digits, so 1234.567 with F2 keeps 4 + 2 digits and becomes
      // 1234.57.
      RoundNumber(n, n.scale + decimals);
      if (n.negative) s += '-';
      AppendFixed(s, n, decimals, upper == 'N');
      break;
    }
    case 'P': {
      const int decimals = precision < 0 ? 2 : precision;
      // Multiplies by 100 through the scale: 0.1234 goes from scale 0 to 2 and prints 12.34%.
      if (!n.digits.empty()) n.scale += 2;
      RoundNumber(n, n.scale + decimals);
      if (n.negative) s += '-';
      AppendFixed(s, n, decimals, true);
      s += '%';
      break;
    }
    case 'C': {
      const int decimals = precision < 0 ? 2 : precision;
      RoundNumber(n, n.scale + decimals);
      if (n.negative) s += '-';
      s += '$';
      AppendFixed(s, n, decimals, true);
      break;
    }
    case 'E': {
      const int digits = (precision < 0 ? 6 : precision) + 1;
      RoundNumber(n, digits);
      if (n.negative) s += '-';
      AppendScientific(s, n, digits, letter);
      break;
    }
    default:
      error = std::string("unknown format '") + letter + "'";
      return false;
  }
  out += s;
  return true;
}

// ---- custom formats ----

bool IsPerMille(std::string_view f, size_t at) { return f.compare(at, kPerMille.size(), kPerMille) == 0; }

// Start of section `section` (0 positive, 1 negative, 2 zero); 0 when the format has none.
size_t FindSection(std::string_view f, int section) {
  // Separators inside quotes or after a backslash do not count. An empty section is treated as
  // missing, so the first section is used in its place.
  if (section == 0) return 0;
  size_t src = 0;
  for (;;) {
    if (src >= f.size()) return 0;
    char ch = f[src++];
    switch (ch) {
      case '\'':
      case '"':
        while (src < f.size() && f[src++] != ch) {
        }
        break;
      case '\\':
        if (src < f.size()) ++src;
        break;
      case ';':
        if (--section != 0) break;
        if (src < f.size() && f[src] != ';') return src;
        return 0;
      default:
        break;
    }
  }
}

// Works in two passes over one section of the pattern. The first counts placeholders, finds the
// point and adjusts and rounds the number; the second writes the text from those counts. Both
// passes must treat quotes, escapes and exponents alike, or the counts no longer fit the
// placeholders. The number is taken by value because it is rescaled and rounded here.
void FormatCustom(Number number, std::string_view f, std::string& out) {
  if (number.floating) RoundNumber(number, number.narrow ? kFloatCustomDigits : kDoubleCustomDigits);

  size_t section = FindSection(f, number.digits.empty() ? 2 : number.negative ? 1 : 0);
  int digitCount, decimalPos, firstDigit, lastDigit, thousandPos, thousandCount, scaleAdjust;
  bool scientific, thousandSeps;
  // Runs a second time only when rounding turns a nonzero value into zero and another section
  // applies to zero; the new section then needs its own counts.
  for (;;) {
    digitCount = 0;
    decimalPos = -1;
    firstDigit = 0x7FFFFFFF;
    lastDigit = 0;
    scientific = false;
    thousandPos = -1;
    thousandCount = 0;
    thousandSeps = false;
    scaleAdjust = 0;
    size_t src = section;
    while (src < f.size()) {
      char ch = f[src++];
      if (ch == ';') break;
      switch (ch) {
        case '#':
          ++digitCount;
          break;
        case '0':
          if (firstDigit == 0x7FFFFFFF) firstDigit = digitCount;
          ++digitCount;
          lastDigit = digitCount;
          break;
        case '.':
          if (decimalPos < 0) decimalPos = digitCount;
          break;
        case ',':
          // A comma between digit placeholders asks for grouping, as in "#,##0". A run of commas
          // right before the point divides by 1000 for each one: "0,," prints 1234567 as 1. Commas
          // before the first placeholder or after the point do nothing.
          if (digitCount > 0 && decimalPos < 0) {
            if (thousandPos >= 0) {
              if (thousandPos == digitCount) {
                ++thousandCount;
                break;
              }
              thousandSeps = true;
            }
            thousandPos = digitCount;
            thousandCount = 1;
          }
          break;
        case '%':
          scaleAdjust += 2;
          break;
        case '\'':
        case '"':
          while (src < f.size() && f[src++] != ch) {
          }
          break;
        case '\\':
          if (src < f.size()) ++src;
          break;
        case 'E':
        case 'e':
          // An E is an exponent only when a 0 follows, with or without a sign between. Its zeros
          // are skipped so that they are not counted as digit placeholders.
          if ((src < f.size() && f[src] == '0') ||
              (src + 1 < f.size() && (f[src] == '+' || f[src] == '-') && f[src + 1] == '0')) {
            while (++src < f.size() && f[src] == '0') {
            }
            scientific = true;
          }
          break;
        default:
          if (IsPerMille(f, src - 1)) {
            scaleAdjust += 3;
            src += kPerMille.size() - 1;
          }
          break;
      }
    }
    if (decimalPos < 0) decimalPos = digitCount;
    if (thousandPos >= 0) {
      if (thousandPos == decimalPos) {
        scaleAdjust -= thousandCount * 3;
      } else {
        thousandSeps = true;
      }
    }
    if (!number.digits.empty()) {
      number.scale += scaleAdjust;
      // Keeps the integer digits plus one for each placeholder after the point: 12.345 with "0.00"
      // keeps 2 + 3 - 1 = 4 digits and becomes 12.35. A scientific pattern keeps one digit per
      // placeholder.
      int pos = scientific ? digitCount : number.scale + digitCount - decimalPos;
      RoundNumber(number, pos);
      if (number.digits.empty()) {
        size_t zero = FindSection(f, 2);
        if (zero != section) {
          section = zero;
          continue;
        }
      }
    } else {
      number.scale = 0;
    }
    break;
  }

  // Both become positions relative to the point, positive on its left. "00.0#" gives 2 and -1: at
  // least two integer digits and one decimal.
  firstDigit = firstDigit < decimalPos ? decimalPos - firstDigit : 0;
  lastDigit = lastDigit > decimalPos ? decimalPos - lastDigit : 0;
  int digPos, adjust;
  if (scientific) {
    digPos = decimalPos;
    adjust = 0;
  } else {
    // digPos is the position of the next digit and counts down past the point. adjust is the
    // surplus of integer digits over placeholders: 1234 with "0" gives 3, while 5 with "000" gives
    // -2.
    digPos = std::max(number.scale, decimalPos);
    adjust = number.scale - decimalPos;
  }
  // Group separators go after the digits whose count to the decimal point is 3, 6, ... below this.
  const int groupedDigits = std::max(firstDigit, digPos + std::min(adjust, 0));
  auto separatorAfter = [&](int position) {
    // The limit stops commas before digits that are not shown: 5 prints as 0,005 with "0,000" but
    // as 5 with "#,###".
    return thousandSeps && position > 1 && (position - 1) % 3 == 0 && position - 1 < groupedDigits;
  };

  std::string s;
  // A negative section of its own supplies its sign: -5 with "0;(0)" prints (5).
  if (number.negative && section == 0) s += '-';
  const std::string& dig = number.digits;
  size_t cur = 0;
  bool decimalWritten = false;
  size_t src = section;
  while (src < f.size()) {
    char ch = f[src++];
    if (ch == ';') break;
    // Surplus integer digits all go out before the first placeholder: 1234 with "0" writes 123
    // here, and the placeholder then takes the 4.
    if (adjust > 0 && (ch == '#' || ch == '0' || ch == '.')) {
      while (adjust > 0) {
        s += cur < dig.size() ? dig[cur++] : '0';
        if (separatorAfter(digPos)) s += ',';
        --digPos;
        --adjust;
      }
    }
    switch (ch) {
      case '#':
      case '0': {
        char c;
        // The number has no digit for this place yet. From the first '0' of the pattern onward a
        // zero is shown; a '#' before it shows nothing.
        if (adjust < 0) {
          ++adjust;
          c = digPos <= firstDigit ? '0' : '\0';
        } else {
          c = cur < dig.size() ? dig[cur++] : digPos > lastDigit ? '0' : '\0';
        }
        if (c != '\0') {
          s += c;
          if (separatorAfter(digPos)) s += ',';
        }
        --digPos;
        break;
      }
      case '.':
        if (digPos != 0 || decimalWritten) break;
        // The point appears only if a decimal will follow, either one forced by a '0' or a
        // remaining digit, so 5 with "#.##" prints 5.
        if (lastDigit < 0 || (decimalPos < digitCount && cur < dig.size())) {
          s += '.';
          decimalWritten = true;
        }
        break;
      case '%':
        s += '%';
        break;
      case ',':
        break;
      case '\'':
      case '"':
        while (src < f.size() && f[src] != ch) s += f[src++];
        if (src < f.size()) ++src;
        break;
      case '\\':
        if (src < f.size()) s += f[src++];
        break;
      case 'E':
      case 'e': {
        // Without a valid exponent, or after one has been written, the E is plain text, and its
        // sign and zeros are copied with it.
        if (!scientific) {
          s += ch;
          if (src < f.size()) {
            if (f[src] == '+' || f[src] == '-') s += f[src++];
            while (src < f.size() && f[src] == '0') s += f[src++];
          }
          break;
        }
        bool positiveSign = false;
        int zeros = 0;
        if (src < f.size() && f[src] == '0') {
          ++zeros;
        } else if (src + 1 < f.size() && f[src] == '+' && f[src + 1] == '0') {
          positiveSign = true;
        } else if (!(src + 1 < f.size() && f[src] == '-' && f[src + 1] == '0')) {
          s += ch;
          break;
        }
        while (++src < f.size() && f[src] == '0') ++zeros;
        zeros = std::min(zeros, 10);
        // The digits before the point are taken off the exponent: 1234 with "0.00E+00" has scale 4
        // and one such digit, giving 1.23E+03.
        AppendExponent(s, dig.empty() ? 0 : number.scale - decimalPos, ch, zeros, positiveSign);
        scientific = false;
        break;
      }
      default:
        if (IsPerMille(f, src - 1)) {
          s += kPerMille;
          src += kPerMille.size() - 1;
        } else {
          s += ch;
        }
        break;
    }
  }
  out += s;
}

// Booleans, text, NaN and infinity ignore `format` altogether, so even a malformed one succeeds
// for them. For other values a lone unknown letter is an error and is not tried as a custom
// pattern.
bool AppendValue(const FormatArg& a, std::string_view format, std::string& out, std::string& error) {
  switch (a.kind()) {
    case FormatArg::Kind::Bool:
      out += a.AsBool() ? "True" : "False";
      return true;
    case FormatArg::Kind::Text:
      out += a.AsText();
      return true;
    case FormatArg::Kind::Float:
    case FormatArg::Kind::Double: {
      const double v = a.kind() == FormatArg::Kind::Float ? a.AsFloat() : a.AsDouble();
      if (std::isnan(v)) {
        out += "NaN";
        return true;
      }
      if (std::isinf(v)) {
        out += v < 0 ? "-\xE2\x88\x9E" : "\xE2\x88\x9E";  // "∞"
        return true;
      }
      break;
    }
    default:
      break;
  }
  char letter;
  int precision;
  if (ParseStandard(format, letter, precision)) return FormatStandard(a, letter, precision, out, error);
  FormatCustom(ToNumber(a), format, out);
  return true;
}

// Skips UTF-8 continuation bytes, so alignment counts characters rather than bytes: the three-byte
// infinity sign counts as one.
size_t CodePoints(std::string_view s) {
  size_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Alternates between copying literal text up to a single '{' and reading one item of index,
// optional width and optional format. On failure `out` holds partial text, which the caller must
// discard.
bool Composite(std::string_view f, std::span<const FormatArg> args, std::string& out, std::string& error) {
  const size_t len = f.size();
  size_t pos = 0;
  for (;;) {
    while (pos < len) {
      char ch = f[pos++];
      if (ch == '}') {
        if (pos < len && f[pos] == '}') {
          ++pos;
          out += '}';
          continue;
        }
        error = "unexpected '}' at " + std::to_string(pos - 1);
        return false;
      }
      if (ch == '{') {
        if (pos < len && f[pos] == '{') {
          ++pos;
          out += '{';
          continue;
        }
        // Steps back onto the brace so that itemStart, used in the error messages, is its
        // position.
        --pos;
        break;
      }
      out += ch;
    }
    if (pos >= len) return true;

    const size_t itemStart = pos++;
    auto fail = [&](const char* what) {
      error = std::string(what) + " in the item at " + std::to_string(itemStart);
      return false;
    };
    if (pos >= len || !IsDigit(f[pos])) return fail("missing index");
    int index = 0;
    while (pos < len && IsDigit(f[pos])) {
      index = index * 10 + (f[pos++] - '0');
      // Checking after each digit keeps the value far below the range of int, however many digits
      // follow.
      if (index >= kMaxIndexOrWidth) return fail("index too large");
    }
    while (pos < len && f[pos] == ' ') ++pos;
    int width = 0;
    bool leftAlign = false;
    if (pos < len && f[pos] == ',') {
      ++pos;
      while (pos < len && f[pos] == ' ') ++pos;
      if (pos < len && f[pos] == '-') {
        leftAlign = true;
        ++pos;
      }
      if (pos >= len || !IsDigit(f[pos])) return fail("missing alignment");
      while (pos < len && IsDigit(f[pos])) {
        width = width * 10 + (f[pos++] - '0');
        if (width >= kMaxIndexOrWidth) return fail("alignment too large");
      }
      while (pos < len && f[pos] == ' ') ++pos;
    }
    if (pos >= len) return fail("unclosed '{'");
    std::string itemFormat;
    if (f[pos] == ':') {
      ++pos;
      for (;;) {
        if (pos >= len) return fail("unclosed '{'");
        char ch = f[pos++];
        if (ch == '{') {
          if (pos < len && f[pos] == '{') {
            ++pos;
          } else {
            return fail("'{' inside the format");
          }
        } else if (ch == '}') {
          if (pos < len && f[pos] == '}') {
            ++pos;
          } else {
            // Leaves the closing brace unread, so items with and without a format share the check
            // below.
            --pos;
            break;
          }
        }
        itemFormat += ch;
      }
    }
    if (pos >= len || f[pos] != '}') return fail("unclosed '{'");
    ++pos;
    if (index >= static_cast<int>(args.size())) {
      error = "index " + std::to_string(index) + " past the " + std::to_string(args.size()) + " argument(s)";
      return false;
    }
    std::string text;
    std::string valueError;
    if (!AppendValue(args[static_cast<size_t>(index)], itemFormat, text, valueError)) {
      error = valueError + " in the item at " + std::to_string(itemStart);
      return false;
    }
    const size_t shown = CodePoints(text);
    // The comparison guards the unsigned subtraction. Text wider than the field is written in
    // full, never cut; 42 in "{0,5}" gets three spaces in front.
    const size_t pad = static_cast<size_t>(width) > shown ? static_cast<size_t>(width) - shown : 0;
    if (!leftAlign) out.append(pad, ' ');
    out += text;
    if (leftAlign) out.append(pad, ' ');
  }
}

}  // namespace

bool TryFormat(std::string_view format, std::span<const FormatArg> args, std::string& out, std::string* error) {
  // Built in kept storage, then copied: a short result costs no allocation.
  thread_local std::string result;
  // The buffer lives as long as the thread, so the text of the previous call must be cleared
  // first.
  result.clear();
  result.reserve(format.size() + 16);
  std::string why;
  if (!Composite(format, args, result, why)) {
    // On failure the caller gets the raw format string rather than the part built so far.
    out.assign(format);
    if (error) *error = std::move(why);
    return false;
  }
  out.assign(result);
  return true;
}

std::string FormatWith(std::string_view format, std::span<const FormatArg> args) {
  std::string out;
  std::string error;
  if (!TryFormat(format, args, out, &error)) {
    Log::Warning("Format: " + error + ": \"" + std::string(format) + "\"");
  }
  return out;
}

bool TryFormatNumber(const FormatArg& value, std::string_view format, std::string& out, std::string* error) {
  std::string result;
  std::string why;
  if (!AppendValue(value, format, result, why)) {
    // The fallback is the plain text of the value, so a bad format still shows the number.
    out = ToText(value);
    if (error) *error = std::move(why);
    return false;
  }
  out = std::move(result);
  return true;
}

std::string FormatNumber(const FormatArg& value, std::string_view format) {
  std::string out;
  std::string error;
  if (!TryFormatNumber(value, format, out, &error)) {
    Log::Warning("Format: " + error + ": \"" + std::string(format) + "\"");
  }
  return out;
}

// An empty format means G without a precision, which has no failing path for any kind of value, so
// `error` is not looked at. TryFormatNumber relies on this for its fallback.
std::string ToText(const FormatArg& value) {
  std::string out;
  std::string error;
  AppendValue(value, {}, out, error);
  return out;
}

}  // namespace Engine
