#pragma once
#include <cmath>
#include <initializer_list>
#include <limits>
#include <type_traits>

// Scalar helpers with the engine's float conventions (angles in degrees unless named Rad).
namespace Engine::Mathf {

inline constexpr float PI = 3.14159265358979f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
// Smallest positive float (denormal), as the engine defines it.
inline constexpr float Epsilon = 1.401298e-45f;
inline constexpr float Infinity = std::numeric_limits<float>::infinity();
inline constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

inline float Abs(float f) { return std::fabs(f); }
inline int Abs(int v) { return v < 0 ? -v : v; }
inline float Min(float a, float b) { return a < b ? a : b; }
inline float Max(float a, float b) { return a > b ? a : b; }
inline int Min(int a, int b) { return a < b ? a : b; }
inline int Max(int a, int b) { return a > b ? a : b; }
// Mixed int/float arguments pick the float versions, as the engine's overloads resolve.
template <class A, class B>
  requires(std::is_arithmetic_v<A> && std::is_arithmetic_v<B> &&
           !(std::is_integral_v<A> && std::is_integral_v<B>))
float Min(A a, B b) {
  return Min(static_cast<float>(a), static_cast<float>(b));
}
template <class A, class B>
  requires(std::is_arithmetic_v<A> && std::is_arithmetic_v<B> &&
           !(std::is_integral_v<A> && std::is_integral_v<B>))
float Max(A a, B b) {
  return Max(static_cast<float>(a), static_cast<float>(b));
}
inline float Abs(double f) { return std::fabs(static_cast<float>(f)); }
// An empty list gives 0.
float Min(std::initializer_list<float> values);
float Max(std::initializer_list<float> values);
int Min(std::initializer_list<int> values);
int Max(std::initializer_list<int> values);

inline float Sqrt(float f) { return std::sqrt(f); }
inline float Pow(float f, float p) { return std::pow(f, p); }
inline float Exp(float p) { return std::exp(p); }
inline float Log(float f) { return std::log(f); }
inline float Log(float f, float base) { return std::log(f) / std::log(base); }
inline float Log10(float f) { return std::log10(f); }
// Trigonometry in radians, as the engine's Mathf does.
inline float Sin(float rad) { return std::sin(rad); }
inline float Cos(float rad) { return std::cos(rad); }
inline float Tan(float rad) { return std::tan(rad); }
inline float Asin(float f) { return std::asin(f); }
inline float Acos(float f) { return std::acos(f); }
inline float Atan(float f) { return std::atan(f); }
inline float Atan2(float y, float x) { return std::atan2(y, x); }

// 1 for zero and positive values, -1 for negative ones.
inline float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

inline float Clamp(float value, float min, float max) {
  if (value < min) return min;
  if (value > max) return max;
  return value;
}
inline int Clamp(int value, int min, int max) {
  if (value < min) return min;
  if (value > max) return max;
  return value;
}
template <class V, class L, class H>
  requires(std::is_arithmetic_v<V> && std::is_arithmetic_v<L> && std::is_arithmetic_v<H> &&
           !(std::is_integral_v<V> && std::is_integral_v<L> && std::is_integral_v<H>))
float Clamp(V value, L min, H max) {
  return Clamp(static_cast<float>(value), static_cast<float>(min), static_cast<float>(max));
}
inline float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

inline float Floor(float f) { return std::floor(f); }
inline float Ceil(float f) { return std::ceil(f); }
// Halves round to the even neighbour (2.5 -> 2, 3.5 -> 4).
float Round(float f);
// Saturating conversions: NaN gives 0, out of range gives the int limits.
int FloorToInt(float f);
int CeilToInt(float f);
int RoundToInt(float f);

inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Clamped to 0..1; 0 when a == b.
inline float InverseLerp(float a, float b, float value) {
  return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
}

// t wrapped into [0, length].
inline float Repeat(float t, float length) {
  return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}
// t bouncing between 0 and length.
inline float PingPong(float t, float length) {
  t = Repeat(t, length * 2.0f);
  return length - std::fabs(t - length);
}
// Shortest difference between two angles, in (-180, 180].
inline float DeltaAngle(float current, float target) {
  float delta = Repeat(target - current, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  return delta;
}
inline float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

inline float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}
inline float MoveTowardsAngle(float current, float target, float maxDelta) {
  float delta = DeltaAngle(current, target);
  if (-maxDelta < delta && delta < maxDelta) return target;
  return MoveTowards(current, current + delta, maxDelta);
}

inline float SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  t = -2.0f * t * t * t + 3.0f * t * t;
  return to * t + from * (1.0f - t);
}

// Equal within a relative 1e-6, or a few denormals near zero.
inline bool Approximately(float a, float b) {
  return std::fabs(b - a) < Max(1e-6f * Max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}

// Critically damped spring towards target; velocity is carried between calls.
float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                 float maxSpeed, float deltaTime);
float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                      float maxSpeed, float deltaTime);

bool IsPowerOfTwo(int value);  // false for 0 and negatives
int NextPowerOfTwo(int value);  // smallest power of two >= value (at most 2^30); 0 for value <= 0
int ClosestPowerOfTwo(int value);

}  // namespace Engine::Mathf
