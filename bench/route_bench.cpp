// The whole headless route (`korvane`, the shipped content/input/route.json) in a child process,
// against the local server the app starts in that process: its wall time per run and its peak
// resident memory (target 128 MB or less).
#include "bench/AppRun.h"

namespace {

void BM_ShippedRouteHeadless(benchmark::State& state) { Korvane::Bench::RunAppMeasured(state, {"--quiet"}); }
BENCHMARK(BM_ShippedRouteHeadless)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
