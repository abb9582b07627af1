/*
 * Checks the engine's scalar, vector, quaternion, matrix, colour, bounds and random types against
 * values worked out by hand. Tests share no fixture: a test builds its inputs, calls the library
 * and compares, and where many inputs go through one rule they sit in a local table whose row
 * label or trace names the failing row. Floats are compared with a tolerance or within a few float
 * steps, rotations without regard to sign, and several types through their own operator. Tests of
 * refused input install a LogCapture before the bad call, so that both the fallback value and the
 * message can be checked. The shared random generator is process-wide state, so its test seeds it,
 * compares, and then resets it before relying on a fresh sequence.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <vector>

#include "engine/core/Log.h"
#include "engine/math/Math.h"

using namespace Engine;

namespace {

// Default tolerance, absolute and per component. Most vectors here have components of about 1 to
// 10, where neighbouring floats lie no more than 1e-6 apart, so this leaves room for a chain of
// sine, cosine and square root roundings.
constexpr float kTol = 1e-4f;

// Compares axis by axis, so the distance between the two points may reach about 1.7 times tol. The
// checks are non-fatal, which lets one failure report the other axes as well, and a NaN component
// fails because no comparison with it holds.
void ExpectNear(Vector3 actual, Vector3 expected, float tol = kTol) {
  EXPECT_NEAR(actual.x, expected.x, tol) << actual << " vs " << expected;
  EXPECT_NEAR(actual.y, expected.y, tol) << actual << " vs " << expected;
  EXPECT_NEAR(actual.z, expected.z, tol) << actual << " vs " << expected;
}

// Same rotation up to sign.
void ExpectSameRotation(Quaternion a, Quaternion b) {
  // A quaternion and its negation turn vectors alike, so the dot product of equal rotations is
  // near 1 or -1 and the absolute value folds the two together. For unit quaternions it is the
  // cosine of half the angle between them: 0.99999 lets through a difference of about half a
  // degree. Inputs must be of unit length, or the limit means something else.
  EXPECT_GT(std::fabs(Quaternion::Dot(a, b)), 0.99999f) << a << " vs " << b;
}

// ---------------------------------------------------------------------------
// Mathf

TEST(MathfTest, AngleAndWrapEdgeValues) {
  // The calls run while the table is being built, so the rows hold finished results and the loop
  // below merely compares them.
  struct Case {
    const char* what;
    // The rows pin conventions as well as sums. DeltaAngle lands in the half-open range above -180
    // up to 180, so 0 to -180 gives 180. LerpAngle does not wrap its result: 350 plus half of 20
    // is 360, not 0. SmoothStep at 0.25 is 0.25 * 0.25 * (3 - 0.5) = 0.15625.
    float actual, expected;
  } cases[] = {
      {"DeltaAngle 10->350", Mathf::DeltaAngle(10, 350), -20},
      {"DeltaAngle 350->10", Mathf::DeltaAngle(350, 10), 20},
      {"DeltaAngle 0->180", Mathf::DeltaAngle(0, 180), 180},
      {"DeltaAngle 0->-180", Mathf::DeltaAngle(0, -180), 180},
      {"DeltaAngle 0->540", Mathf::DeltaAngle(0, 540), 180},
      {"DeltaAngle 720->-30", Mathf::DeltaAngle(720, -30), -30},
      {"Repeat -1 in 3", Mathf::Repeat(-1, 3), 2},
      {"Repeat 3 in 3", Mathf::Repeat(3, 3), 0},
      {"Repeat 7.5 in 2.5", Mathf::Repeat(7.5f, 2.5f), 0},
      {"PingPong 3 in 2", Mathf::PingPong(3, 2), 1},
      {"PingPong 4 in 2", Mathf::PingPong(4, 2), 0},
      {"PingPong -1 in 2", Mathf::PingPong(-1, 2), 1},
      {"LerpAngle 350->10 half", Mathf::LerpAngle(350, 10, 0.5f), 360},
      {"LerpAngle t clamped", Mathf::LerpAngle(0, 90, 2), 90},
      {"MoveTowards reaches", Mathf::MoveTowards(0, 10, 20), 10},
      {"MoveTowards steps", Mathf::MoveTowards(0, 10, 3), 3},
      {"MoveTowards down", Mathf::MoveTowards(10, 0, 3), 7},
      {"MoveTowards negative moves away", Mathf::MoveTowards(0, 10, -1), -1},
      {"MoveTowardsAngle across 0", Mathf::MoveTowardsAngle(350, 10, 5), 355},
      {"MoveTowardsAngle arrives", Mathf::MoveTowardsAngle(350, 10, 30), 10},
      {"InverseLerp equal bounds", Mathf::InverseLerp(5, 5, 7), 0},
      {"InverseLerp clamped", Mathf::InverseLerp(0, 10, 20), 1},
      {"InverseLerp reversed", Mathf::InverseLerp(10, 0, 2.5f), 0.75f},
      {"Lerp clamped", Mathf::Lerp(0, 10, -1), 0},
      {"LerpUnclamped", Mathf::LerpUnclamped(0, 10, -1), -10},
      {"SmoothStep mid", Mathf::SmoothStep(0, 10, 0.5f), 5},
      {"SmoothStep quarter", Mathf::SmoothStep(0, 1, 0.25f), 0.15625f},
      {"Sign 0", Mathf::Sign(0), 1},
      {"Sign -0", Mathf::Sign(-0.0f), 1},
      {"Sign -2", Mathf::Sign(-2), -1},
      {"Round 2.5", Mathf::Round(2.5f), 2},
      {"Round 3.5", Mathf::Round(3.5f), 4},
      {"Round -2.5", Mathf::Round(-2.5f), -2},
      {"Round -2.6", Mathf::Round(-2.6f), -3},
      {"Round 0.49999997", Mathf::Round(0.49999997f), 0},
      {"Round 8388609", Mathf::Round(8388609.0f), 8388609},
  };
  // The comparison allows four float steps, so an expected 0 leaves practically no slack. The
  // Round rows need that strictness: rounding by adding 0.5 and taking the floor would turn
  // 0.49999997 into 1 and 8388609 into 8388610, because the sum itself is rounded in float.
  for (const Case& c : cases) EXPECT_FLOAT_EQ(c.actual, c.expected) << c.what;
}

// Conversions to int follow the same half-to-even rule as Round, and the power-of-two helpers are
// checked at zero, below zero and at the top of int.
TEST(MathfTest, IntegerConversionsAndPowersOfTwo) {
  // Ties go to the even neighbour: 0.5 to 0, 1.5 to 2 and -1.5 to -2. Rounding halves away from
  // zero would give 1 for this first one.
  EXPECT_EQ(Mathf::RoundToInt(0.5f), 0);
  EXPECT_EQ(Mathf::RoundToInt(1.5f), 2);
  EXPECT_EQ(Mathf::RoundToInt(-1.5f), -2);
  EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
  // The ceiling is a negative zero in float, which becomes a plain 0 as int.
  EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
  // Bad input saturates instead of being undefined.
  EXPECT_EQ(Mathf::FloorToInt(std::nanf("")), 0);
  // Limits have to be applied before the cast, since converting an out-of-range float to int is
  // undefined in C++. Float cannot hold INT_MAX either: the nearest value, 2147483648, is already
  // one too large.
  EXPECT_EQ(Mathf::RoundToInt(1e20f), INT_MAX);
  EXPECT_EQ(Mathf::CeilToInt(-Mathf::Infinity), INT_MIN);

  struct Case {
    // A value halfway between two powers goes up: 3 gives 4 and 6 gives 8, while 5 gives 4 and 17
    // gives 16. Zero and negative values give 0 for both, and INT_MAX stays at 1 << 30 because the
    // next power, 2 to the 31st, does not fit an int.
    int value, next, closest;
    bool isPower;
  } cases[] = {
      {0, 0, 0, false},   {1, 1, 1, true},    {2, 2, 2, true},    {3, 4, 4, false},
      {5, 8, 4, false},   {6, 8, 8, false},   {17, 32, 16, false}, {-4, 0, 0, false},
      {1 << 30, 1 << 30, 1 << 30, true},      {INT_MAX, 1 << 30, 1 << 30, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Mathf::NextPowerOfTwo(c.value), c.next) << c.value;
    EXPECT_EQ(Mathf::ClosestPowerOfTwo(c.value), c.closest) << c.value;
    EXPECT_EQ(Mathf::IsPowerOfTwo(c.value), c.isPower) << c.value;
  }
}

// Two tolerances work together: a millionth of the larger magnitude, and a tiny absolute floor for
// values around zero, where a relative limit shrinks to nothing.
TEST(MathfTest, ApproximatelyUsesRelativeAndDenormalTolerance) {
  EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
  // The difference of 1e-5 is ten times the relative limit at 1.
  EXPECT_FALSE(Mathf::Approximately(1.0f, 1.00001f));
  EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));  // relative: 1e-6 of 1e6 is 1
  EXPECT_FALSE(Mathf::Approximately(1e6f, 1e6f + 2.0f));
  // 1e-44 is stored as 7 of the smallest denormal steps of about 1.4e-45, just inside the floor of
  // 8.
  EXPECT_TRUE(Mathf::Approximately(0.0f, 1e-44f));       // below 8 denormal epsilons
  // The relative limit here is 1e-36 and the floor about 1e-44, so a difference of 1e-30 exceeds
  // both.
  EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-30f));
  EXPECT_FALSE(Mathf::Approximately(0.0f, std::nanf("")));
}

// SmoothDamp keeps its state in the velocity passed by reference. The same variable must be handed
// back on the next step, and set to zero before an unrelated movement begins.
TEST(MathfTest, SmoothDampArrivesWithoutOvershootAndHonoursMaxSpeed) {
  float velocity = 0.0f;
  float x = 0.0f;
  float previous = x;
  // 200 steps of 1/60 second are 3.3 seconds, about eleven times the smooth time of 0.3, so the
  // value has had ample time to settle.
  for (int i = 0; i < 200; ++i) {
    x = Mathf::SmoothDamp(x, 10.0f, velocity, 0.3f, Mathf::Infinity, 1.0f / 60.0f);
    // Checked after each step, not just at the end: a spring that swings past 10 and comes back
    // would still pass the final comparison.
    ASSERT_LE(x, 10.0f);
    ASSERT_GE(x, previous);
    previous = x;
  }
  EXPECT_NEAR(x, 10.0f, 1e-3f);

  // maxSpeed 1 over smoothTime 1: the target is pulled to at most 1 unit away.
  velocity = 0.0f;
  // From rest the first step stays below maxSpeed times the step length, 1 * 0.1 = 0.1, which is
  // the upper bound checked below.
  float limited = Mathf::SmoothDamp(0.0f, 100.0f, velocity, 1.0f, 1.0f, 0.1f);
  float free = 0.0f, freeVelocity = 0.0f;
  free = Mathf::SmoothDamp(0.0f, 100.0f, freeVelocity, 1.0f, Mathf::Infinity, 0.1f);
  EXPECT_GT(limited, 0.0f);
  EXPECT_LT(limited, 0.1f);
  // The capped call sees a target 1 unit away and the free one 100 units, so their steps should
  // differ by a factor of about 100. Asking for 50 leaves room for rounding.
  EXPECT_GT(free, limited * 50.0f);

  // A zero step at the target must not produce NaN.
  velocity = 0.0f;
  EXPECT_EQ(Mathf::SmoothDamp(5.0f, 5.0f, velocity, 0.2f, Mathf::Infinity, 0.0f), 5.0f);
  // The velocity is checked too, because a NaN left in it would spoil the next call even if this
  // result was right.
  EXPECT_EQ(velocity, 0.0f);

  // Angles take the short way round.
  velocity = 0.0f;
  // The short way from 350 to 10 is 20 degrees upwards through 360. Damping the plain numbers
  // would move down towards 10 instead, and a wrapped result would fail as well once it passed
  // 360.
  float a = Mathf::SmoothDampAngle(350.0f, 10.0f, velocity, 0.1f, Mathf::Infinity, 0.05f);
  EXPECT_GT(a, 350.0f);
}

// ---------------------------------------------------------------------------
// Vectors

TEST(VectorTest, AxesAndCrossFollowTheBattleSpace) {
  // Fixes the handedness: x is right, y up and z forward, a left-handed set. Swapping the
  // arguments flips the sign, as the next line shows, so callers that build axes from cross
  // products depend on this order.
  EXPECT_EQ(Vector3::Cross(Vector3::up(), Vector3::forward()), Vector3::right());
  EXPECT_EQ(Vector3::Cross(Vector3::forward(), Vector3::up()), Vector3::left());
  EXPECT_EQ(Vector3::Cross(Vector3::right(), Vector3::up()), Vector3::forward());
  // Positive signed angle about up turns forward towards right.
  EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::up()), 90);
  EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::forward(), Vector3::left(), Vector3::up()), -90);
  // Opposite vectors have a zero cross product, so there is no side to take the sign from. The
  // expected answer is 180, not -180.
  EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::forward(), Vector3::back(), Vector3::up()), 180);
  // In 2D the positive direction is counter-clockwise, from right to up, whereas a positive angle
  // about up in 3D is clockwise when seen from above.
  EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::right(), Vector2::up()), 90);
}

TEST(VectorTest, EqualityIsApproximateAndNormalizeHasAFloor) {
  // Equality forgives 5e-6 but not 1e-4. EXPECT_EQ on vectors elsewhere in these tests has the
  // same slack and does not prove identical bits.
  EXPECT_EQ(Vector3(1, 2, 3), Vector3(1, 2, 3.000005f));
  EXPECT_NE(Vector3(1, 2, 3), Vector3(1, 2, 3.0001f));
  EXPECT_EQ(Vector2(1, 2), Vector2(1.000001f, 2));
  // A vector this short counts as having no direction, and normalizing it gives zero instead of a
  // unit vector made of rounding noise.
  EXPECT_EQ(Vector3(1e-6f, 0, 0).normalized(), Vector3::zero());
  EXPECT_FLOAT_EQ(Vector3(0, 3, 4).normalized().magnitude(), 1.0f);
  Vector3 v(0, 0, 2);
  v.Normalize();
  EXPECT_EQ(v, Vector3::forward());
  EXPECT_EQ(Vector3Int(1, 2, 3), Vector3Int(1, 2, 3));
  EXPECT_NE(Vector3Int(1, 2, 3), Vector3Int(1, 2, 4));
}

TEST(VectorTest, GeometryHelpers) {
  EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::forward(), Vector3(1, 0, 1)), 45);
  // A zero vector has no direction, and dividing by its length would give NaN. The agreed result
  // is 0 degrees.
  EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::zero(), Vector3::forward()), 0);
  // For parallel vectors rounding can push the computed cosine just past 1, where the arc cosine
  // is NaN, so the result must be held to 0.
  EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::forward(), Vector3::forward() * 3), 0);
  // The target need not be of unit length: the dot product 8 over the squared length 4 is 2, and 2
  // * (0, 2, 0) is (0, 4, 0).
  ExpectNear(Vector3::Project(Vector3(3, 4, 5), Vector3(0, 2, 0)), Vector3(0, 4, 0));
  ExpectNear(Vector3::Project(Vector3(3, 4, 5), Vector3::zero()), Vector3::zero());
  ExpectNear(Vector3::ProjectOnPlane(Vector3(3, 4, 5), Vector3::up()), Vector3(3, 0, 5));
  // Reflection takes away twice the part along the normal: that part is -1, so y goes from -1 to 1
  // and x is kept.
  ExpectNear(Vector3::Reflect(Vector3(1, -1, 0), Vector3::up()), Vector3(1, 1, 0));
  ExpectNear(Vector3::ClampMagnitude(Vector3(0, 0, 10), 2), Vector3(0, 0, 2));
  ExpectNear(Vector3::ClampMagnitude(Vector3(0, 0, 1), 2), Vector3(0, 0, 1));
  ExpectNear(Vector3::MoveTowards(Vector3::zero(), Vector3(0, 0, 10), 4), Vector3(0, 0, 4));
  ExpectNear(Vector3::MoveTowards(Vector3::zero(), Vector3(0, 0, 10), 40), Vector3(0, 0, 10));
  // A t of 2 is clamped to 1 and lands on the end point, while the unclamped form on the next line
  // carries on to twice the distance.
  ExpectNear(Vector3::Lerp(Vector3::zero(), Vector3::one(), 2), Vector3::one());
  ExpectNear(Vector3::LerpUnclamped(Vector3::zero(), Vector3::one(), 2), Vector3(2, 2, 2));
  ExpectNear(Vector3::Scale(Vector3(1, 2, 3), Vector3(2, 3, 4)), Vector3(2, 6, 12));
  // The minimum is taken per component, so the result (1, 3, 3) is neither of the two inputs.
  ExpectNear(Vector3::Min(Vector3(1, 5, 3), Vector3(2, 3, 4)), Vector3(1, 3, 3));
  EXPECT_FLOAT_EQ(Vector3::Distance(Vector3(1, 0, 0), Vector3(4, 4, 0)), 5);
}

TEST(VectorTest, SlerpAndRotateTowardsTurnDirectionAndLength) {
  // Halfway between forward and 3 * right: 45 degrees, length 2.
  Vector3 half = Vector3::Slerp(Vector3::forward(), Vector3::right() * 3, 0.5f);
  // Length is interpolated apart from direction: halfway between 1 and 3 is 2. A straight line
  // between the end points would give about 1.58.
  EXPECT_NEAR(half.magnitude(), 2.0f, kTol);
  EXPECT_NEAR(Vector3::Angle(half, Vector3::forward()), 45.0f, 1e-3f);
  // Opposite vectors still turn (any perpendicular way) instead of passing through zero.
  Vector3 opposite = Vector3::Slerp(Vector3::forward(), Vector3::back(), 0.5f);
  EXPECT_NEAR(opposite.magnitude(), 1.0f, kTol);
  EXPECT_NEAR(Vector3::Angle(opposite, Vector3::forward()), 90.0f, 1e-3f);
  ExpectNear(Vector3::Slerp(Vector3::forward(), Vector3::right(), 1.5f), Vector3::right());

  // There are two separate limits, radians for the turn and units for the length. Of the 90
  // degrees 30 are allowed, and of the growth from 1 to 2 half a unit, hence 30 degrees and length
  // 1.5 below.
  Vector3 turned = Vector3::RotateTowards(Vector3::forward(), Vector3::right() * 2,
                                          30 * Mathf::Deg2Rad, 0.5f);
  EXPECT_NEAR(Vector3::Angle(turned, Vector3::forward()), 30.0f, 1e-3f);
  EXPECT_NEAR(turned.magnitude(), 1.5f, kTol);
  // Both limits exceed what is left, 10 radians against a quarter turn, so the result is the
  // target itself and does not swing past it.
  ExpectNear(Vector3::RotateTowards(Vector3::forward(), Vector3::right(), 10, 10), Vector3::right());
}

TEST(VectorTest, SmoothDampVectorStopsAtTarget) {
  Vector3 velocity;
  Vector3 pos;
  Vector3 target(3, 0, 4);
  for (int i = 0; i < 300; ++i) {
    pos = Vector3::SmoothDamp(pos, target, velocity, 0.2f, Mathf::Infinity, 1.0f / 60.0f);
    // The target (3, 0, 4) has length 5 and the movement starts at the origin, so a length above 5
    // means the point has run past it.
    ASSERT_LE(pos.magnitude(), 5.0f + 1e-5f);
  }
  ExpectNear(pos, target, 1e-3f);
  // maxSpeed caps the distance covered.
  velocity = Vector3::zero();
  Vector3 step = Vector3::SmoothDamp(Vector3::zero(), Vector3(0, 0, 100), velocity, 1.0f, 2.0f, 0.1f);
  // A speed of 2 over a step of 0.1 allows at most 0.2 units.
  EXPECT_LT(step.magnitude(), 0.2f);
}

TEST(VectorTest, TextAndBadInput) {
  EXPECT_EQ(Vector3(1, 2, 3).ToString(), "(1.00, 2.00, 3.00)");
  // 2.25 is exact in binary, so this is a real tie, and it is printed as 2.2, the even digit.
  EXPECT_EQ(Vector3(1, 2.25f, -3).ToString("F1"), "(1.0, 2.2, -3.0)");
  EXPECT_EQ(Vector2(0.5f, 1).ToString(), "(0.50, 1.00)");
  EXPECT_EQ(Vector3Int(1, -2, 3).ToString(), "(1, -2, 3)");

  // The capture must exist before the bad accesses below, since its messages are inspected at the
  // end of the test.
  LogCapture capture;
  Vector3 v(1, 2, 3);
  EXPECT_EQ(v[1], 2.0f);
  v[2] = 7;
  EXPECT_EQ(v.z, 7.0f);
  // An index out of range reads as 0 and is logged; it does not touch memory beyond z.
  EXPECT_EQ(v[3], 0.0f);
  v[-1] = 9;  // goes nowhere
  EXPECT_EQ(v, Vector3(1, 2, 7));
  // Integer division by zero is undefined in C++, so the operator has to catch it, return zero and
  // log.
  EXPECT_EQ(Vector3Int(4, 6, 8) / 0, Vector3Int::zero());
  EXPECT_EQ(Vector2Int(4, 6) / 2, Vector2Int(2, 3));
  EXPECT_TRUE(capture.Contains("Vector3 index 3"));
  EXPECT_TRUE(capture.Contains("divided by zero"));
}

// ---------------------------------------------------------------------------
// Quaternion

TEST(QuaternionTest, EulerTurnsTheAxesOfTheBattleSpace) {
  struct Case {
    // The combined rows tell the order of the turns apart. For (90, 90, 0) up is pitched to
    // forward and then yawed to right; with the yaw first, up would stay put and end at forward.
    Vector3 euler, input, expected;
  } cases[] = {
      {{0, 90, 0}, Vector3::forward(), Vector3::right()},
      {{0, -90, 0}, Vector3::forward(), Vector3::left()},
      {{0, 180, 0}, Vector3::forward(), Vector3::back()},
      {{90, 0, 0}, Vector3::forward(), Vector3::down()},   // positive x pitches the nose down
      {{-90, 0, 0}, Vector3::forward(), Vector3::up()},
      {{0, 0, 90}, Vector3::right(), Vector3::up()},
      {{0, 90, 0}, Vector3::up(), Vector3::up()},
      // Order: z first, then x, then y.
      {{90, 90, 0}, Vector3::up(), Vector3::right()},
      {{90, 0, 90}, Vector3::right(), Vector3::forward()},
      {{0, 90, 90}, Vector3::right(), Vector3::up()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.euler.ToString());
    ExpectNear(Quaternion::Euler(c.euler) * c.input, c.expected);
  }
  // In a product the rightmost factor acts first, so y * x * z spells out the order z, then x,
  // then y.
  ExpectSameRotation(Quaternion::Euler(10, 20, 30),
                     Quaternion::Euler(0, 20, 0) * Quaternion::Euler(10, 0, 0) * Quaternion::Euler(0, 0, 30));
  ExpectSameRotation(Quaternion::AngleAxis(90, Vector3::up()), Quaternion::Euler(0, 90, 0));
  EXPECT_EQ(Quaternion(), Quaternion::identity());
  // A default-constructed quaternion is the identity. If it held four zeros it would not leave the
  // vector as it is.
  ExpectNear(Quaternion() * Vector3(1, 2, 3), Vector3(1, 2, 3));
  ExpectSameRotation(Quaternion::AngleAxis(45, Vector3::zero()), Quaternion::identity());
}

TEST(QuaternionTest, EulerAnglesRoundTripIntoZeroTo360) {
  struct Case {
    // The expected angles may differ from the input while meaning the same rotation: a pitch of
    // 120 goes past straight down and equals a pitch of 60 with y and z both turned by 180.
    Vector3 in, expected;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}},
      {{10, 20, 30}, {10, 20, 30}},
      {{0, -90, 0}, {0, 270, 0}},
      {{-10, -20, -30}, {350, 340, 330}},
      {{0, 360, 0}, {0, 0, 0}},
      {{0, 450, 0}, {0, 90, 0}},
      {{120, 0, 0}, {60, 180, 180}},  // x beyond 90 is re-expressed
      {{45, 180, 270}, {45, 180, 270}},
      {{89, 10, 5}, {89, 10, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in.ToString());
    Vector3 e = Quaternion::Euler(c.in).eulerAngles();
    for (int i = 0; i < 3; ++i) {
      // Angles come back in the range from 0 up to but not including 360: -90 is reported as 270,
      // and 360 as 0.
      EXPECT_GE(e[i], 0.0f);
      EXPECT_LT(e[i], 360.0f);
      // Distance on the circle, so 359.9999 and 0 agree.
      EXPECT_NEAR(Mathf::DeltaAngle(e[i], c.expected[i]), 0.0f, 2e-3f) << e;
    }
    // Comparing the rebuilt rotation as well shows that the three angles belong together, not just
    // that they are plausible one by one.
    ExpectSameRotation(Quaternion::Euler(e), Quaternion::Euler(c.in));
  }
  // Looking straight down: y and z share one axis; the rotation must still survive.
  Quaternion gimbal = Quaternion::Euler(90, 30, 10);
  // With x at 90 only the difference of y and z counts: (90, 30, 10) and (90, 20, 0) are the same
  // rotation. So y and z are not compared here, just x and the rotation rebuilt from the three
  // angles.
  Vector3 e = gimbal.eulerAngles();
  EXPECT_NEAR(e.x, 90.0f, 1e-2f);
  ExpectSameRotation(Quaternion::Euler(e), gimbal);
}

TEST(QuaternionTest, LookRotation) {
  ExpectSameRotation(Quaternion::LookRotation(Vector3::right()), Quaternion::Euler(0, 90, 0));
  ExpectSameRotation(Quaternion::LookRotation(Vector3::forward()), Quaternion::identity());
  // The third direction points almost straight down, where the horizontal part that fixes the
  // right axis is just 0.01 long.
  const Vector3 dirs[] = {{1, 2, 3}, {-4, 0.5f, -1}, {0, -1, 0.01f}, {0.3f, 0, -5}};
  for (Vector3 d : dirs) {
    SCOPED_TRACE(d.ToString());
    Quaternion q = Quaternion::LookRotation(d);
    ExpectNear(q * Vector3::forward(), d.normalized());
    // Right stays level: no roll.
    EXPECT_NEAR((q * Vector3::right()).y, 0.0f, kTol);
    // An upside-down frame also has a level right axis, so the sign of up is needed to rule it
    // out.
    EXPECT_GT((q * Vector3::up()).y, 0.0f);
  }
  // Custom up: upside down.
  Quaternion flipped = Quaternion::LookRotation(Vector3::forward(), Vector3::down());
  ExpectNear(flipped * Vector3::up(), Vector3::down());
  // With forward kept and up turned over, right has to become left, or the three axes would form a
  // mirror image that no rotation can produce.
  ExpectNear(flipped * Vector3::right(), Vector3::left());
  // Forward parallel to up, and zero forward.
  Quaternion straightUp = Quaternion::LookRotation(Vector3::up());
  ExpectNear(straightUp * Vector3::forward(), Vector3::up());
  // Looking up is a negative pitch, and -90 is reported as 270.
  EXPECT_NEAR(straightUp.eulerAngles().x, 270.0f, 1e-3f);
  EXPECT_EQ(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity());
}

TEST(QuaternionTest, FromToInverseAndInterpolation) {
  // In the last two pairs the directions are opposite, so the cross product gives no axis and any
  // perpendicular one will do. Hence the loop checks where the first vector lands, not which
  // quaternion did it.
  const Vector3 pairs[][2] = {{{0, 0, 1}, {1, 0, 0}},
                              {{1, 2, 3}, {-3, 0.5f, 2}},
                              {{0, 0, 1}, {0, 0, -1}},
                              {{0, 1, 0}, {0, -2, 0}}};
  for (auto& p : pairs) {
    SCOPED_TRACE(p[0].ToString() + " -> " + p[1].ToString());
    ExpectNear(Quaternion::FromToRotation(p[0], p[1]) * p[0].normalized(), p[1].normalized());
  }

  Quaternion q = Quaternion::Euler(30, 60, 90);
  ExpectSameRotation(Quaternion::Inverse(q) * q, Quaternion::identity());
  ExpectNear(Quaternion::Inverse(q) * (q * Vector3(1, 2, 3)), Vector3(1, 2, 3));

  Quaternion yaw90 = Quaternion::Euler(0, 90, 0);
  ExpectSameRotation(Quaternion::Slerp(Quaternion::identity(), yaw90, 0.5f), Quaternion::Euler(0, 45, 0));
  // Slerp clamps t to 1 and stays at 90 degrees. SlerpUnclamped with t at 2 goes on to 180.
  ExpectSameRotation(Quaternion::Slerp(Quaternion::identity(), yaw90, 3.0f), yaw90);
  ExpectSameRotation(Quaternion::SlerpUnclamped(Quaternion::identity(), yaw90, 2.0f), Quaternion::Euler(0, 180, 0));
  // At the midpoint the straight blend and the arc agree once the result is normalized. Left as it
  // is, the blend would have length 0.924 and fail the dot product limit in ExpectSameRotation.
  ExpectSameRotation(Quaternion::Lerp(Quaternion::identity(), yaw90, 0.5f), Quaternion::Euler(0, 45, 0));
  // Lerp and Slerp take the short way even when handed the negated target.
  Quaternion negated(-yaw90.x, -yaw90.y, -yaw90.z, -yaw90.w);
  // Without flipping the sign first, the midpoint between the identity and the negated target
  // would be a yaw of -135 degrees instead of 45.
  ExpectSameRotation(Quaternion::Lerp(Quaternion::identity(), negated, 0.5f), Quaternion::Euler(0, 45, 0));
  ExpectSameRotation(Quaternion::Slerp(Quaternion::identity(), negated, 0.5f), Quaternion::Euler(0, 45, 0));
}

TEST(QuaternionTest, AngleAndRotateTowards) {
  Quaternion yaw90 = Quaternion::Euler(0, 90, 0);
  EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), yaw90), 90.0f, 1e-3f);
  Quaternion negated(-yaw90.x, -yaw90.y, -yaw90.z, -yaw90.w);
  // A dot product one float step below 1 would come out of the arc cosine as about 0.04 degrees,
  // so an exact zero requires nearly equal rotations to be treated as equal.
  EXPECT_FLOAT_EQ(Quaternion::Angle(yaw90, negated), 0.0f);
  EXPECT_FLOAT_EQ(Quaternion::Angle(yaw90, yaw90), 0.0f);

  Quaternion step = Quaternion::RotateTowards(Quaternion::identity(), yaw90, 30);
  ExpectSameRotation(step, Quaternion::Euler(0, 30, 0));
  // Stops at the target instead of overshooting.
  ExpectSameRotation(Quaternion::RotateTowards(Quaternion::identity(), yaw90, 500), yaw90);
  // The remaining angle is zero here, so a step fraction computed as 5 divided by that angle has
  // to be avoided.
  ExpectSameRotation(Quaternion::RotateTowards(yaw90, yaw90, 5), yaw90);

  float angle = 0;
  Vector3 axis;
  // The axis goes in with length 2 and is expected back with length 1.
  Quaternion::AngleAxis(70, Vector3(0, 2, 0)).ToAngleAxis(angle, axis);
  EXPECT_NEAR(angle, 70.0f, 1e-3f);
  ExpectNear(axis, Vector3::up());
}

// ---------------------------------------------------------------------------
// Matrix4x4

TEST(MatrixMathTest, TrsAppliesScaleThenRotationThenTranslation) {
  Vector3 pos(1, 2, 3);
  Quaternion rot = Quaternion::Euler(10, 70, -20);
  Vector3 scale(2, 0.5f, 3);
  Matrix4x4 m = Matrix4x4::TRS(pos, rot, scale);
  Vector3 p(0.3f, -1, 2);
  ExpectNear(m.MultiplyPoint3x4(p), pos + rot * Vector3::Scale(scale, p));
  ExpectNear(m.MultiplyPoint(p), pos + rot * Vector3::Scale(scale, p));
  // Directions ignore the translation, while scale and rotation still apply.
  ExpectNear(m.MultiplyVector(p), rot * Vector3::Scale(scale, p));

  // Storage: column-major, (row, col) access, translation in column 3.
  EXPECT_FLOAT_EQ(m(0, 3), 1);
  EXPECT_FLOAT_EQ(m(2, 3), 3);
  // Column-major storage puts an element at column * 4 + row, so index 13 is column 3, row 1: the
  // y of the translation.
  EXPECT_FLOAT_EQ(m[13], 2);
  EXPECT_EQ(Vector3(m.GetColumn(3)), pos);
  EXPECT_FLOAT_EQ(m.GetRow(1).w, 2);
  ExpectNear(m.GetPosition(), pos);
  ExpectNear(m.lossyScale(), scale);
  ExpectSameRotation(m.rotation(), rot);
  EXPECT_TRUE(m.ValidTRS());

  // Written left to right as translate, rotate, scale, but applied to a point from the right:
  // scale first and translation last.
  Matrix4x4 composed = Matrix4x4::Translate(pos) * Matrix4x4::Rotate(rot) * Matrix4x4::Scale(scale);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(composed[i], m[i], kTol) << i;
  // With w at 1 the translation column counts in full, and a matrix without perspective leaves w
  // at 1.
  Vector4 h = m * Vector4(p, 1.0f);
  ExpectNear(Vector3(h), m.MultiplyPoint3x4(p));
  EXPECT_FLOAT_EQ(h.w, 1.0f);
}

TEST(MatrixMathTest, InverseTransposeAndProjection) {
  Matrix4x4 m = Matrix4x4::TRS({5, -1, 2}, Quaternion::Euler(30, 45, 60), {1, 2, 4});
  Matrix4x4 product = m.inverse() * m;
  Matrix4x4 id = Matrix4x4::identity();
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(product[i], id[i], kTol) << i;
  ExpectNear(m.inverse().MultiplyPoint(m.MultiplyPoint({1, 2, 3})), {1, 2, 3});
  // A scale of 0 on y flattens space, so the determinant is 0 and nothing can undo it. The result
  // is the zero matrix, not infinities.
  EXPECT_EQ(Matrix4x4::Scale({1, 0, 1}).inverse(), Matrix4x4::zero());
  EXPECT_FLOAT_EQ(m.transpose()(1, 3), m(3, 1));
  EXPECT_TRUE(Matrix4x4::identity().isIdentity());
  EXPECT_FLOAT_EQ(Matrix4x4::Scale({2, 3, 4}).determinant(), 24.0f);

  // Mirrored scale keeps the mirror in x and a proper rotation.
  Matrix4x4 mirrored = Matrix4x4::TRS({}, Quaternion::Euler(0, 30, 0), {-2, 1, 1});
  // A matrix does not tell which axis was mirrored: mirroring x equals mirroring y plus a half
  // turn about z. Reporting the sign on x is a convention, and the rotation must be extracted to
  // match it.
  ExpectNear(mirrored.lossyScale(), {-2, 1, 1});
  ExpectSameRotation(mirrored.rotation(), Quaternion::Euler(0, 30, 0));

  // Perspective: MultiplyPoint divides by w, MultiplyPoint3x4 does not.
  Matrix4x4 proj = Matrix4x4::Perspective(90, 1, 1, 100);
  // A 90 degree view at distance 1 reaches 1 unit to the side and up, so this point is exactly the
  // corner of the near plane. The camera looks along negative z and the near plane maps to depth
  // -1, the far plane to 1.
  Vector3 nearCorner = proj.MultiplyPoint({1, 1, -1});
  ExpectNear(nearCorner, {1, 1, -1});
  Vector3 farCenter = proj.MultiplyPoint({0, 0, -100});
  EXPECT_NEAR(farCenter.z, 1.0f, kTol);
  // Before the division the far point has both z and w at about 100, so the undivided z is far
  // from the 1 seen above.
  EXPECT_GT(std::fabs(proj.MultiplyPoint3x4({0, 0, -100}).z), 50.0f);

  LogCapture capture;
  EXPECT_EQ(m.GetColumn(4), Vector4::zero());
  EXPECT_TRUE(capture.Contains("column index 4"));
}

// ---------------------------------------------------------------------------
// Colour, rectangles and boxes

TEST(ColorMathTest, ConversionsAndHsv) {
  Color32 c32 = Color(1.2f, -0.1f, 0.5f, 1.0f);
  EXPECT_EQ(c32, Color32(255, 0, 128, 255));  // clamped; 127.5 rounds to even
  Color back = Color32(255, 0, 51, 255);
  EXPECT_EQ(back, Color(1.0f, 0.0f, 0.2f, 1.0f));
  // The named yellow is not pure red plus green: its green is 235 of 255 and its blue 4 of 255.
  EXPECT_EQ(Color32(Color::yellow()), Color32(255, 235, 4, 255));
  EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 0.5f), Color(0.5f, 0.5f, 0.5f, 1.0f));
  // Scaling a colour scales its alpha along with the other channels.
  EXPECT_EQ(Color::red() * 0.5f, Color(0.5f, 0, 0, 0.5f));
  EXPECT_EQ(Color::red().ToString(), "RGBA(1.000, 0.000, 0.000, 1.000)");

  struct Case {
    Color rgb;
    // Hue is a fraction of the full circle. For (0.5, 0.25, 0.5) the value is the maximum 0.5, the
    // saturation (0.5 - 0.25) / 0.5 = 0.5, and the hue 300 of 360 degrees, 5/6. Gray has no hue,
    // and 0 is expected.
    float h, s, v;
  } cases[] = {{Color::red(), 0, 1, 1},
               {Color::green(), 1.0f / 3, 1, 1},
               {Color::blue(), 2.0f / 3, 1, 1},
               {Color(0.5f, 0.25f, 0.5f), 5.0f / 6, 0.5f, 0.5f},
               {Color::gray(), 0, 0, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rgb.ToString());
    float h, s, v;
    Color::RGBToHSV(c.rgb, h, s, v);
    EXPECT_NEAR(h, c.h, kTol);
    EXPECT_NEAR(s, c.s, kTol);
    EXPECT_NEAR(v, c.v, kTol);
    // Converts the table's numbers, not the ones just computed, so an error in one direction
    // cannot hide an error in the other.
    EXPECT_EQ(Color::HSVToRGB(c.h, c.s, c.v), c.rgb);
  }
  EXPECT_EQ(Color::HSVToRGB(1.0f, 1, 1), Color::red());  // hue wraps
}

TEST(BoundsMathTest, RectEdgesAndBoxQueries) {
  Rect r(0, 0, 10, 5);
  EXPECT_TRUE(r.Contains(Vector2(0, 0)));
  EXPECT_FALSE(r.Contains(Vector2(10, 2)));  // maximum edge excluded
  EXPECT_FALSE(Rect(10, 0, 5, 5).Overlaps(r));  // touching only
  EXPECT_TRUE(Rect(9.9f, 4.9f, 5, 5).Overlaps(r));
  // A negative size puts the minimum above the maximum, so the ordinary test accepts nothing. The
  // extra argument admits the area between the two edges.
  Rect inverted(10, 5, -10, -5);
  EXPECT_FALSE(inverted.Contains(Vector2(5, 2)));
  EXPECT_TRUE(inverted.Contains(Vector2(5, 2), true));
  EXPECT_EQ(Rect::MinMaxRect(1, 2, 4, 6), Rect(1, 2, 3, 4));
  EXPECT_EQ(r.center(), Vector2(5, 2.5f));
  Rect moved = r;
  // Moving the left edge keeps the right one at 10, so the width shrinks from 10 to 8.
  moved.SetXMin(2);
  EXPECT_EQ(moved, Rect(2, 0, 8, 5));

  Bounds b(Vector3(0, 1, 0), Vector3(2, 2, 2));  // the constructor takes the full size
  EXPECT_EQ(b.extents, Vector3::one());
  EXPECT_EQ(b.min(), Vector3(-1, 0, -1));
  EXPECT_TRUE(b.Contains(Vector3(1, 2, 1)));  // faces are inside
  EXPECT_FALSE(b.Contains(Vector3(1.01f, 2, 1)));
  EXPECT_TRUE(b.Intersects(Bounds(Vector3(2, 1, 0), Vector3(2, 2, 2))));  // touching faces
  EXPECT_FALSE(b.Intersects(Bounds(Vector3(2.1f, 1, 0), Vector3(2, 2, 2))));
  // Each axis is clamped on its own: 5 to 1, 0.5 stays, -3 to -1.
  EXPECT_EQ(b.ClosestPoint(Vector3(5, 0.5f, -3)), Vector3(1, 0.5f, -1));
  EXPECT_EQ(b.ClosestPoint(Vector3(0.5f, 0.5f, 0.5f)), Vector3(0.5f, 0.5f, 0.5f));
  b.Encapsulate(Vector3(3, -1, 0));
  EXPECT_EQ(b.min(), Vector3(-1, -1, -1));
  EXPECT_EQ(b.max(), Vector3(3, 2, 1));
  // The amount is added to the full size, not to each side: (4, 3, 2) becomes (6, 5, 4).
  b.Expand(2);
  EXPECT_EQ(b.size(), Vector3(6, 5, 4));

  Bounds box(Vector3::zero(), Vector3(2, 2, 2));
  float d = -1;
  EXPECT_TRUE(box.IntersectRay(Ray(Vector3(0, 0, -5), Vector3::forward()), d));
  EXPECT_NEAR(d, 4.0f, kTol);
  // A ray that starts inside the box hits at distance 0, not at the face where it leaves.
  EXPECT_TRUE(box.IntersectRay(Ray(Vector3::zero(), Vector3::up()), d));
  EXPECT_FLOAT_EQ(d, 0.0f);
  // The line through this ray does cross the box, but behind the origin, and that is no hit.
  EXPECT_FALSE(box.IntersectRay(Ray(Vector3(0, 0, -5), Vector3::back()), d));
  EXPECT_FALSE(box.IntersectRay(Ray(Vector3(0, 3, -5), Vector3::forward()), d));

  Plane ground(Vector3::up(), Vector3(0, 1, 0));
  EXPECT_TRUE(ground.Raycast(Ray(Vector3(0, 5, 0), Vector3::down()), d));
  EXPECT_NEAR(d, 4.0f, kTol);
  // The ray runs parallel to the plane, so there is no crossing point.
  EXPECT_FALSE(ground.Raycast(Ray(Vector3(0, 5, 0), Vector3::forward()), d));
}

// ---------------------------------------------------------------------------
// Random

// A state whose next draw returns exactly `bits` (xorshift128 with s0 = 0).
RandomSource::State StateYielding(std::uint32_t bits) {
  // With s0 at 0 the next output is s3 ^ (s3 >> 19). Setting s3 to bits ^ (bits >> 19) makes the
  // two shifted terms cancel, as a shift by 38 leaves nothing of 32 bits. The ones in the middle
  // keep the state from being all zero, where xorshift would stay stuck.
  return {0u, 1u, 1u, bits ^ (bits >> 19)};
}

TEST(RandomTest, IntTopIsExcludedAndFloatTopIncluded) {
  RandomSource rng(7);
  rng.SetState(StateYielding(0xFFFFFFFFu));
  // The largest draw must still fall below the top. 4294967295 is divisible by 3, so taking a
  // remainder would give 0; the expected 2 needs the draw to be scaled over the range.
  EXPECT_EQ(rng.Range(0, 3), 2);
  rng.SetState(StateYielding(0xFFFFFFFFu));
  EXPECT_EQ(rng.Range(-5, -4), -5);
  rng.SetState(StateYielding(0x007FFFFFu));
  // A draw of 23 set bits stands for the upper end of a float range, and the maximum itself is
  // returned.
  EXPECT_EQ(rng.Range(2.0f, 4.0f), 4.0f);
  rng.SetState(StateYielding(0x007FFFFFu));
  // 0.1 and 0.7 have no exact float form, so minimum plus width could miss the end by a step. The
  // comparison is exact for that reason.
  EXPECT_EQ(rng.Range(0.1f, 0.7f), 0.7f);
  rng.SetState(StateYielding(0u));
  EXPECT_EQ(rng.Range(0.1f, 0.7f), 0.1f);
  rng.SetState(StateYielding(0u));
  EXPECT_EQ(rng.Range(10, 20), 10);

  // Empty and reversed integer ranges give the minimum without drawing.
  RandomSource before = rng;
  EXPECT_EQ(rng.Range(5, 5), 5);
  EXPECT_EQ(rng.Range(5, 2), 5);
  // An unchanged state shows that no number was drawn, so an empty range does not shift the values
  // that later calls get.
  EXPECT_EQ(rng.state(), before.state());

  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    int v = rng.Range(-2, 3);
    ASSERT_GE(v, -2);
    ASSERT_LT(v, 3);
    seen.insert(v);
    float f = rng.Range(-1.0f, 1.0f);
    ASSERT_GE(f, -1.0f);
    ASSERT_LE(f, 1.0f);
    // The width of this range is 2 to the 32nd minus 1, which overflows int, so it must be
    // computed in an unsigned or wider type.
    int wide = rng.Range(INT_MIN, INT_MAX);
    ASSERT_LT(wide, INT_MAX);
  }
  EXPECT_EQ(seen.size(), 5u);
}

TEST(RandomTest, SameSeedSameSequenceOnEveryCompiler) {
  RandomSource a(12345), b(12345), other(54321);
  std::vector<int> seqA, seqB, seqOther;
  for (int i = 0; i < 8; ++i) {
    seqA.push_back(a.Range(0, 100));
    seqB.push_back(b.Range(0, 100));
    seqOther.push_back(other.Range(0, 100));
  }
  EXPECT_EQ(seqA, seqB);
  EXPECT_NE(seqA, seqOther);
  // Pinned values: any change of generator or mapping shows here.
  EXPECT_EQ(seqA, (std::vector<int>{16, 85, 12, 32, 13, 37, 37, 60}));
  RandomSource c(12345);
  // Ties the raw output to the mapping: 692788716 * 100 divided by 2 to the 32nd is 16.13, the 16
  // at the head of the pinned list.
  EXPECT_EQ(c.NextUInt(), 692788716u);

  // The shared generator follows the same rules and Reset restores a fresh process state.
  Random::InitState(12345);
  std::vector<int> shared;
  for (int i = 0; i < 8; ++i) shared.push_back(Random::Range(0, 100));
  EXPECT_EQ(shared, seqA);
  Random::Reset();
  RandomSource fresh;
  // After Reset the shared generator must match a default-constructed source, so earlier seeding
  // does not carry over.
  EXPECT_EQ(Random::value(), fresh.value());
  // Taken before the draw, so that putting it back replays that same draw.
  RandomSource::State saved = Random::state();
  float next = Random::value();
  Random::SetState(saved);
  EXPECT_EQ(Random::value(), next);
}

TEST(RandomTest, GeometricDrawsStayInShape) {
  // The fixed seed makes the draws repeat from run to run, so these checks cannot fail by chance.
  RandomSource rng(99);
  for (int i = 0; i < 500; ++i) {
    ASSERT_LE(rng.insideUnitCircle().magnitude(), 1.0f + 1e-6f);
    ASSERT_LE(rng.insideUnitSphere().magnitude(), 1.0f + 1e-6f);
    ASSERT_NEAR(rng.onUnitSphere().magnitude(), 1.0f, 1e-5f);
    Quaternion q = rng.rotation();
    ASSERT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
    // Hue is free while saturation and value are both fixed at 1, so the brightest channel must be
    // 1 whatever the hue.
    Color c = rng.ColorHSV(0, 1, 1, 1, 1, 1);
    ASSERT_NEAR(c.maxColorComponent(), 1.0f, 1e-5f);
  }
  // Points cover the whole circle, not one quadrant.
  int quadrants[4] = {};
  for (int i = 0; i < 400; ++i) {
    Vector2 p = rng.insideUnitCircle();
    // Builds an index from 0 to 3: the sign of x gives the low bit and the sign of y the high one.
    quadrants[(p.x >= 0 ? 1 : 0) + (p.y >= 0 ? 2 : 0)]++;
  }
  // An even spread puts about 100 of the 400 points in each quadrant, so 50 leaves a wide margin.
  for (int q : quadrants) EXPECT_GT(q, 50);
}

}  // namespace
