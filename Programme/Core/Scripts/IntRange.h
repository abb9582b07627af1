#pragma once
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "engine/core/Log.h"

namespace Game::IntRange {

// Numbers from tables and the server that fit an int but whose sums, products or float results
// may not: computed wider and brought back into the int range here. A value outside the range
// is clamped to its end, and NaN becomes 0, each with a warning naming `what`.

inline int Saturate(std::int64_t value, std::string_view what) {
  constexpr std::int64_t lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  if (value >= lo && value <= hi) return static_cast<int>(value);
  Engine::Log::Warning(std::string(what) + ": " + std::to_string(value) + " is outside the int range; kept at " +
                       (value < lo ? std::to_string(lo) : std::to_string(hi)));
  return static_cast<int>(value < lo ? lo : hi);
}

inline int Saturate(double value, std::string_view what) {
  if (std::isnan(value)) {
    Engine::Log::Warning(std::string(what) + ": not a number; taken as 0");
    return 0;
  }
  if (value >= -2147483648.0 && value < 2147483648.0) return static_cast<int>(value);
  return Saturate(value < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max(),
                  what);
}

inline int Add(int a, int b, std::string_view what) {
  return Saturate(static_cast<std::int64_t>(a) + b, what);
}
inline int Subtract(int a, int b, std::string_view what) {
  return Saturate(static_cast<std::int64_t>(a) - b, what);
}
inline int Multiply(int a, int b, std::string_view what) {
  return Saturate(static_cast<std::int64_t>(a) * b, what);
}

// a - b over 64 bits, kept at the ends of the 64-bit range.
inline std::int64_t Subtract64(std::int64_t a, std::int64_t b, std::string_view what) {
  std::int64_t out = 0;
  if (!__builtin_sub_overflow(a, b, &out)) return out;
  Engine::Log::Warning(std::string(what) + ": the difference is outside the 64-bit range; kept at its end");
  return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

}  // namespace Game::IntRange
