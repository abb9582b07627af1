#include <gtest/gtest.h>

#include "engine/constraints/Constraints.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Korvane::Testing::WorldTest;

namespace {

class AimConstraintTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    bar_ = world().CreateGameObject("Bar")->transform();
    camera_ = world().CreateGameObject("Camera")->transform();
    camera_->SetPosition({0, 0, 10});
    aim_ = bar_->gameObject()->AddComponent<AimConstraint>();
    aim_->AddSource({camera_, 1.0f});
    aim_->constraintActive = true;
  }
  // Where the bar's aim axis points after a frame.
  Vector3 Aimed() {
    Frames(1);
    return bar_->rotation() * aim_->aimVector;
  }
  Transform* bar_ = nullptr;
  Transform* camera_ = nullptr;
  AimConstraint* aim_ = nullptr;
};

// The aim axis follows the camera, and a changed aim or up axis turns the bar anew (the local
// rotation kept between frames is made again from the new axes).
TEST_F(AimConstraintTest, AimAxisFollowsTheCameraAndChangedAxes) {
  struct Case {
    const char* what;
    Vector3 aimVector, upVector, cameraAt, forward;  // forward: the bar's +z after the frame
  } cases[] = {
      {"+z at a camera ahead", {0, 0, 1}, {0, 1, 0}, {0, 0, 10}, {0, 0, 1}},
      {"-z at the same camera: turned round", {0, 0, -1}, {0, 1, 0}, {0, 0, 10}, {0, 0, -1}},
      {"-z at a camera to the right", {0, 0, -1}, {0, 1, 0}, {10, 0, 0}, {-1, 0, 0}},
      {"+x at the camera to the right", {1, 0, 0}, {0, 1, 0}, {10, 0, 0}, {0, 0, 1}},
      {"+x with +z up: lying on its back", {1, 0, 0}, {0, 0, 1}, {10, 0, 0}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    aim_->aimVector = c.aimVector;
    aim_->upVector = c.upVector;
    camera_->SetPosition(c.cameraAt);
    const Vector3 aimed = Aimed();
    const Vector3 toCamera = c.cameraAt.normalized();
    EXPECT_NEAR(aimed.x, toCamera.x, 1e-5f);
    EXPECT_NEAR(aimed.y, toCamera.y, 1e-5f);
    EXPECT_NEAR(aimed.z, toCamera.z, 1e-5f);
    const Vector3 forward = bar_->rotation() * Vector3(0, 0, 1);
    EXPECT_NEAR(forward.x, c.forward.x, 1e-5f);
    EXPECT_NEAR(forward.y, c.forward.y, 1e-5f);
    EXPECT_NEAR(forward.z, c.forward.z, 1e-5f);
  }
}

}  // namespace
