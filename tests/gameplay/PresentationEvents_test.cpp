#include <gtest/gtest.h>

#include <cmath>

#include "Programme/GamePlay/Scripts/ActionEvents/ActionEvent_Camera.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_CameraShake.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_HitDriven.h"
#include "combat/GamePlay/Scripts/ActionEvent/HitStrength.h"
#include "Programme/GamePlay/Scripts/CameraController/OrbitCameraController.h"
#include "GeneralModule/Scripts/Core/AudioService.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_AnimatorTime.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_AttackBase.h"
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
  void SetUp() override {
    GamePlayTest::SetUp();
    ASSERT_TRUE(ReadyRun({101}));
    player_ = project_->character.get();
    ASSERT_TRUE(player_ && player_->AnimControl() && player_->AnimControl()->animator);
    HitStrength::strength = HitStrength::stagger = HitStrength::blow = &DamageStrength;
  }
  void TearDown() override {
    HitStrength::strength = HitStrength::stagger = HitStrength::blow = nullptr;
    TimeScaleController::ResumeGame();
    GamePlayTest::TearDown();
  }
  template <class T>
  T* Event(const char* name) {
    return world().CreateGameObject(name)->AddComponent<T>();
  }
  float Speed() const { return player_->AnimControl()->animator->speed; }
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
  slow->RunAction();
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1.0f) << "waiting for the delay";
  Frames(1, 0.05f);
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1.0f);
  Frames(1, 0.05f);  // 0.1 s of game time
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 0.5f);
  Frames(1, 0.05f);  // 0.025 s of game time, 0.05 s real
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 0.5f);
  Frames(1, 0.05f);
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1.0f) << "0.1 s of real time later";

  // A reset during the delay cancels the change.
  slow->delayTime = 0.2f;
  slow->RunAction();
  Frames(3, 1.0f / 60.0f);
  slow->ResetAction();
  Frames(30, 1.0f / 60.0f);
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1.0f);

  // A freeze ends by itself on real time; a negative lasting time holds until a reset.
  slow->delayTime = 0;
  slow->targetTimeScale = 0;
  slow->RunAction();
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 0.0f);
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
  slow->RunAction();
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 0.0f);
  TimeScaleController::ResumeGame();
  slow->lastingTime = 0;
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
  Frames(3, 1.0f / 60.0f);
  b->RunAction();
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 0.5f);
  Frames(4, 1.0f / 60.0f);  // a's 0.1 s are over
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1.0f) << "the first expiry restores everyone";
  EXPECT_GT(b->EffectiveTime(), 0.0f);
  Frames(3, 1.0f / 60.0f);
  EXPECT_LE(b->EffectiveTime(), 0.0f);
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1.0f);
}

// Animator speed: delay and lasting counted by frames of game time, from the frame after.
TEST_F(PresentationEventTest, AnimatorSpeedDelayLastingAndReset) {
  auto* stop = Event<ActionEvent_AnimatorSpeed>("HitStop");
  stop->InitWithOwner(player_, -1, nullptr);
  const float original = Speed();
  stop->targetPlaybackSpeed = 0.25f;
  stop->delayTime = 0.2f;
  stop->lastingTime = 0.1f;
  stop->RunAction();
  int frame = 0;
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
  EXPECT_FALSE(stop->IsActivated());
  EXPECT_FLOAT_EQ(Speed(), original);

  stop->lastingTime = 0.1f;
  stop->delayTime = 0.2f;
  stop->RunAction();
  stop->ResetAction();
  Frames(10, 0.05f);
  EXPECT_FLOAT_EQ(Speed(), original) << "a reset in the delay drops the change";
}

