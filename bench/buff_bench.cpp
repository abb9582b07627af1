// A battle frame of buff updates over 40 characters holding 10 buffs each, plus the stat reads
// of one damage formula per character; allocations per frame are reported.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "combat/Core/Scripts/RuntimeData.h"
#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/BuffFormulaParser.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/TriggerEventKey.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "combat/GamePlay/Scripts/Core/BattleCoreClasses.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tests/alloc/AllocationCounter.h"

namespace {

using namespace Ravik::GamePlay;
using namespace Ravik::GamePlay::BuffSystem;

// The reads of the damage formula the game's battle layer evaluates per hit.
constexpr const char* kDamageStats[] = {"ATK", "CriticalChance", "CriticalDamage", "FinalDamageMultiplier",
                                        "ElementDamageMultiplier", "DefenceRatioPlusMinus"};

struct BuffBattle {
  Engine::World world;
  std::vector<CharacterBase*> characters;

  BuffBattle() {
    Engine::Log::SetDiagnosticsEnabled(false);
    RegisterBattleCoreClasses();
    Engine::Assets::SetContentRoot({});
    for (int i = 0; i < 40; ++i) {
      Engine::GameObject* go = world.CreateGameObject("Fighter");
      auto* rig = go->AddComponent<CharacterSetup>();
      rig->buffControl = go->AddComponent<CharacterBuffControl>();
      auto* c = go->AddComponent<CharacterBase>();
      auto data = std::make_shared<Data::CharacterDataBase>();
      data->baseHP = data->currentHP = 1000;
      data->baseAttack = 100;
      data->baseDefence = 50;
      data->maxMP = 100;
      c->Setup(i + 1, data, rig, nullptr);
      for (const char* key : {"AtkUp", "Frenzy", "Focus", "Bloodlust", "Regeneration", "Adrenaline", "Momentum",
                              "LastStand", "Slow", "Vigor"})
        rig->buffControl->AddBuff(key, nullptr, 2);
      characters.push_back(c);
    }
    world.Tick(1.0f / 60.0f);  // the frame time the updates below count
  }
};

void BM_BuffFrame40x10(benchmark::State& state) {
  BuffBattle battle;
  float sink = 0;
  long allocations = 0;
  long frames = 0;
  for (auto _ : state) {
    Korvane::Testing::CountAllocations counter;
    for (CharacterBase* c : battle.characters) {
      BuffControlBase* buffs = c->BuffControl();
      buffs->Update();
      buffs->InvokeBuffTrigger(TriggerEventKey::OnAttackHit);
      for (const char* key : kDamageStats) sink += buffs->StatOf(key);
    }
    allocations += counter.count();
    ++frames;
    // Keep the timed buffs alive, as refreshes in a long fight would.
    for (CharacterBase* c : battle.characters)
      for (auto& e : c->BuffControl()->buffEntryDict)
        if (e->remainLifeTime >= 0 && e->remainLifeTime < 1) e->remainLifeTime = 5;
  }
  benchmark::DoNotOptimize(sink);
  state.counters["allocs/frame"] = frames ? double(allocations) / double(frames) : 0;
}
BENCHMARK(BM_BuffFrame40x10);

}  // namespace
