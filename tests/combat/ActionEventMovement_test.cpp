// Movement action events on the shipped rigs: Kaede's swift dash (homing lunge, back and side
// steps) and charge slash (charged lunge), Rowan's frost step (slide beside the target, then a
// hop) and glacier guard (blink behind the target).
#include <gtest/gtest.h>

#include <memory>

#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_Movement.h"
#include "combat/GamePlay/Scripts/Movement/MovementModuleBase.h"
#include "tests/combat/ActionEventFamiliesFixture.h"

namespace {

using namespace ActionEventFamilies;

constexpr int kSwiftDash = 11101;
constexpr int kChargeSlash = 11102;

TEST_F(ActionEventFamiliesTest, SideStepResetEarlyOrCompleteAndItsTurnSettings) {
  CharacterBase* husk = HuskInFront(kaede_, 4);
  ASSERT_TRUE(husk);
  kaede_->AimSpecifyTarget(husk);
  auto* step = EventAt<ActionEvent_Movement>(kaede_, "Kaede_SwiftDash/SideStepRight");
  ASSERT_TRUE(step && step->movement);
  EXPECT_EQ(step->character.get(), kaede_) << "bound through the swipe dispatcher";
  EXPECT_FALSE(step->movement->standalone) << "the module reports, the event moves";
  std::vector<std::string> heard;
  Hear(step->OnMovementComplete, heard, "complete");
  Hear(step->OnMovementReset, heard, "reset");

  // Reset before the end: the reset list alone, the look-at and turn rate given back.
  step->RunAction();
  EXPECT_TRUE(kaede_->currentControlCondition.forceMoveLookAtTarget);
  ASSERT_TRUE(kaede_->characterData->moveMaxAngleDeltaOverride);
  EXPECT_FLOAT_EQ(*kaede_->characterData->moveMaxAngleDeltaOverride, 1080);
  Frames(5);
  step->ResetAction();
  EXPECT_EQ(heard, std::vector<std::string>{"reset"});
  EXPECT_FALSE(kaede_->currentControlCondition.forceMoveLookAtTarget) << "released";
  EXPECT_FALSE(kaede_->characterData->moveMaxAngleDeltaOverride);
  EXPECT_FALSE(step->movement->isRunning);

  // To the end: complete, then reset; Kaede went 2 to her right while still facing the Husk.
  heard.clear();
  kaede_->ForceLookAtTarget();
  const Engine::Vector3 from = kaede_->transform()->position();
  const Engine::Vector3 right = kaede_->transform()->right();
  step->RunAction();
  ASSERT_TRUE(FramesUntil([&] { return !heard.empty(); }, 60));
  EXPECT_EQ(heard, (std::vector<std::string>{"complete", "reset"}));
  EXPECT_FALSE(kaede_->currentControlCondition.forceMoveLookAtTarget);
  const Engine::Vector3 moved = Flat(kaede_->transform()->position() - from);
  EXPECT_NEAR(moved.magnitude(), 2.0f, 0.25f);
  EXPECT_GT(Engine::Vector3::Dot(moved.normalized(), right), 0.8f);
  const Engine::Vector3 toHusk = Flat(husk->transform()->position() - kaede_->transform()->position()).normalized();
  EXPECT_GT(Engine::Vector3::Dot(kaede_->transform()->forward(), toHusk), 0.95f) << "kept turned to the target";

  // The skill's reset reaches it too.
  heard.clear();
  step->RunAction();
  Control(kaede_, kSwiftDash)->ForceStopSkill();
  EXPECT_EQ(heard, std::vector<std::string>{"reset"});

  // Through the skill: a swipe starts the dash, a second one to the left side-steps left.
  SkillControl* dash = Control(kaede_, kSwiftDash);
  auto* left = EventAt<ActionEvent_Movement>(kaede_, "Kaede_SwiftDash/SideStepLeft");
  ASSERT_TRUE(dash && left);
  dash->attackCD = 0;
  dash->Swipe(0);
  ASSERT_TRUE(dash->skillOn);
  Frames(1);
  EXPECT_FALSE(left->movement->isRunning);
  dash->Swipe(270);
  EXPECT_TRUE(left->movement->isRunning);
  EXPECT_FALSE(step->movement->isRunning);
}

TEST_F(ActionEventFamiliesTest, ChargedLungeScalesWithTheHold) {
  auto* lunge = EventAt<ActionEvent_ChargeMovement>(kaede_, "Kaede_ChargeSlash/Lunge");
  BaseSkill* module = Module(kaede_, kChargeSlash);
  ASSERT_TRUE(lunge && module);
  const struct {
    float hold, multiplier;
  } cases[] = {{0, 1}, {1, 1.5f}, {2, 2}, {3, 2}, {-1, 1}};
  for (const auto& c : cases) {
    module->runtimeInfo.holdTime = c.hold;
    lunge->OnCharge();
    EXPECT_FLOAT_EQ(lunge->chargeMultiplier, c.multiplier) << c.hold;
  }
  lunge->maxChargeTime = 0;
  module->runtimeInfo.holdTime = 0.1f;
  lunge->OnCharge();
  EXPECT_FLOAT_EQ(lunge->chargeMultiplier, 2) << "no charge time: any hold is full";
  lunge->maxChargeTime = 2;

  // A full charge carries the 2-unit curve twice as far; the multiplier stays until the next charge.
  module->runtimeInfo.holdTime = 2;
  lunge->OnCharge();
  const Engine::Vector3 from = kaede_->transform()->position();
  const Engine::Vector3 forward = kaede_->transform()->forward();
  lunge->RunAction();
  ASSERT_TRUE(FramesUntil([&] { return !lunge->movement->isRunning; }, 60));
  const Engine::Vector3 moved = Flat(kaede_->transform()->position() - from);
  EXPECT_NEAR(moved.magnitude(), 4.0f, 0.3f);
  EXPECT_GT(Engine::Vector3::Dot(moved.normalized(), forward), 0.99f);
  EXPECT_FLOAT_EQ(lunge->chargeMultiplier, 2);

  // Not bound to a skill: the module runs, the character stays.
  auto* loose = Make<ActionEvent_ChargeMovement>("Loose", kaede_, -1);
  loose->movement = loose->gameObject()->AddComponent<CurveMovement>();
  loose->movement->standalone = false;
  loose->movement->lifeTime = 0.2f;
  const Engine::Vector3 at = kaede_->transform()->position();
  loose->RunAction();
  Frames(20);
  EXPECT_LT((kaede_->transform()->position() - at).magnitude(), 0.01f);
}

TEST_F(ActionEventFamiliesTest, HomingLungeAimsAtTheCentreRootAndReAims) {
  CharacterBase* husk = HuskInFront(kaede_, 6);
  CharacterBase* other = system_->CreateEnemy(1011, false);
  ASSERT_TRUE(husk && other);
  HoldStill(other);
  other->WarpTo(kaede_->transform()->position() - kaede_->transform()->forward() * 6);
  kaede_->AimSpecifyTarget(husk);
  auto* lunge = EventAt<ActionEvent_TraceTargetMovement>(kaede_, "Kaede_SwiftDash/Lunge");
  auto* reAim = EventAt<ActionEvent_UpdateAimmingTraceTarget>(kaede_, "Kaede_SwiftDash/ReAim");
  ASSERT_TRUE(lunge && reAim);

  lunge->RunAction();
  ASSERT_TRUE(lunge->movement->traceTarget);
  EXPECT_EQ(lunge->movement->traceTarget.get(), husk->CenterRoot());
  EXPECT_NE(lunge->movement->traceTarget.get(), husk->transform()) << "not its feet";
  EXPECT_EQ(lunge->movement->referenceTransform.get(), kaede_->transform());

  // The re-aim follows the current aim target; without one the homing target stays.
  kaede_->AimSpecifyTarget(other);
  reAim->RunAction();
  EXPECT_EQ(lunge->movement->traceTarget.get(), other->transform());
  kaede_->AimSpecifyTarget(nullptr);
  reAim->RunAction();
  EXPECT_EQ(lunge->movement->traceTarget.get(), other->transform());
  kaede_->AimSpecifyTarget(husk);
  reAim->RunAction();

  std::vector<std::string> heard;
  Hear(lunge->OnMovementComplete, heard, "complete");
  const float start = Flat(husk->transform()->position() - kaede_->transform()->position()).magnitude();
  ASSERT_TRUE(FramesUntil([&] { return !heard.empty(); }, 60));
  const float end = Flat(husk->transform()->position() - kaede_->transform()->position()).magnitude();
  EXPECT_LT(end, start - 2) << "ran at the Husk";

  // A homing module aimed at a point and then at the Husk drops its dummy; gone, it leaves the Husk.
  lunge->movement->SetTarget(Engine::Vector3(1, 0, 1));
  Engine::Ref<Engine::Transform> dummy = lunge->movement->traceTarget;
  const Engine::Ref<Engine::Transform> centre(husk->CenterRoot());
  ASSERT_NE(centre.get(), husk->transform());
  lunge->movement->SetTarget(centre.get());
  Frames(1);
  EXPECT_FALSE(dummy);
  Engine::Destroy(lunge->movement->gameObject());
  Frames(1);
  EXPECT_TRUE(centre);
}

TEST_F(ActionEventFamiliesTest, RowansSlideHopAndBlinkBesideTheTarget) {
  CharacterBase* husk = HuskInFront(kaede_, 5);
  ASSERT_TRUE(husk);
  // Rowan on stage, aiming at the Husk.
  system_->ChangePlayerCharacter(rowan_->instanceID);
  ASSERT_TRUE(FramesUntil([&] { return system_->character.get() == rowan_; }, 240));
  Frames(100);
  rowan_->AimSpecifyTarget(husk);

  auto* slide = EventAt<ActionEvent_TargetRelativePositionMovement>(rowan_, "Rowan_FrostStep/Slide");
  auto* hop = EventAt<ActionEvent_GenericMovementModule>(rowan_, "Rowan_FrostStep/Hop");
  ASSERT_TRUE(slide && hop);
  EXPECT_EQ(hop->character.get(), rowan_) << "bound through the slide's completion list";
  slide->RunAction();
  EXPECT_EQ(slide->movement->target.get(), husk->transform());
  EXPECT_EQ(slide->movement->referenceTransform.get(), rowan_->JumpRoot());
  EXPECT_TRUE(rowan_->currentControlCondition.forceMoveLookAtTarget);
  ASSERT_TRUE(FramesUntil([&] { return hop->movement->isRunning; }, 60)) << "the hop follows the slide";
  EXPECT_FALSE(rowan_->currentControlCondition.forceMoveLookAtTarget);

  // The blink warps 1.5 behind the Husk at once; without a target it stays.
  auto* blink = EventAt<ActionEvent_WarpToTargetRelativePosition>(rowan_, "Rowan_GlacierGuard/Blink");
  ASSERT_TRUE(blink);
  Frames(30);
  blink->RunAction();
  const Engine::Vector3 behind = husk->transform()->position() - husk->transform()->forward() * 1.5f;
  EXPECT_LT(Flat(rowan_->transform()->position() - behind).magnitude(), 0.1f);
  rowan_->AimSpecifyTarget(nullptr);
  const Engine::Vector3 at = rowan_->transform()->position();
  blink->RunAction();
  EXPECT_LT((rowan_->transform()->position() - at).magnitude(), 0.01f);
}

TEST_F(ActionEventFamiliesTest, MovementEventsWithoutAModuleOrCharacter) {
  Engine::LogCapture log;
  auto* bare = Make<ActionEvent_Movement>("Bare", kaede_, -1);
  std::vector<std::string> heard;
  Hear(bare->OnMovementComplete, heard, "complete");
  bare->RunAction();
  EXPECT_TRUE(log.Contains("no movement module"));
  EXPECT_TRUE(heard.empty());
  auto* warp = Make<ActionEvent_WarpToTargetRelativePosition>("Warp", kaede_, -1);
  auto* reAim = Make<ActionEvent_UpdateAimmingTraceTarget>("ReAim", kaede_, -1);
  log.Clear();
  warp->RunAction();
  reAim->RunAction();
  EXPECT_TRUE(log.Contains("Warp: no movement module"));
  EXPECT_TRUE(log.Contains("ReAim: no movement module"));

  // Unbound, the curve runs to its end and moves nobody; a generic one not in a skill neither.
  auto* unbound = Make<ActionEvent_Movement>("Unbound", nullptr, -1);
  unbound->movement = unbound->gameObject()->AddComponent<CurveMovement>();
  unbound->movement->lifeTime = 0.1f;
  Hear(unbound->OnMovementComplete, heard, "complete");
  auto* generic = Make<ActionEvent_GenericMovementModule>("Generic", kaede_, -1);
  generic->movement = generic->gameObject()->AddComponent<CurveMovement>();
  const Engine::Vector3 at = kaede_->transform()->position();
  unbound->RunAction();
  generic->RunAction();
  EXPECT_FALSE(generic->movement->standalone);
  Frames(30);
  EXPECT_EQ(heard, std::vector<std::string>{"complete"});
  EXPECT_LT((kaede_->transform()->position() - at).magnitude(), 0.01f);
  EXPECT_LT(unbound->transform()->position().magnitude(), 0.01f) << "non-standalone: its object stays";
}

}  // namespace
