// A whole battle frame: 3 player characters (one on stage) and 40 enemies moving, aiming and
// ticking gauges over a navigation floor. Reports the median frame, its split into physics,
// navigation, animators and battle code, and the allocations per frame in steady state.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

#include "GeneralModule/ResourceInfo/ResourceInfoAttribute.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "combat/GamePlay/Scripts/Battlefield/BattleField.h"
#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimationControl.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Core/BattleCoreClasses.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystemSetup.h"
#include "combat/GamePlay/Scripts/Utils/ObjectPool/ObjectPoolClasses.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderClasses.h"
#include "engine/templates/Templates.h"
#include "tests/alloc/AllocationCounter.h"

namespace {

using namespace Ravik::GamePlay;
using Clock = std::chrono::steady_clock;

class SystemTemplate {
 public:
  RESOURCE_INFO(SystemTemplate, {RavikCommon::ResourceIdentifier::GamePlaySystem, "GamePlay/GamePlaySystem_Core"})
};

// Marks the phases of one tick: after the fixed steps, after navigation, after the late step.
struct PhaseMarks : Engine::WorldSystem {
  Clock::time_point start, fixedEnd, preUpdateEnd, lateEnd;
  long long allocStart = 0, allocFixed = 0, allocPre = 0, allocLate = 0;
  void FixedStep(float) override {
    fixedEnd = Clock::now();
    allocFixed = Korvane::Testing::AllocationCount();
  }
  void PreUpdate() override {
    preUpdateEnd = Clock::now();
    allocPre = Korvane::Testing::AllocationCount();
  }
  void LateFrame() override {
    lateEnd = Clock::now();
    allocLate = Korvane::Testing::AllocationCount();
  }
};

// Walks every enemy toward the player, aims it, fills and drains the gauges.
class Driver : public Engine::Component {
 public:
  GamePlaySystem* system = nullptr;
  int frame = 0;
  void Update() override {
    CharacterBase* player = system->character.get();
    if (!player) return;
    ++frame;
    const float t = Engine::Time::time();
    player->Move(Engine::Vector3(std::cos(t), 0, std::sin(t)), player->currentMovementSpeed * Engine::Time::deltaTime(),
                 true, -1);
    for (const auto& [id, enemy] : system->enemyDict) {
      if (!enemy) continue;
      Engine::Vector3 dir = player->transform()->position() - enemy->transform()->position();
      dir.y = 0;
      if (dir.sqrMagnitude() < 4) dir = -dir;  // keep a ring around the player
      enemy->Move(dir.normalized(), enemy->currentMovementSpeed * Engine::Time::deltaTime(), true, -1);
      enemy->aimingTarget = player;
      if (CharacterAnimationControl* anim = enemy->AnimControl()) anim->Play("MovementSpeed", 1.0f);
      // Gauges go up and down again, so they tick without breaking: a posture break is an event
      // (buffs and an interrupt added), not a steady frame.
      if (frame % 10 == 0) enemy->IncreaseAccumulateStatus("Posture", frame % 20 == 0 ? 5.0f : -5.0f);
    }
  }
};

struct Battle {
  Engine::World world;
  GamePlaySystem* system = nullptr;
  PhaseMarks* marks = nullptr;
  std::vector<Engine::Animator*> animators;

