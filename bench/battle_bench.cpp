// A steady battle frame of the game at 10, 20, 40 and 80 enemies: 3 player characters (one
// on stage), the enemies running their trees as crowd agents around the player, 100 homing
// Frost Lances among them, with the game's run flow, controls and presentation (SteadyBattle).
// Reports for each count the median frame, the allocations per frame after warm-up (a counting
// operator new), the split of the frame (physics: the fixed steps; crowd: the navigation
// step; update_late: Update to LateFrame; and, each measured apart, AI ticks, hit boxes,
// projectiles, animators and presentation), the cost of each enemy added since the count
// before (us_per_added_enemy; own_us_per_added_enemy less the floor's share), and the floor: Bullet and Detour alone doing the frame's
// physics and crowd work on the same colliders, agents and settings (floor_ms, and the
// frame's ratio to it).
// The peak resident memory of a whole headless victory run is measured in a child process.
#include <benchmark/benchmark.h>

#include <DetourCrowd.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimationControl.h"
#include "combat/GamePlay/Scripts/Character/Control/NPCControl.h"
#include "combat/GamePlay/Scripts/Character/HitBox/HitBox.h"
#include "combat/GamePlay/Scripts/VFX/GamePlayVFXCenter.h"
#include "engine/anim/Animator.h"
#include "engine/bt/BehaviorTree.h"
#include "engine/bt/Tree.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/io/DataPaths.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/nav/internal/NavWorld.h"
#include "engine/physics/ColliderGeometry.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UISystem.h"
#include "tests/alloc/AllocationCounter.h"
#include "tests/gameplay/SteadyBattle.h"
#include "GeneralModule/Scripts/Core/GameBase.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/ViewController/Battle/GamePlay_View.h"
#include "bench/AppRun.h"

