/*
 * Evaluates easing curves and looks them up by number or by name. Most curves first turn end into
 * the distance from start, shape the progress on a 0 to 1 scale, then multiply by that distance
 * and add start back. A table pairs the functions with their names in the order of the Ease
 * numbers. GetEasingFunction and EaseName index that table directly, while ParseEase goes the
 * other way from text to number. The curves keep no state, so a returned function pointer can be
 * kept and called at any time.
 */
#include "engine/tween/Easing.h"

#include <cctype>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/math/Mathf.h"

namespace Engine {
namespace Easing {
namespace {
constexpr float kPi = Mathf::PI;
// With this value EaseInBack dips about 10% of the distance below start, and EaseOutBack rises as
// far past end.
constexpr float kBackOvershoot = 1.70158f;
constexpr float kElasticPeriod = 0.3f;
}  // namespace

float EaseInQuad(float start, float end, float value) {
  // From here on end holds the distance to travel, not the target; the same step recurs in most
  // curves below.
  end -= start;
  return end * value * value + start;
}
float EaseOutQuad(float start, float end, float value) {
  end -= start;
  // Progress 0.5 gives -0.5 * (0.5 - 2) = 0.75, so three quarters of the way is covered by half
  // time.
  return -end * value * (value - 2.0f) + start;
}
float EaseInOutQuad(float start, float end, float value) {
  // Doubling the progress lets each half run its own curve over half the distance, with the halves
  // meeting at 1. Progress 0.25 becomes 0.5 and gives 0.125 of the distance; 0.75 becomes 1.5,
  // then 0.5 after the shift, and gives 0.875.
  value /= 0.5f;
  end -= start;
  if (value < 1.0f) return end * 0.5f * value * value + start;
  value -= 1.0f;
  return -end * 0.5f * (value * (value - 2.0f) - 1.0f) + start;
}

float EaseInCubic(float start, float end, float value) {
  end -= start;
  return end * value * value * value + start;
}
float EaseOutCubic(float start, float end, float value) {
  // Shifting progress to -1..0 turns the ease-in power into its mirror image; the + 1 below lifts
  // the result back to 0..1.
  value -= 1.0f;
  end -= start;
  return end * (value * value * value + 1.0f) + start;
}
float EaseInOutCubic(float start, float end, float value) {
  value /= 0.5f;
  end -= start;
  if (value < 1.0f) return end * 0.5f * value * value * value + start;
  // The shift is 2, not 1, so the second half runs over -1..0. Progress 0.75 becomes 1.5, then
  // -0.5, and gives 0.5 * (-0.125 + 2) = 0.9375.
  value -= 2.0f;
  return end * 0.5f * (value * value * value + 2.0f) + start;
}

float EaseInQuart(float start, float end, float value) {
  end -= start;
  return end * value * value * value * value + start;
}
float EaseOutQuart(float start, float end, float value) {
  value -= 1.0f;
  end -= start;
  // An even power loses the sign of the shifted progress, so the curve is negated here, unlike in
  // the cubic and quintic forms. Progress 0.5 gives -(0.0625 - 1) = 0.9375.
  return -end * (value * value * value * value - 1.0f) + start;
}
float EaseInOutQuart(float start, float end, float value) {
  value /= 0.5f;
  end -= start;
  if (value < 1.0f) return end * 0.5f * value * value * value * value + start;
  value -= 2.0f;
  return -end * 0.5f * (value * value * value * value - 2.0f) + start;
}

float EaseInQuint(float start, float end, float value) {
  end -= start;
  return end * value * value * value * value * value + start;
}
float EaseOutQuint(float start, float end, float value) {
  value -= 1.0f;
  end -= start;
  return end * (value * value * value * value * value + 1.0f) + start;
}
float EaseInOutQuint(float start, float end, float value) {
  value /= 0.5f;
  end -= start;
  if (value < 1.0f) return end * 0.5f * value * value * value * value * value + start;
  value -= 2.0f;
  return end * 0.5f * (value * value * value * value * value + 2.0f) + start;
}

float EaseInSine(float start, float end, float value) {
  end -= start;
  // At progress 0 the cosine is 1, so -end and + end cancel and leave start; at 1 it is 0 and
  // leaves the full distance.
  return -end * std::cos(value * (kPi * 0.5f)) + end + start;
}
float EaseOutSine(float start, float end, float value) {
  end -= start;
  return end * std::sin(value * (kPi * 0.5f)) + start;
}
float EaseInOutSine(float start, float end, float value) {
  end -= start;
  return -end * 0.5f * (std::cos(kPi * value) - 1.0f) + start;
}

float EaseInExpo(float start, float end, float value) {
  if (value == 0.0f) return start;
  end -= start;
  return end * std::pow(2.0f, 10.0f * (value - 1.0f)) + start;
}
float EaseOutExpo(float start, float end, float value) {
  // Tested before end becomes a distance, so the caller's end comes back unchanged; moved below
  // the subtraction it would return the wrong value.
  if (value == 1.0f) return end;
  end -= start;
  return end * (-std::pow(2.0f, -10.0f * value) + 1.0f) + start;
}
float EaseInOutExpo(float start, float end, float value) {
  if (value == 0.0f) return start;
  if (value == 1.0f) return end;
  value /= 0.5f;
  end -= start;
  if (value < 1.0f) return end * 0.5f * std::pow(2.0f, 10.0f * (value - 1.0f)) + start;
  value -= 1.0f;
  return end * 0.5f * (-std::pow(2.0f, -10.0f * value) + 2.0f) + start;
}

float EaseInCirc(float start, float end, float value) {
  end -= start;
  // A quarter circle: progress 0.6 gives 1 - sqrt(1 - 0.36) = 0.2 of the distance.
  return -end * (std::sqrt(1.0f - value * value) - 1.0f) + start;
}
float EaseOutCirc(float start, float end, float value) {
  value -= 1.0f;
  end -= start;
  return end * std::sqrt(1.0f - value * value) + start;
}
float EaseInOutCirc(float start, float end, float value) {
  value /= 0.5f;
  end -= start;
  if (value < 1.0f) return -end * 0.5f * (std::sqrt(1.0f - value * value) - 1.0f) + start;
  value -= 2.0f;
  return end * 0.5f * (std::sqrt(1.0f - value * value) + 1.0f) + start;
}

float Linear(float start, float end, float value) { return start + (end - start) * value; }

float Spring(float start, float end, float value) {
  // The clamp keeps 1 - value from going negative, since pow of a negative base with the exponent
  // 2.2 is NaN.
  value = Mathf::Clamp01(value);
  float s = (std::sin(value * kPi * (0.2f + 2.5f * value * value * value)) *
                 std::pow(1.0f - value, 2.2f) +
             value) *
            (1.0f + 1.2f * (1.0f - value));
  return start + (end - start) * s;
}

float EaseOutBounce(float start, float end, float value) {
  end -= start;
  // Four parabolas share the factor 7.5625, which is 2.75 squared, so the first reaches exactly 1
  // at 1 / 2.75. Each later piece is centred on its own low point, at 0.75, 0.9375 and 0.984375,
  // and returns to 1 at its edges. Changing one constant alone opens a jump between pieces.
  if (value < 1.0f / 2.75f) return end * (7.5625f * value * value) + start;
  if (value < 2.0f / 2.75f) {
    value -= 1.5f / 2.75f;
    return end * (7.5625f * value * value + 0.75f) + start;
  }
  if (value < 2.5f / 2.75f) {
    value -= 2.25f / 2.75f;
    return end * (7.5625f * value * value + 0.9375f) + start;
  }
  value -= 2.625f / 2.75f;
  return end * (7.5625f * value * value + 0.984375f) + start;
}
float EaseInBounce(float start, float end, float value) {
  end -= start;
  // The bounce out is played backwards and subtracted from the distance. It is called with start 0
  // because end is already a distance; the real start is added once, here.
  return end - EaseOutBounce(0.0f, end, 1.0f - value) + start;
}
float EaseInOutBounce(float start, float end, float value) {
  end -= start;
  if (value < 0.5f) return EaseInBounce(0.0f, end, value * 2.0f) * 0.5f + start;
  return EaseOutBounce(0.0f, end, value * 2.0f - 1.0f) * 0.5f + end * 0.5f + start;
}

float EaseInBack(float start, float end, float value) {
  end -= start;
  const float s = kBackOvershoot;
  // The bracket is negative while progress is below s / (s + 1), about 0.63, which pulls the value
  // behind start first. Progress 0.5 gives about -0.088 of the distance.
  return end * value * value * ((s + 1.0f) * value - s) + start;
}
float EaseOutBack(float start, float end, float value) {
  const float s = kBackOvershoot;
  end -= start;
  value -= 1.0f;
  return end * (value * value * ((s + 1.0f) * value + s) + 1.0f) + start;
}
float EaseInOutBack(float start, float end, float value) {
  // Each half covers only half the distance, which would also halve the overshoot; the larger
  // factor brings it back to about 10% of the whole.
  const float s = kBackOvershoot * 1.525f;
  end -= start;
  value /= 0.5f;
  if (value < 1.0f) return end * 0.5f * (value * value * ((s + 1.0f) * value - s)) + start;
  value -= 2.0f;
  return end * 0.5f * (value * value * ((s + 1.0f) * value + s) + 2.0f) + start;
}

float EaseInElastic(float start, float end, float value) {
  end -= start;
  if (value == 0.0f) return start;
  // end is already a distance here, so start has to be added back.
  if (value == 1.0f) return start + end;
  // s is a quarter period, so the sine is -1 when the shifted progress is 0. That makes the swing
  // land on the full distance at the end instead of crossing zero there.
  const float p = kElasticPeriod, s = p / 4.0f;
  value -= 1.0f;
  return -(end * std::pow(2.0f, 10.0f * value) * std::sin((value - s) * (2.0f * kPi) / p)) + start;
}
float EaseOutElastic(float start, float end, float value) {
  end -= start;
  if (value == 0.0f) return start;
  if (value == 1.0f) return start + end;
  const float p = kElasticPeriod, s = p / 4.0f;
  return end * std::pow(2.0f, -10.0f * value) * std::sin((value - s) * (2.0f * kPi) / p) + end +
         start;
}
float EaseInOutElastic(float start, float end, float value) {
  end -= start;
  if (value == 0.0f) return start;
  value /= 0.5f;
  // Progress has been doubled by now, so the finish is 2 rather than 1.
  if (value == 2.0f) return start + end;
  const float p = kElasticPeriod, s = p / 4.0f;
  if (value < 1.0f) {
    value -= 1.0f;
    return -0.5f * (end * std::pow(2.0f, 10.0f * value) * std::sin((value - s) * (2.0f * kPi) / p)) +
           start;
  }
  // Both halves shift progress to 0 at the middle, where each gives half the distance, so the
  // curve joins without a step.
  value -= 1.0f;
  return end * std::pow(2.0f, -10.0f * value) * std::sin((value - s) * (2.0f * kPi) / p) * 0.5f +
         end + start;
}

float Punch(float start, float end, float value) {
  // The formula alone would miss start at progress 1: the sine is then a third into a period and
  // leaves about 0.0008 of the distance. The first peak comes at progress 0.075, at about 0.59 of
  // the distance.
  if (value == 0.0f || value == 1.0f) return start;
  const float p = kElasticPeriod;
  return start + (end - start) * std::pow(2.0f, -10.0f * value) * std::sin(value * (2.0f * kPi) / p);
}

}  // namespace Easing

namespace {

struct EaseEntry {
  EaseFunction fn;
  std::string_view name;
};

// The position in this table is the Ease number, and nothing checks one against the other. A new
// curve goes at the end, together with its enum value and a larger kEaseCount; an entry inserted
// earlier would change the meaning of the numbers after it.
constexpr EaseEntry kEases[kEaseCount] = {
    {Easing::EaseInQuad, "easeInQuad"},         {Easing::EaseOutQuad, "easeOutQuad"},
    {Easing::EaseInOutQuad, "easeInOutQuad"},   {Easing::EaseInCubic, "easeInCubic"},
    {Easing::EaseOutCubic, "easeOutCubic"},     {Easing::EaseInOutCubic, "easeInOutCubic"},
    {Easing::EaseInQuart, "easeInQuart"},       {Easing::EaseOutQuart, "easeOutQuart"},
    {Easing::EaseInOutQuart, "easeInOutQuart"}, {Easing::EaseInQuint, "easeInQuint"},
    {Easing::EaseOutQuint, "easeOutQuint"},     {Easing::EaseInOutQuint, "easeInOutQuint"},
    {Easing::EaseInSine, "easeInSine"},         {Easing::EaseOutSine, "easeOutSine"},
    {Easing::EaseInOutSine, "easeInOutSine"},   {Easing::EaseInExpo, "easeInExpo"},
    {Easing::EaseOutExpo, "easeOutExpo"},       {Easing::EaseInOutExpo, "easeInOutExpo"},
    {Easing::EaseInCirc, "easeInCirc"},         {Easing::EaseOutCirc, "easeOutCirc"},
    {Easing::EaseInOutCirc, "easeInOutCirc"},   {Easing::Linear, "linear"},
    {Easing::Spring, "spring"},                 {Easing::EaseInBounce, "easeInBounce"},
    {Easing::EaseOutBounce, "easeOutBounce"},   {Easing::EaseInOutBounce, "easeInOutBounce"},
    {Easing::EaseInBack, "easeInBack"},         {Easing::EaseOutBack, "easeOutBack"},
    {Easing::EaseInOutBack, "easeInOutBack"},   {Easing::EaseInElastic, "easeInElastic"},
    {Easing::EaseOutElastic, "easeOutElastic"}, {Easing::EaseInOutElastic, "easeInOutElastic"},
    {Easing::Punch, "punch"},
};

// Compares without regard to letter case. The casts matter because tolower is undefined for
// negative char values.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

EaseFunction GetEasingFunction(int easeIndex) {
  // A bad index still yields a callable function, so callers can invoke the result without a null
  // test.
  if (easeIndex < 0 || easeIndex >= kEaseCount) {
    Log::Warning("Unknown ease type " + std::to_string(easeIndex) + ", using linear");
    return Easing::Linear;
  }
  return kEases[easeIndex].fn;
}

EaseFunction GetEasingFunction(Ease ease) { return GetEasingFunction(static_cast<int>(ease)); }

std::string_view EaseName(Ease ease) {
  int i = static_cast<int>(ease);
  // An enum can hold a number cast from data, so the range is checked before indexing.
  return i >= 0 && i < kEaseCount ? kEases[i].name : std::string_view();
}

// Tries the text as an index if it is all digits, otherwise as a name. Surrounding white space is
// ignored, and out is written only on success.
bool ParseEase(std::string_view text, Ease& out) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  if (text.empty()) return false;
  bool digits = true;
  for (char c : text) digits = digits && std::isdigit(static_cast<unsigned char>(c));
  if (digits) {
    // The length limit comes before stoi so that a long digit string cannot overflow and throw.
    // "021" reads as 21, while "0021" is refused.
    if (text.size() > 3) return false;
    int index = std::stoi(std::string(text));
    if (index >= kEaseCount) return false;
    out = static_cast<Ease>(index);
    return true;
  }
  for (int i = 0; i < kEaseCount; ++i) {
    std::string_view name = kEases[i].name;
    // "easeInQuad" can also be matched as "InQuad"; a name without the prefix, such as "linear",
    // is simply compared with itself.
    std::string_view bare = name.substr(0, 4) == "ease" ? name.substr(4) : name;
    if (SameText(text, name) || SameText(text, bare)) {
      out = static_cast<Ease>(i);
      return true;
    }
  }
  return false;
}

}  // namespace Engine
