// Playing sounds and haptics in battle allocates nothing once the instance slots have peaked.
#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "GeneralModule/Scripts/Core/AudioService.h"
#include "Programme/Core/Controller/AudioController_FMod.h"
#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SdlAudioBackend.h"
#include "engine/services/Haptics.h"
#include "tests/alloc/AllocationCounter.h"
#include "tests/support/TestWorld.h"

namespace {

using namespace Engine;
using namespace Engine::Audio;
using Korvane::Testing::CountAllocations;
using AudioAllocationTest = Korvane::Testing::WorldTest;

TEST_F(AudioAllocationTest, OneShotsLoopsAndPulsesReuseTheirSlots) {
  Assets::SetContentRoot({});
  AudioSystem& sys = AudioSystem::Get();
  ASSERT_TRUE(sys.LoadBank("Audio/Banks/Master"));
  // Lookups by path happen ahead of the counted part, so only playing is measured.
  const Guid slash = sys.Lookup("event:/Combat/Slash");
  const Guid hum = sys.Lookup("event:/Combat/BladeHum");
  const Guid boss = sys.Lookup("event:/BGM/Boss");
  // One burst creates ten instances: eight one-shots, a loop stopped with a fade, and music
  // stopped at once. Warm-up and measurement share this lambda, so both ask for the same number of
  // slots.
  auto burst = [&] {
    for (int i = 0; i < 8; ++i) {
      EventInstance shot = sys.CreateInstance(slash);
      shot.set3DAttributes(Vector3(0, 0, 0));
      shot.start();
      shot.release();
    }
    EventInstance loop = sys.CreateInstance(hum);
    loop.start();
    loop.stop(StopMode::AllowFadeOut);
    loop.release();
    EventInstance music = sys.CreateInstance(boss);
    music.start();
    music.setParameterByName("Intensity", 0.5f);
    music.stop(StopMode::Immediate);
    music.release();
    Haptics::PlayEmphasis(0.5f, 0.3f);
  };
  // Each round runs 60 frames of 0.02 s, 1.2 s in all, so that the next burst can take over the
  // slots of the last.
  for (int round = 0; round < 3; ++round) {
    burst();
    Frames(60, 0.02f);  // everything has played out
  }
  long allocations = 0;
  {
    CountAllocations counter;
    // No frame runs inside the scope; the count covers the calls alone.
    burst();
    allocations = counter.count();
  }
  EXPECT_EQ(allocations, 0);
}

// The controller's battle calls: cached one-shots, a footstep by path through the service, a
// loop started and reset, music replaced on a channel.
TEST_F(AudioAllocationTest, ControllerBattleCallsAllocateNothingOnceWarm) {
  Assets::SetContentRoot({});
  auto* audio = GameObject::Create("Audio")->AddComponent<Game::AudioController_FMod>();
  AudioSystem& sys = AudioSystem::Get();
  // This test loads no bank itself; it has to be there once the controller exists.
  ASSERT_TRUE(sys.IsBankLoaded("Audio/Banks/Master"));
  auto* service = RavikCommon::AudioService::GetInstance<RavikCommon::IAudioController>();
  // The service must hand back this very controller, or the calls through it below would measure
  // something else.
  ASSERT_EQ(service, audio);
  const Guid slash = sys.Lookup("event:/Combat/Slash");
  const Guid grass = sys.Lookup("event:/Footstep/Grass");
  const Guid hum = sys.Lookup("event:/Combat/BladeHum");
  const Guid battle = sys.Lookup("event:/BGM/Battle");
  const Guid boss = sys.Lookup("event:/BGM/Boss");
  auto burst = [&] {
    for (int i = 0; i < 4; ++i) {
      audio->PlaySFX(slash);
      // The std::any holds a plain pointer, small enough for its inline storage in the common
      // standard libraries, so wrapping it costs no allocation. The same goes for the string
      // literal on the next line, which is kept as a const char*.
      service->PlaySFX(std::any(&grass));
      service->PlaySFX_Simple(std::any("event:/Footstep/Stone"));
    }
    audio->PlayLoopSFX(5, hum);
    audio->StopLoopSFX(5, false);
    audio->PlayBGM(1, battle);
    // The second call on channel 1 replaces the music that the first has just started.
    audio->PlayBGM(1, boss);
    audio->StopBGM(1, true);
  };
  for (int round = 0; round < 3; ++round) {
    burst();
    Frames(100, 0.02f);
  }
  long allocations = 0;
  {
    CountAllocations counter;
    burst();
    allocations = counter.count();
  }
  EXPECT_EQ(allocations, 0);
}

// The same calls on the SDL2 backend (dummy driver), and those that shape a voice: neither they
// nor the device's mixing allocate once every event has loaded its samples.
TEST_F(AudioAllocationTest, SdlBackendPlaysAndMixesWithoutAllocating) {
  Assets::SetContentRoot({});
  // The dummy driver lets the device open on machines without sound hardware. The variable matters
  // only while opening, so it is removed right after and does not leak into later tests.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string error;
  auto backend = SdlAudioBackend::Open({}, error);
  unsetenv("SDL_AUDIODRIVER");
  if (!backend) GTEST_SKIP() << "SDL audio unavailable: " << error;
  // Taken before the move below, which hands ownership to the audio system. The pointer holds
  // until the backend is replaced at the end of the test.
  SdlAudioBackend* sdl = backend.get();
  AudioSystem::Get().SetBackend(std::move(backend));
  auto* audio = GameObject::Create("Audio")->AddComponent<Game::AudioController_FMod>();
  AudioSystem& sys = AudioSystem::Get();
  const Guid slash = sys.Lookup("event:/Combat/Slash");
  const Guid hum = sys.Lookup("event:/Combat/BladeHum");
  const Guid battle = sys.Lookup("event:/BGM/Battle");
  auto burst = [&] {
    for (int i = 0; i < 4; ++i) audio->PlaySFX(slash);
    audio->PlayLoopSFX(5, hum);
    audio->PlayBGM(1, battle);
    // What shapes a voice: its own volume and pitch, a parameter, its place and the listener.
    const EventInstance music = audio->GetBGMInstace(1);
    music.setVolume(0.8f);
    music.setPitch(1.1f);
    music.setParameterByName("Intensity", 0.5f);
    music.set3DAttributes(Vector3(1, 0, 0));
    sys.SetListener(Vector3(0, 0, 1), Vector3(0, 0, 1), Vector3(0, 1, 0));
  };
  // Waits for the device to mix a given length of audio, measured in its own frames and not by the
  // clock: at 48000 Hz, 0.05 s would be 2400 frames. The 30 second limit ends the wait if the
  // device stalls.
  auto mix = [&](double seconds) {
    const std::uint64_t target = sdl->MixedFrames() + static_cast<std::uint64_t>(seconds * sdl->frequency());
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (sdl->MixedFrames() < target && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  // This first burst loads the samples. The loop is stopped but the music plays on, so the counted
  // burst meets a channel that is already in use.
  burst();
  audio->StopLoopSFX(5, false);
  mix(0.05);
  Frames(50, 0.02f);
  long allocations = 0;
  {
    CountAllocations counter;
    burst();
    // The counter is process-wide, so allocations made while mixing count as well, whichever
    // thread they come from.
    mix(0.1);
    audio->StopLoopSFX(5, false);
    audio->StopBGM(1, false);
    mix(0.05);
    allocations = counter.count();
  }
  EXPECT_EQ(allocations, 0);
  // One sample each for slash, hum and battle music; playing them again loaded nothing more.
  EXPECT_EQ(sdl->LoadedSampleCount(), 3);
  // Puts a headless backend back for whatever runs next; sdl must not be used after this.
  AudioSystem::Get().SetBackend(std::make_unique<HeadlessAudioBackend>());
}

}  // namespace
