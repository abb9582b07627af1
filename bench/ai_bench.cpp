// A battle frame of 10 and 40 Husks running their shipped trees around the player: tracing,
// walking around, attacking. Reports the median frame, the share of the trees' ticks and the
// allocations per frame in steady state.
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/assets/Assets.h"
#include "engine/bt/BehaviorTree.h"
#include "engine/core/Log.h"
#include "tests/alloc/AllocationCounter.h"
#include "tests/combat/AIHuskField.h"

namespace {

using AITesting::HuskField;

void BM_HuskBattleFrame(benchmark::State& state) {
  Engine::Log::SetDiagnosticsEnabled(false);
  Engine::Assets::SetContentRoot({});
  Engine::World world;
  HuskField field(world, static_cast<int>(state.range(0)), 10);
  for (int i = 0; i < 60 * 10; ++i) world.Tick(1.0f / 60.0f);  // warm up
  auto attackEnds = [&] {
    int n = 0;
    for (auto* husk : field.husks)
      if (husk) n += husk->GetComponent<AITesting::AttackEndCounter>()->ends;
    return n;
  };
  const int endsBefore = attackEnds();
  long long frames = 0;
  const long long allocationsBefore = Korvane::Testing::AllocationCount();
  for (auto _ : state) {
    world.Tick(1.0f / 60.0f);
    ++frames;
  }
  const long long allocations = Korvane::Testing::AllocationCount() - allocationsBefore;
  // The trees' own ticks, measured apart over the same trees.
  using Clock = std::chrono::steady_clock;
  const auto t0 = Clock::now();
  for (int i = 0; i < 60; ++i)
    for (auto* husk : field.husks)
      if (husk && husk->behaviorTree && husk->behaviorTree->tree()) husk->behaviorTree->tree()->Tick();
  const double treeMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / 60;
  state.counters["tree_ticks_ms"] = treeMs;
  state.counters["allocs_per_frame"] = double(allocations) / double(frames > 0 ? frames : 1);
  state.counters["husks"] = double(field.husks.size());
  state.counters["attacks_per_s"] = double(attackEnds() - endsBefore) / (double(frames > 0 ? frames : 1) / 60.0);
}
BENCHMARK(BM_HuskBattleFrame)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