// The interactive variant: ends the frame after the aim target is shielded; the modifier scales
// each firing's countdown (0 never changes the speed).
TEST_F(PresentationEventTest, InteractiveAnimatorSpeedShieldAndModifier) {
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
  for (int firing = 0; firing < 2; ++firing) {
    slow->RunAction();
    EXPECT_FLOAT_EQ(slow->effectiveTime, 1.5f) << "firing " << firing;
    EXPECT_FLOAT_EQ(slow->lastingTime, 1.0f);
    EXPECT_FLOAT_EQ(Speed(), 0.1f);
  }
  target->BuffControl()->AddBuff("Shielded", nullptr, 1);
  ASSERT_TRUE(target->BuffControl()->GetBuffEntry("Shielded"));
  Frames(1);
  EXPECT_FLOAT_EQ(Speed(), original) << "shielded: back the next frame";
  ActionEvent_AnimatorSpeed_Interactive::RedEyeSpeedEffectTimeModifier = 0;
}

// The hit-driven variants: the player's hit-stop from the hit's strength up to maxTime; a
// player never bound gets its speed recorded at the firing; a slow motion of blow and stagger.
TEST_F(PresentationEventTest, HitDrivenSpeedAndTimeScale) {
  auto* stop = Event<ActionEvent_AnimatorSpeed_Project>("HitStop");
  const float original = Speed();
  DamageInfo hit = Hit(250);
  stop->RunAction(&hit);
  EXPECT_FLOAT_EQ(stop->lastingTime, 0.1f) << "min(1 x 0.25, 0.1)";
  EXPECT_EQ(stop->character.get(), player_);
  EXPECT_FLOAT_EQ(Speed(), 0.0f);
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
  slow->RunAction(&strong);
  EXPECT_FLOAT_EQ(slow->lastingTime, 0.15f);
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 0.3f);
}

