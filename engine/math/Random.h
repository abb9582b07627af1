#pragma once
#include <cstdint>

#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"

namespace Engine {

// Deterministic random generator (xorshift128). The same seed gives the same sequence on
// every compiler and standard library: all mappings from bits to values are our own.
class RandomSource {
 public:
  struct State {
    std::uint32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    friend bool operator==(const State&, const State&) = default;
  };
  static constexpr int kDefaultSeed = 0;

  RandomSource() { InitState(kDefaultSeed); }
  explicit RandomSource(int seed) { InitState(seed); }
  // A generator seeded from the clock, for code that wants a fresh sequence each run.
  static RandomSource FromClock();

  void InitState(int seed);
  State state() const { return state_; }
  // An all-zero state would stick at zero; it is replaced by the default seed's state.
  void SetState(const State& s);

  // Raw 32 random bits.
  std::uint32_t NextUInt();
  // [minInclusive, maxExclusive); minInclusive when maxExclusive <= minInclusive.
  int Range(int minInclusive, int maxExclusive);
  // [minInclusive, maxInclusive], both ends reachable.
  float Range(float minInclusive, float maxInclusive);
  // [0, 1], both ends reachable.
  float value();
  Vector2 insideUnitCircle();
  Vector3 insideUnitSphere();
  Vector3 onUnitSphere();
  Quaternion rotation();
  Quaternion rotationUniform() { return rotation(); }
  // Hue, saturation, value and alpha ranges in 0..1.
  Color ColorHSV(float hueMin = 0.0f, float hueMax = 1.0f, float saturationMin = 0.0f,
                 float saturationMax = 1.0f, float valueMin = 0.0f, float valueMax = 1.0f,
                 float alphaMin = 1.0f, float alphaMax = 1.0f);

  // The bits-to-[0, 1] mapping used by value(): the low 23 bits over 2^23 - 1.
  static float UnitFloat(std::uint32_t bits);
  // The bits-to-[0, span) mapping used by Range(int, int); span 0 gives 0.
  static std::uint32_t Below(std::uint32_t bits, std::uint32_t span);

 private:
  State state_;
};

// The process-wide shared generator (main thread only).
class Random {
 public:
  Random() = delete;

  static RandomSource& Shared();
  static void InitState(int seed) { Shared().InitState(seed); }
  // Back to the state of a fresh process (seed RandomSource::kDefaultSeed).
  static void Reset() { Shared().InitState(RandomSource::kDefaultSeed); }
  static RandomSource::State state() { return Shared().state(); }
  static void SetState(const RandomSource::State& s) { Shared().SetState(s); }

  static int Range(int minInclusive, int maxExclusive) { return Shared().Range(minInclusive, maxExclusive); }
  static float Range(float minInclusive, float maxInclusive) { return Shared().Range(minInclusive, maxInclusive); }
  static float value() { return Shared().value(); }
  static Vector2 insideUnitCircle() { return Shared().insideUnitCircle(); }
  static Vector3 insideUnitSphere() { return Shared().insideUnitSphere(); }
  static Vector3 onUnitSphere() { return Shared().onUnitSphere(); }
  static Quaternion rotation() { return Shared().rotation(); }
  static Quaternion rotationUniform() { return Shared().rotation(); }
  static Color ColorHSV(float hueMin = 0.0f, float hueMax = 1.0f, float saturationMin = 0.0f,
                        float saturationMax = 1.0f, float valueMin = 0.0f, float valueMax = 1.0f,
                        float alphaMin = 1.0f, float alphaMax = 1.0f) {
    return Shared().ColorHSV(hueMin, hueMax, saturationMin, saturationMax, valueMin, valueMax,
                             alphaMin, alphaMax);
  }
};

}  // namespace Engine
