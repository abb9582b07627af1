// One character's frame with 100 live Frost Lances homing among six Husks over a navigation
// floor. Reports the median frame, its split into physics, navigation, the projectiles' own
// updates and the rest of the frame, and the allocations per frame in steady state.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "GeneralModule/ResourceInfo/ResourceInfoAttribute.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Data/ProjectileData.h"
#include "combat/GamePlay/Scripts/Battlefield/BattleField.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "combat/GamePlay/Scripts/Character/HitBox/HitBox.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "combat/GamePlay/Scripts/Core/BattleCoreClasses.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystemSetup.h"
#include "combat/GamePlay/Scripts/Movement/MovementModuleBase.h"
#include "combat/GamePlay/Scripts/Projectile/Projectile.h"
#include "combat/GamePlay/Scripts/Projectile/ProjectileEmitter.h"
#include "combat/GamePlay/Scripts/Utils/ObjectPool/ObjectPoolClasses.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderClasses.h"
#include "engine/templates/Templates.h"
#include "tests/alloc/AllocationCounter.h"
#include "tests/combat/FloorBattle.h"

namespace {

using namespace Ravik::GamePlay;
using Clock = std::chrono::steady_clock;

// Passed to FloorBattle::Start as its template argument; it carries only the resource entry of the
// system to start.
class SystemTemplate {
 public:
  RESOURCE_INFO(SystemTemplate, {RavikCommon::ResourceIdentifier::GamePlaySystem, "GamePlay/GamePlaySystem_Core"})
};

// Marks the phases of one tick: after the fixed steps, after the pre-update systems.
struct Marks : Engine::WorldSystem {
  Clock::time_point fixedEnd, preUpdateEnd;
  long allocFixed = 0, allocPre = 0;
  // A tick with several fixed steps overwrites the mark each time, so the last one stands and the
  // span covers them all.
  void FixedStep(float) override {
    fixedEnd = Clock::now();
    allocFixed = Korvane::Testing::AllocationCount();
  }
  void PreUpdate() override {
    preUpdateEnd = Clock::now();
    allocPre = Korvane::Testing::AllocationCount();
  }
};

// Builds the whole scene in its constructor: floor, character, six enemies, then the lances and
// their targets. The order matters, since targets are taken from the enemies made earlier and the
// marks must exist before the benchmark reads them.
struct Swarm {
  Engine::World world;
  GamePlaySystem* system = nullptr;
  Marks* marks = nullptr;
  // Raw pointers into the character's projectileList, used again after the timed loop, so nothing
  // may end a lance in between.
  std::vector<Projectile_MovementModule*> lances;

