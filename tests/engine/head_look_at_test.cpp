/*
 * Checks how far HeadLookAt turns a head toward a target, by running frames and measuring the
 * head's heading on the ground. The fixture builds a body with a head child and a target at a
 * right angle to it, so the full turn is 90 degrees. The tests then vary amount, limit and target,
 * pose the head from outside, and set the amount both directly and through the class registry. The
 * heading depends on a base pose that the component must keep apart from its own turn.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/anim/Animator.h"
#include "engine/anim/HeadLookAt.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/MessageArg.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Korvane::Testing::WorldTest;

namespace {

class HeadLookAtTest : public WorldTest {
 protected:
  // The base SetUp has to run first, because world() is used right after it.
  void SetUp() override {
    WorldTest::SetUp();
    GameObject* body = world().CreateGameObject("Body");
    head_ = world().CreateGameObject("Head", body->transform())->transform();
    head_->SetLocalPosition({0, 1.6f, 0});
    target_ = world().CreateGameObject("Target")->transform();
    target_->SetPosition({5, 1.6f, 0});  // 90 degrees to the right of the head's facing (+z)
    // The component sits on the body and is pointed at the head, so the transform it turns belongs
    // to another object.
    look_ = body->AddComponent<HeadLookAt>();
    look_->head = head_;
  }
  // The head's heading on the ground, degrees from +z toward +x.
  float Heading() const {
    // Dropping y leaves the ground direction. Passing x before z makes +z read 0 and +x read 90;
    // the factor converts radians to degrees.
    const Vector3 f = head_->forward();
    return std::atan2(f.x, f.z) * 57.29578f;
  }
  // These point at objects created in the test's world and are not owned here.
  Transform* head_ = nullptr;
  Transform* target_ = nullptr;
  HeadLookAt* look_ = nullptr;
};

TEST_F(HeadLookAtTest, AmountBlendsTheTurnWithinTheLimit) {
  struct Case {
    float amount, maxAngle, heading;
    bool withTarget;
    const char* why;
  } cases[] = {
      {100, 120, 90, true, "full amount: faces the target"},
      {50, 120, 45, true, "half the amount, half the turn"},
      {0, 120, 0, true, "amount 0 keeps the pose"},
      {100, 30, 30, true, "the turn stops at the limit"},
      {100, 120, 0, false, "no target keeps the pose"},
  };
  // The cases share one head, so order adds coverage: amount 0 follows a heading of 45, and the
  // missing target follows 30, and both must return to 0 instead of keeping the last turn.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    look_->SetAmount(c.amount);
    look_->maxAngle = c.maxAngle;
    look_->SetTarget(c.withTarget ? target_ : nullptr);
    Frames(2);
    EXPECT_NEAR(Heading(), c.heading, 0.05f);
  }
}

TEST_F(HeadLookAtTest, DoesNotDriftAndTakesAnOutsidePoseAsItsBase) {
  look_->SetTarget(target_);
  // The limit is well below the 90 degrees needed, so the turn is clamped in each frame; adding it
  // up would carry the head past 20.
  look_->maxAngle = 20;
  Frames(30);
  EXPECT_NEAR(Heading(), 20, 0.05f) << "the same turn every frame, not an added one";
  // Something else poses the head (a clip): that pose is the new base.
  head_->SetLocalRotation(Quaternion::Euler(0, -40, 0));
  Frames(1);
  // From -40 the target is 130 degrees away, so the clamped turn adds 20 and gives -20.
  EXPECT_NEAR(Heading(), -20, 0.05f);
}

TEST_F(HeadLookAtTest, AmountIsKeptInRangeAlsoByMessage) {
  // Must come before the lookup, which finds the method by its registered name.
  RegisterAnimClasses();
  const MethodFn* set = ClassRegistry::FindMethod(*look_, "SetLookAmount");
  ASSERT_TRUE(set);
  const MessageArg off = 0.0f;
  (*set)(*look_, std::span<const MessageArg>(&off, 1));
  EXPECT_EQ(look_->amount, 0);
  // An integer this time, where the first call passed a float: the method takes both.
  const MessageArg on = 100;
  (*set)(*look_, std::span<const MessageArg>(&on, 1));
  EXPECT_EQ(look_->amount, 100);
  look_->SetAmount(150);
  EXPECT_EQ(look_->amount, 100);
  look_->SetAmount(-3);
  EXPECT_EQ(look_->amount, 0);
  // The amount is already 0, so ignoring NaN and turning it into 0 both pass; a stored NaN would
  // fail, since it equals nothing.
  look_->SetAmount(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(look_->amount, 0);
}

}  // namespace