  Battle() {
    Engine::Log::SetDiagnosticsEnabled(false);
    Engine::RegisterPhysicsClasses();
    Engine::RegisterNavClasses();
    Engine::RegisterAnimClasses();
    Engine::RegisterRenderClasses();
    Engine::RegisterTemplateClasses();
    RegisterBattleCoreClasses();
    ObjectPool::RegisterObjectPoolClasses();
    Engine::Assets::SetContentRoot({});

    Engine::GameObject* floor = world.CreateGameObject("Floor");
    auto* surface = floor->AddComponent<Engine::NavMeshSurface>();
    Engine::GameObject* box = world.CreateGameObject("Box", floor->transform());
    box->transform()->SetPosition({0, -0.5f, 0});
    box->AddComponent<Engine::BoxCollider>()->SetSize({80, 1, 80});
    surface->BuildNavMesh();

    auto* rig = RavikCommon::ResourcesController::CreateResourceInfoWithType<GamePlaySystemSetup, SystemTemplate>(
        RavikCommon::ResourceIdentifier::GamePlaySystem);
    system = rig->gpSystem.get();
    auto setting = GamePlaySystem::Setting::CreateDefault();
    setting->characterIDList = {1001, 1002, 1001};
    setting->battleField = world.CreateGameObject("Field")->AddComponent<BattleField>();
    system->Setup(setting, {}, nullptr);
    auto posture = std::make_shared<Data::AccumulateStatusData>();
    posture->key = "Posture";
    posture->maxValue = 100;
    posture->decreaseValuePerSecond = 10;
    for (int i = 0; i < 40; ++i) {
      CharacterBase* enemy = system->CreateEnemy(i % 8 == 0 ? 1021 : 1011, false);
      const float angle = i * 6.2831853f / 40;
      enemy->WarpTo({12 * std::cos(angle), 0, 12 * std::sin(angle)});
      enemy->InitAccumulateStatus("Posture", posture);
      if (enemy->AnimControl()) animators.push_back(enemy->AnimControl()->animator.get());
    }
    system->character->WarpTo({0, 0, 0});
    for (const auto& [id, player] : system->playerDict) {
      player->InitAccumulateStatus("Posture", posture);
      if (player->AnimControl()) animators.push_back(player->AnimControl()->animator.get());
    }
    world.CreateGameObject("Driver")->AddComponent<Driver>()->system = system;
    marks = world.AddSystem<PhaseMarks>();
    for (int i = 0; i < 180; ++i) world.Tick(1.0f / 60.0f);  // warm up: every pool and list at size
  }
};

void BM_BattleWorldTick(benchmark::State& state) {
  Battle battle;
  double physics = 0, navigation = 0, frameWork = 0, animator = 0;
  long long frames = 0, allocPhysics = 0, allocNavigation = 0, allocFrame = 0;
  const long long allocationsBefore = Korvane::Testing::AllocationCount();
  for (auto _ : state) {
    battle.marks->start = Clock::now();
    battle.marks->fixedEnd = battle.marks->start;  // a frame without a fixed step
    battle.marks->allocStart = battle.marks->allocFixed = Korvane::Testing::AllocationCount();
    battle.world.Tick(1.0f / 60.0f);
    allocPhysics += battle.marks->allocFixed - battle.marks->allocStart;
    allocNavigation += battle.marks->allocPre - battle.marks->allocFixed;
    allocFrame += battle.marks->allocLate - battle.marks->allocPre;
    const auto end = Clock::now();
    using D = std::chrono::duration<double, std::milli>;
    physics += D(battle.marks->fixedEnd - battle.marks->start).count();
    navigation += D(battle.marks->preUpdateEnd - battle.marks->fixedEnd).count();
    frameWork += D(battle.marks->lateEnd - battle.marks->preUpdateEnd).count();
    (void)end;
    ++frames;
  }
  const long long allocations = Korvane::Testing::AllocationCount() - allocationsBefore;
  // The animators' share of Update, measured apart over the same animators.
  const auto a0 = Clock::now();
  for (int i = 0; i < 60; ++i)
    for (Engine::Animator* a : battle.animators) a->Update(1.0f / 60.0f);
  animator = std::chrono::duration<double, std::milli>(Clock::now() - a0).count() / 60;
  const double n = double(std::max<long long>(frames, 1));
  state.counters["physics_ms"] = physics / n;
  state.counters["navigation_ms"] = navigation / n;
  state.counters["animator_ms"] = animator;
  state.counters["battle_ms"] = std::max(0.0, frameWork / n - animator);
  state.counters["allocs_per_frame"] = double(allocations) / n;
  state.counters["allocs_physics"] = double(allocPhysics) / n;
  state.counters["allocs_navigation"] = double(allocNavigation) / n;
  state.counters["allocs_update_late"] = double(allocFrame) / n;
  state.counters["characters"] = double(battle.system->GetAllCharacter().size());
}
BENCHMARK(BM_BattleWorldTick)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });

}  // namespace
