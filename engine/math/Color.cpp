/*
 * Converts colours between float and byte components, blends them, and maps RGB to and from hue,
 * saturation and value. The clamped blends only limit t, then hand over to the unclamped ones.
 */
#include "engine/math/Color.h"

#include <ostream>

namespace Engine {

namespace {
// 0.5 gives 127.5, which Round takes to the even 128; LerpByte cuts the same fraction down to 127.
std::uint8_t ToByte(float f) { return static_cast<std::uint8_t>(Mathf::Round(Mathf::Clamp01(f) * 255.0f)); }
std::uint8_t LerpByte(std::uint8_t a, std::uint8_t b, float t) {
  float v = a + (b - a) * t;
  // Clamping comes before the cast because t may lie outside 0..1, and converting an out-of-range
  // float to a byte is undefined.
  return static_cast<std::uint8_t>(Mathf::Clamp(v, 0.0f, 255.0f));
}
}  // namespace

Color32::Color32(const Color& c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

Color Color::LerpUnclamped(Color x, Color y, float t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
          x.a + (y.a - x.a) * t};
}

Color Color::Lerp(Color x, Color y, float t) { return LerpUnclamped(x, y, Mathf::Clamp01(t)); }

Color Color::HSVToRGB(float h, float s, float v, bool hdr) {
  Color out(v, v, v, 1.0f);
  if (s == 0.0f) return out;
  if (v == 0.0f) return black();
  float h6 = (h - std::floor(h)) * 6.0f;
  // A tiny negative hue can round up to exactly 1 when wrapped, making h6 equal 6; the modulo
  // returns it to sector 0.
  int sector = static_cast<int>(std::floor(h6)) % 6;
  float f = h6 - std::floor(h6);
  // p is the lowest channel, while q falls and t rises across a sector. With h6 = 0.5 and s = v =
  // 1 they are 0, 0.5 and 0.5, giving (1, 0.5, 0).
  float p = v * (1.0f - s);
  float q = v * (1.0f - s * f);
  float t = v * (1.0f - s * (1.0f - f));
  switch (sector) {
    case 0: out = {v, t, p, 1.0f}; break;
    case 1: out = {q, v, p, 1.0f}; break;
    case 2: out = {p, v, t, 1.0f}; break;
    case 3: out = {p, q, v, 1.0f}; break;
    case 4: out = {t, p, v, 1.0f}; break;
    default: out = {v, p, q, 1.0f}; break;
  }
  if (!hdr) {
    out.r = Mathf::Clamp01(out.r);
    out.g = Mathf::Clamp01(out.g);
    out.b = Mathf::Clamp01(out.b);
  }
  return out;
}

void Color::RGBToHSV(Color c, float& h, float& s, float& v) {
  float max = Mathf::Max(Mathf::Max(c.r, c.g), c.b);
  float min = Mathf::Min(Mathf::Min(c.r, c.g), c.b);
  float delta = max - min;
  v = max;
  s = max > 0.0f ? delta / max : 0.0f;
  // Greys have no hue, so 0 is reported and the divisions by delta are skipped.
  if (delta <= 0.0f) {
    h = 0.0f;
    return;
  }
  float hue;
  if (max == c.r) hue = (c.g - c.b) / delta;
  else if (max == c.g) hue = 2.0f + (c.b - c.r) / delta;
  else hue = 4.0f + (c.r - c.g) / delta;
  hue /= 6.0f;
  // Red with more blue than green comes out negative: (1, 0, 0.5) gives -0.083, which wraps to
  // 0.917.
  if (hue < 0.0f) hue += 1.0f;
  h = hue;
}

std::string Color::ToString(std::string_view format) const {
  float v[4] = {r, g, b, a};
  return "RGBA" + MathDetail::FormatComponents(v, 4, format.empty() ? std::string_view("F3") : format);
}

Color32 Color32::LerpUnclamped(Color32 x, Color32 y, float t) {
  return {LerpByte(x.r, y.r, t), LerpByte(x.g, y.g, t), LerpByte(x.b, y.b, t), LerpByte(x.a, y.a, t)};
}

Color32 Color32::Lerp(Color32 x, Color32 y, float t) { return LerpUnclamped(x, y, Mathf::Clamp01(t)); }

std::string Color32::ToString() const {
  int v[4] = {r, g, b, a};
  return "RGBA" + MathDetail::FormatComponents(v, 4);
}

std::ostream& operator<<(std::ostream& os, const Color& c) { return os << c.ToString(); }
std::ostream& operator<<(std::ostream& os, const Color32& c) { return os << c.ToString(); }

}  // namespace Engine
