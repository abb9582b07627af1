#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Numbers in text, always with "." as the decimal point whatever the process locale.
//
// Accepted forms: surrounding white space (space, tab, CR, LF, VT, FF), one optional leading
// "+" or "-", then for integers ASCII digits only; for floats digits with an optional "." and an
// optional exponent ("1.5", ".5", "5.", "-2e-3"). Rejected: empty text, hex, thousands separators,
// "inf"/"nan", values outside the type's range (a float that underflows reads as 0 and is
// accepted). A rejected text leaves `out` unchanged and returns false.
namespace Engine {

bool ParseInt32(std::string_view text, std::int32_t& out);
bool ParseInt64(std::string_view text, std::int64_t& out);
bool ParseFloat(std::string_view text, float& out);
bool ParseDouble(std::string_view text, double& out);

// The shortest text that reads back as the same value ("0.1" for 0.1f, "100" for 100.0).
std::string FormatFloat(float value);
std::string FormatDouble(double value);

// `text` without surrounding white space.
std::string_view TrimSpace(std::string_view text);

}  // namespace Engine
