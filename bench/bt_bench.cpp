/*
 * Measures what behaviour trees cost per frame, first as bare tree instances ticked by hand, then
 * as components driven by whole world frames. Both benchmarks instantiate one shared definition
 * parsed from the JSON below, run 120 untimed frames, then time one step per iteration. The
 * allocation counter is a running total, so each benchmark reads it before and after the timed
 * loop and divides the difference by the iterations.
 */
#include <benchmark/benchmark.h>


#include "engine/bt/BehaviorTree.h"
#include "engine/bt/Tasks.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/World.h"
#include "tests/alloc/AllocationCounter.h"

namespace {

using namespace Engine;

// Succeeds while the tree's bool variable "alert" is set.
class AlertSet : public Bt::Conditional {
 public:
  using Extends = Engine::Extends<AlertSet, Bt::Conditional>;
  Bt::VariableRef<Bt::SharedBool> flag;
  template <class V>
  void VisitFields(V& v) {
    // The name here must match the key under "fields" in the tree's JSON, which binds it to the
    // variable "alert".
    v("flag", flag);
  }
  Bt::TaskStatus OnUpdate() override {
    auto* var = flag.Get(*this);
    // A flag that resolves to no variable counts as not set, so the condition fails.
    return var && var->value ? Bt::TaskStatus::Success : Bt::TaskStatus::Failure;
  }
};

// An enemy-sized tree: an alert branch watched with abort type Both, else a short patrol.
constexpr const char* kTree = R"({
  "variables": {"alert": {"type": "Engine.Bt.SharedBool"}},
  "root": {"type": "Engine.Bt.Selector", "children": [
    {"type": "Engine.Bt.Sequence", "abortType": "Both", "children": [
      {"type": "Bench.AlertSet", "fields": {"flag": {"name": "alert"}}},
      {"type": "Engine.Bt.Wait", "fields": {"waitTime": 0.3}},
      {"type": "Engine.Bt.Repeater", "fields": {"count": 3}, "children": [{"type": "Engine.Bt.Wait", "fields": {"waitTime": 0}}]}
    ]},
    {"type": "Engine.Bt.Sequence", "children": [
      {"type": "Engine.Bt.Wait", "fields": {"waitTime": 0.2}},
      {"type": "Engine.Bt.Inverter", "children": [{"type": "Engine.Bt.Wait", "fields": {"waitTime": 0.1}}]}
    ]}
  ]}
})";

std::shared_ptr<const Bt::TreeDefinition> BenchTree() {
  // The JSON names its task types by string, so both registrations come before the parse.
  RegisterBehaviorTreeClasses();
  ClassRegistry::Register<AlertSet>("Bench.AlertSet");
  return Bt::TreeDefinition::FromJson(JSONNode::Parse(kTree), "bench");
}

// One battle frame's tree work: N copies ticked once each, game time moving on 1/60 s.
void BM_BehaviorTreeTicks(benchmark::State& state) {
  World world;
  auto def = BenchTree();
  const int n = static_cast<int>(state.range(0));
  std::vector<std::unique_ptr<Bt::Tree>> trees;
  for (int i = 0; i < n; ++i) {
    trees.push_back(def->Instantiate());
    trees.back()->Start();
  }
  long frame = 0, executions = 0;
  auto step = [&] {
    // No world tick runs in this benchmark, so the step moves the clock itself.
    world.clock().time += 1.0 / 60.0;
    for (int i = 0; i < n; ++i) {
      Bt::Tree& t = *trees[static_cast<std::size_t>(i)];
      // Adding i staggers the flips: tree 0 flips on frames 0 and 45, tree 1 on frame 44. With at
      // most 40 trees, no frame flips more than one. The dereference relies on the JSON declaring
      // "alert".
      if ((frame + i) % 45 == 0) t.SetVariableValue<bool>("alert", !*t.GetVariableValue<bool>("alert"));
      if (t.isComplete()) t.Start();  // as the component restarts it
      t.Tick();
      executions += t.executionsLastTick();
    }
    ++frame;
  };
  // Over 120 frames each tree flips at least twice, so both branches' switches happen before
  // counting starts.
  for (int i = 0; i < 120; ++i) step();
  const long before = Korvane::Testing::AllocationCount();
  // The untimed steps added to this total too; frame keeps running, so the flip pattern continues
  // unbroken.
  executions = 0;
  for (auto _ : state) step();
  const auto frames = static_cast<double>(state.iterations());
  state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(Korvane::Testing::AllocationCount() - before) / frames);
  state.counters["tasks/frame"] = benchmark::Counter(static_cast<double>(executions) / frames);
  // An item is one tree's tick: 40 trees give 40 items per iteration.
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BehaviorTreeTicks)->Arg(10)->Arg(40)->Unit(benchmark::kMicrosecond);

// The same through BehaviorTree components: whole world frames with N tree objects.
void BM_BehaviorTreeFrame(benchmark::State& state) {
  World world;
  auto def = BenchTree();
  const int n = static_cast<int>(state.range(0));
  std::vector<BehaviorTree*> bts;
  for (int i = 0; i < n; ++i) {
    auto* bt = world.CreateGameObject("npc")->AddComponent<BehaviorTree>();
    // Takes the place of the explicit isComplete and Start check in the benchmark above.
    bt->restartWhenComplete = true;
    bt->SetExternalTree(def);
    bts.push_back(bt);
  }
  long frame = 0;
  auto step = [&] {
    // Flips come before the world tick, so that same frame already runs with the new value.
    for (int i = 0; i < n; ++i)
      if ((frame + i) % 45 == 0) {
        BehaviorTree* bt = bts[static_cast<std::size_t>(i)];
        bt->SetVariableValue<bool>("alert", !*bt->GetVariableValue<bool>("alert"));
      }
    world.Tick(1.0f / 60.0f);
    ++frame;
  };
  for (int i = 0; i < 120; ++i) step();
  const long before = Korvane::Testing::AllocationCount();
  for (auto _ : state) step();
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(Korvane::Testing::AllocationCount() - before) / static_cast<double>(state.iterations()));
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BehaviorTreeFrame)->Arg(40)->Unit(benchmark::kMicrosecond);

}  // namespace
