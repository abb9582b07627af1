/*
 * Holds colours as four floats or four bytes, with implicit conversion both ways so that either
 * can be passed where the other is expected. Float arithmetic covers alpha too and does not clamp,
 * so sums may exceed 1 until a conversion to Color32 limits them.
 */
#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "engine/math/Vector.h"

namespace Engine {

// Color's converting constructor names this type before it is defined; its body has to wait until
// Color32 is complete.
struct Color32;

// Linear RGBA colour, components nominally 0..1.
struct Color {
  // A default colour is fully transparent black, while the component constructor makes alpha 1
  // when it is left out.
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  // Each byte / 255.
  Color(const Color32& c);  // NOLINT: implicit, both ways, like the engine
  explicit constexpr Color(const Vector4& v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
  explicit operator Vector4() const { return {r, g, b, a}; }

  // Indexes 0 to 3 are r, g, b and a. BadIndex has to yield a float lvalue here, or the chain
  // could not bind to the returned reference.
  float& operator[](int i) {
    return i == 0 ? r : i == 1 ? g : i == 2 ? b : i == 3 ? a : MathDetail::BadIndex("Color", i);
  }
  float operator[](int i) const {
    return i == 0 ? r : i == 1 ? g : i == 2 ? b : i == 3 ? a : MathDetail::BadIndex("Color", i);
  }

  static constexpr Color white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
  static constexpr Color black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
  static constexpr Color red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
  static constexpr Color green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
  static constexpr Color blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
  static constexpr Color clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
  // The engine's yellow is slightly orange.
  static constexpr Color yellow() { return {1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f}; }
  static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1.0f}; }
  static constexpr Color grey() { return gray(); }
  static constexpr Color cyan() { return {0.0f, 1.0f, 1.0f, 1.0f}; }
  static constexpr Color magenta() { return {1.0f, 0.0f, 1.0f, 1.0f}; }

  static Color Lerp(Color a, Color b, float t);  // t clamped
  static Color LerpUnclamped(Color a, Color b, float t);
  // Hue, saturation and value in 0..1.
  static Color HSVToRGB(float h, float s, float v, bool hdr = true);
  // Alpha is dropped here and HSVToRGB sets it to 1, so a round trip must carry alpha separately.
  static void RGBToHSV(Color rgb, float& h, float& s, float& v);

  // The weights add up to 1, so a grey of 0.5 stays 0.5; alpha plays no part.
  float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
  float maxColorComponent() const { return Mathf::Max(Mathf::Max(r, g), b); }
  std::string ToString(std::string_view format = {}) const;  // "RGBA(1.000, 0.000, 0.000, 1.000)"
};

// Adding two opaque colours gives alpha 2.
inline Color operator+(Color x, Color y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
inline Color operator-(Color x, Color y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
inline Color operator*(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
inline Color operator*(Color x, float d) { return {x.r * d, x.g * d, x.b * d, x.a * d}; }
inline Color operator*(float d, Color x) { return {x.r * d, x.g * d, x.b * d, x.a * d}; }
inline Color operator/(Color x, float d) { return {x.r / d, x.g / d, x.b / d, x.a / d}; }
inline Color& operator+=(Color& x, Color y) { return x = x + y; }
inline Color& operator-=(Color& x, Color y) { return x = x - y; }
inline Color& operator*=(Color& x, Color y) { return x = x * y; }
inline Color& operator*=(Color& x, float d) { return x = x * d; }
// Approximate, as for Vector4.
inline bool operator==(Color x, Color y) { return Vector4(x) == Vector4(y); }
inline bool operator!=(Color x, Color y) { return !(x == y); }

// 8-bit RGBA colour.
struct Color32 {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;

  constexpr Color32() = default;
  constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_)
      : r(r_), g(g_), b(b_), a(a_) {}
  // Each component clamped to 0..1, times 255, rounded.
  Color32(const Color& c);  // NOLINT: converts like the engine does

  static Color32 Lerp(Color32 a, Color32 b, float t);  // t clamped
  // With t outside 0..1 the blend extrapolates and each channel stops at 0 or 255: 100 to 200 at t
  // = 2 reaches 300 and gives 255.
  static Color32 LerpUnclamped(Color32 a, Color32 b, float t);
  std::string ToString() const;  // "RGBA(255, 0, 0, 255)"
};

// Exact, unlike the Color version. Convert one side first when comparing a Color with a Color32,
// since the implicit conversions make neither overload the better match.
inline bool operator==(Color32 x, Color32 y) {
  return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}
inline bool operator!=(Color32 x, Color32 y) { return !(x == y); }

// A byte turned to float and back keeps its value, as ToByte rounds the small float error away.
inline Color::Color(const Color32& c)
    : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}

std::ostream& operator<<(std::ostream& os, const Color& c);
std::ostream& operator<<(std::ostream& os, const Color32& c);

}  // namespace Engine
