#pragma once
#include <string_view>

namespace Engine {

// The standard family of easing curves. Design data stores the number, so the order is fixed.
enum class Ease {
  EaseInQuad = 0,
  EaseOutQuad = 1,
  EaseInOutQuad = 2,
  EaseInCubic = 3,
  EaseOutCubic = 4,
  EaseInOutCubic = 5,
  EaseInQuart = 6,
  EaseOutQuart = 7,
  EaseInOutQuart = 8,
  EaseInQuint = 9,
  EaseOutQuint = 10,
  EaseInOutQuint = 11,
  EaseInSine = 12,
  EaseOutSine = 13,
  EaseInOutSine = 14,
  EaseInExpo = 15,
  EaseOutExpo = 16,
  EaseInOutExpo = 17,
  EaseInCirc = 18,
  EaseOutCirc = 19,
  EaseInOutCirc = 20,
  Linear = 21,
  Spring = 22,
  EaseInBounce = 23,
  EaseOutBounce = 24,
  EaseInOutBounce = 25,
  EaseInBack = 26,
  EaseOutBack = 27,
  EaseInOutBack = 28,
  EaseInElastic = 29,
  EaseOutElastic = 30,
  EaseInOutElastic = 31,
  Punch = 32,
};

inline constexpr int kEaseCount = 33;

// (start, end, progress) -> eased value. Progress 0 gives start and 1 gives end for every
// curve but Punch, which swings around start and comes back to it. Progress is not clamped
// (Spring excepted), so callers may extrapolate.
using EaseFunction = float (*)(float start, float end, float value);

namespace Easing {
float EaseInQuad(float start, float end, float value);
float EaseOutQuad(float start, float end, float value);
float EaseInOutQuad(float start, float end, float value);
float EaseInCubic(float start, float end, float value);
float EaseOutCubic(float start, float end, float value);
float EaseInOutCubic(float start, float end, float value);
float EaseInQuart(float start, float end, float value);
float EaseOutQuart(float start, float end, float value);
float EaseInOutQuart(float start, float end, float value);
float EaseInQuint(float start, float end, float value);
float EaseOutQuint(float start, float end, float value);
float EaseInOutQuint(float start, float end, float value);
float EaseInSine(float start, float end, float value);
float EaseOutSine(float start, float end, float value);
float EaseInOutSine(float start, float end, float value);
// Exponential curves are exact at progress 0 and 1 (the bare power form misses by 2^-10).
float EaseInExpo(float start, float end, float value);
float EaseOutExpo(float start, float end, float value);
float EaseInOutExpo(float start, float end, float value);
float EaseInCirc(float start, float end, float value);
float EaseOutCirc(float start, float end, float value);
float EaseInOutCirc(float start, float end, float value);
float Linear(float start, float end, float value);
// p = clamp01(value); s = (sin(p * pi * (0.2 + 2.5 p^3)) * (1 - p)^2.2 + p) * (1 + 1.2 (1 - p));
// start + (end - start) * s: overshoots and settles on end.
float Spring(float start, float end, float value);
float EaseInBounce(float start, float end, float value);
float EaseOutBounce(float start, float end, float value);
float EaseInOutBounce(float start, float end, float value);
// Overshoot s = 1.70158 (scaled by 1.525 for the in-out form).
float EaseInBack(float start, float end, float value);
float EaseOutBack(float start, float end, float value);
float EaseInOutBack(float start, float end, float value);
// Period 0.3, amplitude end - start.
float EaseInElastic(float start, float end, float value);
float EaseOutElastic(float start, float end, float value);
float EaseInOutElastic(float start, float end, float value);
// start + (end - start) * 2^(-10 p) * sin(2 pi p / 0.3), and exactly start at p 0 and 1:
// a decaying swing of amplitude (end - start) around start.
float Punch(float start, float end, float value);
}  // namespace Easing

// The function of an ease; an index outside 0..32 gives Linear with a warning.
EaseFunction GetEasingFunction(Ease ease);
EaseFunction GetEasingFunction(int easeIndex);
inline float EaseValue(Ease ease, float start, float end, float value) {
  return GetEasingFunction(ease)(start, end, value);
}

// "easeInQuad", ..., "linear", "spring", ..., "punch"; "" outside the list.
std::string_view EaseName(Ease ease);
// By name (any letter case, with or without the "ease" prefix) or by the decimal index;
// false when unknown.
bool ParseEase(std::string_view text, Ease& out);

}  // namespace Engine
