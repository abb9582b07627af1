#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "GeneralModule/Scripts/Core/AudioService.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_PlayFootStepFX.h"
#include "combat/GamePlay/Scripts/Character/CharacterMapping.h"
#include "combat/GamePlay/Scripts/Scene/SceneEventController.h"
#include "combat/GamePlay/Scripts/VFX/GamePlayVFXCenter.h"
#include "combat/GamePlay/Scripts/VFX/VFXEntities.h"
#include "engine/core/Log.h"
#include "tests/combat/CharacterFixture.h"

using namespace CharacterTesting;
using Engine::MessageArg;
using Call = SceneEventController::SceneEventCall;

namespace {

// Records the one-shot sounds it is asked to play.
struct AudioRecorder : Engine::Component, RavikCommon::IAudioController {
  std::vector<std::string> simple;
  void PlaySFX(const std::any&) override {}
  void PlaySFX_Simple(const std::any& id) override { simple.emplace_back(std::any_cast<const char*>(id)); }
  void PlayLoopSFX(int, const std::any&) override {}
  void StopLoopSFX(int, bool) override {}
  void PlayBGM(int, const std::any&) override {}
  void StopBGM(int, bool) override {}
};

// The space root rests far from the origin, so positions under it carry a few float steps.
void ExpectNear(const Engine::Vector3& a, const Engine::Vector3& b) {
  EXPECT_NEAR(a.x, b.x, 2e-3f);
  EXPECT_NEAR(a.y, b.y, 2e-3f);
  EXPECT_NEAR(a.z, b.z, 2e-3f);
}

SceneEventController::ZoneInfo Zone(int id, const char* sound) {
  SceneEventController::ZoneInfo z;
  z.id = id;
  z.stepSFX = sound;
  return z;
}

class SceneEventTest : public CharacterTest {
 protected:
  void SetUp() override {
    CharacterTest::SetUp();
    audio_ = world().CreateGameObject("Audio")->AddComponent<AudioRecorder>();
    RavikCommon::AudioService::SetController(audio_, audio_);
  }
  // Kaede in the Courtyard, whose scene is the sample field with its scene event controller.
  GamePlaySystem* Courtyard() {
    GamePlaySystem* s = CreateSystem();
    if (!s) return nullptr;
    s->Setup(Party({1001}), {Stage(101)}, nullptr);
    return FramesUntil([&] { return s->IsGamePlaySystemReady(); }) ? s : nullptr;
  }
  std::vector<VFXEntity*> Dust(GamePlaySystem* s) {
    std::vector<VFXEntity*> out;
    for (VFXEntity* e : s->spaceRoot()->gameObject()->GetComponentsInChildren<VFXEntity>()) out.push_back(e);
    return out;
  }
  AudioRecorder* audio_ = nullptr;
};

TEST_F(SceneEventTest, ZonesResolveByIdAndTheFirstOfADuplicateWins) {
  Engine::LogCapture log;
  auto* c = world().CreateGameObject("Ground")->AddComponent<SceneEventController>();
  EXPECT_EQ(SceneEventController::Instance(), c) << "the instance from creation";
  c->defaultZone = Zone(0, "default");
  c->extraZoneList = {Zone(1, "one"), Zone(2, "two"), Zone(2, "second two")};
  Frames(1);  // the map is built at start
  // A diagnostic line: a shipping build writes none.
  EXPECT_EQ(log.Count(Engine::LogLevel::Warning), Engine::IsDevelopmentBuild() ? 1 : 0);
  EXPECT_EQ(log.Contains("Extra ID: 2 is duplicated"), Engine::IsDevelopmentBuild());

  struct Case {
    int overrideID;
    int argument;
    const char* zone;
  };
  for (const Case& k : {Case{0, -1, "default"}, Case{3, -1, "default"}, Case{2, -1, "two"}, Case{1, -1, "one"},
                        Case{-5, -1, "default"}, Case{2, 0, "default"}, Case{0, 1, "one"}, Case{0, 3, "default"}}) {
    c->SetOverrideZoneID(k.overrideID);
    EXPECT_EQ(c->GetZoneInfo(k.argument).stepSFX, k.zone) << k.overrideID << " / " << k.argument;
  }

  // Footsteps of the current zone play its sound, also with no character; the other calls nothing.
  c->SetOverrideZoneID(2);
  for (Call call : {Call::JumpFX, Call::LandingFX, Call::Custom}) c->CallEvent(call, {});
  EXPECT_TRUE(audio_->simple.empty());
  c->CallEvent(Call::StepFX_L, {});
  EXPECT_EQ(audio_->simple, (std::vector<std::string>{"two"}));

  Engine::Destroy(c->gameObject());
  Frames(1);
  EXPECT_FALSE(SceneEventController::Instance());
}

// Kaede's run on the animation road: the run state's trigger hands "footstepL" at a quarter of
// the 0.8 s clip and "footstepR" at three quarters to her receiver, her common listener fires
// the footstep of that foot, and the ground's controller puts the zone's dust at the foot and
// plays its sound once per step.
TEST_F(SceneEventTest, KaedesRunPutsDustAtEachFootAndPlaysTheZoneSoundPerStep) {
  GamePlaySystem* s = Courtyard();
  ASSERT_TRUE(s);
  CharacterBase* kaede = s->character.get();
  ASSERT_TRUE(kaede);
  SceneEventController* ground = SceneEventController::Instance();
  ASSERT_TRUE(ground) << "the sample field carries one";
  ASSERT_TRUE(s->rig->vfxCenter) << "the battle rig's effect centre";
  GamePlaySystem::SetShouldUpdate(false);  // her control leaves the animator to the test
  kaede->transform()->SetPosition({2, 0, 1});
  kaede->transform()->SetEulerAngles({0, 70, 0});
  auto* mapping = dynamic_cast<GeneralCharacterMapping*>(kaede->rig->mapping.get());
  ASSERT_TRUE(mapping);
  ASSERT_NE(mapping->Foot_LOrFallback()->position(), mapping->Foot_ROrFallback()->position());

  auto* animator = kaede->AnimControl()->animator.get();
  ASSERT_FALSE(animator->fireEvents) << "clip events are off: steps come through the trigger";
  animator->SetFloat("MovementSpeed", 1.0f);
  animator->Play("Run");
  Frames(1);
  // The left step lands 0.2 s into the run: bracketed by a frame on each side.
  Frames(10);
  EXPECT_TRUE(audio_->simple.empty());
  EXPECT_TRUE(Dust(s).empty());
  Frames(2);
  EXPECT_EQ(audio_->simple, (std::vector<std::string>{"event:/Footstep/Grass"}));
  std::vector<VFXEntity*> dust = Dust(s);
  ASSERT_EQ(dust.size(), 1u);
  Engine::Transform* fx = dust[0]->transform();
  EXPECT_EQ(fx->parent(), s->spaceRoot());
  ExpectNear(fx->position(), mapping->Foot_LOrFallback()->position() + Engine::Vector3(0, 0.05f, 0));
  EXPECT_EQ(fx->rotation(), kaede->transform()->rotation());
  EXPECT_EQ(fx->localScale(), Engine::Vector3(1, 1, 1));
  auto* particles = dynamic_cast<ParticleVFXEntity*>(dust[0]);
  ASSERT_TRUE(particles) << "the dust is a particle effect";
  EXPECT_TRUE(particles->isPlaying);
  EXPECT_TRUE(particles->particle->isPlaying());
  const int firstDust = dust[0]->GetInstanceID();

  // The right step 0.4 s later, the left dust still in the air.
  Frames(22);
  EXPECT_EQ(audio_->simple.size(), 1u);
  Frames(2);
  ASSERT_EQ(audio_->simple.size(), 2u);
  dust = Dust(s);
  ASSERT_EQ(dust.size(), 2u);
  VFXEntity* right = dust[0]->GetInstanceID() == firstDust ? dust[1] : dust[0];
  ExpectNear(right->transform()->position(), mapping->Foot_ROrFallback()->position() + Engine::Vector3(0, 0.05f, 0));

  // Zone 2 for the next loop's left step at 1.0 s; the first dust (0.6 s) is back in the pool
  // and is taken again.
  ground->SetOverrideZoneID(2);
  Frames(24);
  ASSERT_EQ(audio_->simple.size(), 3u);
  EXPECT_EQ(audio_->simple.back(), "event:/Footstep/Water");
  dust = Dust(s);
  ASSERT_EQ(dust.size(), 2u) << "the right dust and the new left one";
  VFXEntity* again = dust[0]->GetInstanceID() == right->GetInstanceID() ? dust[1] : dust[0];
  EXPECT_EQ(again->GetInstanceID(), firstDust);
  ExpectNear(again->transform()->position(), mapping->Foot_LOrFallback()->position() + Engine::Vector3(0, 0.1f, 0));
}

TEST_F(SceneEventTest, ACharacterWithoutABoneMapPlaysOnlyTheSound) {
  GamePlaySystem* s = Courtyard();
  ASSERT_TRUE(s);
  CountingCharacter* bare = Bare();
  auto* step = bare->gameObject()->AddComponent<ActionEvent_PlayFootStepFX>();
  step->leftOrRight = ActionEvent_PlayFootStepFX::LR::R;
  EXPECT_EQ(step->Character(), bare) << "the character above it";
  step->Run();
  EXPECT_EQ(audio_->simple, (std::vector<std::string>{"event:/Footstep/Grass"}));
  EXPECT_TRUE(Dust(s).empty());

  // Without a scene controller a footstep does nothing.
  s->Kill();
  Frames(3);
  EXPECT_FALSE(SceneEventController::Instance()) << "gone with its scene";
  // The bare character lived in the battlefield scene too.
  step = Bare()->gameObject()->AddComponent<ActionEvent_PlayFootStepFX>();
  step->Run();
  EXPECT_EQ(audio_->simple.size(), 1u);
}

TEST_F(BattleTest, OnSceneLoadedFiresOnceAfterTheCourtyardSceneLoads) {
  GamePlaySystem* s = CreateSystem();
  ASSERT_TRUE(s);
  s->Setup(Party({1}), {Stage(101)}, nullptr);
  ASSERT_TRUE(FramesUntil([] { return SceneEventController::Instance() != nullptr; }));
  int heard = 0;
  bool readyFirst = false;
  SceneEventController::Instance()->OnSceneLoaded.AddListener([&] {
    ++heard;
    readyFirst = s->IsGamePlaySystemReady();
  });
  ASSERT_TRUE(FramesUntil([&] { return heard > 0; }));
  EXPECT_TRUE(readyFirst) << "after the load completion ran";
  Frames(30);
  EXPECT_EQ(heard, 1);
}

}  // namespace
