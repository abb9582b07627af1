#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace Ravik::GamePlay {

// Keeps the squared distance and signed horizontal bearing of tracked transforms from one
// centre, refreshed once a frame in the late step, and hands each target's record to the
// callbacks registered for it (the HUD's direction indicators draw from them).
class PositioningSystem : public Engine::Component {
 public:
  using Extends = Engine::Extends<PositioningSystem, Engine::Component>;
  // One tracked transform's record, updated in place.
  class TrackInfo {
   public:
    virtual ~TrackInfo() = default;
    float distanceSqr = 0;  // squared 3D distance between the two world positions
    float angle = 0;        // signed bearing from the centre, degrees in (-180, 180]
    virtual void Refresh(const Engine::Transform* center, const Engine::Transform* trackTarget);
  };
  using TrackAction = Engine::Event<const TrackInfo&>;
  using Token = TrackAction::Token;

  // Tracked transforms in the order they were first tracked. A destroyed one reads null until
  // the next pass drops it.
  struct TrackTarget {
    Engine::Ref<Engine::Transform> target;
    std::unique_ptr<TrackInfo> info;
    TrackAction* action = nullptr;  // its callbacks, once it has any (they outlive the record)
  };
  // Callbacks per transform; they stay when the transform stops being tracked.
  struct TrackingAction {
    Engine::Ref<Engine::Transform> target;
    std::unique_ptr<TrackAction> action;
  };

  Engine::Ref<Engine::Transform> center;
  std::vector<TrackTarget> trackTargetDict;
  std::vector<TrackingAction> trackingActionDict;

  // A new scene object "PositioningSystemInstance" carrying the system.
  static PositioningSystem* CreateInstance();
  // The same for a subclass, named after it.
  template <class T>
  static T* CreateInstance(const std::string& typeName);

  void SetCenter(Engine::Transform* transform) { center = transform; }
  // A transform already tracked keeps its record. During a pass the change waits for its end.
  void AddTrackTarget(Engine::Transform* transform);
  void RemoveTrackTarget(Engine::Transform* transform);
  // Tracks the transform and adds the callback to its callbacks; the token removes it again.
  Token AddTrackAction(Engine::Transform* transform, std::function<void(const TrackInfo&)> callback);
  void RemoveTrackAction(Engine::Transform* transform, Token token);

  // The record of a tracked transform, or null.
  const TrackInfo* GetTrackInfo(const Engine::Transform* transform) const;
  bool IsTracking(const Engine::Transform* transform) const { return GetTrackInfo(transform) != nullptr; }

  // One refresh pass: records refreshed and callbacks called in tracking order; destroyed
  // transforms dropped afterwards. Without a centre nothing is refreshed or called.
  void Refresh();
  // Destroys the system's scene object when it still exists.
  void Kill();

  void LateUpdate() override { Refresh(); }

 protected:
  virtual std::unique_ptr<TrackInfo> CreateTrackInfo() const { return std::make_unique<TrackInfo>(); }

 private:
  TrackAction* ActionOf(const Engine::Transform* transform) const;
  void ApplyAdd(Engine::Transform* transform);
  void ApplyRemove(Engine::Transform* transform);

  bool refreshing_ = false;
  std::vector<std::pair<Engine::Ref<Engine::Transform>, bool>> pendingChanges_;  // (transform, add)
};

template <class T>
T* PositioningSystem::CreateInstance(const std::string& typeName) {
  Engine::GameObject* go = Engine::World::Get().CreateGameObject(typeName + "Instance");
  return go->AddComponent<T>();
}

}  // namespace Ravik::GamePlay
