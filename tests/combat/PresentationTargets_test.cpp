// Target pies, the target mark and the navigation pie on their registered templates.
#include <gtest/gtest.h>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "combat/GamePlay/Scripts/Presentation/TargetIndicators.h"
#include "tests/combat/CharacterFixture.h"

using namespace CharacterTesting;

namespace {

// The indicators are created from their registered templates under one Ground transform and driven
// by hand-made track records instead of tracked targets. Each test changes an indicator through
// its public calls, steps frames where a tween has to run, and reads back the mesh, transform or
// label.
class TargetIndicatorTest : public CharacterTest {
 protected:
  void SetUp() override {
    CharacterTest::SetUp();
    ground_ = world().CreateGameObject("Ground")->transform();
  }
  // TrackInfo carries the squared distance, so 3 is stored as 9 and the pies have to take the root
  // themselves. The angle is in degrees.
  static PositioningSystem::TrackInfo Track(float distance, float angle) {
    PositioningSystem::TrackInfo t;
    t.distanceSqr = distance * distance;
    t.angle = angle;
    return t;
  }
  Engine::Transform* ground_ = nullptr;
};

TEST_F(TargetIndicatorTest, ThePieNarrowsAndGrowsOnceEachWayWithTheAttackPhase) {
  ASSERT_TRUE(TargetPie::GetPrefab()) << "resource 7";
  TargetPie* pie = TargetPie::CreateInstance(ground_);
  ASSERT_TRUE(pie && pie->fillMesh);
  EXPECT_EQ(pie->transform()->parent(), ground_);
  EXPECT_EQ(pie->meshStartAngle, 60);
  EXPECT_FALSE(pie->isOn.has_value());
  Engine::Transform* slice = pie->fillMesh->transform();

  pie->SwitchAttackPhase(true);
  EXPECT_EQ(pie->fillMesh->vertexColor, TargetPie::DangerColor);
  EXPECT_EQ(pie->fillMesh->angle, 15);
  // The slice is turned by half its own width: 15 / 2 = 7.5 here, and 60 / 2 = 30 once the attack
  // phase is off.
  EXPECT_NEAR(slice->localEulerAngles().y, 7.5f, 1e-3f);
  // The handle is kept because a repeated call that restarted the growth would leave a different
  // tweener in the field.
  const Engine::Tweener grow = pie->scaleTweener;
  Frames(30);
  pie->SwitchAttackPhase(true);
  EXPECT_TRUE(pie->scaleTweener == grow) << "the second call does nothing";
  Frames(60);
  EXPECT_NEAR(slice->localScale().x, 1.4f, 1e-3f);
  EXPECT_NEAR(slice->localScale().y, 1.0f, 1e-3f);

  // Off, then on again within a second: the shrink is stopped before the growth starts.
  pie->SwitchAttackPhase(false);
  EXPECT_EQ(pie->fillMesh->angle, 60);
  EXPECT_NEAR(slice->localEulerAngles().y, 30.0f, 1e-3f);
  const Engine::Tweener shrink = pie->scaleTweener;
  // 18 frames are 0.3 s at 60 a second, so the shrink is still under way when the phase flips.
  // Left running, it would write the same scale as the new growth.
  Frames(18);
  pie->SwitchAttackPhase(true);
  EXPECT_FALSE(shrink.IsActive());
  Frames(66);
  EXPECT_NEAR(slice->localScale().x, 1.4f, 1e-3f);
  pie->SwitchAttackPhase(false);
  Frames(66);
  EXPECT_NEAR(slice->localScale().x, 1.0f, 1e-3f);
}

TEST_F(TargetIndicatorTest, LockColoursAndTurning) {
  TargetPie* pie = TargetPie::CreateInstance(ground_);
  ASSERT_TRUE(pie);
  auto* renderer = pie->fillMesh->MeshRenderer();
  // Remembered before the first switch, since unlocking must bring back exactly this material.
  const Engine::MaterialPtr shared = renderer->sharedMaterial();
  pie->targetOn_Mat = std::make_shared<Engine::Material>();
  pie->SwitchLocked(true);
  EXPECT_EQ(pie->fillMesh->vertexColor, TargetPie::LockColor);
  EXPECT_EQ(renderer->sharedMaterial(), pie->targetOn_Mat);
  pie->SwitchLocked(false);
  EXPECT_EQ(pie->fillMesh->vertexColor, TargetPie::NormalColor);
  EXPECT_EQ(renderer->sharedMaterial(), shared);
  pie->UpdateColor(true);
  EXPECT_EQ(pie->fillMesh->vertexColor, TargetPie::LockColor);
  EXPECT_EQ(renderer->sharedMaterial(), shared) << "the colour alone";

  pie->OnPositionUpdate(Track(3, 90));
  EXPECT_NEAR(pie->transform()->eulerAngles().y, 90.0f, 1e-3f);
  pie->Hide();
  // The angle differs from the 90 set above, so an update that reached the hidden pie would show.
  pie->OnPositionUpdate(Track(3, -45));
  EXPECT_NEAR(pie->transform()->eulerAngles().y, 90.0f, 1e-3f) << "a hidden pie stays";
  pie->Show();
  EXPECT_TRUE(pie->gameObject()->activeSelf());
}

TEST_F(TargetIndicatorTest, TheMarkScalesToItsDiameterAndTheNavigationPieShowsWholeUnits) {
  auto* mark = RavikCommon::ResourcesController::Create<TargetMark>(RavikCommon::ResourceIdentifier::TargetMark,
                                                                    ground_, true);
  ASSERT_TRUE(mark && mark->scaleRoot);
  mark->Setup(2);
  EXPECT_EQ(mark->scaleRoot->localScale(), Engine::Vector3(2, 2, 2));

  MapNavigatePie* nav = MapNavigatePie::CreateInstance(ground_);
  ASSERT_TRUE(nav && nav->distanceLabel);
  struct Case {
    float distance;
    const char* shown;
  };
  // The label drops the fraction and does not round: 12.9 reads 12, where rounding would give 13.
  for (const Case& k : {Case{12.9f, "12"}, Case{0, "0"}, Case{0.99f, "0"}, Case{250.5f, "250"}}) {
    nav->OnPositionUpdate(Track(k.distance, 30));
    EXPECT_EQ(nav->distanceLabel->text, k.shown) << k.distance;
  }
  EXPECT_NEAR(nav->transform()->eulerAngles().y, 30.0f, 1e-3f);
  PositioningSystem::TrackInfo far = Track(0, 0);
  // Written straight into the squared field. Its root is about 1.7e19, far above the largest int
  // of 2147483647, so the label falls back to a dash instead of converting.
  far.distanceSqr = 3.0e38f;
  nav->OnPositionUpdate(far);
  EXPECT_EQ(nav->distanceLabel->text, "-") << "beyond the int range";
  nav->gameObject()->SetActive(false);
  // The label still holds the dash from the step before, so an update that got through would
  // replace it with 5.
  nav->OnPositionUpdate(Track(5, 0));
  EXPECT_EQ(nav->distanceLabel->text, "-") << "an inactive pie is left alone";
}

}  // namespace
