// The battle periphery's per-frame paths allocate nothing once warmed up.
#include <gtest/gtest.h>

#include <any>
#include <vector>

#include "GeneralModule/Scripts/Core/AudioService.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_PlayFootStepFX.h"
#include "combat/GamePlay/Scripts/Positioning/PositioningSystem.h"
#include "combat/GamePlay/Scripts/Scene/SceneEventController.h"
#include "combat/GamePlay/Scripts/Utils/Render/ProcedureFillMesh.h"
#include "combat/GamePlay/Scripts/VFX/GamePlayVFXCenter.h"
#include "tests/alloc/AllocationCounter.h"
#include "tests/combat/CharacterFixture.h"

namespace {

using namespace CharacterTesting;
using Korvane::Testing::CountAllocations;

// Both a component and an audio controller, so one object can live in the world and receive the
// sounds. It counts the simple one-shot call and ignores the rest, which keeps audio playback out
// of the allocation count.
struct SilentAudio : Engine::Component, RavikCommon::IAudioController {
  int played = 0;
  void PlaySFX(const std::any&) override {}
  void PlaySFX_Simple(const std::any&) override { ++played; }
  void PlayLoopSFX(int, const std::any&) override {}
  void StopLoopSFX(int, bool) override {}
  void PlayBGM(int, const std::any&) override {}
  void StopBGM(int, bool) override {}
};

using PeripheryAllocationTest = CharacterTest;

// One refresh and one pie build run before the count, so the counted passes repeat work whose
// storage already exists.
TEST_F(PeripheryAllocationTest, RefreshPassesAndSameSizePieRebuildsAllocateNothing) {
  PositioningSystem* ps = PositioningSystem::CreateInstance();
  Engine::Transform* centre = world().CreateGameObject("Centre")->transform();
  ps->SetCenter(centre);
  float sum = 0;
  for (float x : {1.0f, -2.0f, 3.0f}) {
    Engine::Transform* t = world().CreateGameObject("T")->transform();
    t->SetPosition({x, 0, 1});
    // Two actions on each of three transforms, six in all, add to one sum; it must outlive them
    // because they hold it by reference.
    ps->AddTrackAction(t, [&sum](const PositioningSystem::TrackInfo& i) { sum += i.angle; });
    ps->AddTrackAction(t, [&sum](const PositioningSystem::TrackInfo& i) { sum += i.distanceSqr; });
  }
  ps->Refresh();

  Engine::GameObject* go = world().CreateGameObject("Pie");
  go->AddComponent<Engine::MeshFilter>();
  go->AddComponent<Engine::MeshRenderer>();
  auto* pie = go->AddComponent<ProcedureFillMesh>();
  // The first build uses the angle the counted loop starts from, so the mesh already has its five
  // vertices when counting begins.
  pie->angle = 100;
  pie->UpdateMesh();
  pie->vertexColor = Engine::Color(1, 0, 0, 1);
  pie->UpdateVertexColor();

  long allocations = 0;
  {
    CountAllocations counter;
    for (int i = 0; i < 60; ++i) {
      // Shifting the centre by 0.01 a pass changes the angles and distances, so no refresh sees
      // the same input as the one before.
      centre->SetPosition({0.01f * static_cast<float>(i), 0, 0});
      ps->Refresh();
      pie->angle = 100.0f + 0.5f * static_cast<float>(i);  // 100 to 130: five vertices throughout
      pie->UpdateMesh();
      pie->vertexColor = Engine::Color(1, 0, 0.01f * static_cast<float>(i), 1);
      pie->UpdateVertexColor();
    }
    allocations = counter.count();
  }
  EXPECT_EQ(pie->vCount, 5);
  // Still zero if no track action had run, in which case the allocation count would prove nothing.
  EXPECT_NE(sum, 0.0f);
  EXPECT_EQ(allocations, 0);
}

// The footstep's own path (action event, zone lookup, the one-shot sound) allocates nothing.
// Placing the dust does, outside this path: taking an instance from the pool activates it (the
// world's activation and the pool's bookkeeping) and restarting its particles allocates.
TEST_F(PeripheryAllocationTest, FootstepsWithoutDustAllocateNothing) {
  GamePlaySystem* s = CreateSystem();
  ASSERT_TRUE(s);
  s->Setup(Party({1001}), {Stage(101)}, nullptr);
  // The stage has to be ready before the scene event controller is asked for below.
  ASSERT_TRUE(FramesUntil([&] { return s->IsGamePlaySystemReady(); }));
  ASSERT_TRUE(SceneEventController::Instance());
  auto* audio = world().CreateGameObject("Audio")->AddComponent<SilentAudio>();
  // The same object fills both arguments, as it is the controller and the component at once.
  RavikCommon::AudioService::SetController(audio, audio);
  CountingCharacter* bare = Bare();  // no bone map: sound only
  auto* step = bare->gameObject()->AddComponent<ActionEvent_PlayFootStepFX>();
  // A first step outside the count takes the one-time costs; its sound is included in the total
  // checked at the end.
  step->Run();
  // Set before the counter starts, so the counted steps look up a zone that is already fixed.
  SceneEventController::Instance()->SetOverrideZoneID(2);

  long allocations = 0;
  {
    CountAllocations counter;
    // Even passes are left feet and odd ones right, twenty of each.
    for (int i = 0; i < 40; ++i)
      step->Run(i % 2 ? SceneEventController::SceneEventCall::StepFX_R : SceneEventController::SceneEventCall::StepFX_L,
                nullptr);
    allocations = counter.count();
  }
  // The warm-up step plus the forty counted ones, so each step reached the audio controller once.
  EXPECT_EQ(audio->played, 41);
  EXPECT_EQ(allocations, 0);
}

}  // namespace