namespace {

using namespace Ravik::GamePlay;
using SteadyBattleTesting::SteadyBattle;
using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

// Marks the phases of one tick: after the fixed steps, after the pre-update systems
// (navigation), after the late step. While the floor is recorded, it also hands each fixed
// step and each navigation step to the recorder.
struct PhaseMarks : Engine::WorldSystem {
  Clock::time_point fixedEnd, preUpdateEnd, lateEnd;
  long allocFixed = 0, allocPre = 0, allocLate = 0;
  std::function<void()> onFixedStep, onPreUpdate;
  void FixedStep(float) override {
    fixedEnd = Clock::now();
    allocFixed = Korvane::Testing::AllocationCount();
    if (onFixedStep) onFixedStep();
  }
  void PreUpdate() override {
    preUpdateEnd = Clock::now();
    allocPre = Korvane::Testing::AllocationCount();
    if (onPreUpdate) onPreUpdate();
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

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// ---------------------------------------------------------------- the floor

// The battle's colliders as Bullet sees them, step by step: which take part and where they
// are. Replayed into a collision world of Bullet's own, whose filter lets through the pairs
// the battle's rules let through (a trigger on one side, other objects, other bodies, layers
// that meet, pairs not ignored), with Bullet's own narrow phase on every pair it keeps.
class BulletFloor {
 public:
  struct Pose {
    bool in = false;
    Engine::PhysicsDetail::WorldShape shape;
  };

  void Begin(Engine::World& world) {
    std::vector<Engine::Collider*> all = world.FindObjectsOfType<Engine::Collider>(true);
    for (Engine::Collider* c : all)
      if (c->shape() != Engine::ColliderShape::Mesh) colliders_.push_back(c);
    const size_t n = colliders_.size();
    allowed_.assign(n * n, false);
    Engine::PhysicsWorld& physics = Engine::PhysicsWorld::Of(world);
    for (size_t i = 0; i < n; ++i)
      for (size_t j = i + 1; j < n; ++j) {
        Engine::Collider* a = colliders_[i];
        Engine::Collider* b = colliders_[j];
        Engine::Rigidbody* ra = a->attachedRigidbody();
        const bool ok = (a->isTrigger() || b->isTrigger()) && a->gameObject() != b->gameObject() &&
                        (!ra || ra != b->attachedRigidbody()) &&
                        !Engine::Physics::GetIgnoreLayerCollision(a->gameObject()->layer(), b->gameObject()->layer()) &&
                        !physics.GetIgnoreCollision(a, b);
        allowed_[i * n + j] = allowed_[j * n + i] = ok;
      }
    objects_.resize(n);
    filter_.floor = this;
    world_.getPairCache()->setOverlapFilterCallback(&filter_);
    world_.setForceUpdateAllAabbs(false);
    broadphase_.m_deferedcollide = true;  // as the battle's physics
  }

  // The colliders as they stand after a fixed step of frame `frame`.
  void Record(int frame) {
    Step& step = steps_.emplace_back();
    step.frame = frame;
    step.poses.resize(colliders_.size());
    for (size_t i = 0; i < colliders_.size(); ++i) {
      Engine::Collider* c = colliders_[i];
      step.poses[i].in = c->isActiveAndEnabled();
      if (step.poses[i].in)
        step.poses[i].shape = Engine::PhysicsDetail::ShapeOf(*c, Engine::PhysicsDetail::PoseOf(*c->transform()));
    }
  }

  // Replays every recorded step; the time of each frame's steps goes to `perFrame[frame]`.
  void Replay(std::vector<double>& perFrame, int firstFrame) {
    for (int pass = 0; pass < 2; ++pass)  // the first pass builds the pairs and warms the caches
      for (const Step& step : steps_) {
        const auto t0 = Clock::now();
        Apply(step);
        broadphase_.calculateOverlappingPairs(&dispatcher_);
        dispatcher_.dispatchAllCollisionPairs(world_.getPairCache(), world_.getDispatchInfo(), &dispatcher_);
        touching_ = 0;
        for (int m = 0; m < dispatcher_.getNumManifolds(); ++m) {
          const btPersistentManifold* manifold = dispatcher_.getManifoldByIndexInternal(m);
          for (int p = 0; p < manifold->getNumContacts(); ++p)
            if (manifold->getContactPoint(p).getDistance() <= 0) {
              ++touching_;
              break;
            }
        }
        const double ms = Ms(Clock::now() - t0).count();
        const size_t f = static_cast<size_t>(step.frame - firstFrame);
        if (pass == 1 && f < perFrame.size()) perFrame[f] += ms;
      }
  }

  int touching() const { return touching_; }
  int pairs() { return world_.getPairCache()->getNumOverlappingPairs(); }

 private:
  struct Step {
    int frame = 0;
    std::vector<Pose> poses;
  };
  struct Object {
    btCollisionObject object;
    std::unique_ptr<btCollisionShape> shape;
    Pose last;
  };
  struct Filter : btOverlapFilterCallback {
    const BulletFloor* floor = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
      const auto* a = static_cast<btCollisionObject*>(p0->m_clientObject);
      const auto* b = static_cast<btCollisionObject*>(p1->m_clientObject);
      return floor->allowed_[static_cast<size_t>(a->getUserIndex()) * floor->colliders_.size() +
                             static_cast<size_t>(b->getUserIndex())];
    }
  };

  static bool Same(Engine::Vector3 a, Engine::Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
  static bool Same(Engine::Quaternion a, Engine::Quaternion b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
  }
  static bool SameDimensions(const Engine::PhysicsDetail::WorldShape& a, const Engine::PhysicsDetail::WorldShape& b) {
    return a.kind == b.kind && Same(a.halfExtents, b.halfExtents) && a.radius == b.radius &&
           a.halfSegment == b.halfSegment && a.axis == b.axis;
  }

  static std::unique_ptr<btCollisionShape> MakeShape(const Engine::PhysicsDetail::WorldShape& s) {
    const float r = std::max(s.radius, 1e-4f);
    switch (s.kind) {
      case Engine::ColliderShape::Box: {
        const Engine::Vector3 h = Engine::Vector3::Max(s.halfExtents, Engine::Vector3::one() * 1e-4f);
        return std::make_unique<btBoxShape>(btVector3(h.x, h.y, h.z));
      }
      case Engine::ColliderShape::Capsule:
        if (s.halfSegment > 0) {
          if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(r, 2 * s.halfSegment);
          if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(r, 2 * s.halfSegment);
          return std::make_unique<btCapsuleShape>(r, 2 * s.halfSegment);
        }
        [[fallthrough]];
      default:
        return std::make_unique<btSphereShape>(r);
    }
  }

  void Apply(const Step& step) {
    for (size_t i = 0; i < step.poses.size(); ++i) {
      const Pose& pose = step.poses[i];
      std::unique_ptr<Object>& o = objects_[i];
      if (!pose.in) {
        if (o && o->last.in) {
          world_.removeCollisionObject(&o->object);
          o->last.in = false;
        }
        continue;
      }
      if (!o) {
        o = std::make_unique<Object>();
        o->object.setUserIndex(static_cast<int>(i));
      }
      const Engine::PhysicsDetail::WorldShape& s = pose.shape;
      const bool reshape = !o->shape || !SameDimensions(s, o->last.shape);
      const bool moved = reshape || !o->last.in || !Same(s.center, o->last.shape.center) ||
                         !Same(s.rotation, o->last.shape.rotation);
      if (reshape) {
        if (o->last.in) world_.removeCollisionObject(&o->object);
        o->last.in = false;
        o->shape = MakeShape(s);
        o->object.setCollisionShape(o->shape.get());
      }
      if (moved)
        o->object.setWorldTransform(
            btTransform(btQuaternion(s.rotation.x, s.rotation.y, s.rotation.z, s.rotation.w), btVector3(s.center.x, s.center.y, s.center.z)));
      if (!o->last.in) {
        world_.addCollisionObject(&o->object);
      } else if (moved) {
        world_.updateSingleAabb(&o->object);
      }
      o->last = pose;
    }
  }

  std::vector<Engine::Collider*> colliders_;
  std::vector<bool> allowed_;
  std::vector<std::unique_ptr<Object>> objects_;
  std::vector<Step> steps_;
  Filter filter_;
  int touching_ = 0;
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_{&config_};
  btDbvtBroadphase broadphase_;
  btCollisionWorld world_{&dispatcher_, &broadphase_, &config_};
};

// The battle's crowd agents as Detour sees them, frame by frame: their parameters and move
// targets. Replayed into a crowd of Detour's own on the same navigation mesh, with the same
// avoidance settings and filters, starting where the battle's agents stood.
class DetourFloor {
 public:
  ~DetourFloor() {
    if (crowd_) dtFreeCrowd(crowd_);
  }

  bool Begin(Engine::World& world) {
    Engine::NavDetail::NavWorld* nav = Engine::NavDetail::NavWorld::Of(world, false);
    for (int id = 1; nav && id < 64 && !source_; ++id)
      if (Engine::NavDetail::MeshInstance* m = nav->FindMesh(id)) source_ = m->crowd.get(), mesh_ = m->mesh;
    if (!source_) return false;
    crowd_ = dtAllocCrowd();
    if (!crowd_ || !crowd_->init(source_->getAgentCount(), 2.0f /* as the engine's crowds */, mesh_)) return false;
    for (int i = 0; i < DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS; ++i)
      crowd_->setObstacleAvoidanceParams(i, source_->getObstacleAvoidanceParams(i));
    for (int i = 0; i < DT_CROWD_MAX_QUERY_FILTER_TYPE; ++i) *crowd_->getEditableFilter(i) = *source_->getFilter(i);
    slots_.assign(static_cast<size_t>(source_->getAgentCount()), -1);
    for (int i = 0; i < source_->getAgentCount(); ++i) {
      const dtCrowdAgent* a = source_->getAgent(i);
      if (!a->active) continue;
      slots_[static_cast<size_t>(i)] = crowd_->addAgent(a->npos, &a->params);
      if (a->targetState != DT_CROWDAGENT_TARGET_NONE && a->targetRef)
        crowd_->requestMoveTarget(slots_[static_cast<size_t>(i)], a->targetRef, a->targetPos);
    }
    return true;
  }

  // The battle's agents as its navigation step left them in a frame.
  void Record() {
    std::vector<Agent>& frame = frames_.emplace_back(slots_.size());
    for (size_t i = 0; i < slots_.size(); ++i) {
      const dtCrowdAgent* a = source_->getAgent(static_cast<int>(i));
      if (!a->active) continue;
      frame[i] = {true, a->params, a->targetState, a->targetRef, {a->targetPos[0], a->targetPos[1], a->targetPos[2]}};
    }
  }

  // Replays the recorded frames; the time of each crowd step goes to `perFrame`.
  void Replay(std::vector<double>& perFrame, float dt) {
    std::vector<Agent> last(slots_.size());
    for (size_t f = 0; f < frames_.size(); ++f) {
      const auto t0 = Clock::now();
      for (size_t i = 0; i < slots_.size(); ++i) {
        const int slot = slots_[i];
        const Agent& now = frames_[f][i];
        if (slot < 0 || !now.present) continue;
        crowd_->updateAgentParameters(slot, &now.params);
        const Agent& was = last[i];
        if (now.targetState == DT_CROWDAGENT_TARGET_NONE) {
          if (was.present && was.targetState != DT_CROWDAGENT_TARGET_NONE) crowd_->resetMoveTarget(slot);
        } else if (now.targetRef && (!was.present || was.targetRef != now.targetRef ||
                                     std::memcmp(was.targetPos, now.targetPos, sizeof now.targetPos) != 0)) {
          crowd_->requestMoveTarget(slot, now.targetRef, now.targetPos);
        }
      }
      crowd_->update(dt, nullptr);
      if (f < perFrame.size()) perFrame[f] += Ms(Clock::now() - t0).count();
      last = frames_[f];
    }
  }

 private:
  struct Agent {
    bool present = false;
    dtCrowdAgentParams params{};
    unsigned char targetState = DT_CROWDAGENT_TARGET_NONE;
    dtPolyRef targetRef = 0;
    float targetPos[3] = {0, 0, 0};
  };
  dtCrowd* source_ = nullptr;  // the battle's, only read
  dtNavMesh* mesh_ = nullptr;
  dtCrowd* crowd_ = nullptr;
  std::vector<int> slots_;  // the battle's crowd slot -> this crowd's
  std::vector<std::vector<Agent>> frames_;
};

// One measured frame (a function of its own, so that profilers can pick the measured frames
// out of the warm-up).
[[gnu::noinline]] void MeasuredTick(Engine::World& world) { world.Tick(1.0f / 60.0f); }

// The frame median of the count measured before in this process, for the cost per enemy.
struct Previous {
  int enemies = 0;
  double frameMs = 0;
  double floorMs = 0;
};
Previous previous;

void BM_BattleWorldTick(benchmark::State& state) {
  const int enemyCount = static_cast<int>(state.range(0));
  Engine::Log::SetDiagnosticsEnabled(false);
  Scratch scratch;
  {
    Engine::World world;
    SteadyBattle::Options options;
    options.enemies = enemyCount;
    SteadyBattle battle(world, options);
    if (!battle.system || battle.lances.empty()) {
      state.SkipWithError("the steady battle did not set up");
      return;
    }
    auto* marks = world.AddSystem<PhaseMarks>();
    // Warm up: a minute of battle or more (SteadyBattle's WarmUpFrames), so that every enemy has
    // walked, attacked and been staggered (first times fill per-object lists and caches) and
    // every pool is at size.
    const int warmUp = SteadyBattleTesting::WarmUpFrames(enemyCount);
    for (int i = 0; i < warmUp; ++i) world.Tick(1.0f / 60.0f);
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
      MeasuredTick(world);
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

    // The floor: 240 frames of the battle recorded, then their physics and crowd work replayed
    // in Bullet and Detour alone.
    constexpr int kFloorFrames = 240;
    auto bullet = std::make_unique<BulletFloor>();
    DetourFloor detour;
    bullet->Begin(world);
    const bool haveCrowd = detour.Begin(world);
    const int firstFrame = world.clock().frameCount + 1;
    marks->onFixedStep = [&] { bullet->Record(world.clock().frameCount); };
    marks->onPreUpdate = [&] {
      if (haveCrowd) detour.Record();
    };
    for (int i = 0; i < kFloorFrames; ++i) world.Tick(1.0f / 60.0f);
    marks->onFixedStep = nullptr;
    marks->onPreUpdate = nullptr;
    std::vector<double> floorPhysics(kFloorFrames, 0.0), floorCrowd(kFloorFrames, 0.0), floorFrame(kFloorFrames);
    bullet->Replay(floorPhysics, firstFrame);
    if (haveCrowd) detour.Replay(floorCrowd, 1.0f / 60.0f);
    for (int i = 0; i < kFloorFrames; ++i) floorFrame[static_cast<size_t>(i)] = floorPhysics[static_cast<size_t>(i)] + floorCrowd[static_cast<size_t>(i)];
    const double floor = Median(floorFrame);

    std::sort(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(count));
    const double n = double(std::max<long long>(frames, 1));
    const double frame = count ? samples[count / 2] : 0;
    state.counters["enemies"] = enemyCount;
    state.counters["frame_median_ms"] = frame;
    state.counters["physics_ms"] = physics / n;
    state.counters["crowd_ms"] = crowd / n;
    state.counters["update_late_ms"] = update / n;
    state.counters["ai_ms"] = ai;
    state.counters["hits_ms"] = hits;
    state.counters["projectiles_ms"] = projectiles;
    state.counters["animator_ms"] = animator;
    state.counters["presentation_ms"] = presentation;
    state.counters["live_effects"] = double(effects.size());
    state.counters["floor_ms"] = floor;
    state.counters["floor_physics_ms"] = Median(floorPhysics);
    state.counters["floor_crowd_ms"] = Median(floorCrowd);
    state.counters["floor_ratio"] = floor > 0 ? frame / floor : 0;
    state.counters["floor_pairs"] = bullet->pairs();
    state.counters["floor_touching"] = bullet->touching();
    if (previous.enemies > 0 && previous.enemies < enemyCount) {
      const double added = enemyCount - previous.enemies;
      state.counters["us_per_added_enemy"] = 1000.0 * (frame - previous.frameMs) / added;
      // The same for the frame less its floor: what the project's own code adds per enemy.
      state.counters["own_us_per_added_enemy"] =
          1000.0 * ((frame - floor) - (previous.frameMs - previous.floorMs)) / added;
    }
    previous = {enemyCount, frame, floor};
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
    ->ArgName("enemies")
    ->Arg(10)
    ->Arg(20)
    ->Arg(40)
    ->Arg(80)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1500);

// The battle frame at 40 enemies without (hud 0) and with (hud 1) the battle view shown through
// the screen manager as the game flow shows it: its median frame, its allocations per frame
// after warm-up, and (hud 1) what the HUD adds to the frame against the run without it and the
// HUD canvases' own steady update measured apart in the same run (hud_canvas_ms, its share).
void BM_BattleFrameWithHud(benchmark::State& state) {
  const bool hud = state.range(0) != 0;
  static double withoutHud = 0;
  Engine::Log::SetDiagnosticsEnabled(false);
  Scratch scratch;
  {
    Engine::World world;
    SteadyBattle::Options options;
    options.enemies = 40;
    SteadyBattle battle(world, options);
    if (!battle.system) {
      state.SkipWithError("the steady battle did not set up");
      return;
    }
    if (hud) {
      // The screens with the scene root, whose per-second tick rewrites the view's clock.
      if (Engine::GameObject* screens = RavikCommon::ResourcesController::Create("UI/ScreenRoot"))
        screens->AddComponent<Game::GameBase>();
      Game::GamePlayViewParameter param;
      for (const auto& [id, player] : battle.system->playerDict)
        if (player && player->rig) param.characterSkillMap[id] = {player->rig->defaultSkillID};
      RavikCommon::ViewController::Show(RavikCommon::ViewIdentifier::GamePlay_View, std::any(std::move(param)));
    }
    const int warmUp = SteadyBattleTesting::WarmUpFrames(40);
    for (int i = 0; i < warmUp; ++i) world.Tick(1.0f / 60.0f);
    if (hud && !Game::GamePlay_View::Instance()) {
      state.SkipWithError("the battle view did not open");
      return;
    }
    std::vector<double> samples;
    samples.reserve(4096);
    long allocs = 0, frames = 0;
    Korvane::Testing::SetAllocationTrace(hud && std::getenv("KORVANE_ALLOC_TRACE") != nullptr);
    for (auto _ : state) {
      const long a0 = Korvane::Testing::AllocationCount();
      const auto start = Clock::now();
      MeasuredTick(world);
      const auto end = Clock::now();
      allocs += Korvane::Testing::AllocationCount() - a0;
      if (samples.size() < samples.capacity()) samples.push_back(Ms(end - start).count());
      ++frames;
    }
    Korvane::Testing::SetAllocationTrace(false);
    std::sort(samples.begin(), samples.end());
    const double median = samples.empty() ? 0 : samples[samples.size() / 2];
    state.counters["frame_ms"] = median;
    state.counters["allocs_per_frame"] = frames ? double(allocs) / frames : 0;
    if (!hud) withoutHud = median;
    else if (withoutHud > 0) state.counters["hud_ms"] = median - withoutHud;
    if (hud) {
      // The HUD's own steady work, measured apart in this run over the same scene: the layout
      // check and draw-list update of the canvases that hold the battle view (the end-of-frame
      // UI pass's share; bench/frame_profile.sh gives it in instructions), and its share of
      // the frame.
      std::vector<Engine::Canvas*> canvases, hudCanvases;
      if (Engine::UISystem* ui = Engine::UISystem::Current()) ui->SortingCanvases(canvases);
      Engine::Transform* view = Game::GamePlay_View::Instance()->transform();
      for (Engine::Canvas* c : canvases)
        if (view->IsChildOf(c->transform()) || c->transform()->IsChildOf(view)) hudCanvases.push_back(c);
      std::vector<double> hudSamples;
      hudSamples.reserve(600);
      for (int i = 0; i < 600; ++i) {
        const auto t0 = Clock::now();
        for (Engine::Canvas* c : hudCanvases)
          if (c->isRootCanvas()) c->UpdateLayout();
        for (Engine::Canvas* c : hudCanvases) c->UpdateCanvas();
        hudSamples.push_back(Ms(Clock::now() - t0).count());
      }
      const double hudCanvas = Median(hudSamples);
      state.counters["hud_canvases"] = double(hudCanvases.size());
      state.counters["hud_canvas_ms"] = hudCanvas;
      state.counters["hud_canvas_share"] = median > 0 ? hudCanvas / median : 0;
    }
  }
  Engine::Log::SetDiagnosticsEnabled(true);
}
BENCHMARK(BM_BattleFrameWithHud)->ArgName("hud")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1500);

// One whole headless victory run of the app in a child process: its peak resident memory
// (getrusage of the child) and its wall time. Skipped when the app is not built.
void BM_HeadlessVictoryRunPeakMemory(benchmark::State& state) {
  Korvane::Bench::RunAppMeasured(state, {"--quiet", "--input", std::string(KORVANE_SOURCE_CONTENT) + "/input/victory.json"});
}
BENCHMARK(BM_HeadlessVictoryRunPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);

}  // namespace
