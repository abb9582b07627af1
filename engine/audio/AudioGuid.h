#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace Engine::Audio {

// A sound event's 16-byte id. All zero is the empty id, which plays nothing.
struct Guid {
  std::array<std::uint8_t, 16> bytes{};

  bool IsNull() const {
    for (std::uint8_t b : bytes)
      if (b) return false;
    return true;
  }
  friend bool operator==(const Guid&, const Guid&) = default;
  friend auto operator<=>(const Guid&, const Guid&) = default;

  // 32 hex digits, dashes anywhere and one pair of braces around allowed
  // ("{1f2e...-...}"). False (and `out` untouched) for anything else.
  static bool TryParse(std::string_view text, Guid& out);
  // "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}", lower case.
  std::string ToString() const;
};

}  // namespace Engine::Audio
