// A steady battle frame of the game: 3 player characters (one on stage), 40 enemies running
// their trees as crowd agents around the player, 100 homing Frost Lances among them, with the
// game's run flow, controls and presentation (SteadyBattle). Reports the median frame, the
// allocations per frame after warm-up (a counting operator new), and the split of the frame:
// physics (fixed steps), crowd (the navigation step), AI (behaviour-tree ticks), hits (the
// hit boxes' checks and what a hit sets off), animators, presentation (VFX centre, pop texts,
// the camera and the late step) and the rest of Update.
// The peak resident memory of a whole headless victory run is measured in a child process.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimationControl.h"
#include "combat/GamePlay/Scripts/Character/Control/NPCControl.h"
#include "combat/GamePlay/Scripts/Character/HitBox/HitBox.h"
#include "combat/GamePlay/Scripts/VFX/GamePlayVFXCenter.h"
#include "engine/anim/Animator.h"
#include "engine/bt/BehaviorTree.h"
#include "engine/bt/Tree.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/io/DataPaths.h"
#include "engine/io/PlayerPrefs.h"
#include "tests/alloc/AllocationCounter.h"
#include "tests/gameplay/SteadyBattle.h"

extern char** environ;

#ifndef KORVANE_APP_BINARY
#define KORVANE_APP_BINARY ""
#endif

