/*
 * Implements the scalar helpers too long for inlining: list minimum and maximum, rounding, spring
 * damping and powers of two. The float-to-int conversions round first and then share one
 * saturating cast.
 */
#include "engine/math/Mathf.h"

#include <climits>
#include <cstdint>

namespace Engine::Mathf {

namespace {
// Casting NaN or an out-of-range double to int is undefined, so those cases are settled first; a
// double holds both int limits exactly.
int SaturatingToInt(double d) {
  if (std::isnan(d)) return 0;
  if (d >= 2147483647.0) return INT_MAX;
  if (d <= -2147483648.0) return INT_MIN;
  return static_cast<int>(d);
}

template <class T>
T MinOf(std::initializer_list<T> values) {
  if (values.size() == 0) return T(0);
  T m = *values.begin();
  for (T v : values)
    if (v < m) m = v;
  return m;
}
template <class T>
T MaxOf(std::initializer_list<T> values) {
  if (values.size() == 0) return T(0);
  T m = *values.begin();
  for (T v : values)
    if (v > m) m = v;
  return m;
}
}  // namespace

float Min(std::initializer_list<float> values) { return MinOf(values); }
float Max(std::initializer_list<float> values) { return MaxOf(values); }
int Min(std::initializer_list<int> values) { return MinOf(values); }
int Max(std::initializer_list<int> values) { return MaxOf(values); }

float Round(float f) {
  // Exact in double for every float; independent of the FPU rounding mode.
  double d = f;
  double r = std::floor(d);
  double frac = d - r;
  // An exact half moves up only from an odd floor. For -2.5 the floor is -3 and fmod gives -1,
  // hence the test against 0 rather than 1; the result is -2.
  if (frac > 0.5 || (frac == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
  return static_cast<float>(r);
}

int FloorToInt(float f) { return SaturatingToInt(std::floor(static_cast<double>(f))); }
int CeilToInt(float f) { return SaturatingToInt(std::ceil(static_cast<double>(f))); }
int RoundToInt(float f) { return SaturatingToInt(Round(f)); }

float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                 float maxSpeed, float deltaTime) {
  smoothTime = Max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  // Approximates e^-x without calling exp: x = 1 gives 0.3683 against 0.3679.
  float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float originalTo = target;
  float maxChange = maxSpeed * smoothTime;
  // Limiting the gap limits the speed: maxSpeed 10 with smoothTime 0.5 lets the spring see at most
  // 5 units.
  change = Clamp(change, -maxChange, maxChange);
  target = current - change;
  float temp = (currentVelocity + omega * change) * deltaTime;
  currentVelocity = (currentVelocity - omega * temp) * exp;
  float output = target + (change + temp) * exp;
  // Never overshoot the target.
  if ((originalTo - current > 0.0f) == (output > originalTo)) {
    output = originalTo;
    currentVelocity = 0.0f;
  }
  return output;
}

float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                      float maxSpeed, float deltaTime) {
  // Moves the target to the nearest equivalent angle: from 350 to 10 becomes 350 to 370, so the
  // result can leave 0..360.
  target = current + DeltaAngle(current, target);
  return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }

int NextPowerOfTwo(int value) {
  if (value <= 0) return 0;
  if (value > (1 << 30)) return 1 << 30;  // the largest power of two an int holds
  // Subtracting 1 keeps exact powers unchanged. The shifts then fill every bit below the highest:
  // 20 becomes 19, then 31, and adding 1 gives 32.
  std::uint32_t v = static_cast<std::uint32_t>(value) - 1;
  v |= v >> 1;
  v |= v >> 2;
  v |= v >> 4;
  v |= v >> 8;
  v |= v >> 16;
  return static_cast<int>(v + 1);
}

int ClosestPowerOfTwo(int value) {
  if (value <= 0) return 0;
  int next = NextPowerOfTwo(value);
  // Happens only above 2^30, where NextPowerOfTwo is capped.
  if (next < value) return next;
  int prev = next >> 1;
  // Ties go up: 6 lies 2 from both 4 and 8 and gives 8.
  return (value - prev < next - value) ? prev : next;
}

}  // namespace Engine::Mathf