  Swarm() {
    Engine::Log::SetDiagnosticsEnabled(false);
    FloorBattle::RegisterClasses();
    Engine::Assets::SetContentRoot({});
    FloorBattle::BakeFloor(world, 40);
    system = FloorBattle::Start<SystemTemplate>(world, {1002});
    CharacterBase* rowan = system->character.get();
    rowan->WarpTo({0, 0, 0});

    std::vector<CharacterBase*> husks;
    for (int i = 0; i < 6; ++i) {
      CharacterBase* husk = system->CreateEnemy(1011, false);
      // Spaces the six evenly on a circle of radius 8: number 1 is at 60 degrees, about (4, 0,
      // 6.93).
      const float a = i * 6.2831853f / 6;
      husk->WarpTo({8 * std::cos(a), 0, 8 * std::sin(a)});
      // Enough health to outlast the hits of the whole run, so the lances keep their targets.
      husk->characterData->currentHP = 1000000000;
      for (const auto& hurtBox : husk->rig->hurtBoxList) hurtBox->hurtShakeInfoList.clear();
      husks.push_back(husk);
    }
    for (int i = 0; i < 60; ++i) world.Tick(1.0f / 60.0f);  // born

    // The Frost Lance row without a life time or hit limit, so the swarm stays at 100.
    auto rows = ProjectileEmitter::GetProjectileDataList({130001});
    // A copy, so the zeroes below don't alter the row the list returned.
    auto endless = std::make_shared<Data::ProjectileData>(*rows.at(0));
    endless->lifeTime = 0;
    endless->killHitCount = 0;
    SkillControlBase* frost = rowan->GetSkillControl(12002);
    for (int volley = 0; volley < 20; ++volley) {
      // Twenty turns of 18 degrees make a full circle; volley 5 faces 90 degrees.
      rowan->transform()->SetRotation(Engine::Quaternion::Euler(0, volley * 18.0f, 0));
      ProjectileEmitter* fan = frost->CreateProjectileEmitter(ProjectileEmitter::GetEmitterData(2), {}, rowan->transform(), nullptr);
      // Has to come before Fire, so that the endless row is the one launched.
      fan->projectileDataList = {endless};
      fan->Fire();
    }
    for (const auto& p : rowan->projectileList)
      if (auto* lance = dynamic_cast<Projectile_MovementModule*>(p.get())) {
        auto* trace = dynamic_cast<TraceTargetMovement*>(lance->movementModule.get());
        trace->lifeTime = 0;  // never ends
        // The list's size before the push is this lance's index, so targets go round in turn:
        // lance 7 takes husk 1. With 100 lances, the first four husks get 17 each and the last two
        // 16.
        trace->SetTarget(husks[lances.size() % husks.size()]->CenterRoot());
        lances.push_back(lance);
      }
    marks = world.AddSystem<Marks>();
    for (int i = 0; i < 600; ++i) world.Tick(1.0f / 60.0f);  // every first hit landed, pools at size
  }
};

// Splits each tick at the two marks and sums the parts, while whole-frame times are kept singly
// for the median. Means suit the parts, but a median keeps a few slow frames from moving the
// headline figure.
void BM_ProjectileSwarmTick(benchmark::State& state) {
  Swarm swarm;
  // Fixed storage, so recording a sample allocates nothing inside the loop. It outlives each run,
  // but count restarts at zero and only the first count entries are read.
  static std::array<double, 1 << 16> samples;
  size_t count = 0;
  double physics = 0, preUpdate = 0;
  long long frames = 0, allocPhysics = 0, allocPre = 0, allocRest = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const long a0 = Korvane::Testing::AllocationCount();
    // Without this seed the mark would still hold an earlier frame's time and the physics span
    // would come out negative; with it, such a frame adds zero to physics.
    swarm.marks->fixedEnd = start;  // a frame without a fixed step
    swarm.marks->allocFixed = a0;
    swarm.world.Tick(1.0f / 60.0f);
    const auto end = Clock::now();
    const long a1 = Korvane::Testing::AllocationCount();
    using D = std::chrono::duration<double, std::milli>;
    physics += D(swarm.marks->fixedEnd - start).count();
    preUpdate += D(swarm.marks->preUpdateEnd - swarm.marks->fixedEnd).count();
    // Frames past the 65536th still count in the means but no longer in the median.
    if (count < samples.size()) samples[count++] = D(end - start).count();
    allocPhysics += swarm.marks->allocFixed - a0;
    allocPre += swarm.marks->allocPre - swarm.marks->allocFixed;
    // The three parts add up to the frame's total: with counts of 100, 130, 150 and 155 they are
    // 30, 20 and 5, or 55 in all.
    allocRest += a1 - swarm.marks->allocPre;
    ++frames;
  }
  // The projectiles' own share (movement and life), measured apart over the same swarm.
  const auto p0 = Clock::now();
  // Runs after the timed loop because it moves the lances on without a world tick, which would
  // disturb the frame figures. Dividing by the 60 rounds gives the time for the whole swarm per
  // frame.
  for (int i = 0; i < 60; ++i)
    for (Projectile_MovementModule* p : swarm.lances) {
      p->movementModule->Update();
      p->Update();
    }
  const double projectiles = std::chrono::duration<double, std::milli>(Clock::now() - p0).count() / 60;
  std::sort(samples.begin(), samples.begin() + count);
  // Keeps the divisions below valid when no frame ran.
  const double n = double(std::max<long long>(frames, 1));
  // For an even count this is the upper of the two middle samples: with 4 samples, the third.
  state.counters["frame_median_ms"] = count ? samples[count / 2] : 0;
  state.counters["physics_ms"] = physics / n;
  state.counters["navigation_ms"] = preUpdate / n;
  state.counters["projectiles_ms"] = projectiles;
  state.counters["allocs_per_frame"] = double(allocPhysics + allocPre + allocRest) / n;
  state.counters["allocs_physics"] = double(allocPhysics) / n;
  state.counters["allocs_navigation"] = double(allocPre) / n;
  state.counters["allocs_update_late"] = double(allocRest) / n;
  state.counters["live_projectiles"] = double(swarm.lances.size());
}
// Every repetition enters the function again and builds a new swarm, so the reported
// frame_median_ms summarises five separate medians.
BENCHMARK(BM_ProjectileSwarmTick)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
