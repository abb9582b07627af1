#pragma once
#include <vector>

#include "engine/math/Rect.h"
#include "engine/math/Vector.h"

namespace Library {

// Interpolation and angle helpers; angles in degrees.
class MathLib {
 public:
  MathLib() = delete;

  // sin(progress * inCycle) with the product taken as degrees.
  static float GetValueInSinCurve(float progress, float inCycle);
  // Per axis the shortest way round: from + p * d, d = (to - from) wrapped into (-180, 180].
  static Engine::Vector3 RotationLerp(Engine::Vector3 from, Engine::Vector3 to, float progress);
  // Equal, or either 0, or both of one sign. Writes its arguments and answer to the error log.
  static bool IsSameSign(float x1, float x2);
  // Normalised dot product above 0.95; a vector shorter than 1e-5 counts as zero.
  static bool IsSameDirection(Engine::Vector3 v1, Engine::Vector3 v2);
  // The unsigned angle, negative when newForward leans towards negativeVector; with
  // toFullClock mapped into [0, 360).
  static float AngleBetween(Engine::Vector3 originForward, Engine::Vector3 newForward, Engine::Vector3 negativeVector,
                            bool toFullClock);
  static float PercentBetween(float value, float min, float max);
  static float WwoSideLerp(float a, float b, float t);
  // Evenly spaced from 0 to 1; {1} for one part; empty for none.
  static std::vector<float> SeparateOneInto(int parts);
  // Rectangles given by centre (x, y) and full size; touching edges overlap.
  static bool AABB(const Engine::Rect& a, const Engine::Rect& b);
  // Not clamped.
  static float InverseLerp(float minValue, float maxValue, float currentValue);
  static float TwoWayLerp(float targetMinValue, float targetMaxValue, float targetCenterValue, float controlMinValue,
                          float controlMaxValue, float controlCurrentValue);
};

}  // namespace Library

namespace RavikCommon {
using Library::MathLib;
}
