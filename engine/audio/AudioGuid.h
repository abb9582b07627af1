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
  // TryParse for constants: the empty id when `text` is malformed.
  static constexpr Guid Of(std::string_view text) {
    if (text.size() >= 2 && text.front() == '{' && text.back() == '}') text = text.substr(1, text.size() - 2);
    Guid g;
    int digits = 0;
    for (char c : text) {
      if (c == '-') continue;
      const int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (v < 0 || digits >= 32) return {};
      g.bytes[digits / 2] = static_cast<std::uint8_t>(g.bytes[digits / 2] | (digits % 2 ? v : v << 4));
      ++digits;
    }
    return digits == 32 ? g : Guid{};
  }
  // "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}", lower case.
  std::string ToString() const;
};

}  // namespace Engine::Audio
