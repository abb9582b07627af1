/*
 * Checks the vector, interpolation and rectangle helpers of MathLib against values worked out by
 * hand. The calls are independent of each other; the sign test alone also looks at the error log.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "GeneralModule/Scripts/MathLib.h"
#include "engine/core/Log.h"

using Engine::Vector3;
using RavikCommon::MathLib;

namespace {

TEST(MathLib, AnglesAndDirections) {
  const Vector3 fwd(0, 0, 1), right(1, 0, 0), left(-1, 0, 0);
  // The third vector sets the sign: a target pointing along it gives -90, one pointing away gives
  // 90. The last argument turns negative angles into 0 to 360, so -90 becomes 270.
  EXPECT_NEAR(MathLib::AngleBetween(fwd, right, left, false), 90, 1e-3);
  EXPECT_NEAR(MathLib::AngleBetween(fwd, right, right, false), -90, 1e-3);
  EXPECT_NEAR(MathLib::AngleBetween(fwd, right, right, true), 270, 1e-3);
  EXPECT_NEAR(MathLib::AngleBetween(fwd, right, left, true), 90, 1e-3);
  EXPECT_EQ(MathLib::AngleBetween(Vector3::zero(), right, left, false), 0);
  EXPECT_NEAR(MathLib::AngleBetween(fwd, Vector3(0, 0, -3), left, false), 180, 1e-3);

  EXPECT_TRUE(MathLib::IsSameDirection({0, 0, 2}, {0.1f, 0, 5}));
  EXPECT_FALSE(MathLib::IsSameDirection({0, 0, 1}, {1, 0, 1}));
  EXPECT_FALSE(MathLib::IsSameDirection({0, 0, 1e-6f}, {0, 0, 1}));  // too short: zero

  // From 350 to 10 is 20 degrees upward, so halfway is 360, which is not wrapped back to 0.
  Vector3 r = MathLib::RotationLerp({0, 350, 10}, {0, 10, 350}, 0.5f);
  EXPECT_NEAR(r.y, 360, 1e-3);  // the short way over 360
  EXPECT_NEAR(r.z, 0, 1e-3);
  EXPECT_NEAR(MathLib::RotationLerp({0, 0, 0}, {0, 90, 0}, 2.0f).y, 90, 1e-3);  // progress clamped
  EXPECT_NEAR(MathLib::GetValueInSinCurve(0.5f, 180), 1.0f, 1e-5);
}

TEST(MathLib, SignsWriteToTheErrorLog) {
  Engine::LogCapture log;
  const struct {
    float a, b;
    bool same;
  } rows[] = {{1, 2, true}, {-1, -5, true}, {-1, 2, false}, {0, -3, true}, {4, 0, true}, {2, 2, true}};
  // Zero counts as having the same sign as either side.
  for (auto r : rows) EXPECT_EQ(MathLib::IsSameSign(r.a, r.b), r.same) << r.a << " " << r.b;
  EXPECT_EQ(log.Count(Engine::LogLevel::Error), 6);
}

TEST(MathLib, Interpolation) {
  EXPECT_FLOAT_EQ(MathLib::PercentBetween(5, -2, 12), 0.3f);
  struct {
    // The parameter runs from -1 to 1 and is clamped: 0.5 maps to (0.5+1)/2 = 0.75, giving 7.5.
    float t, expected;
  } sides[] = {{-2, 0}, {-1, 0}, {0, 5}, {1, 10}, {3, 10}, {0.5f, 7.5f}};
  for (auto r : sides) EXPECT_FLOAT_EQ(MathLib::WwoSideLerp(0, 10, r.t), r.expected) << r.t;
  // The step is 1/(n-1), so 5 values lie 0.25 apart; a count of 1 would divide by zero and gives
  // just 1.
  EXPECT_EQ(MathLib::SeparateOneInto(5), (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1}));
  EXPECT_EQ(MathLib::SeparateOneInto(2), (std::vector<float>{0, 1}));
  EXPECT_EQ(MathLib::SeparateOneInto(1), (std::vector<float>{1}));
  EXPECT_TRUE(MathLib::SeparateOneInto(0).empty());
  EXPECT_TRUE(MathLib::SeparateOneInto(-2).empty());
  EXPECT_FLOAT_EQ(MathLib::InverseLerp(10, 0, 2.5f), 0.25f);
  EXPECT_FLOAT_EQ(MathLib::InverseLerp(0, 10, 15), 1.5f);  // not clamped
  // The value 20 is reached at the midpoint: 0.25 is halfway from 0 to 20, and 0.75 is halfway
  // from 20 to 100.
  EXPECT_FLOAT_EQ(MathLib::TwoWayLerp(0, 100, 20, 0, 1, 0.25f), 10);
  EXPECT_FLOAT_EQ(MathLib::TwoWayLerp(0, 100, 20, 0, 1, 0.75f), 60);
  EXPECT_FLOAT_EQ(MathLib::TwoWayLerp(0, 100, 20, 0, 1, 2), 100);
}

TEST(MathLib, CentredRectanglesOverlap) {
  using Engine::Rect;
  // The first two numbers are the centre, so a width of 2 reaches 1 to each side.
  EXPECT_TRUE(MathLib::AABB(Rect(0, 0, 2, 2), Rect(1.5f, 0, 2, 2)));
  EXPECT_TRUE(MathLib::AABB(Rect(0, 0, 2, 2), Rect(2, 2, 2, 2)));  // touching corners
  EXPECT_FALSE(MathLib::AABB(Rect(0, 0, 2, 2), Rect(2.01f, 0, 2, 2)));
  EXPECT_FALSE(MathLib::AABB(Rect(0, 0, 2, 2), Rect(0, -3, 2, 2)));
}

}  // namespace