namespace {

using namespace Ravik::GamePlay;
using SteadyBattleTesting::SteadyBattle;
using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

// Marks the phases of one tick: after the fixed steps, after the pre-update systems
// (navigation), after the late step.
struct PhaseMarks : Engine::WorldSystem {
  Clock::time_point fixedEnd, preUpdateEnd, lateEnd;
  long allocFixed = 0, allocPre = 0, allocLate = 0;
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

// A data folder of the bench's own for the run's stored record.
struct Scratch {
  std::filesystem::path dir;
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvane-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) dir = pattern;
    Engine::Singletons::ResetAll();
    Engine::PlayerPrefs::ResetForTests();
    Engine::DataPaths::SetPersistentDataPath(dir);
  }
  ~Scratch() {
    Engine::Singletons::ResetAll();
    Engine::PlayerPrefs::ResetForTests();
    Engine::DataPaths::ResetForTests();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

template <class F>
double MsPerFrame(int frames, F&& body) {
  const auto t0 = Clock::now();
  for (int i = 0; i < frames; ++i) body();
  return Ms(Clock::now() - t0).count() / frames;
}

void BM_BattleWorldTick(benchmark::State& state) {
  Engine::Log::SetDiagnosticsEnabled(false);
  Scratch scratch;
  {
    Engine::World world;
    SteadyBattle battle(world, {});
    if (!battle.system || battle.lances.empty()) {
      state.SkipWithError("the steady battle did not set up");
      return;
    }
    auto* marks = world.AddSystem<PhaseMarks>();
    // Warm up: a minute of battle, so that every enemy has walked, attacked and been staggered
    // (first times fill per-object lists and caches) and every pool is at size.
    for (int i = 0; i < 3600; ++i) world.Tick(1.0f / 60.0f);
    const bool trace = std::getenv("KORVANE_ALLOC_TRACE") != nullptr;
    Korvane::Testing::SetAllocationTrace(trace);

    static std::array<double, 1 << 16> samples;
    size_t count = 0;
    double physics = 0, crowd = 0, update = 0;
    long long frames = 0, allocPhysics = 0, allocCrowd = 0, allocUpdate = 0, allocOther = 0;
    for (auto _ : state) {
      const auto start = Clock::now();
      const long a0 = Korvane::Testing::AllocationCount();
      marks->fixedEnd = start;  // a frame without a fixed step
      marks->allocFixed = a0;
      world.Tick(1.0f / 60.0f);
      const auto end = Clock::now();
      const long a1 = Korvane::Testing::AllocationCount();
      physics += Ms(marks->fixedEnd - start).count();
      crowd += Ms(marks->preUpdateEnd - marks->fixedEnd).count();
      update += Ms(marks->lateEnd - marks->preUpdateEnd).count();
      if (count < samples.size()) samples[count++] = Ms(end - start).count();
      allocPhysics += marks->allocFixed - a0;
      allocCrowd += marks->allocPre - marks->allocFixed;
      allocUpdate += marks->allocLate - marks->allocPre;
      allocOther += a1 - marks->allocLate;
      ++frames;
    }

    Korvane::Testing::SetAllocationTrace(false);

    // Shares of Update, each measured apart over the same scene for 60 frames.
    std::vector<Engine::Animator*> animators;
    std::vector<Engine::BehaviorTree*> trees;
    for (const auto* dict : {&battle.system->playerDict, &battle.system->enemyDict})
      for (const auto& [id, c] : *dict) {
        if (!c) continue;
        if (CharacterAnimationControl* anim = c->AnimControl(); anim && anim->animator) animators.push_back(anim->animator.get());
        if (auto* npc = dynamic_cast<NPCControl*>(c.get()); npc && npc->behaviorTree) trees.push_back(npc->behaviorTree.get());
      }
    const double ai = MsPerFrame(60, [&] {
      for (Engine::BehaviorTree* t : trees)
        if (t->tree()) t->tree()->Tick();
    });
    const double animator = MsPerFrame(60, [&] {
      for (Engine::Animator* a : animators) a->Update(1.0f / 60.0f);
    });
    std::vector<HitBox*> hitBoxes;
    for (Projectile_MovementModule* lance : battle.lances)
      if (lance->hitBox) hitBoxes.push_back(lance->hitBox.get());
    for (const auto* dict : {&battle.system->playerDict, &battle.system->enemyDict})
      for (const auto& [id, c] : *dict)
        if (c && c->rig)
          for (const auto& h : c->rig->hitBoxList)
            if (h) hitBoxes.push_back(h.get());
    const double hits = MsPerFrame(60, [&] {
      for (HitBox* h : hitBoxes) h->Update();
    });
    const double projectiles = MsPerFrame(60, [&] {
      for (Projectile_MovementModule* p : battle.lances) {
        p->movementModule->Update();
        p->Update();
      }
    });
    // Presentation: the live effects, pop texts and damage numbers.
    std::vector<VFXEntity*> effects;
    for (VFXEntity* e : world.FindObjectsOfType<VFXEntity>())
      if (e->isActiveAndEnabled()) effects.push_back(e);
    const double presentation = MsPerFrame(60, [&] {
      for (VFXEntity* e : effects) {
        e->Update();
        e->LateUpdate();
      }
    });

    std::sort(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(count));
    const double n = double(std::max<long long>(frames, 1));
    state.counters["frame_median_ms"] = count ? samples[count / 2] : 0;
    state.counters["physics_ms"] = physics / n;
    state.counters["crowd_ms"] = crowd / n;
    state.counters["ai_ms"] = ai;
    state.counters["hits_ms"] = hits;
    state.counters["projectiles_ms"] = projectiles;
    state.counters["animator_ms"] = animator;
    state.counters["presentation_ms"] = presentation;
    state.counters["live_effects"] = double(effects.size());
    state.counters["update_late_ms"] = update / n;
    state.counters["allocs_per_frame"] = double(allocPhysics + allocCrowd + allocUpdate + allocOther) / n;
    state.counters["allocs_physics"] = double(allocPhysics) / n;
    state.counters["allocs_crowd"] = double(allocCrowd) / n;
    state.counters["allocs_update_late"] = double(allocUpdate) / n;
    state.counters["characters"] = double(battle.system->GetAllCharacter().size());
    state.counters["live_projectiles"] = double(battle.lances.size());
  }
  Engine::Log::SetDiagnosticsEnabled(true);
}
BENCHMARK(BM_BattleWorldTick)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });

// One whole headless victory run of the app in a child process: its peak resident memory
// (getrusage of the child) and its wall time. Skipped when the app is not built.
void BM_HeadlessVictoryRunPeakMemory(benchmark::State& state) {
  const std::string app = KORVANE_APP_BINARY;
  const std::string script = std::string(KORVANE_SOURCE_CONTENT) + "/input/victory.json";
  if (app.empty() || !std::filesystem::exists(app)) {
    state.SkipWithError("the korvane app is not built");
    return;
  }
  long peakKb = 0;
  int status = 0;
  for (auto _ : state) {
    std::vector<std::string> args = {app, "--quiet", "--input", script};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, app.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
      posix_spawn_file_actions_destroy(&actions);
      state.SkipWithError("the korvane app did not start");
      return;
    }
    posix_spawn_file_actions_destroy(&actions);
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    peakKb = std::max(peakKb, usage.ru_maxrss);
  }
  state.counters["peak_rss_mb"] = double(peakKb) / 1024.0;
  state.counters["exit_status"] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
BENCHMARK(BM_HeadlessVictoryRunPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);

}  // namespace
