/*
 * Checks the tween easing functions against separately written formulas, then the lookup of eases
 * by index and by name. Closed gives progress for a time from 0 to 1, and the first test scales it
 * to a start and end value before comparing it with the engine's function. Its table holds one row
 * per ease in enum order, so a new ease needs both a row there and a case in Closed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/tween/Easing.h"

using namespace Engine;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Normalised closed forms f(t) over 0..1, written independently of the engine's
// (start, end, value) arrangement of the same curves.
double BounceOut(double t) {
  // Since n = d * d, the first arc reaches 1 at t = 1/d. The later arcs bottom out at 0.75, 0.9375
  // and 0.984375, and each starts and ends at 1, so the pieces join without a jump.
  const double n = 7.5625, d = 2.75;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) return n * (t - 1.5 / d) * (t - 1.5 / d) + 0.75;
  // The table's 0.8 falls here: 0.8 * 2.75 = 2.2, which gives (2.2 - 2.25)^2 + 0.9375 = 0.94.
  if (t < 2.5 / d) return n * (t - 2.25 / d) * (t - 2.25 / d) + 0.9375;
  return n * (t - 2.625 / d) * (t - 2.625 / d) + 0.984375;
}

// Returns progress, where 0 is the start value and 1 the end value. Back and elastic curves leave
// that range on the way, and Punch gives a swing around 0.
double Closed(Ease ease, double t) {
  // c3 - c1 = 1 is what brings EaseInBack to exactly 1 at the end.
  const double c1 = 1.70158, c2 = c1 * 1.525, c3 = c1 + 1;
  // p is the period of the elastic wave, and s shifts it by a quarter period, so the sine is at a
  // peak where the curve meets its resting value.
  const double p = 0.3, s = p / 4;
  switch (ease) {
    case Ease::EaseInQuad: return t * t;
    case Ease::EaseOutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::EaseInOutQuad: return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
    case Ease::EaseInCubic: return t * t * t;
    case Ease::EaseOutCubic: return 1 - std::pow(1 - t, 3);
    case Ease::EaseInOutCubic: return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
    case Ease::EaseInQuart: return std::pow(t, 4);
    case Ease::EaseOutQuart: return 1 - std::pow(1 - t, 4);
    case Ease::EaseInOutQuart: return t < 0.5 ? 8 * std::pow(t, 4) : 1 - std::pow(-2 * t + 2, 4) / 2;
    case Ease::EaseInQuint: return std::pow(t, 5);
    case Ease::EaseOutQuint: return 1 - std::pow(1 - t, 5);
    case Ease::EaseInOutQuint: return t < 0.5 ? 16 * std::pow(t, 5) : 1 - std::pow(-2 * t + 2, 5) / 2;
    case Ease::EaseInSine: return 1 - std::cos(t * kPi / 2);
    case Ease::EaseOutSine: return std::sin(t * kPi / 2);
    case Ease::EaseInOutSine: return -(std::cos(kPi * t) - 1) / 2;
    // The power alone would still be 2^-10, about 0.001, at t = 0, so the end is pinned. The other
    // exponential forms pin theirs for the same reason.
    case Ease::EaseInExpo: return t == 0 ? 0 : std::pow(2, 10 * t - 10);
    case Ease::EaseOutExpo: return t == 1 ? 1 : 1 - std::pow(2, -10 * t);
    case Ease::EaseInOutExpo:
      if (t == 0 || t == 1) return t;
      return t < 0.5 ? std::pow(2, 20 * t - 10) / 2 : (2 - std::pow(2, -20 * t + 10)) / 2;
    case Ease::EaseInCirc: return 1 - std::sqrt(1 - t * t);
    case Ease::EaseOutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::EaseInOutCirc:
      return t < 0.5 ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                     : (std::sqrt(1 - std::pow(-2 * t + 2, 2)) + 1) / 2;
    case Ease::Linear: return t;
    case Ease::Spring:
      // The wave speeds up as t grows, while (1 - t)^2.2 fades it to nothing; at t = 1 only t
      // times 1 is left, so the curve ends on 1.
      return (std::sin(t * kPi * (0.2 + 2.5 * t * t * t)) * std::pow(1 - t, 2.2) + t) * (1 + 1.2 * (1 - t));
    case Ease::EaseInBounce: return 1 - BounceOut(1 - t);
    case Ease::EaseOutBounce: return BounceOut(t);
    case Ease::EaseInOutBounce:
      // Each half is a bounce at half size, the first one mirrored. At 0.7 this takes
      // BounceOut(0.4) = 0.91 and gives (1 + 0.91) / 2 = 0.955.
      return t < 0.5 ? (1 - BounceOut(1 - 2 * t)) / 2 : (1 + BounceOut(2 * t - 1)) / 2;
    case Ease::EaseInBack: return c3 * t * t * t - c1 * t * t;
    case Ease::EaseOutBack: return 1 + c3 * std::pow(t - 1, 3) + c1 * std::pow(t - 1, 2);
    case Ease::EaseInOutBack:
      return t < 0.5 ? (std::pow(2 * t, 2) * ((c2 + 1) * 2 * t - c2)) / 2
                     : (std::pow(2 * t - 2, 2) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
    case Ease::EaseInElastic:
      if (t == 0 || t == 1) return t;
      return -std::pow(2, 10 * (t - 1)) * std::sin((t - 1 - s) * 2 * kPi / p);
    case Ease::EaseOutElastic:
      if (t == 0 || t == 1) return t;
      return std::pow(2, -10 * t) * std::sin((t - s) * 2 * kPi / p) + 1;
    case Ease::EaseInOutElastic: {
      if (t == 0 || t == 1) return t;
      // u runs from -1 to 1, and both branches give 0.5 at u = 0, so the halves meet.
      double u = 2 * t - 1;
      return u < 0 ? -0.5 * std::pow(2, 10 * u) * std::sin((u - s) * 2 * kPi / p)
                   : 0.5 * std::pow(2, -10 * u) * std::sin((u - s) * 2 * kPi / p) + 1;
    }
    case Ease::Punch:
      // The decayed wave is not quite 0 at t = 1, so both ends are pinned.
      if (t == 0 || t == 1) return 0;
      return std::pow(2, -10 * t) * std::sin(t * 2 * kPi / p);
  }
  // An ease without a case ends here, and EXPECT_NEAR fails on NaN, so it cannot pass unnoticed.
  return NAN;
}

// In the table below, a row's position must equal the enum value of its ease.
struct EaseCase {
  Ease ease;
  float inner;  // the inner progress checked
};

}  // namespace

TEST(EasingTest, EveryEaseMatchesItsClosedFormAtStartEndAndInside) {
  // In-out curves are checked in their second half, the others early on.
  const EaseCase cases[kEaseCount] = {
      {Ease::EaseInQuad, 0.3f},      {Ease::EaseOutQuad, 0.3f},     {Ease::EaseInOutQuad, 0.7f},
      {Ease::EaseInCubic, 0.3f},     {Ease::EaseOutCubic, 0.3f},    {Ease::EaseInOutCubic, 0.7f},
      {Ease::EaseInQuart, 0.3f},     {Ease::EaseOutQuart, 0.3f},    {Ease::EaseInOutQuart, 0.7f},
      {Ease::EaseInQuint, 0.3f},     {Ease::EaseOutQuint, 0.3f},    {Ease::EaseInOutQuint, 0.7f},
      {Ease::EaseInSine, 0.3f},      {Ease::EaseOutSine, 0.3f},     {Ease::EaseInOutSine, 0.7f},
      {Ease::EaseInExpo, 0.3f},      {Ease::EaseOutExpo, 0.3f},     {Ease::EaseInOutExpo, 0.7f},
      {Ease::EaseInCirc, 0.3f},      {Ease::EaseOutCirc, 0.3f},     {Ease::EaseInOutCirc, 0.7f},
      {Ease::Linear, 0.3f},          {Ease::Spring, 0.3f},          {Ease::EaseInBounce, 0.3f},
      {Ease::EaseOutBounce, 0.8f},   {Ease::EaseInOutBounce, 0.7f}, {Ease::EaseInBack, 0.3f},
      {Ease::EaseOutBack, 0.3f},     {Ease::EaseInOutBack, 0.7f},   {Ease::EaseInElastic, 0.3f},
      {Ease::EaseOutElastic, 0.3f},  {Ease::EaseInOutElastic, 0.7f}, {Ease::Punch, 0.3f},
  };
  // A start other than 0 and a span other than 1 expose a function that drops the start or mixes
  // up the end with the distance.
  const float start = 2.0f, end = 10.0f;
  for (int i = 0; i < kEaseCount; ++i) {
    const EaseCase& c = cases[i];
    // A row left out at the end of the table would be zero-filled and stop the test here too.
    ASSERT_EQ(static_cast<int>(c.ease), i) << "table out of order";
    SCOPED_TRACE(std::string(EaseName(c.ease)));
    EaseFunction fn = GetEasingFunction(c.ease);
    // Punch swings around its start and comes back to it.
    const float atEnd = c.ease == Ease::Punch ? start : end;
    EXPECT_NEAR(fn(start, end, 0.0f), start, 1e-5f);
    EXPECT_NEAR(fn(start, end, 1.0f), atEnd, 1e-4f);
    // EaseInQuad at 0.3 gives 0.09, so 2 + 8 * 0.09 = 2.72 is expected.
    const double expected = start + (end - start) * Closed(c.ease, c.inner);
    EXPECT_NEAR(fn(start, end, c.inner), expected, 1e-4) << "at " << c.inner;
  }
}

TEST(EasingTest, IndexOutsideTheListFallsBackToLinearWithAWarning) {
  LogCapture log;
  // Valid indices run from 0 to 32, so 33 is the first one past the end.
  EaseFunction fn = GetEasingFunction(33);
  EXPECT_EQ(fn, &Easing::Linear);
  EXPECT_FLOAT_EQ(fn(0.0f, 10.0f, 0.3f), 3.0f);
  // Counted before the further bad lookups below, so that they cannot affect the number.
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_EQ(GetEasingFunction(-1), &Easing::Linear);
  EXPECT_EQ(GetEasingFunction(static_cast<Ease>(99)), &Easing::Linear);
  EXPECT_EQ(GetEasingFunction(32), &Easing::Punch);
}

TEST(EasingTest, NamesParseBothWays) {
  Ease e{};
  // Names match without regard to case, the "ease" prefix may be left out, and an index in digits
  // works too, with spaces around it ignored.
  EXPECT_TRUE(ParseEase("easeOutBack", e));
  EXPECT_EQ(e, Ease::EaseOutBack);
  EXPECT_TRUE(ParseEase("OUTQUAD", e));
  EXPECT_EQ(e, Ease::EaseOutQuad);
  EXPECT_TRUE(ParseEase(" 32 ", e));
  EXPECT_EQ(e, Ease::Punch);
  EXPECT_TRUE(ParseEase("linear", e));
  EXPECT_EQ(e, Ease::Linear);
  // A number past the last ease is refused here, whereas GetEasingFunction falls back to Linear.
  // These checks don't cover what e holds after a failure.
  EXPECT_FALSE(ParseEase("33", e));
  EXPECT_FALSE(ParseEase("wobble", e));
  EXPECT_FALSE(ParseEase("", e));
  EXPECT_EQ(EaseName(Ease::EaseInOutElastic), "easeInOutElastic");
  EXPECT_EQ(EaseName(static_cast<Ease>(40)), "");
}
