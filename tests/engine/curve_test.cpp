/*
 * Pins down AnimationCurve: evaluation between keys and outside them, the upkeep of the key list,
 * and the JSON form. Each test builds its curves as local values and compares them with numbers
 * worked out by hand. Misuse is expected to log a warning and carry on, which LogCapture counts
 * from the point where it is declared.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/Log.h"
#include "engine/json/JSONNode.h"
#include "engine/math/AnimationCurve.h"

using namespace Engine;

TEST(AnimationCurveTest, LinearKeysInterpolateAndClampOutside) {
  // The slope is 10 / 2 = 5, so time 0.5 gives 2.5; times outside 0 to 2 take the value of the
  // nearer end key.
  AnimationCurve c = AnimationCurve::Linear(0.0f, 0.0f, 2.0f, 10.0f);
  EXPECT_EQ(c.length(), 2);
  EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 2.5f);
  EXPECT_FLOAT_EQ(c.Evaluate(1.0f), 5.0f);
  EXPECT_FLOAT_EQ(c.Evaluate(2.0f), 10.0f);
  EXPECT_FLOAT_EQ(c.Evaluate(-1.0f), 0.0f);
  EXPECT_FLOAT_EQ(c.Evaluate(3.0f), 10.0f);

  AnimationCurve flat = AnimationCurve::Constant(0.0f, 1.0f, 4.0f);
  EXPECT_FLOAT_EQ(flat.Evaluate(0.37f), 4.0f);

  // Without a segment to interpolate, an empty curve gives 0 and a single key gives its value at
  // every time.
  EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(1.0f), 0.0f);
  AnimationCurve single({Keyframe(0.5f, 7.0f)});
  EXPECT_FLOAT_EQ(single.Evaluate(-3.0f), 7.0f);
  EXPECT_FLOAT_EQ(single.Evaluate(9.0f), 7.0f);
  // Both ends fall on time 1, and key times are unique, so one key is left.
  EXPECT_EQ(AnimationCurve::Linear(1.0f, 3.0f, 1.0f, 5.0f).length(), 1);
}

// Keyframe takes time, value, in tangent, out tangent. A segment uses the out tangent of its left
// key and the in tangent of its right key, so the middle key arrives flat in the first segment and
// leaves with slope -1 in the second.
TEST(AnimationCurveTest, HermiteSegmentsFollowTheTangents) {
  // Hand-computed with h00 = 2s^3 - 3s^2 + 1, h10 = s^3 - 2s^2 + s, h01 = -2s^3 + 3s^2,
  // h11 = s^3 - s^2 and the tangents scaled by the segment's duration.
  AnimationCurve c({Keyframe(0.0f, 0.0f, 0.0f, 2.0f), Keyframe(1.0f, 1.0f, 0.0f, -1.0f),
                    Keyframe(3.0f, 0.0f, 1.0f, 0.0f)});
  EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 0.75f);     // 0.125 * 2 + 0.5 * 1
  EXPECT_FLOAT_EQ(c.Evaluate(0.25f), 0.4375f);  // 0.140625 * 2 + 0.15625 * 1
  // Second segment, 2 s long: m0 = -2, m1 = 2; at s 0.5: 0.5 - 0.25 - 0.25.
  EXPECT_NEAR(c.Evaluate(2.0f), 0.0f, 1e-6f);
  // At s 0.25: 0.84375 + 0.140625 * -2 + (-0.046875) * 2.
  EXPECT_NEAR(c.Evaluate(1.5f), 0.46875f, 1e-6f);
  EXPECT_FLOAT_EQ(c.Evaluate(1.0f), 1.0f);

  AnimationCurve ease = AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
  // Both ends are flat, which leaves 3s^2 - 2s^3: at 0.25 that is 0.1875 - 0.03125 = 0.15625.
  EXPECT_FLOAT_EQ(ease.Evaluate(0.25f), 0.15625f);
  EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 0.5f);

  // An infinite tangent holds the value to the next key.
  const float inf = std::numeric_limits<float>::infinity();
  AnimationCurve step({Keyframe(0.0f, 1.0f, 0.0f, inf), Keyframe(1.0f, 5.0f)});
  EXPECT_FLOAT_EQ(step.Evaluate(0.99f), 1.0f);
  EXPECT_FLOAT_EQ(step.Evaluate(1.0f), 5.0f);
}

TEST(AnimationCurveTest, WeightedKeysBendTheSegment) {
  // Weights of a third are the plain Hermite segment.
  AnimationCurve plain({Keyframe(0.0f, 0.0f, 0.0f, 2.0f), Keyframe(1.0f, 1.0f, 0.0f, 0.0f)});
  AnimationCurve thirds({Keyframe(0.0f, 0.0f, 0.0f, 2.0f, 1.0f / 3.0f, 1.0f / 3.0f),
                         Keyframe(1.0f, 1.0f, 0.0f, 0.0f, 1.0f / 3.0f, 1.0f / 3.0f)});
  // Handles a third of the segment long make time run evenly along the Bezier curve, which is then
  // the same cubic as the Hermite form.
  for (float t : {0.1f, 0.25f, 0.5f, 0.8f}) EXPECT_NEAR(thirds.Evaluate(t), plain.Evaluate(t), 1e-5f);
  // Zero-length handles make a straight line whatever the tangents.
  AnimationCurve straight({Keyframe(0.0f, 0.0f, 5.0f, 5.0f, 0.0f, 0.0f),
                           Keyframe(1.0f, 1.0f, -5.0f, -5.0f, 0.0f, 0.0f)});
  // Both handles shrink onto their keys, so the tangents 5 and -5 have no effect, and on the line
  // from (0, 0) to (1, 1) the value equals the time.
  EXPECT_NEAR(straight.Evaluate(0.3f), 0.3f, 1e-5f);
  EXPECT_NEAR(straight.Evaluate(0.75f), 0.75f, 1e-5f);
}

TEST(AnimationCurveTest, WrapModesRepeatOrBounceOutsideTheKeys) {
  struct Case {
    WrapMode pre, post;
    float time, expected;
  };
  // The keys span 1 to 3, a period of 2, and the value equals the time, so each expected value is
  // the wrapped time. Loop at 3.5 is 0.5 past the end and lands on 1.5; PingPong turns back from 3
  // to 2.5. Before the keys, 0.5 loops to 2.5 but bounces to 1.5. Loop at 5 is a whole number of
  // periods and gives the first key.
  const Case cases[] = {
      {WrapMode::Clamp, WrapMode::Clamp, 4.0f, 3.0f},     {WrapMode::Clamp, WrapMode::Clamp, 0.0f, 1.0f},
      {WrapMode::Clamp, WrapMode::Loop, 3.5f, 1.5f},       {WrapMode::Clamp, WrapMode::Loop, 5.0f, 1.0f},
      {WrapMode::Clamp, WrapMode::PingPong, 3.5f, 2.5f},   {WrapMode::Clamp, WrapMode::PingPong, 4.5f, 1.5f},
      {WrapMode::Loop, WrapMode::Clamp, 0.5f, 2.5f},       {WrapMode::PingPong, WrapMode::Clamp, 0.5f, 1.5f},
      {WrapMode::ClampForever, WrapMode::Default, 9.0f, 3.0f},
  };
  // A line from (1, 1) to (3, 3).
  for (const Case& c : cases) {
    AnimationCurve curve = AnimationCurve::Linear(1.0f, 1.0f, 3.0f, 3.0f);
    curve.preWrapMode = c.pre;
    curve.postWrapMode = c.post;
    EXPECT_NEAR(curve.Evaluate(c.time), c.expected, 1e-5f)
        << AnimationCurve::WrapModeName(c.pre) << "/" << AnimationCurve::WrapModeName(c.post) << " at "
        << c.time;
  }
}

TEST(AnimationCurveTest, KeysStaySortedAndUnique) {
  AnimationCurve c({Keyframe(2.0f, 20.0f), Keyframe(0.0f, 0.0f), Keyframe(1.0f, 10.0f), Keyframe(1.0f, 11.0f)});
  ASSERT_EQ(c.length(), 3);
  EXPECT_FLOAT_EQ(c[0].time, 0.0f);
  EXPECT_FLOAT_EQ(c[1].value, 11.0f);  // the last of equal times stays
  // Unlike the constructor, where the later key wins, AddKey refuses a time already taken and
  // returns -1.
  EXPECT_EQ(c.AddKey(Keyframe(1.0f, 5.0f)), -1);
  EXPECT_EQ(c.AddKey(0.5f, 4.0f), 1);
  // Tangents of an added key follow its neighbours: (11 - 0) / (1 - 0).
  EXPECT_FLOAT_EQ(c[1].inTangent, 11.0f);
  // The result is the key's new index: moving 0.5 to 3 leaves times 0, 1, 2, 3, so the key is now
  // last.
  EXPECT_EQ(c.MoveKey(1, Keyframe(3.0f, 30.0f)), 3);
  EXPECT_FLOAT_EQ(c.lastTime(), 3.0f);
  EXPECT_EQ(c.MoveKey(0, Keyframe(2.0f, 1.0f)), 0);  // clashes with the key at 2: unchanged
  EXPECT_FLOAT_EQ(c[0].time, 0.0f);
  c.RemoveKey(0);
  EXPECT_FLOAT_EQ(c.firstTime(), 1.0f);

  LogCapture log;
  // Three keys remain, so 7 and -1 are both out of range, and each call adds one warning.
  c.RemoveKey(7);
  EXPECT_EQ(c.MoveKey(-1, Keyframe()), -1);
  EXPECT_EQ(log.Count(LogLevel::Warning), 2);
}

TEST(AnimationCurveTest, JsonRoundTripAndShortForms) {
  const float inf = std::numeric_limits<float>::infinity();
  // The keys cover an infinite tangent, for which JSON has no number, plain tangents, and weights.
  AnimationCurve c({Keyframe(0.0f, 1.0f, 0.0f, inf), Keyframe(0.5f, 2.0f, -1.5f, 0.25f),
                    Keyframe(1.0f, 0.0f, 0.0f, 0.0f, 0.2f, 0.6f)});
  c.preWrapMode = WrapMode::PingPong;
  c.postWrapMode = WrapMode::Loop;
  JSONNode json = c.ToJson();
  AnimationCurve back = AnimationCurve::FromJson(JSONNode::Parse(json.ToString()));
  EXPECT_EQ(back, c);

  LogCapture log;
  // A key may be [time, value], the same with both tangents, or an object; a wrap mode may be a
  // number or a name. The unreadable entry is skipped and the other three stay.
  AnimationCurve shortForm = AnimationCurve::FromJson(JSONNode::Parse(
      R"({"keys":[[0,0],[1,2,2,2],"bad",{"time":2,"value":4}],"postWrapMode":4,"preWrapMode":"loop"})"));
  ASSERT_EQ(shortForm.length(), 3);
  EXPECT_FLOAT_EQ(shortForm[1].outTangent, 2.0f);
  EXPECT_EQ(shortForm.postWrapMode, WrapMode::PingPong);
  EXPECT_EQ(shortForm.preWrapMode, WrapMode::Loop);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);  // the "bad" key

  // A bare array of keys is accepted too, and a default node gives an empty curve.
  EXPECT_EQ(AnimationCurve::FromJson(JSONNode::Parse("[[0,1],[1,3]]")).Evaluate(1.0f), 3.0f);
  EXPECT_EQ(AnimationCurve::FromJson(JSONNode()).length(), 0);
}
