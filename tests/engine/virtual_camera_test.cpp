/*
 * These tests run a small world with one output camera, one brain and one target, then step it by
 * whole frames and compare poses with values worked out by hand. Rigs compute their own state, the
 * brain picks the live one and writes its pose and lens to the output camera, and impulses are
 * added on that camera without touching the rig's state. Nothing moves until a frame runs, so the
 * tests set their inputs, call Frames and only then read a result. Target groups are the
 * exception: their centre is read directly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "engine/render/VirtualCamera.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Korvane::Testing::WorldTest;

namespace {

void ExpectNear(Vector3 a, Vector3 b, float tolerance, const char* why = "") {
  EXPECT_NEAR(a.x, b.x, tolerance) << why;
  EXPECT_NEAR(a.y, b.y, tolerance) << why;
  EXPECT_NEAR(a.z, b.z, tolerance) << why;
}

class VirtualCameraTest : public WorldTest {
 protected:
  // The base SetUp comes first, before world() is used. Camera and brain share one object, which
  // is why the tests read the brain's result from the camera's transform.
  void SetUp() override {
    WorldTest::SetUp();
    GameObject* out = world().CreateGameObject("Output");
    camera_ = out->AddComponent<Camera>();
    brain_ = out->AddComponent<VirtualCameraBrain>();
    target_ = world().CreateGameObject("Target")->transform();
  }
  // Damping is zeroed here so that a rig reaches its exact pose in one frame. Tests about damping
  // set their own values after this call and before the first frame.
  VirtualCamera* Rig(const char* name, VirtualCamera::BodyType body, int priority = 10) {
    GameObject* go = world().CreateGameObject(name);
    auto* v = go->AddComponent<VirtualCamera>();
    v->body = body;
    v->priority = priority;
    v->follow = target_;
    v->lookAt = target_;
    v->followDamping = {0, 0, 0};
    v->horizontalDamping = v->verticalDamping = 0;
    return v;
  }

  Camera* camera_ = nullptr;
  VirtualCameraBrain* brain_ = nullptr;
  Transform* target_ = nullptr;
};

TEST_F(VirtualCameraTest, TheBrainFollowsTheLiveRigLateWithItsLens) {
  VirtualCamera* low = Rig("Low", VirtualCamera::BodyType::Transposer, 5);
  VirtualCamera* high = Rig("High", VirtualCamera::BodyType::Transposer, 20);
  high->followOffset = {0, 2, -6};
  high->lens.fieldOfView = 35;
  target_->SetPosition({4, 0, 1});
  Frames(1);
  EXPECT_EQ(brain_->LiveCamera(), high);
  // Target (4, 0, 1) plus offset (0, 2, -6) gives (4, 2, -5). The view direction back to the
  // target is then (0, -2, 6), the vector normalized below.
  ExpectNear(camera_->transform()->position(), {4, 2, -5}, 1e-4f, "offset from the follow target");
  EXPECT_FLOAT_EQ(camera_->fieldOfView, 35);
  const Vector3 forward = camera_->transform()->rotation() * Vector3(0, 0, 1);
  ExpectNear(forward, Vector3(0, -2, 6).normalized(), 1e-3f, "looks at the target");

  high->gameObject()->SetActive(false);
  Frames(1);
  EXPECT_EQ(brain_->LiveCamera(), low) << "the next priority takes over";
  low->priority = 20;
  // Both rigs now have priority 20, so only the order of activation can decide.
  high->gameObject()->SetActive(true);
  Frames(1);
  EXPECT_EQ(brain_->LiveCamera(), high) << "a tie goes to the latest activated";
}

TEST_F(VirtualCameraTest, DampedFollowCatchesUpAndTheOrbitTurnsByItsIncrements) {
  VirtualCamera* rig = Rig("Orbit", VirtualCamera::BodyType::OrbitalTransposer);
  rig->followOffset = {0, 0, -10};
  rig->followDamping = {0.5f, 0.5f, 0.5f};
  Frames(1);
  ExpectNear(rig->state().position, {0, 0, -10}, 1e-4f, "a new rig starts undamped");

  target_->SetPosition({10, 0, 0});
  // One frame must cover some of the 10 units but less than half; an undamped rig would already be
  // at 10.
  Frames(1);
  EXPECT_GT(rig->state().position.x, 0.0f);
  EXPECT_LT(rig->state().position.x, 5.0f) << "damped";
  Frames(60);
  EXPECT_NEAR(rig->state().position.x, 10.0f, 0.01f) << "99% within the damping time, then the rest";

  // A quarter turn takes the offset (0, 0, -10) to (-10, 0, 0), and from the target at x = 10 that
  // is the origin.
  rig->headingAxisValue = 90;
  Frames(1);
  EXPECT_FLOAT_EQ(rig->heading, 90);
  EXPECT_EQ(rig->headingAxisValue, 0) << "an increment is read once";
  ExpectNear(rig->state().position, {0, 0, 0}, 0.02f, "the offset turned a quarter round");
  // Had the increment not been reset to 0, these frames would keep adding to the heading.
  Frames(5);
  EXPECT_FLOAT_EQ(rig->heading, 90);

  // A forced pose: the heading follows where the rig now stands.
  rig->ForceCameraPosition({10, 0, 10}, Quaternion::identity());
  // Seen from the target at (10, 0, 0) the rig stands at (0, 0, 10), which is the offset (0, 0,
  // -10) turned by half a circle.
  EXPECT_NEAR(rig->heading, 180, 1e-3f);
  Frames(1);
  ExpectNear(rig->state().position, {10, 0, 10}, 0.02f, "stays where it was put");
}

TEST_F(VirtualCameraTest, ComposerDampingTurnsGradually) {
  VirtualCamera* rig = Rig("Aim", VirtualCamera::BodyType::None);
  // With no body the rig stays where it is put, so only its aim can change between frames.
  rig->transform()->SetPosition({0, 0, -10});
  rig->horizontalDamping = 1;
  Frames(1);
  target_->SetPosition({10, 0, 0});
  Frames(1);
  const float yaw = rig->state().rotation.eulerAngles().y;
  EXPECT_GT(yaw, 0.5f);
  EXPECT_LT(yaw, 20.0f);
  // From (0, 0, -10) to (10, 0, 0) the direction is (10, 0, 10), a yaw of 45 degrees.
  Frames(120);
  EXPECT_NEAR(rig->state().rotation.eulerAngles().y, 45, 0.1f);
}

TEST_F(VirtualCameraTest, ImpulsesShakeAndFadeAndCanBeCleared) {
  VirtualCamera* rig = Rig("Rig", VirtualCamera::BodyType::Transposer);
  Frames(1);
  const Vector3 rest = camera_->transform()->position();
  auto* source = world().CreateGameObject("Source")->AddComponent<CameraImpulseSource>();
  source->defaultVelocity = {0, 1, 0};
  source->duration = 0.5f;
  source->GenerateImpulse();
  VirtualCameraSystem& system = VirtualCameraSystem::Of(world());
  EXPECT_EQ(system.ImpulseCount(), 1);
  Frames(1);
  EXPECT_GT(std::abs(camera_->transform()->position().y - rest.y), 1e-3f);
  ExpectNear(rig->state().position, rest, 1e-4f, "the rig itself does not shake");
  Frames(40);
  EXPECT_EQ(system.ImpulseCount(), 0) << "faded out";
  ExpectNear(camera_->transform()->position(), rest, 1e-4f);

  source->GenerateImpulseWithForce(3);
  source->GenerateImpulse({std::nanf(""), 0, 0});
  EXPECT_EQ(system.ImpulseCount(), 1) << "a non-finite velocity is refused";
  CameraImpulseSource::ClearAllImpulses(world());
  EXPECT_EQ(system.ImpulseCount(), 0);
}

TEST_F(VirtualCameraTest, TargetGroupsFollowTheirWeightedCentre) {
  GameObject* groupObject = world().CreateGameObject("Group");
  auto* group = groupObject->AddComponent<CameraTargetGroup>();
  Transform* a = world().CreateGameObject("A")->transform();
  Transform* b = world().CreateGameObject("B")->transform();
  a->SetPosition({0, 0, 0});
  b->SetPosition({8, 0, 0});
  group->AddMember(a, 1, 0);
  group->AddMember(b, 3, 0);
  ExpectNear(group->Center(), {6, 0, 0}, 1e-4f);
  // Adding a member again replaces its weight: a second entry for b would have left the centre at
  // (0·1 + 8·3) / 4 = 6.
  group->AddMember(b, 0, 0);
  ExpectNear(group->Center(), {0, 0, 0}, 1e-4f, "a weight of 0 counts for nothing");
  group->RemoveMember(a);
  groupObject->transform()->SetPosition({1, 2, 3});
  ExpectNear(group->Center(), {1, 2, 3}, 1e-4f, "nobody weighs: the group's own place");

  group->AddMember(a, 1, 0);
  group->AddMember(b, 1, 0);
  VirtualCamera* rig = Rig("Rig", VirtualCamera::BodyType::Transposer);
  rig->follow = groupObject->transform();
  rig->followOffset = {0, 0, -5};
  Frames(1);
  // Equal weights put the centre at x = 4. The rig follows that centre and not (1, 2, 3), where
  // the group object was placed.
  ExpectNear(rig->state().position, {4, 0, -5}, 1e-4f);
}

}  // namespace
