/*
 * Measures three costs of a 50-object template: instantiating it, copying a live tree and parsing
 * its JSON. Each benchmark first registers the component class, then parses the same generated
 * text, so the figures describe one workload. The two benchmarks that create objects keep a world
 * alive throughout and destroy their results with the timer paused.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/ClassRegistry.h"
#include "engine/core/World.h"
#include "engine/templates/EventList.h"
#include "engine/templates/ObjectTemplate.h"
#include "engine/templates/Templates.h"

namespace {

using namespace Engine;

class BenchPart : public Component {
 public:
  using Extends = Engine::Extends<BenchPart, Component>;
  float speed = 0;
  int hits = 0;
  std::string label;
  Vector3 offset;
  std::vector<float> weights;
  Ref<GameObject> buddy;
  EventList onHit;
  // The names given here match the keys under "fields" in the generated JSON, so rename them in
  // both places.
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("speed", speed);
    v("hits", hits);
    v("label", label);
    v("offset", offset);
    v("weights", weights);
    v("buddy", buddy);
    v("onHit", onHit);
  }
};

// A root with 7 children of 6 children each: 50 objects, one component with seven fields each
// (a reference and an event list among them).
std::string FiftyObjectTemplate() {
  // Returns an object with its closing brace left off, so the caller can append "children" and
  // must then close it.
  auto part = [](const std::string& name, const std::string& buddy) {
    return R"({"name": ")" + name + R"(", "transform": {"position": [1, 2, 3], "rotation": [0, 30, 0]},
      "components": [{"type": "Bench.Part", "fields": {"speed": 2.5, "hits": 3, "label": ")" + name +
           R"(", "offset": [0, 1, 0], "weights": [0.5, 0.25], "buddy": ")" + buddy +
           R"(", "onHit": [{"target": ".", "component": "Bench.Part", "method": "Hit", "args": [1]}]}}])";
  };
  std::string json = part("Root", ".") + R"(, "children": [)";
  for (int i = 0; i < 7; ++i) {
    std::string branch = "B" + std::to_string(i);
    json += (i ? "," : "") + part(branch, branch + "/L0") + R"(, "children": [)";
    // Leaves have no children and are closed at once. The total is 1 root + 7 branches + 7 * 6
    // leaves = 50, which the item counts below repeat as a literal.
    for (int j = 0; j < 6; ++j) json += (j ? "," : "") + part("L" + std::to_string(j), branch) + "}";
    json += "]}";
  }
  return json + "]}";
}

// Must run before parsing or instantiating, since the template refers to the class and method by
// these names.
void Setup() {
  ClassRegistry::Register<BenchPart>("Bench.Part");
  ClassRegistry::RegisterMethod<BenchPart>("Hit", [](BenchPart& p, std::span<const MessageArg>) { ++p.hits; });
}

// 1,000 instances of the 50-object template per iteration.
void BM_InstantiateTemplate50x1000(benchmark::State& state) {
  Setup();
  World world;
  auto tmpl = ObjectTemplate::Parse(FiftyObjectTemplate(), "Bench/Fifty");
  std::vector<GameObject*> made;
  // Reserved up front, and clear() keeps the capacity, so the timed pushes never reallocate.
  made.reserve(1000);
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) made.push_back(Templates::Instantiate(*tmpl));
    state.PauseTiming();
    for (GameObject* go : made) world.DestroyImmediate(go);
    made.clear();
    state.ResumeTiming();
  }
  // Counts objects, not trees: 3 iterations report 150,000 items.
  state.SetItemsProcessed(state.iterations() * 1000 * 50);
}
BENCHMARK(BM_InstantiateTemplate50x1000)->Unit(benchmark::kMillisecond);

// Copies of a live 50-object tree (what object pools do when their queue is empty).
void BM_CopyLiveObject50(benchmark::State& state) {
  Setup();
  World world;
  auto tmpl = ObjectTemplate::Parse(FiftyObjectTemplate(), "Bench/Fifty");
  GameObject* original = Templates::Instantiate(*tmpl);
  for (auto _ : state) {
    GameObject* copy = Engine::Instantiate(original);
    // The timer stops once per copy here, so its own overhead weighs more than in the batched
    // benchmark above.
    state.PauseTiming();
    world.DestroyImmediate(copy);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_CopyLiveObject50)->Unit(benchmark::kMicrosecond);

void BM_ParseTemplate50(benchmark::State& state) {
  Setup();
  const std::string text = FiftyObjectTemplate();
  // The temporary result is destroyed inside the loop, so its cleanup is timed too.
  for (auto _ : state) benchmark::DoNotOptimize(ObjectTemplate::Parse(text, "Bench/Fifty"));
}
BENCHMARK(BM_ParseTemplate50)->Unit(benchmark::kMicrosecond);

}  // namespace
