// The audio controller's battle calls on the shipped bank with the headless backend: a cached
// one-shot, and a fire-and-forget one by path through the audio service; allocations per call
// are reported.
#include <benchmark/benchmark.h>

#include <any>

#include "GeneralModule/Scripts/Core/AudioService.h"
#include "Programme/Core/Controller/AudioController_FMod.h"
#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tests/alloc/AllocationCounter.h"

namespace {

void BM_AudioCachedOneShot(benchmark::State& state) {
  Engine::World world;
  Engine::Log::SetDiagnosticsEnabled(false);
  Engine::Assets::SetContentRoot({});
  auto* audio = world.CreateGameObject("Audio")->AddComponent<Game::AudioController_FMod>();
  const Engine::Audio::Guid slash = Engine::Audio::AudioSystem::Get().Lookup("event:/Combat/Slash");
  audio->PlaySFX(slash);
  long allocations = 0, calls = 0;
  for (auto _ : state) {
    Korvane::Testing::CountAllocations counter;
    benchmark::DoNotOptimize(audio->PlaySFX(slash));
    allocations += counter.count();
    ++calls;
  }
  state.counters["allocs/call"] = calls ? double(allocations) / double(calls) : 0;
}
BENCHMARK(BM_AudioCachedOneShot);

void BM_AudioSimpleOneShotByPath(benchmark::State& state) {
  Engine::World world;
  Engine::Log::SetDiagnosticsEnabled(false);
  Engine::Assets::SetContentRoot({});
  world.CreateGameObject("Audio")->AddComponent<Game::AudioController_FMod>();
  auto* service = RavikCommon::AudioService::GetInstance<RavikCommon::IAudioController>();
  long allocations = 0, calls = 0;
  for (auto _ : state) {
    // Frames let the released footsteps play out, so their slots are reused.
    state.PauseTiming();
    world.Tick(0.3f);
    state.ResumeTiming();
    Korvane::Testing::CountAllocations counter;
    for (int i = 0; i < 16; ++i) service->PlaySFX_Simple(std::any("event:/Footstep/Stone"));
    if (calls) allocations += counter.count();
    calls += 16;
  }
  state.counters["allocs/call"] = calls ? double(allocations) / double(calls) : 0;
}
BENCHMARK(BM_AudioSimpleOneShotByPath);

}  // namespace
