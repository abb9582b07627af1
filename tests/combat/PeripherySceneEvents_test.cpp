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

TEST_F(SceneEventTest, KaedesFootstepPutsDustAtHerFootAndPlaysTheZoneSoundOnce) {
  GamePlaySystem* s = Courtyard();
  ASSERT_TRUE(s);
  CharacterBase* kaede = s->character.get();
  ASSERT_TRUE(kaede);
  SceneEventController* ground = SceneEventController::Instance();
  ASSERT_TRUE(ground) << "the sample field carries one";
  ASSERT_TRUE(s->rig->vfxCenter) << "the battle rig's effect centre";

  // The run clip's footstep events, as authored.
  auto* animator = kaede->AnimControl()->animator.get();
  const Engine::AnimationClip* run = nullptr;
  for (const auto& clip : animator->runtimeAnimatorController()->clips)
    if (clip.name == "Run") run = &clip;
  ASSERT_TRUE(run);
  ASSERT_EQ(run->events.size(), 2u);
  EXPECT_EQ(run->events[0].functionName, "PlayFootStepFX");
  EXPECT_EQ(run->events[0].stringParameter, "L");
  EXPECT_EQ(run->events[1].stringParameter, "R");

  kaede->transform()->SetPosition({2, 0, 1});
  kaede->transform()->SetEulerAngles({0, 70, 0});
  auto* mapping = dynamic_cast<GeneralCharacterMapping*>(kaede->rig->mapping.get());
  ASSERT_TRUE(mapping);
  ASSERT_NE(mapping->Foot_LOrFallback()->position(), mapping->Foot_ROrFallback()->position());
  // The left step, delivered as the clip event delivers it (animation events are off in battle
  // until the trigger layer drives them).
  animator->gameObject()->SendMessage(run->events[0].functionName, run->events[0].stringParameter);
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

  // Zone 2 for the right foot; the first dust has gone back to the pool and is reused.
  const int firstDust = dust[0]->GetInstanceID();
  ASSERT_TRUE(FramesUntil([&] { return Dust(s).empty(); }, 120)) << "the dust returns when its particles end";
  ground->SetOverrideZoneID(2);
  animator->gameObject()->SendMessage("PlayFootStepFX", std::string("R"));
  EXPECT_EQ(audio_->simple.back(), "event:/Footstep/Water");
  dust = Dust(s);
  ASSERT_EQ(dust.size(), 1u);
  EXPECT_EQ(dust[0]->GetInstanceID(), firstDust);
  ExpectNear(dust[0]->transform()->position(), mapping->Foot_ROrFallback()->position() + Engine::Vector3(0, 0.1f, 0));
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
