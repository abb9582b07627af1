/*
 * Computes blends, angles, direction tests and rectangle overlap from the arguments alone, with no
 * stored state. TwoWayLerp is built on InverseLerp; the other functions do not call each other.
 */
#include "GeneralModule/Scripts/MathLib.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/math/Mathf.h"
#include "engine/text/Format.h"

namespace Library {

using Engine::Vector3;

// With inCycle 360, progress 0 to 1 runs through one full wave: 0.25 gives sin(90 degrees) = 1.
float MathLib::GetValueInSinCurve(float progress, float inCycle) { return std::sin(progress * inCycle * 0.017453292f); }

Vector3 MathLib::RotationLerp(Vector3 from, Vector3 to, float progress) {
  const float p = Engine::Mathf::Clamp01(progress);
  auto axis = [p](float a, float b) {
    // From 350 to 10 the difference -340 becomes 20, so halfway gives 360: the result is not
    // wrapped back into one turn.
    float d = Engine::Mathf::Repeat(b - a, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return a + p * d;
  };
  return {axis(from.x, to.x), axis(from.y, to.y), axis(from.z, to.z)};
}

bool MathLib::IsSameSign(float x1, float x2) {
  bool same;
  if (x1 == x2 || x1 == 0.0f || x2 == 0.0f) {
    same = true;
  } else {
    same = (x1 > 0.0f) == (x2 > 0.0f);
  }
  Engine::Log::Error(Engine::Format("IsSameSign {0} {1} {2}", x1, x2, same));
  return same;
}

bool MathLib::IsSameDirection(Vector3 v1, Vector3 v2) {
  auto unit = [](Vector3 v) {
    const float m = v.magnitude();
    // A zero vector makes the dot product 0, so a very short input never counts as the same
    // direction.
    return m > 1e-5f ? v / m : Vector3::zero();
  };
  return Vector3::Dot(unit(v1), unit(v2)) > 0.95f;
}

float MathLib::AngleBetween(Vector3 originForward, Vector3 newForward, Vector3 negativeVector, bool toFullClock) {
  const double lengths = std::sqrt(static_cast<double>(originForward.sqrMagnitude()) * newForward.sqrMagnitude());
  float angle = 0.0f;
  if (lengths >= 1e-15) {
    // Rounding can push the quotient just past 1 or -1, where acos would return NaN.
    const double cosine = std::clamp(static_cast<double>(Vector3::Dot(originForward, newForward)) / lengths, -1.0, 1.0);
    angle = static_cast<float>(std::acos(cosine) * 57.29577951308232);
  }
  if (Vector3::Dot(newForward, negativeVector) > 0.0f) angle = -angle;
  // Comes after the sign is set, so -90 turns into 270.
  if (toFullClock) angle = std::fmod(angle + 360.0f, 360.0f);
  return angle;
}

float MathLib::PercentBetween(float value, float min, float max) {
  return (value - std::fabs(min)) / (max - std::fabs(min));
}

float MathLib::WwoSideLerp(float a, float b, float t) {
  // Maps t from [-1, 1] to [0, 1] and holds it at the ends: with a = 0 and b = 10, t = 0.5 gives
  // 7.5.
  const float s = t < -1.0f ? 0.0f : Engine::Mathf::Clamp01((std::min(t, 1.0f) + 1.0f) / 2.0f);
  return a + (b - a) * s;
}

std::vector<float> MathLib::SeparateOneInto(int parts) {
  std::vector<float> out;
  if (parts <= 0) return out;
  // Handled apart because the division below would be 0 / 0. Five parts give 0, 0.25, 0.5, 0.75
  // and 1.
  if (parts == 1) return {1.0f};
  out.reserve(static_cast<size_t>(parts));
  for (int i = 0; i < parts; ++i) out.push_back(static_cast<float>(i) / static_cast<float>(parts - 1));
  return out;
}

bool MathLib::AABB(const Engine::Rect& a, const Engine::Rect& b) {
  // Doubling the centre distance saves halving the sizes: widths 2 and 4 with centres 3 apart give
  // 6 <= 6.
  return std::fabs(a.x - b.x) * 2.0f <= a.width + b.width && std::fabs(a.y - b.y) * 2.0f <= a.height + b.height;
}

float MathLib::InverseLerp(float minValue, float maxValue, float currentValue) {
  // Swapped bounds give the same answer: 2 between 10 and 0 is 0.2.
  return (currentValue - std::min(minValue, maxValue)) / std::fabs(maxValue - minValue);
}

float MathLib::TwoWayLerp(float targetMinValue, float targetMaxValue, float targetCenterValue, float controlMinValue,
                          float controlMaxValue, float controlCurrentValue) {
  const float r = InverseLerp(controlMinValue, controlMaxValue, controlCurrentValue);
  // Each half of the control range drives one side of the centre. For target 0 to 10 with centre
  // 2, a ratio of 0.75 gives 6.
  if (r < 0.5f) return Engine::Mathf::Lerp(targetMinValue, targetCenterValue, r * 2.0f);
  return Engine::Mathf::Lerp(targetCenterValue, targetMaxValue, (r - 0.5f) * 2.0f);
}

}  // namespace Library
