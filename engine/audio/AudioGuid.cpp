/*
 * Converts event ids between text and 16 bytes; what ToString writes, TryParse reads back to the
 * same bytes.
 */
#include "engine/audio/AudioGuid.h"

namespace Engine::Audio {

namespace {
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

bool Guid::TryParse(std::string_view text, Guid& out) {
  if (text.size() >= 2 && text.front() == '{' && text.back() == '}') text = text.substr(1, text.size() - 2);
  Guid g;
  int digits = 0;
  for (char c : text) {
    if (c == '-') continue;
    const int v = HexValue(c);
    // The digit limit also keeps the index below within the 16 bytes.
    if (v < 0 || digits >= 32) return false;
    // The first digit of a pair is the high half: "1f" stores 0x10, then adds 0x0f to make 0x1f.
    g.bytes[digits / 2] = static_cast<std::uint8_t>(g.bytes[digits / 2] | (digits % 2 ? v : v << 4));
    ++digits;
  }
  if (digits != 32) return false;
  out = g;
  return true;
}

std::string Guid::ToString() const {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s = "{";
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) s += '-';
    s += kHex[bytes[i] >> 4];
    s += kHex[bytes[i] & 15];
  }
  s += '}';
  return s;
}

}  // namespace Engine::Audio
