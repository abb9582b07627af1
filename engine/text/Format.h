#pragma once
#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

// .NET-style composite and numeric formatting with the en-US culture ("." decimal point, ","
// group separator, "-" sign, "%" after the number).
//
//   Engine::Format("{0}/{1}", 3, 10)            -> "3/10"
//   Engine::Format("{0:00}:{1:00}", 2, 5)       -> "02:05"
//   Engine::Format("[{0,5}|{0,-5}]", 42)        -> "[   42|42   ]"
//   Engine::Format("{{{0}}}", "x")              -> "{x}"
//   Engine::FormatNumber(1234.5f, "#,##0.##")   -> "1,234.5"
//   Engine::FormatNumber(255, "X2")             -> "FF"
//
// Numbers: standard formats C, D, E, F, G, N, P, R, X (a letter and an optional precision of up to
// three digits; D and X for integers only) and custom formats (0 # . , % ‰ E+0, quoted or
// escaped literals, up to three ";" sections: positive, negative, zero).
//
// Rounding: a floating-point value is taken at the digits of its shortest round-trip text (a float
// argument at its shortest float text, so 0.1f is 0.1) and rounded half away from zero on those
// digits: 2.5 -> "3" with "0", 0.125 -> "0.13" with "0.00". Custom formats first keep 15 significant
// digits of a double (7 of a float), as .NET does. A result that rounds to zero carries no sign.
//
// Booleans read "True"/"False" and texts stand as they are; a format after ":" is ignored for both.
//
// Failures (an unclosed or stray brace, an index past the arguments, an unknown standard format
// such as "X2" for a double) never throw: Format logs a warning and returns the format text
// unchanged; TryFormat reports them without logging.
//
// Texts are UTF-8; alignment counts code points. Never hand a localized text to printf.
namespace Engine {

// One argument of a composite format.
class FormatArg {
 public:
  enum class Kind { Int32, Int64, UInt32, UInt64, Float, Double, Bool, Text };

  FormatArg(bool value) : kind_(Kind::Bool), value_(value) {}
  FormatArg(char value) : kind_(Kind::Text), value_(std::string(1, value)) {}
  template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, char8_t> &&
             !std::same_as<T, char16_t> && !std::same_as<T, char32_t> && !std::same_as<T, wchar_t>)
  FormatArg(T value) {
    if constexpr (std::is_signed_v<T>) {
      kind_ = sizeof(T) <= 4 ? Kind::Int32 : Kind::Int64;
      value_ = static_cast<std::int64_t>(value);
    } else {
      kind_ = sizeof(T) <= 4 ? Kind::UInt32 : Kind::UInt64;
      value_ = static_cast<std::uint64_t>(value);
    }
  }
  FormatArg(float value) : kind_(Kind::Float), value_(value) {}
  FormatArg(double value) : kind_(Kind::Double), value_(value) {}
  FormatArg(const char* value) : kind_(Kind::Text), value_(std::string(value ? value : "")) {}
  FormatArg(std::string_view value) : kind_(Kind::Text), value_(std::string(value)) {}
  FormatArg(const std::string& value) : kind_(Kind::Text), value_(value) {}
  FormatArg(std::string&& value) : kind_(Kind::Text), value_(std::move(value)) {}

  Kind kind() const { return kind_; }
  bool IsInteger() const { return kind_ <= Kind::UInt64; }
  bool IsFloatingPoint() const { return kind_ == Kind::Float || kind_ == Kind::Double; }
  std::int64_t AsInt64() const { return std::get<std::int64_t>(value_); }    // Int32, Int64
  std::uint64_t AsUInt64() const { return std::get<std::uint64_t>(value_); } // UInt32, UInt64
  float AsFloat() const { return std::get<float>(value_); }
  double AsDouble() const { return std::get<double>(value_); }
  bool AsBool() const { return std::get<bool>(value_); }
  const std::string& AsText() const { return std::get<std::string>(value_); }

 private:
  Kind kind_;
  std::variant<std::int64_t, std::uint64_t, float, double, bool, std::string> value_;
};

template <class T>
concept FormatArgument = std::constructible_from<FormatArg, const T&>;

// Composite formatting over a list of arguments. On failure: a warning, and `format` unchanged.
std::string FormatWith(std::string_view format, std::span<const FormatArg> args);

// The same without logging: false with `error` set (when given) on failure, `out` then holds `format`.
bool TryFormat(std::string_view format, std::span<const FormatArg> args, std::string& out,
               std::string* error = nullptr);

template <FormatArgument... Args>
std::string Format(std::string_view format, const Args&... args) {
  const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
  return FormatWith(format, std::span<const FormatArg>(list.data(), list.size()));
}

// One value with a numeric format, as C#'s value.ToString(format); an empty format gives the
// default text. On an invalid format: a warning and the default text.
std::string FormatNumber(const FormatArg& value, std::string_view format);
bool TryFormatNumber(const FormatArg& value, std::string_view format, std::string& out,
                     std::string* error = nullptr);

// The default text of a value, as C#'s ToString(): "12", "0.1", "1E+15", "True".
std::string ToText(const FormatArg& value);

}  // namespace Engine
