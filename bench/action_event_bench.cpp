// Firing a bound event list of 20 action events, each gated by three conditions that hold;
// allocations per firing after the first are reported.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEventConditions.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEventUtil.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_Flow.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "combat/GamePlay/Scripts/Core/BattleCoreClasses.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tests/alloc/AllocationCounter.h"

namespace {

using namespace Ravik::GamePlay;
using namespace Ravik::GamePlay::ActionEvent::Condition;

// Makes a character with a rig, a buff control and 1000 HP. The buff control is put on the rig
// before Setup receives the rig.
CharacterBase* Fighter(Engine::World& world, int id) {
  Engine::GameObject* go = world.CreateGameObject("Fighter");
  auto* rig = go->AddComponent<CharacterSetup>();
  rig->buffControl = go->AddComponent<BuffSystem::CharacterBuffControl>();
  auto* c = go->AddComponent<CharacterBase>();
  auto data = std::make_shared<Data::CharacterDataBase>();
  data->baseHP = data->currentHP = 1000;
  c->Setup(id, data, rig, nullptr);
  return c;
}

// Arranges the scene so that all three conditions hold, since a failing one would gate its action
// out and the benchmark would measure less work.
void BM_FireGatedEventList20x3(benchmark::State& state) {
  Engine::World world;
  Engine::Log::SetDiagnosticsEnabled(false);
  RegisterBattleCoreClasses();
  Engine::Assets::SetContentRoot({});
  CharacterBase* owner = Fighter(world, 1);
  CharacterBase* target = Fighter(world, 2);
  // With the owner at the origin the distance is sqrt(9 + 16) = 5, under the limit of 10 set
  // below.
  target->transform()->SetPosition({3, 0, 4});
  owner->aimingTarget = target;
  // The name must match targetbuffName below, or the buff condition fails.
  owner->BuffControl()->AddBuff("Focus", nullptr, 1);
  Engine::EventList list;
  // Each event gets its own object and its own three condition components, so one firing covers 60
  // separate conditions.
  for (int i = 0; i < 20; ++i) {
    Engine::GameObject* go = world.CreateGameObject("Gated");
    auto* ev = go->AddComponent<ActionEvent_InvokePerDistance>();
    auto* has = go->AddComponent<IsHasBuff>();
    has->targetbuffName = "Focus";
    auto* near = go->AddComponent<IsDistanceUnder>();
    near->distanceUnder = 10;
    ev->conditionList = {go->AddComponent<IsHasTarget>(), near, has};
    list.Add(ev, "RunAction");
  }
  // Called once the list is complete, so that all 20 events are in it when it is initialised for
  // the owner.
  ActionEventUtil::InitActionEvent(list, owner, -1);
  list.Invoke();  // the first firing sets the conditions up
  long allocations = 0;
  long firings = 0;
  for (auto _ : state) {
    // Made anew in each iteration and read right after Invoke, so the count covers that one firing
    // and not the bookkeeping.
    Korvane::Testing::CountAllocations counter;
    list.Invoke();
    allocations += counter.count();
    ++firings;
  }
  state.counters["allocs/firing"] = firings ? double(allocations) / double(firings) : 0;
}
BENCHMARK(BM_FireGatedEventList20x3);

}  // namespace
