#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace Engine {

// A part of the engine stepped by the world (physics, input, asset loads, ...).
class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  virtual void FixedStep(float step) {}  // after the components' FixedUpdate
  virtual void PreUpdate() {}            // before Update (input)
  virtual void PostUpdate() {}           // after Update and the frame's routines, before LateUpdate (animation)
  virtual void LateFrame() {}            // after LateUpdate, before destruction
  virtual void OnObjectDestroying(GameObject& go) {}
};

struct WorldOptions {
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;
  std::optional<double> startUnixTime;  // default: the system clock at creation
};

// One running game: scenes, objects, clocks and the frame loop. The newest live world is
// the current one (Time, GameObject::Create and the singletons use it).
class World {
 public:
  explicit World(WorldOptions options = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World* Current();
  static World& Get();  // Current(), which must exist

  // One frame of `dt` real seconds: fixed steps -> input -> Update -> routines and deferred
  // calls -> animation -> LateUpdate -> end of frame (end-of-frame routines, destruction, scene
  // removal).
  void Tick(float dt);
  // Ticks frames of `step` until `seconds` of real time have passed.
  void Advance(float seconds, float step = 1.0f / 60.0f);

  // `transform` lets a subclass (RectTransform) stand in for the plain one.
  GameObject* CreateGameObject(std::string name = "GameObject", Transform* parent = nullptr,
                               std::unique_ptr<Transform> transform = nullptr);
  void Destroy(Object* object, float delay = 0.0f);
  void DestroyImmediate(Object* object);
  void DontDestroyOnLoad(GameObject* go);

  Scene* CreateScene(std::string name);
  Scene* activeScene() const { return activeScene_; }
  bool SetActiveScene(Scene* scene);
  Scene* GetSceneByName(std::string_view name) const;
  int sceneCount() const { return static_cast<int>(scenes_.size()); }
  Scene* GetSceneAt(int index) const;
  Scene* dontDestroyOnLoadScene() const { return dontDestroyScene_.get(); }
  // Destroys the scene's objects at the end of the frame and removes it. False for the last
  // loaded scene or one that is not loaded.
  bool UnloadScene(Scene* scene);
  void MoveGameObjectToScene(GameObject* go, Scene* scene);

  // Routines not tied to a component (owned by the world until they finish).
  RoutineId StartRoutine(Routine routine, Component* owner = nullptr);
  void StopRoutine(RoutineId id);
  void StopRoutinesOf(const Component* owner);
  int runningRoutineCount() const;

  // Thread-safe: runs `fn` on the main thread in the routines step of the next frame that
  // begins after the call (never in a frame already under way), in the order posted. Returns the
  // number of the batch it joined: the calls of one batch run in the same frame.
  std::uint64_t PostToMainThread(std::function<void()> fn);
  // Runs `fn` on the main thread in this frame's routines step (or the next one when past it).
  void Defer(std::function<void()> fn);

  // Systems may be added at any time, also from inside another system's step.
  template <class T, class... Args>
  T* AddSystem(Args&&... args) {
    auto s = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = s.get();
    systems_.push_back(std::move(s));
    return raw;
  }
  template <class T>
  T* GetSystem() const {
    for (auto& s : systems_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }

  // Every live component of type T (active and enabled ones unless `includeInactive`), in the
  // order they were added, whether or not they take part in the update loop.
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  // The same into `out` (cleared first), reusing its storage.
  template <class T>
  void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const;
  GameObject* FindObjectById(int instanceId) const;
  int objectCount() const { return static_cast<int>(objects_.size()); }
  // Changes whenever an object is made or destroyed, a transform changes its parent or its
  // place among its siblings, or a
  // component is added or removed; what was found by walking the hierarchy stays true while
  // it holds (activity is not part of it).
  unsigned hierarchyVersion() const { return hierarchyVersion_; }
  void HierarchyChanged() { ++hierarchyVersion_; }
  // True while the world itself is being destroyed (systems may skip callbacks then).
  bool isTearingDown() const { return destroying_; }

  // Clocks (Time reads these).
  struct Clock {
    float deltaTime = 0, unscaledDeltaTime = 0;
    double time = 0, unscaledTime = 0, realtime = 0, fixedTime = 0;
    float timeScale = 1, fixedDeltaTime = 0.02f, maximumDeltaTime = 1.0f / 3.0f;
    int frameCount = 0;
    bool inFixedStep = false;
    double startUnixTime = 0;
  };
  Clock& clock() { return clock_; }
  const Clock& clock() const { return clock_; }

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;
  friend struct detail::WaitAwaiter;

  struct RoutineState;
  struct DelayedDestroy {
    Ref<Object> target;
    double at;
  };

  void Register(Component* c);
  void DeliverAwakeAndEnable(GameObject& go);
  void ActivationChanged(GameObject& go, bool wasActive);
  void CallStartIfNeeded(Component* c);
  void RunFixedSteps();
  void RunUpdate();
  void RunLateUpdate();
  void StepRoutines(Routine::Wait phase);
  bool Resume(RoutineState& r);
  void ProcessDestroyQueue();
  void DestroyNow(GameObject* go);
  void DestroyComponentNow(Component* c);
  void CompactUpdateList();
  void SetRoot(GameObject* go, Scene* scene);
  void ClearRoot(GameObject* go);

  WorldOptions options_;
  Clock clock_;
  std::unordered_map<int, std::unique_ptr<GameObject>> objects_;
  // Registration order throughout; a removed entry is left null until the end of the frame.
  std::vector<Component*> all_;         // every live component
  // The components that take part in the update loop: those not yet started; those but for
  // the ones seen with an empty Update (LateUpdate, FixedUpdate).
  std::vector<Component*> unstarted_;
  std::vector<Component*> updateList_;
  std::vector<Component*> lateList_;
  std::vector<Component*> fixedList_;
  bool updateListDirty_ = false;
  void Unlist(Component* c);
  std::vector<std::unique_ptr<Scene>> scenes_;
  std::unique_ptr<Scene> dontDestroyScene_;
  Scene* activeScene_ = nullptr;
  int nextSceneHandle_ = 1;
  std::vector<Object*> destroyQueue_;
  std::vector<DelayedDestroy> delayedDestroys_;
  std::vector<std::unique_ptr<RoutineState>> routines_;
  std::vector<std::unique_ptr<RoutineState>> freeRoutines_;  // finished, kept for reuse
  int nextRoutineId_ = 1;
  int routineDepth_ = 0;
  std::vector<std::function<void()>> deferred_;
  std::mutex postedMutex_;
  std::vector<std::function<void()>> posted_;
  std::uint64_t postedBatch_ = 0;  // the batch `posted_` fills; under postedMutex_
  std::vector<std::function<void()>> ready_;  // posted before this frame began; main thread only
  std::vector<std::unique_ptr<WorldSystem>> systems_;
  World* previous_ = nullptr;
  bool destroying_ = false;
  unsigned hierarchyVersion_ = 0;
};

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  FindObjectsOfType(out, includeInactive);
  return out;
}

template <class T>
void World::FindObjectsOfType(std::vector<T*>& out, bool includeInactive) const {
  out.clear();
  for (Component* c : all_) {
    if (!c || c->destroyed_ || c->IsDestroyPending()) continue;
    if (!includeInactive && !c->isActiveAndEnabled()) continue;
    if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
  }
}

// Shorthands on the current world.
inline void Destroy(Object* object, float delay = 0.0f) { World::Get().Destroy(object, delay); }
inline void DestroyImmediate(Object* object) { World::Get().DestroyImmediate(object); }
inline void DontDestroyOnLoad(GameObject* go) { World::Get().DontDestroyOnLoad(go); }

}  // namespace Engine
