#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace {

class Spinner : public Engine::Component {
 public:
  float angle = 0;
  void Update() override { angle += 90.0f * Engine::Time::deltaTime(); }
};

// One frame with Update dispatched to N components (each on its own object).
void BM_UpdateDispatch(benchmark::State& state) {
  Engine::World world;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) world.CreateGameObject("s")->AddComponent<Spinner>();
  world.Tick(1.0f / 60.0f);  // Start calls
  for (auto _ : state) world.Tick(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_UpdateDispatch)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
