/*
 * Checks the action events that give hits and battle scenes their feel: time scale, animator
 * speed, camera shake and damping, haptics, rotation, spawning, HP bars, tutorial prompts and
 * animator parameters. Most tests put an event component on a new object, set its public fields,
 * fire it with RunAction, advance frames of a chosen length and read the effect from the player or
 * from engine-wide state. Much of that state is static (strength functions, time scale, recorded
 * haptics, the interactive modifier), so it is cleared before use or put back afterwards. One test
 * fires the shipped attack instead, to check the wiring in the rig.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Programme/GamePlay/Scripts/ActionEvents/ActionEvent_Camera.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_CameraShake.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_HitDriven.h"
#include "combat/GamePlay/Scripts/ActionEvent/HitStrength.h"
#include "Programme/GamePlay/Scripts/CameraController/OrbitCameraController.h"
#include "GeneralModule/Scripts/Core/AudioService.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_AnimatorTime.h"
#include "Programme/GamePlay/Scripts/ActionEvents/ActionEvent_BattleView.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEventTester.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_AttackBase.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_BattleTools.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_Transform.h"
#include "combat/GamePlay/Scripts/Battlefield/BattleField.h"
#include "combat/GamePlay/Scripts/Battlefield/BattleSpot.h"
#include "combat/GamePlay/Scripts/Character/Control/CharacterControl.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimationControl.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Core/DamageInfo.h"
#include "combat/GamePlay/Scripts/Core/TimeScaleController.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Renderer.h"
#include "engine/render/VirtualCamera.h"
#include "engine/services/Haptics.h"
#include "tests/gameplay/GamePlayFixture.h"

namespace {

using namespace GamePlayTesting;

// A hit whose strength is its damage in thousandths; stagger and blow read the same.
float DamageStrength(const DamageInfo& d) { return static_cast<float>(d.damage) / 1000.0f; }

// The game's battle on the shipped rig with Kaede on stage.
class PresentationEventTest : public GamePlayTest {
 protected:
  // The run has to be ready before the player can be fetched. All three strength functions are
  // pointed at the same one, so a test controls strength, stagger and blow through the damage
  // number alone.
  void SetUp() override {
    GamePlayTest::SetUp();
    ASSERT_TRUE(ReadyRun({101}));
    player_ = project_->character.get();
    ASSERT_TRUE(player_ && player_->AnimControl() && player_->AnimControl()->animator);
    HitStrength::strength = HitStrength::stagger = HitStrength::blow = &DamageStrength;
  }
  // The strength functions and the pause state are static and outlive the fixture. They are put
  // back before the base teardown so that no test starts with another's functions or a stopped
  // clock.
  void TearDown() override {
    HitStrength::strength = HitStrength::stagger = HitStrength::blow = nullptr;
    TimeScaleController::ResumeGame();
    GamePlayTest::TearDown();
  }
  // Puts the event on an object of its own, so several events in one test do not share components.
  // The world owns the object and the returned pointer is just borrowed.
  template <class T>
  T* Event(const char* name) {
    return world().CreateGameObject(name)->AddComponent<T>();
  }
  float Speed() const { return player_->AnimControl()->animator->speed; }
  // A hit with nothing but damage set. Through DamageStrength, Hit(250) has strength, stagger and
  // blow of 0.25 each.
  static DamageInfo Hit(int thousandths) {
    DamageInfo d;
    d.damage = thousandths;
    return d;
  }
  CharacterBase* player_ = nullptr;
};

// Time scale: the delay counts game time, the lasting time real time.
TEST_F(PresentationEventTest, TimeScaleDelayLastingResetAndPause) {
  auto* slow = Event<ActionEvent_TimeScale>("Slow");
  slow->targetTimeScale = 0.5f;
  slow->delayTime = 0.1f;
  slow->lastingTime = 0.1f;
  // The fields are set before firing, since RunAction starts the countdown with them. With a delay
  // pending, the call itself leaves the time scale alone.
  slow->RunAction();
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1.0f) << "waiting for the delay";
  Frames(1, 0.05f);
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1.0f);
  Frames(1, 0.05f);  // 0.1 s of game time
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 0.5f);
  Frames(1, 0.05f);  // 0.025 s of game time, 0.05 s real
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 0.5f);
  // The second real 0.05 s completes the lasting time of 0.1 s. Counted in game time, only 0.05 s
  // would have passed at half speed and the slow motion would still be on.
  Frames(1, 0.05f);
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1.0f) << "0.1 s of real time later";

  // A reset during the delay cancels the change.
  slow->delayTime = 0.2f;
  slow->RunAction();
  // Three frames are 0.05 s of the 0.2 s delay, so the reset falls inside it. The 30 frames after
  // it, 0.5 s, are far more than the delay needed, so a change that was still pending would show.
  Frames(3, 1.0f / 60.0f);
  slow->ResetAction();
  Frames(30, 1.0f / 60.0f);
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1.0f);

  // A freeze ends by itself on real time; a negative lasting time holds until a reset.
  slow->delayTime = 0;
  slow->targetTimeScale = 0;
  slow->RunAction();
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 0.0f);
  // Seven frames are about 0.117 s of real time, just over the lasting time of 0.1 s. At a scale
  // of 0 game time stands still, so a countdown in game time would never end the freeze.
  Frames(7, 1.0f / 60.0f);
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1.0f);
  slow->targetTimeScale = 0.3f;
  slow->lastingTime = -1;
  slow->RunAction();
  Frames(120, 1.0f / 60.0f);
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 0.3f);
  slow->ResetAction();
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1.0f);

  // While paused a firing changes nothing.
  slow->lastingTime = 0.1f;
  TimeScaleController::PauseGame();
  // The event still has a target of 0.3, so a firing that got through the pause would show as 0.3
  // where 0 is expected.
  slow->RunAction();
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 0.0f);
  TimeScaleController::ResumeGame();
  slow->lastingTime = 0;
  // Clears whatever the firing during the pause may have left behind, so the last check sees the
  // effect of a lasting time of 0 alone.
  slow->ResetAction();
  slow->targetTimeScale = 0.2f;
  slow->RunAction();
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1.0f) << "a lasting time of 0 does nothing";
}

// Two slow motions 0.05 s apart: the second replaces the first, whose expiry restores for both.
TEST_F(PresentationEventTest, OverlappingTimeScalesRestoreAtTheFirstExpiry) {
  auto* a = Event<ActionEvent_TimeScale>("A");
  auto* b = Event<ActionEvent_TimeScale>("B");
  a->targetTimeScale = 0.2f;
  b->targetTimeScale = 0.5f;
  a->lastingTime = b->lastingTime = 0.1f;
  a->RunAction();
  // Three frames put the second firing 0.05 s after the first, while the first still has half its
  // time to run.
  Frames(3, 1.0f / 60.0f);
  b->RunAction();
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 0.5f);
  // The first event is now at 7/60 = 0.117 s and over. The second has used 4/60 = 0.067 s of its
  // 0.1 s, so its own countdown is still above 0 although the scale is already back at 1.
  Frames(4, 1.0f / 60.0f);  // a's 0.1 s are over
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1.0f) << "the first expiry restores everyone";
  EXPECT_GT(b->EffectiveTime(), 0.0f);
  // The second countdown now runs out as well, at 0.117 s. Its expiry finds the scale already
  // restored and must leave it at 1.
  Frames(3, 1.0f / 60.0f);
  EXPECT_LE(b->EffectiveTime(), 0.0f);
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1.0f);
}

// Animator speed: delay and lasting counted by frames of game time, from the frame after.
TEST_F(PresentationEventTest, AnimatorSpeedDelayLastingAndReset) {
  auto* stop = Event<ActionEvent_AnimatorSpeed>("HitStop");
  // Binds the event to the player, whose animator it then drives.
  stop->InitWithOwner(player_, -1, nullptr);
  const float original = Speed();
  stop->targetPlaybackSpeed = 0.25f;
  stop->delayTime = 0.2f;
  stop->lastingTime = 0.1f;
  stop->RunAction();
  int frame = 0;
  // Counts the frames until the speed changes, so the test shows in which frame the delay ends.
  // The limit of 20 keeps it from looping forever when the change never comes.
  while (Speed() == original && frame < 20) {
    Frames(1, 0.1f);
    ++frame;
  }
  EXPECT_EQ(frame, 2) << "the frame in which 0.2 s have passed";
  EXPECT_FLOAT_EQ(Speed(), 0.25f);
  Frames(1, 0.1f);
  EXPECT_FLOAT_EQ(Speed(), original) << "0.1 s counted from the next frame";

  stop->lastingTime = 0;
  stop->delayTime = 0;
  stop->RunAction();
  // With a lasting time of 0 the firing is dropped completely: the event is not even active
  // afterwards.
  EXPECT_FALSE(stop->IsActivated());
  EXPECT_FLOAT_EQ(Speed(), original);

  stop->lastingTime = 0.1f;
  stop->delayTime = 0.2f;
  stop->RunAction();
  stop->ResetAction();
  // Half a second, more than delay and lasting time together (0.3 s), so a delayed start that
  // survived the reset would have had its turn.
  Frames(10, 0.05f);
  EXPECT_FLOAT_EQ(Speed(), original) << "a reset in the delay drops the change";
}

// The interactive variant: ends the frame after the aim target is shielded; the modifier scales
// each firing's countdown (0 never changes the speed).
TEST_F(PresentationEventTest, InteractiveAnimatorSpeedShieldAndModifier) {
  // The aim target exists only once the spot's wave has started, and the shield that ends the
  // effect is looked for on that target.
  EnterSpot(1);
  auto* target = dynamic_cast<CharacterBase*>(player_->aimingTarget.get());
  ASSERT_TRUE(target && target->BuffControl());
  auto* slow = Event<ActionEvent_AnimatorSpeed_Interactive>("RedEye");
  slow->InitWithOwner(player_, -1, nullptr);
  const float original = Speed();
  slow->targetPlaybackSpeed = 0.1f;
  slow->lastingTime = 1;

  ActionEvent_AnimatorSpeed_Interactive::RedEyeSpeedEffectTimeModifier = 0;
  slow->RunAction();
  EXPECT_FLOAT_EQ(Speed(), original) << "modifier 0";

  ActionEvent_AnimatorSpeed_Interactive::RedEyeSpeedEffectTimeModifier = 1.5f;
  // Fires twice to show that the modifier scales a separate countdown: 1 x 1.5 = 1.5 both times,
  // with lastingTime still 1. Scaling lastingTime in place would give 2.25 at the second firing.
  for (int firing = 0; firing < 2; ++firing) {
    slow->RunAction();
    EXPECT_FLOAT_EQ(slow->effectiveTime, 1.5f) << "firing " << firing;
    EXPECT_FLOAT_EQ(slow->lastingTime, 1.0f);
    EXPECT_FLOAT_EQ(Speed(), 0.1f);
  }
  target->BuffControl()->AddBuff("Shielded", nullptr, 1);
  ASSERT_TRUE(target->BuffControl()->GetBuffEntry("Shielded"));
  // The lasting time is far from over, so the return to normal speed comes from the shield. The
  // speed must be the one from before the first firing: the second one fired at 0.1 and must not
  // have recorded that as the original.
  Frames(1);
  EXPECT_FLOAT_EQ(Speed(), original) << "shielded: back the next frame";
  // The modifier is static and would carry over into later tests, so it is left at 0.
  ActionEvent_AnimatorSpeed_Interactive::RedEyeSpeedEffectTimeModifier = 0;
}

// The hit-driven variants: the player's hit-stop from the hit's strength up to maxTime; a
// player never bound gets its speed recorded at the firing; a slow motion of blow and stagger.
TEST_F(PresentationEventTest, HitDrivenSpeedAndTimeScale) {
  // InitWithOwner is left out on purpose: the firing has to find the player and record the current
  // speed by itself, or there would be nothing to restore.
  auto* stop = Event<ActionEvent_AnimatorSpeed_Project>("HitStop");
  const float original = Speed();
  DamageInfo hit = Hit(250);
  stop->RunAction(&hit);
  EXPECT_FLOAT_EQ(stop->lastingTime, 0.1f) << "min(1 x 0.25, 0.1)";
  EXPECT_EQ(stop->character.get(), player_);
  EXPECT_FLOAT_EQ(Speed(), 0.0f);
  // Eight frames are about 0.133 s, past the 0.1 s to which the hit-stop was limited.
  Frames(8, 1.0f / 60.0f);
  EXPECT_FLOAT_EQ(Speed(), original);

  auto* slow = Event<ActionEvent_TimeScale_Project>("Slow");
  slow->targetTimeScale = 0.3f;
  DamageInfo none = Hit(0);
  slow->RunAction(&none);
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1.0f) << "no blow, no stagger";
  DamageInfo strong = Hit(50);
  slow->blowStrength = 1;
  slow->staggerStrength = 2;
  // The lasting time adds up both parts: 1 x 0.05 for the blow and 2 x 0.05 for the stagger give
  // 0.15 s. The hit with no damage gave 0 and therefore no slow motion.
  slow->RunAction(&strong);
  EXPECT_FLOAT_EQ(slow->lastingTime, 0.15f);
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 0.3f);
}

// Camera shake and haptics by strength, a table of hits.
TEST_F(PresentationEventTest, ShakeAndHapticsByStrength) {
  auto* shake = Event<ActionEvent_CameraShake_Project>("Shake");
  // Provides the impulse source that the shake needs, which is why the pointer is asserted right
  // after.
  shake->EditorReset();
  ASSERT_TRUE(shake->impluseSource);
  // A default velocity of one unit downward makes the force readable as the negated y of each
  // recorded impulse.
  shake->impluseSource->defaultVelocity = {0, -1, 0};
  auto* haptics = Event<ActionEvent_Haptics>("Haptics");
  haptics->hapticClip = "Haptics/HitHeavy";
  auto& cameras = Engine::VirtualCameraSystem::Of(world());

  // One hit strength with its expected results. Amplitude and frequency count only where clip is
  // false; the rows with a clip leave them at 0 and they are not compared.
  struct Case {
    float strength;
    float force;
    bool clip;
    float amplitude, frequency;
  };
  // The expected force is 100 times the strength, held between 0 and 30: 0.05 gives 5, 0.2 gives
  // 20, 0.5 would give 50 and stops at 30, and -0.2 gives 0. For haptics, the two strongest rows
  // play the clip, and the weaker ones fall back to an emphasis with their own amplitude and
  // frequency.
  const Case cases[] = {{0.5f, 30, true, 0, 0}, {-0.2f, 0, false, 0, 1.0f}, {0.05f, 5, false, 1.0f, 0.25f},
                        {0.0f, 0, false, 0.3f, 0.5f}, {0.2f, 20, true, 0, 0}};
  for (const Case& c : cases) {
    // Both recordings are emptied for each row, so exactly one impulse and one haptic call are
    // expected per strength. This holds for a force of 0 too: an impulse is still recorded, with
    // no velocity.
    cameras.ClearImpulses();
    Engine::Haptics::ClearCalls();
    shake->ImpluseShake(c.strength);
    haptics->ImpluseShake(c.strength);
    ASSERT_EQ(cameras.Impulses().size(), 1u) << c.strength;
    EXPECT_NEAR(-cameras.Impulses()[0].velocity.y, c.force, 1e-4f) << c.strength;
    ASSERT_EQ(Engine::Haptics::Calls().size(), 1u) << c.strength;
    const auto& call = Engine::Haptics::Calls()[0];
    if (c.clip) {
      EXPECT_EQ(call.kind, Engine::Haptics::Call::Kind::Clip) << c.strength;
      EXPECT_TRUE(call.clip);
    } else {
      EXPECT_EQ(call.kind, Engine::Haptics::Call::Kind::Emphasis) << c.strength;
      EXPECT_NEAR(call.amplitude, c.amplitude, 1e-5f) << c.strength;
      EXPECT_NEAR(call.frequency, c.frequency, 1e-5f) << c.strength;
    }
  }
  // Through the hit list's call with the hit.
  cameras.ClearImpulses();
  DamageInfo hit = Hit(500);
  const Engine::MessageArg args[] = {Engine::ToMessageArg(&hit)};
  // Calls RunAction by name with a packed argument, as an event list does, so the registered
  // method and the unpacking of the hit are tested along with the shake. Strength 0.5 again
  // reaches the limit of 30.
  Engine::ClassRegistry::FindMethod(*shake, "RunAction")->operator()(*shake, args);
  ASSERT_EQ(cameras.Impulses().size(), 1u);
  EXPECT_NEAR(cameras.Impulses()[0].velocity.y, -30.0f, 1e-4f);
  Event<ActionEvent_CameraShakeCanceler>("Cancel")->RunAction();
  EXPECT_EQ(cameras.ImpulseCount(), 0);
}

// One damping override at a time: the second resets the first (its return starts) before its own.
TEST_F(PresentationEventTest, SecondDampingEventResetsTheFirst) {
  OrbitCameraController* camera = project_->CameraController();
  ASSERT_TRUE(camera);
  Engine::VirtualCamera* running = camera->GetCurrentRunningCamera();
  ASSERT_TRUE(running);
  // The damping before any override is kept, since that is the value everything must return to in
  // the end.
  const Engine::Vector3 first = running->followDamping;
  auto* a = Event<ActionEvent_ChangeCameraDamping>("DampA");
  auto* b = Event<ActionEvent_ChangeCameraDamping>("DampB");
  a->damping = {0, 0, 0};
  b->damping = {3, 3, 3};
  a->RunAction();
  EXPECT_EQ(running->followDamping.x, 0.0f);
  // The capture begins after the first firing, so the single line about DampA comes from the
  // second event resetting it.
  Engine::LogCapture log;
  b->RunAction();
  EXPECT_EQ(LinesWith(log, "operating : DampA"), 1);
  EXPECT_EQ(ActionEvent_ChangeCameraDamping::operatingInstance.get(), b);
  EXPECT_TRUE(ActionEvent_ChangeCameraDamping::returnSequence.IsActive()) << "the first one's return started";
  // The return of the first event has just been started, but the second event's own damping must
  // win over it.
  EXPECT_EQ(running->followDamping.x, 3.0f);
  b->ResetAction();
  // The return takes about a second. It must end at the damping from before both events, not at
  // the 0 that was in force when the second one fired.
  Seconds(1.1f);
  EXPECT_NEAR(running->followDamping.x, first.x, 1e-4f) << "back to the first damping seen";

  // The orbit toward the aim target needs a player with a target; the override counts from 0.
  auto* orbit = Event<ActionEvent_OrbitCameraToCatchTarget>("Orbit");
  orbit->orbitCameraAcceptanceAngleOverride = 0;
  EXPECT_EQ(orbit->GetAcceptanceAngle(), 0.0f);
  // A negative override means none, so the default of 35 applies, while an override of 0 is a real
  // value and is used as it is.
  orbit->orbitCameraAcceptanceAngleOverride = -1;
  EXPECT_EQ(orbit->GetAcceptanceAngle(), 35.0f);
  orbit->InitWithOwner(player_, -1, nullptr);
  // No spot has been entered in this test, so the player has nothing to aim at and the firing must
  // leave the camera without an orbit.
  orbit->RunAction();
  EXPECT_FALSE(camera->lastingOrbitAngle_Total) << "no aim target: nothing";
}

// Records what reaches the audio locator.
class RecordingAudio : public RavikCommon::IAudioController {
 public:
  std::vector<std::string> oneShots;
  // The ID arrives as a std::any. The pointer form of any_cast gives null for another type, so an
  // ID that does not hold a Guid pointer is ignored without an exception. The result points to the
  // stored pointer, hence the double dereference.
  void PlaySFX(const std::any& id) override {
    if (const auto* const* g = std::any_cast<const Engine::Audio::Guid*>(&id)) oneShots.push_back((*g)->ToString());
  }
  void PlaySFX_Simple(const std::any& id) override { PlaySFX(id); }
  // Loops and background music are accepted and dropped, so they cannot disturb the count of
  // one-shot sounds.
  void PlayLoopSFX(int, const std::any&) override {}
  void StopLoopSFX(int, bool) override {}
  void PlayBGM(int, const std::any&) override {}
  void StopBGM(int, bool) override {}
};

// Kaede's combo as shipped: a landed hit stops her animation, slows the game, shakes the
// camera, vibrates and plays the slash; all of it ends by itself.
TEST_F(PresentationEventTest, KaedesComboHitIsWiredWithItsHitFeel) {
  RecordingAudio audio;
  // The service keeps a pointer to this local recorder, so it must be taken off again before the
  // test returns, as the last line does.
  RavikCommon::AudioService::SetController(&audio, nullptr);
  ASSERT_TRUE(Engine::Audio::AudioSystem::Get().LoadBank("Audio/Banks/Master"));
  EnterSpot(1);
  Engine::Transform* attackT = player_->transform()->Find("Skills/Kaede_Combo/Attack");
  ASSERT_TRUE(attackT);
  auto* attack = attackT->gameObject()->GetComponent<ActionEvent_AttackBase>();
  ASSERT_TRUE(attack);
  auto& cameras = Engine::VirtualCameraSystem::Of(world());
  // Entering the spot may already have caused shakes or vibration. Both recordings are emptied so
  // that the single entries expected below come from the hit.
  cameras.ClearImpulses();
  Engine::Haptics::ClearCalls();
  // The body's toon material as the template authors it: the power family, rim off.
  Engine::Transform* bodyT = player_->transform()->Find("Model/Body");
  ASSERT_TRUE(bodyT);
  auto* body = bodyT->gameObject()->GetComponent<Engine::SkinnedMeshRenderer>();
  ASSERT_TRUE(body && body->sharedMaterial());
  EXPECT_EQ(body->sharedMaterial()->shader(), "Toon");
  EXPECT_TRUE(body->sharedMaterial()->HasProperty("_RimPower"));
  EXPECT_FLOAT_EQ(body->sharedMaterial()->GetFloat("_RimLightSmoothness"), 0.5f);
  EXPECT_FALSE(body->sharedMaterial()->IsKeywordEnabled("_RIMLIGHTING_ON"));
  // The normal speed is read before the hit, since the hit-stop changes it at once and the later
  // check needs the value to return to.
  const float speed = Speed();
  DamageInfo hit;
  hit.attacker = player_;
  hit.victimBase = player_->aimingTarget;
  hit.damage = 10;
  // Reports the hit to the attack directly, without playing the animation or needing a collision.
  // The damage of 10 means a strength of 0.01.
  attack->OnAttackDamageDealed(nullptr, nullptr, &hit);

  EXPECT_FLOAT_EQ(Speed(), 0.05f) << "hit-stop";
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 0.3f) << "slow motion";
  EXPECT_EQ(cameras.ImpulseCount(), 1) << "shake";
  ASSERT_EQ(Engine::Haptics::Calls().size(), 1u);
  EXPECT_EQ(Engine::Haptics::Calls()[0].kind, Engine::Haptics::Call::Kind::Clip);
  ASSERT_EQ(audio.oneShots.size(), 1u);
  EXPECT_EQ(audio.oneShots[0], "{d7aa6e1f-2bbd-4474-b0d1-da790e275deb}") << "event:/Combat/Slash";
  // Two frames of zero length let the components update without any countdown moving on, so the
  // rim flash is seen at its start.
  Frames(2, 0.0f);
  EXPECT_TRUE(body->material()->IsKeywordEnabled("_RIMLIGHTING_ON")) << "rim flash";
  // After 0.3 s the hit-stop and the slow motion must be over while the rim is still fading. The
  // further 0.5 s below gives the rim time to switch its keyword off.
  Seconds(0.3f);
  EXPECT_GT(body->material()->GetFloat("_RimPower"), 0.1f) << "flashed, on its way back";
  EXPECT_FLOAT_EQ(Speed(), speed);
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1.0f);
  Seconds(0.5f);
  EXPECT_FALSE(body->material()->IsKeywordEnabled("_RIMLIGHTING_ON")) << "the rim is off again";
  RavikCommon::AudioService::SetController(nullptr, nullptr);
}

// A rotator on X | Z turns about its right axis; lifeTime 2 at 90 deg/s turns about 180 deg; while
// the battle is paused it neither turns nor ages.
TEST_F(PresentationEventTest, RotatorTurnsWhileTheBattleRuns) {
  Engine::GameObject* wheel = world().CreateGameObject("Wheel");
  auto* rotator = wheel->AddComponent<ActionEvent_Rotator>();
  rotator->targetTransform = wheel->transform();
  // Two axis flags are set together to show which one counts: X wins and Z is ignored, so the
  // wheel's right axis must stay where it was.
  rotator->rotateAxis = ActionEvent_Rotator::X | ActionEvent_Rotator::Z;
  rotator->angle = 90;
  rotator->lifeTime = 2;
  rotator->RunAction();
  // Ten frames of 0.1 s are 1 s, so the wheel has turned 90 degrees and used half its life.
  Frames(10, 0.1f);
  const Engine::Vector3 right = wheel->transform()->rotation() * Engine::Vector3(1, 0, 0);
  EXPECT_NEAR(right.x, 1.0f, 1e-4f) << "turned about its right axis only";
  GamePlaySystem::SetShouldUpdate(false);
  // Three seconds would be more than the whole life of 2 s, so a rotator that aged during the
  // pause would have stopped by now. The switch is static and is set back right after.
  Frames(30, 0.1f);
  EXPECT_NEAR(rotator->lifeCount, 1.0f, 1e-3f) << "paused: neither turns nor ages";
  GamePlaySystem::SetShouldUpdate(true);
  // The age would come to 2.5 s, but the rotator stops at about 2 s and the turn stays near 180
  // degrees. Without the stop it would reach 225, and up.y would be about -0.71, outside the
  // tolerance.
  Frames(15, 0.1f);
  EXPECT_FALSE(rotator->isActive) << "stopped after a little more than 2 s";
  const Engine::Vector3 up = wheel->transform()->rotation() * Engine::Vector3(0, 1, 0);
  EXPECT_NEAR(up.y, -1.0f, 0.05f) << "about 180 degrees";

}

// The spawner: count 3 on two points spawns at 0, 1, 0, reports each spawn and each death, and
// "all dead" once; without spawn points it warns and spawns nothing.
TEST_F(PresentationEventTest, SpawnerOnTwoPoints) {
  BattleSpot* spot = project_->battleField()->battleSpotList.front().get();
  ASSERT_TRUE(spot && spot->staticSpawnPointList.size() >= 2);
  // Exactly two points are kept, so the third spawn has to wrap around to the first.
  spot->staticSpawnPointList.resize(2);
  auto* spawner = Event<ActionEvent_SpwanEnemy>("Spawner");
  spawner->spawnCharacterID = 1011;
  spawner->count = 3;
  int started = 0, allDead = 0;
  std::vector<CharacterBase*> spawned, died;
  spawner->OnStartSpawn.AddListener([&] { ++started; });
  spawner->OnSpawned.AddListener([&](std::span<const Engine::MessageArg> a) { spawned.push_back(Engine::ArgAs<CharacterBase>(a[0])); });
  spawner->OnSpwanedDead.AddListener([&](std::span<const Engine::MessageArg> a) { died.push_back(Engine::ArgAs<CharacterBase>(a[0])); });
  spawner->OnAllSpwanedDead.AddListener([&] { ++allDead; });
  spawner->RunAction();
  ASSERT_EQ(spawned.size(), 3u);
  EXPECT_EQ(started, 1);
  const Engine::Vector3 p0 = spot->staticSpawnPointList[0]->position(), p1 = spot->staticSpawnPointList[1]->position();
  const Engine::Vector3 expected[] = {p0, p1, p0};
  // A distance below 0.5 is enough, because a character need not stand exactly on its spawn point.
  for (int i = 0; i < 3; ++i) EXPECT_LT(Engine::Vector3::Distance(spawned[i]->transform()->position(), expected[i]), 0.5f) << i;
  spawned[0]->OnDie(nullptr);
  spawned[1]->OnDie(nullptr);
  // Two of three are dead, so "all dead" must still wait. It comes with the third death, when each
  // spawned character has been reported once.
  EXPECT_EQ(allDead, 0);
  spawned[2]->OnDie(nullptr);
  EXPECT_EQ(allDead, 1);
  EXPECT_EQ(died.size(), 3u);
  spawned[2]->OnDie(nullptr);  // its listener came off
  EXPECT_EQ(died.size(), 3u);
  EXPECT_EQ(allDead, 1);

  // The same spawner is fired again with no points left. The start is still reported, but the
  // number of spawned characters stays at 3.
  spot->staticSpawnPointList.clear();
  Engine::LogCapture log;
  spawner->RunAction();
  EXPECT_EQ(spawned.size(), 3u);
  EXPECT_EQ(LinesWith(log, "nothing spawned"), 1);
  spawner->count = 0;
  spawner->RunAction();
  // Three firings, three starts: the normal one, the one without spawn points and this one with a
  // count of 0.
  EXPECT_EQ(started, 3) << "count 0: only the start";
}

// The stand-alone bars: 750 of 1000 gives 0.75; base HP 0 gives 0; the boss bar fades in.
TEST_F(PresentationEventTest, StandAloneHpBars) {
  auto* bars = Event<ActionEvent_TempUpdateHPBar>("Bars");
  bars->bossCanvas = bars->gameObject()->AddComponent<Engine::CanvasGroup>();
  // Goes through the addresses of the four fields so that each gets its own new image. The event
  // writes to all of them, the fills and their shadows.
  for (auto* fill : {&bars->bossHpfill, &bars->bossHpfillShadow, &bars->playerHpfill, &bars->playerHpfillShadow})
    *fill = world().CreateGameObject("Fill", bars->transform())->AddComponent<Engine::Image>();
  Frames(1);
  // Before any boss is assigned, the first frame must have the boss bar fully hidden, which gives
  // the later fade its starting point.
  EXPECT_EQ(bars->bossCanvas->alpha, 0.0f);
  EnterSpot(1);
  auto* boss = dynamic_cast<CharacterBase*>(player_->aimingTarget.get());
  ASSERT_TRUE(boss);
  boss->characterData->baseHP = 1000;
  boss->characterData->currentHP = 750;
  // The holder is a child of the boss, since the enabling event gets its boss from where it sits
  // in the hierarchy and hands it to the bars.
  Engine::GameObject* holder = world().CreateGameObject("BossBar", boss->transform());
  holder->AddComponent<ActionEvent_TempEnableBossHPBar>()->RunAction();
  EXPECT_EQ(bars->nPC.get(), boss);
  bars->RunAction();
  EXPECT_EQ(bars->characterControl.get(), player_);
  // Leaves time for the canvas to fade in and for the shadow to catch up with the fill, so both
  // show 750 / 1000 = 0.75.
  Seconds(0.7f);
  EXPECT_FLOAT_EQ(bars->bossHpfill->fillAmount(), 0.75f);
  EXPECT_FLOAT_EQ(bars->bossHpfillShadow->fillAmount(), 0.75f);
  EXPECT_FLOAT_EQ(bars->bossCanvas->alpha, 1.0f);
  // A base HP of 0 would mean a division by zero; the ratio has to be 0 then.
  boss->characterData->baseHP = 0;
  EXPECT_EQ(ActionEvent_TempUpdateHPBar::Ratio(boss), 0.0f);
}

// Tutorial prompts and the low-health effect go to the battle view through the flow host.
TEST_F(PresentationEventTest, TutorialPromptsAndLowHealth) {
  // Calls from the setup are removed because the whole list is compared below. An extra, missing
  // or reordered call therefore fails the test.
  host_->calls.clear();
  Event<ActionEvent_ShowLowHealthEffect>("Low")->RunAction();
  Event<ActionEvent_HideLowHealthEffect>("High")->RunAction();
  Event<ActionEvent_DeflectTutorial>("Deflect")->RunAction();
  auto* purple = Event<ActionEvent_PurpleTutorial>("Purple");
  purple->RunAction();
  // The same event is fired a second time with the start flag off, so both of its branches add to
  // the list.
  purple->startTutorial = false;
  purple->RunAction();
  Event<ActionEvent_CompleteTutorialStep>("Done")->RunAction();
  EXPECT_EQ(host_->calls, (std::vector<std::string>{"ShowLowHealthEffect", "HideLowHealthEffect", "ShowDeflectReadyTutorial",
                                                     "SetTutorialStep:11", "SetPurpleSubStep:20", "SetupPurpleTutorial",
                                                     "ShowPurpleReadyTutorial"}));
}

// The parameter event puts back the value the parameter had; a trigger is cleared; the tester
// fires its list at start and on Run.
TEST_F(PresentationEventTest, AnimatorParameterRestoresThePriorValueAndTheTesterFires) {
  Engine::Animator* animator = player_->AnimControl()->animator.get();
  auto* param = Event<ActionEvent_AnimatorParameter>("Param");
  param->InitWithOwner(player_, -1, nullptr);
  param->animatorParam.animatorKey = "MovementSpeed";
  param->animatorParam.keyType = Engine::AnimatorControllerParameterType::Float;
  param->animatorParam.paramFloat = 0.8f;
  // Sets the value that the event must find and remember. It differs from the target of 0.8, so
  // restored and changed states can be told apart.
  animator->SetFloat("MovementSpeed", 0.25f);
  // A reset before any firing has no remembered value and must not write one, or the parameter
  // would lose its 0.25.
  param->ResetAction();
  EXPECT_FLOAT_EQ(animator->GetFloat("MovementSpeed"), 0.25f) << "never fired: nothing";
  param->RunAction();
  EXPECT_FLOAT_EQ(animator->GetFloat("MovementSpeed"), 0.8f);
  param->ResetAction();
  EXPECT_FLOAT_EQ(animator->GetFloat("MovementSpeed"), 0.25f);
  // With restoring off, the reset leaves the fired value of 0.8 in place.
  param->autoRestoreValue = false;
  param->RunAction();
  param->ResetAction();
  EXPECT_FLOAT_EQ(animator->GetFloat("MovementSpeed"), 0.8f);

  auto* trigger = Event<ActionEvent_AnimatorParameter>("Trigger");
  trigger->InitWithOwner(player_, -1, nullptr);
  trigger->animatorParam.animatorKey = "Attack";
  // The key type is not set here, and its default acts as a trigger. GetBool shows whether the
  // trigger is still waiting to be consumed.
  trigger->RunAction();
  EXPECT_TRUE(animator->GetBool("Attack"));
  trigger->ResetAction();
  EXPECT_FALSE(animator->GetBool("Attack")) << "the unconsumed trigger is cleared";

  Engine::GameObject* go = world().CreateGameObject("Tester");
  // The object is inactive while the component is added and set up, so its start cannot come
  // before autoStart and the listener are in place.
  go->SetActive(false);
  auto* tester = go->AddComponent<ActionEventTester>();
  tester->autoStart = true;
  int fired = 0;
  tester->onStartEvent.AddListener([&] { ++fired; });
  go->SetActive(true);
  Frames(1);
  EXPECT_EQ(fired, 1);
  // Run fires the list a second time by hand, and Stop must not fire it, so the count ends at 2.
  tester->Run();
  tester->Stop();
  EXPECT_EQ(fired, 2);
}

}  // namespace
