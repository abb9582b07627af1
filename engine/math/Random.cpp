/*
 * Turns one xorshift128 state into integers, floats, points, rotations and colours. Every draw
 * passes through NextUInt, which advances the four-word state once; value maps the bits to a float
 * and the shape methods build on value. The number and order of draws in each method are therefore
 * part of the reproducible sequence, and changing either alters all later results for a given
 * seed. Random forwards to a single RandomSource held by Shared.
 */
#include "engine/math/Random.h"

#include <chrono>

namespace Engine {

// Draws are always taken into locals one statement at a time: argument evaluation order
// differs between compilers and would change the sequence.

RandomSource RandomSource::FromClock() {
  auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
  auto mixed = static_cast<std::uint64_t>(ticks);
  // Folds the high half into the low half, so the upper clock bits still affect the seed after the
  // cut to 32 bits.
  mixed ^= mixed >> 32;
  return RandomSource(static_cast<int>(static_cast<std::uint32_t>(mixed)));
}

void RandomSource::InitState(int seed) {
  // Spread the seed over the four words (the multiplier of the classic MT seeding).
  state_.s0 = static_cast<std::uint32_t>(seed);
  // The added 1 keeps the state from being all zero: seed 0 gives s1 = 1.
  state_.s1 = state_.s0 * 1812433253u + 1u;
  state_.s2 = state_.s1 * 1812433253u + 1u;
  state_.s3 = state_.s2 * 1812433253u + 1u;
}

void RandomSource::SetState(const State& s) {
  if (s.s0 == 0 && s.s1 == 0 && s.s2 == 0 && s.s3 == 0) {
    InitState(kDefaultSeed);
    return;
  }
  state_ = s;
}

std::uint32_t RandomSource::NextUInt() {
  // The oldest word must be mixed into t before the shift below overwrites it.
  std::uint32_t t = state_.s0 ^ (state_.s0 << 11);
  state_.s0 = state_.s1;
  state_.s1 = state_.s2;
  state_.s2 = state_.s3;
  state_.s3 = state_.s3 ^ (state_.s3 >> 19) ^ t ^ (t >> 8);
  return state_.s3;
}

float RandomSource::UnitFloat(std::uint32_t bits) {
  return static_cast<float>(bits & 0x7FFFFFu) / 8388607.0f;
}

std::uint32_t RandomSource::Below(std::uint32_t bits, std::uint32_t span) {
  // Scales by taking the high half of the 64-bit product, which stays below span. Bits of
  // 0x80000000 with a span of 10 give 5.
  return static_cast<std::uint32_t>((static_cast<std::uint64_t>(bits) * span) >> 32);
}

int RandomSource::Range(int minInclusive, int maxExclusive) {
  // An empty range returns without drawing, so the sequence does not advance.
  if (maxExclusive <= minInclusive) return minInclusive;
  // The 64-bit subtraction avoids signed overflow: the full int range gives 4294967295, which
  // still fits the unsigned span.
  auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
  std::uint32_t offset = Below(NextUInt(), span);
  return static_cast<int>(static_cast<std::int64_t>(minInclusive) + offset);
}

float RandomSource::Range(float minInclusive, float maxInclusive) {
  float t = value();
  // Weighted form hits both ends exactly at t = 0 and t = 1.
  float r = minInclusive * (1.0f - t) + maxInclusive * t;
  // Rounding can push r slightly outside the ends, and the bounds may arrive reversed, so they are
  // sorted before clamping.
  float lo = Mathf::Min(minInclusive, maxInclusive), hi = Mathf::Max(minInclusive, maxInclusive);
  return Mathf::Clamp(r, lo, hi);
}

float RandomSource::value() { return UnitFloat(NextUInt()); }

Vector2 RandomSource::insideUnitCircle() {
  float angle = value() * 2.0f * Mathf::PI;
  // The square root spreads points evenly by area; without it they would crowd the centre.
  float radius = std::sqrt(value());
  return {radius * std::cos(angle), radius * std::sin(angle)};
}

Vector3 RandomSource::onUnitSphere() {
  // Equal slices of z cover equal areas of a sphere, so a uniform z with a uniform angle gives
  // even coverage.
  float z = value() * 2.0f - 1.0f;
  float angle = value() * 2.0f * Mathf::PI;
  float r = std::sqrt(Mathf::Max(0.0f, 1.0f - z * z));
  return {r * std::cos(angle), r * std::sin(angle), z};
}

Vector3 RandomSource::insideUnitSphere() {
  Vector3 dir = onUnitSphere();
  // Volume grows with the cube of the radius, hence the cube root. This is the third draw, after
  // the two in onUnitSphere.
  float radius = std::cbrt(value());
  return dir * radius;
}

Quaternion RandomSource::rotation() {
  // Uniform over rotations (Shoemake).
  float u1 = value();
  float u2 = value();
  float u3 = value();
  float a = std::sqrt(1.0f - u1), b = std::sqrt(u1);
  float t2 = 2.0f * Mathf::PI * u2, t3 = 2.0f * Mathf::PI * u3;
  return Quaternion::Normalize({a * std::sin(t2), a * std::cos(t2), b * std::sin(t3), b * std::cos(t3)});
}

Color RandomSource::ColorHSV(float hueMin, float hueMax, float saturationMin, float saturationMax,
                             float valueMin, float valueMax, float alphaMin, float alphaMax) {
  // Four draws are made in the order hue, saturation, value, alpha, even when a range is a single
  // number.
  float h = Mathf::Lerp(hueMin, hueMax, value());
  float s = Mathf::Lerp(saturationMin, saturationMax, value());
  float v = Mathf::Lerp(valueMin, valueMax, value());
  Color c = Color::HSVToRGB(h, s, v, true);
  c.a = Mathf::Lerp(alphaMin, alphaMax, value());
  return c;
}

RandomSource& Random::Shared() {
  static RandomSource shared;
  return shared;
}

}  // namespace Engine
