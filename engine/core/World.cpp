/*
 * Runs a world's frame and owns its objects, scenes and routines. Tick moves the clocks, takes in
 * posted calls, then runs fixed steps, Start and Update, posted, deferred and delayed work,
 * routines, LateUpdate and end-of-frame routines, and then carries out queued destruction.
 * Components sit in per-step lists that callbacks may change: leaving a list only blanks the slot,
 * and the gaps are closed as the frame ends. Destroy likewise only queues, and finished routines
 * stay listed until a sweep, so the loops can go on by index. Objects are owned by a map keyed by
 * instance id, while scenes list just the roots.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <exception>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "engine/core/BlockPool.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"

namespace Engine {

namespace {
// The most recently built world; each world remembers the one before it and puts it back when
// destroyed.
World* g_current = nullptr;

std::string ExceptionText(std::exception_ptr e) {
  try {
    // The stored exception has to be thrown again before its type can be matched and its text
    // read.
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
    return "unknown exception";
  }
}
}  // namespace

// Routine frames come from the block pool.
void* Routine::promise_type::operator new(std::size_t size) { return BlockPool::Take(size); }
void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept { BlockPool::Give(frame, size); }

// Bookkeeping for one started routine, reused after it ends. Once done is set the body is not
// resumed again, but its frame may live on until StepRoutines sweeps the list.
struct World::RoutineState {
  int id = 0;
  Routine::Handle handle;
  Ref<Component> owner;
  bool owned = false;  // started by a component: stops with it
  bool done = false;
  std::shared_ptr<Routine::State> doneFlag;
};

// Completion flag shared by a routine and a parent waiting on it, so the parent can still read it
// after the child's RoutineState has gone to the free list.
struct Routine::State {
  bool done = false;
};

World::World(WorldOptions options) : options_(options) {
  Object::ResetInstanceIds();
  clock_.fixedDeltaTime = options.fixedDeltaTime;
  clock_.maximumDeltaTime = options.maximumDeltaTime;
  if (options.startUnixTime) {
    clock_.startUnixTime = *options.startUnixTime;
  } else {
    using namespace std::chrono;
    clock_.startUnixTime = duration<double>(system_clock::now().time_since_epoch()).count();
  }
  previous_ = g_current;
  g_current = this;
  scenes_.push_back(std::unique_ptr<Scene>(new Scene("Main", nextSceneHandle_++)));
  activeScene_ = scenes_.front().get();
  // Kept outside scenes_, so lookups by name or index do not find it and the sweep of unloading
  // scenes does not reach it.
  dontDestroyScene_.reset(new Scene("DontDestroyOnLoad", nextSceneHandle_++));
}

World::~World() {
  destroying_ = true;
  // Destroying the frames runs the destructors of their locals, which may refer to objects; hence
  // this comes before the objects go.
  for (auto& r : routines_)
    if (r->handle) r->handle.destroy();
  routines_.clear();
  // Tear down every object: OnDisable and OnDestroy still run, children before the map dies.
  std::vector<GameObject*> roots;
  for (auto& s : scenes_)
    for (auto* go : s->roots_) roots.push_back(go);
  for (auto* go : dontDestroyScene_->roots_) roots.push_back(go);
  // Works from the collected list, since DestroyNow takes each root out of its scene's roots_. The
  // systems are still there to be told, and this world is still current for the callbacks.
  for (auto* go : roots) DestroyNow(go);
  objects_.clear();
  systems_.clear();
  if (g_current == this) g_current = previous_;
}

World* World::Current() { return g_current; }
// Needs a living world, as the pointer is not checked; Current() returns null instead.
World& World::Get() { return *g_current; }

// ---------------------------------------------------------------- objects

GameObject* World::CreateGameObject(std::string name, Transform* parent, std::unique_ptr<Transform> transform) {
  // A caller may bring its own Transform subclass, such as RectTransform; otherwise the object
  // gets a plain one.
  if (!transform) transform = std::make_unique<Transform>();
  auto go = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name), std::move(transform)));
  GameObject* raw = go.get();
  // The map owns the object from here on; raw stays usable until the entry is erased.
  objects_.emplace(raw->GetInstanceID(), std::move(go));
  ++hierarchyVersion_;
  if (parent) {
    // Passing false keeps the local pose, so the new object's local values apply relative to the
    // parent.
    raw->transform_->SetParent(parent, false);
  } else {
    SetRoot(raw, activeScene_);
  }
  return raw;
}

GameObject* World::FindObjectById(int instanceId) const {
  auto it = objects_.find(instanceId);
  return it == objects_.end() ? nullptr : it->second.get();
}

// Only appends, so an object already listed in a scene must go through ClearRoot first or it would
// be listed twice.
void World::SetRoot(GameObject* go, Scene* scene) {
  go->scene_ = scene;
  scene->roots_.push_back(go);
}

void World::ClearRoot(GameObject* go) {
  if (!go->scene_) return;
  std::erase(go->scene_->roots_, go);
  go->scene_ = nullptr;
}

namespace {
// The slot stores the component's own index in the list, so Delist can find the entry without a
// search.
void Enlist(std::vector<Component*>& list, int& slot, Component* c) {
  slot = static_cast<int>(list.size());
  list.push_back(c);
}
void Delist(std::vector<Component*>& list, int& slot) {
  if (slot < 0) return;
  // The entry is blanked, not erased, so a loop running over the list neither skips nor repeats a
  // neighbour. A slot of -1 means not listed, which makes a second call harmless.
  list[static_cast<size_t>(slot)] = nullptr;
  slot = -1;
}
// Keeps the order; renumbers the places.
template <class Slot>
void Compact(std::vector<Component*>& list, Slot slot) {
  // For example [A, null, B, C] becomes [A, B, C] with slots 0, 1 and 2.
  size_t w = 0;
  for (size_t r = 0; r < list.size(); ++r)
    if (Component* c = list[r]) {
      slot(c) = static_cast<int>(w);
      list[w++] = c;
    }
  list.resize(w);
}
}  // namespace

void World::Register(Component* c) {
  Enlist(all_, c->allSlot_, c);
  // Components without updates, such as a plain Transform, are kept in all_ alone and cost the
  // step loops nothing.
  if (!c->ReceivesUpdates()) return;
  Enlist(unstarted_, c->startSlot_, c);
  Enlist(updateList_, c->updateSlot_, c);
  Enlist(lateList_, c->lateSlot_, c);
  Enlist(fixedList_, c->fixedSlot_, c);
}

void World::Unlist(Component* c) {
  Delist(all_, c->allSlot_);
  Delist(unstarted_, c->startSlot_);
  Delist(updateList_, c->updateSlot_);
  Delist(lateList_, c->lateSlot_);
  Delist(fixedList_, c->fixedSlot_);
  updateListDirty_ = true;
}

void World::DontDestroyOnLoad(GameObject* go) {
  if (!go) return;
  // Scenes hold roots only, so the whole tree containing go moves, not just go itself.
  Transform* root = go->transform()->root();
  MoveGameObjectToScene(root->gameObject(), dontDestroyScene_.get());
}

void World::MoveGameObjectToScene(GameObject* go, Scene* scene) {
  // A child belongs to a scene through its root, so it cannot be moved on its own.
  if (!go || !scene || go->transform()->parent()) return;
  ClearRoot(go);
  SetRoot(go, scene);
}

// ---------------------------------------------------------------- life cycle

void World::DeliverAwakeAndEnable(GameObject& go) {
  // Snapshot: Awake may add components. On the stack for the usual few, so activating a
  // pooled object allocates nothing.
  constexpr size_t kInline = 32;
  std::array<Component*, kInline> inlineComps;
  std::vector<Component*> heapComps;
  const size_t count = go.components_.size();
  Component** comps = inlineComps.data();
  if (count > kInline) {
    heapComps.resize(count);
    comps = heapComps.data();
  }
  for (size_t i = 0; i < count; ++i) comps[i] = go.components_[i].get();
  for (size_t i = 0; i < count; ++i) {
    Component* c = comps[i];
    // Checked again on each turn, because an earlier component's Awake or OnEnable may have
    // destroyed this one or deactivated the object.
    if (c->destroyed_ || !go.activeInHierarchy_) continue;
    if (!c->awoken_) {
      // Set before the call, so that a nested activation from inside Awake does not deliver it
      // twice.
      c->awoken_ = true;
      c->Awake();
    }
    // Awake runs for disabled components too, but OnEnable waits until the component is enabled.
    // The tests come after Awake because it may have changed them.
    if (c->enabled_ && !c->enableDelivered_ && go.activeInHierarchy_) {
      c->enableDelivered_ = true;
      c->OnEnable();
    }
  }
}

void World::ActivationChanged(GameObject& go, bool wasActive) {
  if (go.activeInHierarchy_ && !wasActive) {
    DeliverAwakeAndEnable(go);
  } else if (!go.activeInHierarchy_ && wasActive) {
    for (auto& c : go.components_) {
      // Only a component that got OnEnable gets OnDisable, which keeps the two calls paired.
      if (c->enableDelivered_) {
        c->enableDelivered_ = false;
        c->OnDisable();
      }
      // Deactivation ends routines even for a component that was disabled and got no OnDisable.
      StopRoutinesOf(c.get());
    }
  }
}

void World::CallStartIfNeeded(Component* c) {
  if (c->started_ || !c->enabled_ || !c->gameObject_->activeInHierarchy_ || c->destroyPending_) return;
  // The flag is set and the slot given up before Start, since Start may destroy the component,
  // after which c must not be touched.
  c->started_ = true;
  Delist(unstarted_, c->startSlot_);
  updateListDirty_ = true;
  c->Start();
}

void World::RunFixedSteps() {
  clock_.inFixedStep = true;
  // Read once, so a step length changed by a FixedUpdate counts from the next frame.
  const float step = clock_.fixedDeltaTime;
  const float savedDelta = clock_.deltaTime;
  // Catches up in whole steps and carries the rest over: from zero with step 0.02, time 0.05 gives
  // two steps, and time 0.10 in the next frame gives three more. The small tolerance absorbs
  // rounding that could delay a step by a frame.
  while (step > 0 && clock_.fixedTime + step <= clock_.time + 1e-6) {
    clock_.fixedTime += step;
    clock_.deltaTime = step;
    // Starts due run here, each just before its component's first FixedUpdate: a component
    // leaves this list only once a FixedUpdate has run, so every unstarted one is in it.
    const size_t n = fixedList_.size();
    for (size_t i = 0; i < n; ++i) {
      Component* c = fixedList_[i];
      if (!c || !c->enabled_ || !c->gameObject_->activeInHierarchy_ || c->destroyPending_) continue;
      CallStartIfNeeded(c);
      if (fixedList_[i] != c) continue;  // gone in its Start
      // Start may have disabled the component or deactivated its object.
      if (c->enabled_ && c->gameObject_->activeInHierarchy_) {
        c->FixedUpdate();
        // Seen empty: its class has none (the component may be gone by now).
        if (fixedList_[i] == c && (c->emptySteps_ & Component::kEmptyFixedUpdate)) {
          Delist(fixedList_, c->fixedSlot_);
          updateListDirty_ = true;
        }
      }
    }
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->FixedStep(step);
    StepRoutines(Routine::Wait::NextFixedStep);
  }
  // Update must see the frame's delta again, not the fixed step.
  clock_.deltaTime = savedDelta;
  clock_.inFixedStep = false;
}

void World::RunUpdate() {
  // Components added from here on wait for the next frame.
  const size_t n = updateList_.size();
  const size_t unstarted = unstarted_.size();
  for (size_t i = 0; i < unstarted; ++i) {
    Component* c = unstarted_[i];
    // Disabled or inactive components stay in unstarted_ and are tried again next frame.
    if (c) CallStartIfNeeded(c);
  }
  for (size_t i = 0; i < n; ++i) {
    Component* c = updateList_[i];
    if (!c || !c->started_ || !c->enabled_ || !c->gameObject_->activeInHierarchy_ || c->destroyPending_) continue;
    c->Update();
    // The slot is compared before c is read, as Update may have destroyed the component. A class
    // found to have no Update of its own leaves the list for good.
    if (updateList_[i] == c && (c->emptySteps_ & Component::kEmptyUpdate)) {
      Delist(updateList_, c->updateSlot_);
      updateListDirty_ = true;
    }
  }
}

void World::RunLateUpdate() {
  const size_t n = lateList_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = lateList_[i];
    // A component enabled after this frame's Start pass has not started yet, so its LateUpdate
    // waits as well.
    if (!c || !c->started_ || !c->enabled_ || !c->gameObject_->activeInHierarchy_ || c->destroyPending_) continue;
    c->LateUpdate();
    if (lateList_[i] == c && (c->emptySteps_ & Component::kEmptyLateUpdate)) {
      Delist(lateList_, c->lateSlot_);
      updateListDirty_ = true;
    }
  }
}

void World::Tick(float dt) {
  if (dt < 0) dt = 0;
  clock_.frameCount++;
  clock_.unscaledDeltaTime = dt;
  clock_.unscaledTime += dt;
  clock_.realtime += dt;
  // The cap applies before the scale: dt 0.5 with maximum 0.1 and scale 2 gives 0.2, while the
  // unscaled clocks advance by the full 0.5.
  clock_.deltaTime = std::min(dt, clock_.maximumDeltaTime) * clock_.timeScale;
  clock_.time += clock_.deltaTime;

  // The calls posted before the frame began run in it; one posted from here on waits for the
  // next frame, however quick its thread, so a frame's work does not hang on a thread's speed.
  {
    std::lock_guard lock(postedMutex_);
    // Swapping under the lock lets the calls run later without it, so a posted call can itself
    // post without deadlock.
    ready_.swap(posted_);
    ++postedBatch_;
  }

  RunFixedSteps();
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->PreUpdate();
  RunUpdate();

  // Routines and deferred calls.
  {
    for (size_t i = 0; i < ready_.size(); ++i) {
      try {
        ready_[i]();
      } catch (const std::exception& e) {
        // A call that throws a std::exception is logged and the remaining ones still run.
        Log::Error(std::string("Posted call failed: ") + e.what());
      }
    }
    ready_.clear();
    std::vector<std::function<void()>> deferred;
    // Swapped out first, so a call deferred by one of these runs next frame and cannot prolong
    // this loop.
    deferred.swap(deferred_);
    for (auto& fn : deferred) {
      try {
        fn();
      } catch (const std::exception& e) {
        Log::Error(std::string("Deferred call failed: ") + e.what());
      }
    }
  }
  for (size_t i = 0; i < delayedDestroys_.size();) {
    auto& d = delayedDestroys_[i];
    if (!d.target) {
      // The target died earlier by another route. The index stays put because the next entry has
      // moved into this place.
      delayedDestroys_.erase(delayedDestroys_.begin() + static_cast<long>(i));
    } else if (clock_.time >= d.at) {
      // Fetched before the erase, after which d no longer refers to this entry. Destroy then
      // queues the target for the end of this same frame.
      Object* target = d.target.get();
      delayedDestroys_.erase(delayedDestroys_.begin() + static_cast<long>(i));
      Destroy(target);
    } else {
      ++i;
    }
  }
  // Runs after the updates and the deferred calls and before LateUpdate, which therefore sees what
  // the routines changed.
  StepRoutines(Routine::Wait::NextFrame);
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->PostUpdate();

  RunLateUpdate();
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->LateFrame();

  // End of frame.
  StepRoutines(Routine::Wait::EndOfFrame);
  ProcessDestroyQueue();
  for (auto it = scenes_.begin(); it != scenes_.end();) {
    // Comes after the destroy queue, which empties the roots of an unloading scene; one that still
    // has roots waits for another frame.
    if ((*it)->unloading_ && (*it)->roots_.empty()) {
      (*it)->loaded_ = false;
      it = scenes_.erase(it);
    } else {
      ++it;
    }
  }
  // Compaction moves entries, so it runs here, after the step loops over these lists have ended.
  if (updateListDirty_) CompactUpdateList();
}

void World::Advance(float seconds, float step) {
  double elapsed = 0;
  while (elapsed + 1e-9 < seconds) {
    // The last tick is shortened to fit: 0.05 seconds in steps of 0.02 gives ticks of 0.02, 0.02
    // and 0.01. The step must be above zero, or elapsed would not grow.
    float dt = static_cast<float>(std::min<double>(step, seconds - elapsed));
    Tick(dt);
    elapsed += dt;
  }
}

void World::Defer(std::function<void()> fn) {
  // Takes no lock, unlike PostToMainThread. A call deferred during Update runs in the same frame,
  // one from LateUpdate in the next.
  if (fn) deferred_.push_back(std::move(fn));
}

std::uint64_t World::PostToMainThread(std::function<void()> fn) {
  std::lock_guard lock(postedMutex_);
  if (fn) posted_.push_back(std::move(fn));
  // Names the batch the call belongs to: a returned 4 means it is run by the Tick that raises the
  // count to 5.
  return postedBatch_;
}

// ---------------------------------------------------------------- destruction

void World::Destroy(Object* object, float delay) {
  if (!object || object->destroyPending_ || !object->handle()->alive()) return;
  if (delay > 0) {
    // The object is not marked pending, so it keeps running and an immediate Destroy can still
    // overtake the delay.
    delayedDestroys_.push_back({Ref<Object>(object), clock_.time + delay});
    return;
  }
  // The mark turns away repeated requests, so the object is queued once.
  object->destroyPending_ = true;
  destroyQueue_.push_back(object);
}

void World::DestroyImmediate(Object* object) {
  if (!object || !object->handle()->alive()) return;
  if (auto* go = dynamic_cast<GameObject*>(object)) {
    DestroyNow(go);
  } else if (auto* c = dynamic_cast<Component*>(object)) {
    DestroyComponentNow(c);
  }
}

void World::ProcessDestroyQueue() {
  // Destruction may ask for more destruction; bounded so a loop of requests cannot hang.
  for (int pass = 0; pass < 64 && !destroyQueue_.empty(); ++pass) {
    std::vector<Ref<Object>> batch;
    for (Object* o : destroyQueue_) batch.emplace_back(o);
    // Emptied before the batch is handled, so requests made by callbacks form the next pass.
    // Whatever is left after the last pass waits for the next frame.
    destroyQueue_.clear();
    for (auto& ref : batch) {
      Object* o = ref.get();
      // An earlier entry may have taken this one with it, as when a parent and its child are both
      // queued.
      if (!o) continue;
      if (auto* go = dynamic_cast<GameObject*>(o)) {
        DestroyNow(go);
      } else if (auto* c = dynamic_cast<Component*>(o)) {
        DestroyComponentNow(c);
      }
    }
  }
}

void World::DestroyComponentNow(Component* c) {
  if (dynamic_cast<Transform*>(c)) {
    Log::Warning("Destroying a Transform is not allowed; destroy the GameObject instead.");
    // The object lives on, so the mark is lifted again.
    c->destroyPending_ = false;
    return;
  }
  GameObject* go = c->gameObject_;
  if (c->enableDelivered_) {
    c->enableDelivered_ = false;
    c->OnDisable();
  }
  StopRoutinesOf(c);
  // OnDestroy is the counterpart of Awake: a component that was never activated gets neither.
  if (c->awoken_ && !c->destroyed_) c->OnDestroy();
  c->destroyed_ = true;
  // Must come before the erase below, which frees the component; a list entry left behind would
  // point to freed memory.
  Unlist(c);
  c->MarkDead();
  ++hierarchyVersion_;
  auto& comps = go->components_;
  for (auto it = comps.begin(); it != comps.end(); ++it) {
    if (it->get() == c) {
      comps.erase(it);
      break;
    }
  }
}

void World::DestroyNow(GameObject* root) {
  if (!root || !root->handle()->alive()) return;
  ++hierarchyVersion_;
  // Whole subtree, parents first.
  std::vector<GameObject*> subtree;
  std::vector<Transform*> stack{root->transform_};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    subtree.push_back(t->gameObject());
    // Pushed in reverse so that the first child is popped first: children A and B are visited as
    // A, A's subtree, then B.
    for (auto it = t->children_.rbegin(); it != t->children_.rend(); ++it) stack.push_back(*it);
  }
  for (GameObject* go : subtree) {
    // The whole subtree is marked and announced to the systems before any callback runs, while the
    // hierarchy is still intact.
    go->destroyPending_ = true;
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnObjectDestroying(*go);
  }
  for (GameObject* go : subtree) {
    for (auto& c : go->components_) {
      if (c->enableDelivered_) {
        c->enableDelivered_ = false;
        c->OnDisable();
      }
      StopRoutinesOf(c.get());
    }
  }
  for (GameObject* go : subtree) {
    // Goes by index and rereads the size, because OnDestroy may add components.
    for (size_t i = 0; i < go->components_.size(); ++i) {
      Component* c = go->components_[i].get();
      if (c->awoken_ && !c->destroyed_) {
        // Set before the call, so a nested destruction does not deliver OnDestroy again.
        c->destroyed_ = true;
        c->OnDestroy();
      }
      c->destroyed_ = true;
    }
  }
  // The parent or the scene must let go of the root before it is freed. Links inside the subtree
  // can stay, as both ends die.
  if (Transform* p = root->transform_->parent_) {
    p->RemoveChild(root->transform_);
    root->transform_->parent_ = nullptr;
    root->transform_->MarkWorldDirty();
  } else {
    ClearRoot(root);
  }
  // Children are freed before their parents, the reverse of the order in which the callbacks ran.
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    GameObject* go = *it;
    for (auto& c : go->components_) {
      Unlist(c.get());
      c->MarkDead();
    }
    go->MarkDead();
    objects_.erase(go->GetInstanceID());
  }
}

void World::CompactUpdateList() {
  Compact(all_, [](Component* c) -> int& { return c->allSlot_; });
  Compact(unstarted_, [](Component* c) -> int& { return c->startSlot_; });
  Compact(updateList_, [](Component* c) -> int& { return c->updateSlot_; });
  Compact(lateList_, [](Component* c) -> int& { return c->lateSlot_; });
  Compact(fixedList_, [](Component* c) -> int& { return c->fixedSlot_; });
  updateListDirty_ = false;
}

// ---------------------------------------------------------------- scenes

Scene* World::CreateScene(std::string name) {
  scenes_.push_back(std::unique_ptr<Scene>(new Scene(std::move(name), nextSceneHandle_++)));
  return scenes_.back().get();
}

bool World::SetActiveScene(Scene* scene) {
  if (!scene || !scene->loaded_ || scene->unloading_ || scene == dontDestroyScene_.get()) return false;
  activeScene_ = scene;
  return true;
}

Scene* World::GetSceneByName(std::string_view name) const {
  // With equal names the first loaded scene wins; one being unloaded is passed over, so a new
  // scene can already use its name.
  for (auto& s : scenes_)
    if (s->name_ == name && !s->unloading_) return s.get();
  return nullptr;
}

Scene* World::GetSceneAt(int index) const {
  if (index < 0 || index >= static_cast<int>(scenes_.size())) return nullptr;
  return scenes_[static_cast<size_t>(index)].get();
}

bool World::UnloadScene(Scene* scene) {
  if (!scene || scene->unloading_ || scene == dontDestroyScene_.get()) return false;
  int loaded = 0;
  // Scenes already unloading do not count: with two scenes, one of them on its way out, the other
  // cannot be unloaded.
  for (auto& s : scenes_) loaded += !s->unloading_;
  if (loaded <= 1) return false;
  scene->unloading_ = true;
  // Only queues the roots; Tick drops the scene itself once they are gone.
  for (GameObject* go : std::vector<GameObject*>(scene->roots_)) Destroy(go);
  if (activeScene_ == scene) {
    // The count above guarantees that another loaded scene is found here.
    for (auto& s : scenes_)
      if (!s->unloading_) {
        activeScene_ = s.get();
        break;
      }
  }
  return true;
}

// ---------------------------------------------------------------- routines

RoutineId World::StartRoutine(Routine routine, Component* owner) {
  if (!routine.Valid()) return {};
  // Finished states are reused: starting a routine every frame allocates nothing.
  std::unique_ptr<RoutineState> state;
  if (!freeRoutines_.empty()) {
    state = std::move(freeRoutines_.back());
    freeRoutines_.pop_back();
  } else {
    state = std::make_unique<RoutineState>();
  }
  state->id = nextRoutineId_++;
  state->handle = routine.Release();
  state->owner = Ref<Component>(owner);
  // Kept apart from the reference, which is empty both for a routine without an owner and for one
  // whose owner has died.
  state->owned = owner != nullptr;
  state->done = false;
  // A flag still watched by a parent routine stays with it.
  if (state->doneFlag && state->doneFlag.use_count() == 1)
    state->doneFlag->done = false;
  else
    state->doneFlag = std::make_shared<Routine::State>();
  RoutineState* raw = state.get();
  // Listed before the first resume, because the body may at once wait on a child, and
  // await_suspend looks for the running routine in this list.
  routines_.push_back(std::move(state));
  RoutineId id{raw->id};
  Resume(*raw);
  return id;
}

void World::StopRoutine(RoutineId id) {
  for (auto& r : routines_)
    if (r->id == id.value && !r->done) {
      r->done = true;
      r->doneFlag->done = true;
      // While a routine is running, frames are left alone, since a routine stopping itself would
      // free the frame it runs in; the sweep in StepRoutines destroys it later.
      if (routineDepth_ == 0 && r->handle) {
        r->handle.destroy();
        r->handle = {};
      }
    }
}

void World::StopRoutinesOf(const Component* owner) {
  for (auto& r : routines_)
    if (r->owned && !r->done && r->owner.get() == owner) {
      r->done = true;
      // A parent waiting on this routine goes on as if it had finished. The frame is left for the
      // sweep.
      r->doneFlag->done = true;
    }
}

int World::runningRoutineCount() const {
  int n = 0;
  for (auto& r : routines_) n += !r->done;
  return n;
}

// Runs the routine to its next wait. False when it finished (or failed).
bool World::Resume(RoutineState& r) {
  // Counts nested resumes, as a body may start further routines; above zero, StopRoutine and the
  // sweep destroy no frames.
  ++routineDepth_;
  r.handle.resume();
  --routineDepth_;
  auto& p = r.handle.promise();
  // The promise stored what the body threw, so a failure ends this routine alone and does not
  // escape into the frame loop.
  if (p.error) {
    Log::Error("Routine " + std::to_string(r.id) + " failed: " + ExceptionText(p.error));
    p.error = nullptr;
    r.done = true;
  } else if (r.handle.done()) {
    r.done = true;
  }
  // Also covers a routine that was stopped during its own resume.
  if (r.done) r.doneFlag->done = true;
  return !r.done;
}

// Destroy was asked for the component or its object or an ancestor (it goes at the frame's end).
static bool DestroyRequested(const Component& c) {
  if (c.IsDestroyPending()) return true;
  // Destroy marks only the object it was given, so the ancestors have to be asked as well.
  for (const Transform* t = c.transform(); t; t = t->parent())
    if (t->gameObject()->IsDestroyPending()) return true;
  return false;
}

void World::StepRoutines(Routine::Wait phase) {
  // Routines started during this pass are left to a later one; their bodies have already run up to
  // the first wait.
  const size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    // States are held by pointer, so r stays valid even if Resume starts routines and the vector
    // reallocates.
    RoutineState& r = *routines_[i];
    if (r.done) continue;
    if (r.owned) {
      Component* owner = r.owner.get();
      // A disabled component keeps its routines; a deactivated object or a requested destruction
      // ends them.
      if (!owner || owner->destroyed_ || !owner->gameObject_->activeInHierarchy_ || DestroyRequested(*owner)) {
        r.done = true;
        r.doneFlag->done = true;
        continue;
      }
    }
    auto& p = r.handle.promise();
    bool ready = false;
    switch (p.wait) {
      case Routine::Wait::NextFixedStep:
        ready = phase == Routine::Wait::NextFixedStep;
        break;
      case Routine::Wait::EndOfFrame:
        ready = phase == Routine::Wait::EndOfFrame;
        break;
      case Routine::Wait::NextFrame:
        // A wait begun in Update of frame 7 is not met by the pass of frame 7, only by that of
        // frame 8.
        ready = phase == Routine::Wait::NextFrame && clock_.frameCount > p.fromFrame;
        break;
      case Routine::Wait::Seconds:
        // Even a wait of zero seconds lasts until the next frame, and at time scale 0 a longer one
        // does not end.
        ready = phase == Routine::Wait::NextFrame && clock_.frameCount > p.fromFrame && clock_.time >= p.until;
        break;
      case Routine::Wait::RealSeconds:
        ready = phase == Routine::Wait::NextFrame && clock_.frameCount > p.fromFrame && clock_.realtime >= p.until;
        break;
      case Routine::Wait::Until:
        if (phase == Routine::Wait::NextFrame && clock_.frameCount > p.fromFrame) {
          try {
            // An empty predicate counts as fulfilled.
            ready = !p.predicate || p.predicate();
          } catch (const std::exception& e) {
            Log::Error(std::string("Routine wait condition failed: ") + e.what());
            r.done = true;
            r.doneFlag->done = true;
            continue;
          }
        }
        break;
      case Routine::Wait::Child:
        // A child is listed after its parent, so when it finishes in this pass the parent notices
        // in the next frame.
        ready = phase == Routine::Wait::NextFrame && (!p.child || p.child->done);
        break;
      case Routine::Wait::None:
        ready = phase == Routine::Wait::NextFrame;
        break;
    }
    if (ready) {
      // Cleared before resuming, since the body may store its next predicate or child there, which
      // clearing afterwards would wipe out.
      p.predicate = nullptr;
      p.child.reset();
      Resume(r);
    }
  }
  // Drop finished routines (only at the outermost level: a resumed routine may start others).
  if (routineDepth_ == 0) {
    size_t kept = 0;
    for (size_t i = 0; i < routines_.size(); ++i) {
      std::unique_ptr<RoutineState>& r = routines_[i];
      if (!r->done) {
        // Survivors move forward in order: [A done, B, C done, D] becomes [B, D], and the states
        // of A and C go to the free list.
        if (kept != i) routines_[kept] = std::move(r);
        ++kept;
        continue;
      }
      if (r->handle) r->handle.destroy();
      r->handle = {};
      r->owner = Ref<Component>();
      freeRoutines_.push_back(std::move(r));
    }
    routines_.resize(kept);
  }
}

namespace detail {
void WaitAwaiter::await_suspend(Routine::Handle) noexcept {
  World& w = World::Get();
  promise->wait = wait;
  promise->fromFrame = w.clock_.frameCount;
  promise->predicate = std::move(predicate);
  // Wait of 0.5 begun at time 2.0 ends at 2.5; with frames of 0.2 the routine resumes at 2.6.
  if (wait == Routine::Wait::Seconds) promise->until = w.clock_.time + amount;
  if (wait == Routine::Wait::RealSeconds) promise->until = w.clock_.realtime + amount;
  if (wait == Routine::Wait::Child && child) {
    // The child runs under the routine that is running now (same owner).
    Component* owner = nullptr;
    // The running routine is known here only by its promise, so its state is found by comparing
    // addresses.
    for (auto& r : w.routines_)
      if (r->handle && &r->handle.promise() == promise) owner = r->owned ? r->owner.get() : nullptr;
    // The world takes over the child's frame, so stopping the parent by id leaves the child
    // running, while stopping the owner's routines ends both.
    RoutineId id = w.StartRoutine(std::move(*child), owner);
    promise->child.reset();
    for (auto& r : w.routines_)
      if (r->id == id.value) promise->child = r->doneFlag;
    // An empty child Routine starts nothing, so the parent gets a flag that is already set and
    // goes on at the next pass.
    if (!promise->child) promise->child = std::make_shared<Routine::State>(Routine::State{true});
  }
}
}  // namespace detail

}  // namespace Engine