// Camera shake and haptics by strength, a table of hits.
TEST_F(PresentationEventTest, ShakeAndHapticsByStrength) {
  auto* shake = Event<ActionEvent_CameraShake_Project>("Shake");
  shake->EditorReset();
  ASSERT_TRUE(shake->impluseSource);
  shake->impluseSource->defaultVelocity = {0, -1, 0};
  auto* haptics = Event<ActionEvent_Haptics>("Haptics");
  haptics->hapticClip = "Haptics/HitHeavy";
  auto& cameras = Engine::VirtualCameraSystem::Of(world());

  struct Case {
    float strength;
    float force;
    bool clip;
    float amplitude, frequency;
  };
  const Case cases[] = {{0.5f, 30, true, 0, 0}, {-0.2f, 0, false, 0, 1.0f}, {0.05f, 5, false, 1.0f, 0.25f},
                        {0.0f, 0, false, 0.3f, 0.5f}, {0.2f, 20, true, 0, 0}};
  for (const Case& c : cases) {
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
  const Engine::Vector3 first = running->followDamping;
  auto* a = Event<ActionEvent_ChangeCameraDamping>("DampA");
  auto* b = Event<ActionEvent_ChangeCameraDamping>("DampB");
  a->damping = {0, 0, 0};
  b->damping = {3, 3, 3};
  a->RunAction();
  EXPECT_EQ(running->followDamping.x, 0.0f);
  Engine::LogCapture log;
  b->RunAction();
  EXPECT_EQ(LinesWith(log, "operating : DampA"), 1);
  EXPECT_EQ(ActionEvent_ChangeCameraDamping::operatingInstance.get(), b);
  EXPECT_TRUE(ActionEvent_ChangeCameraDamping::returnSequence.IsActive()) << "the first one's return started";
  EXPECT_EQ(running->followDamping.x, 3.0f);
  b->ResetAction();
  Seconds(1.1f);
  EXPECT_NEAR(running->followDamping.x, first.x, 1e-4f) << "back to the first damping seen";

  // The orbit toward the aim target needs a player with a target; the override counts from 0.
  auto* orbit = Event<ActionEvent_OrbitCameraToCatchTarget>("Orbit");
  orbit->orbitCameraAcceptanceAngleOverride = 0;
  EXPECT_EQ(orbit->GetAcceptanceAngle(), 0.0f);
  orbit->orbitCameraAcceptanceAngleOverride = -1;
  EXPECT_EQ(orbit->GetAcceptanceAngle(), 35.0f);
  orbit->InitWithOwner(player_, -1, nullptr);
  orbit->RunAction();
  EXPECT_FALSE(camera->lastingOrbitAngle_Total) << "no aim target: nothing";
}

// Records what reaches the audio locator.
class RecordingAudio : public RavikCommon::IAudioController {
 public:
  std::vector<std::string> oneShots;
  void PlaySFX(const std::any& id) override {
    if (const auto* const* g = std::any_cast<const Engine::Audio::Guid*>(&id)) oneShots.push_back((*g)->ToString());
  }
  void PlaySFX_Simple(const std::any& id) override { PlaySFX(id); }
  void PlayLoopSFX(int, const std::any&) override {}
  void StopLoopSFX(int, bool) override {}
  void PlayBGM(int, const std::any&) override {}
  void StopBGM(int, bool) override {}
};

// Kaede's combo as shipped: a landed hit stops her animation, slows the game, shakes the
// camera, vibrates and plays the slash; all of it ends by itself.
TEST_F(PresentationEventTest, KaedesComboHitIsWiredWithItsHitFeel) {
  RecordingAudio audio;
  RavikCommon::AudioService::SetController(&audio, nullptr);
  ASSERT_TRUE(Engine::Audio::AudioSystem::Get().LoadBank("Audio/Banks/Master"));
  EnterSpot(1);
  Engine::Transform* attackT = player_->transform()->Find("Skills/Kaede_Combo/Attack");
  ASSERT_TRUE(attackT);
  auto* attack = attackT->gameObject()->GetComponent<ActionEvent_AttackBase>();
  ASSERT_TRUE(attack);
  auto& cameras = Engine::VirtualCameraSystem::Of(world());
  cameras.ClearImpulses();
  Engine::Haptics::ClearCalls();
  // The model's toon material, rim off (the sample rig ships no meshes).
  auto* body = world().CreateGameObject("Body", player_->transform())->AddComponent<Engine::SkinnedMeshRenderer>();
  auto toon = std::make_shared<Engine::Material>("Toon");
  toon->SetFloat("_RimPower", 0);
  body->SetSharedMaterial(toon);
  const float speed = Speed();
  DamageInfo hit;
  hit.attacker = player_;
  hit.victimBase = player_->aimingTarget;
  hit.damage = 10;
  attack->OnAttackDamageDealed(nullptr, nullptr, &hit);

  EXPECT_FLOAT_EQ(Speed(), 0.05f) << "hit-stop";
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 0.3f) << "slow motion";
  EXPECT_EQ(cameras.ImpulseCount(), 1) << "shake";
  ASSERT_EQ(Engine::Haptics::Calls().size(), 1u);
  EXPECT_EQ(Engine::Haptics::Calls()[0].kind, Engine::Haptics::Call::Kind::Clip);
  ASSERT_EQ(audio.oneShots.size(), 1u);
  EXPECT_EQ(audio.oneShots[0], "{d7aa6e1f-2bbd-4474-b0d1-da790e275deb}") << "event:/Combat/Slash";
  Frames(2, 0.0f);
  EXPECT_TRUE(body->material()->IsKeywordEnabled("_RIMLIGHTING_ON")) << "rim flash";
  Seconds(0.3f);
  EXPECT_GT(body->material()->GetFloat("_RimPower"), 0.1f) << "flashed, on its way back";
  EXPECT_FLOAT_EQ(Speed(), speed);
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1.0f);
  Seconds(0.5f);
  EXPECT_FALSE(body->material()->IsKeywordEnabled("_RIMLIGHTING_ON")) << "the rim is off again";
  RavikCommon::AudioService::SetController(nullptr, nullptr);
}

}  // namespace
