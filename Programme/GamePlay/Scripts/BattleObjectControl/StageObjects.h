#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "combat/GamePlay/Scripts/Entity/GamePlayEnum.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/render/Material.h"
#include "engine/templates/EventList.h"
#include "engine/tween/Tween.h"

namespace Engine {
class MeshRenderer;
class NavMeshObstacle;
class ObjectTemplate;
}  // namespace Engine

namespace Ravik::GamePlay {

// A block volume that stays hidden until a stage event activates it: then it shows its generated
// wall mesh (built once) and closes its navigation obstacles.
class AreaBlock : public Engine::Component {
 public:
  using Extends = Engine::Extends<AreaBlock, Engine::Component>;
  Engine::Ref<Engine::MeshRenderer> meshRenderer;
  Engine::MaterialPtr areaBlockMat;
  Engine::Vector3 size{1, 1, 1};
  bool heightBasedUniformUV = false;
  float offsetXPerSecond = 0;
  float offsetYPerSecond = 0;
  std::vector<Engine::Ref<Engine::NavMeshObstacle>> navMeshObstacleList;

  // The scrolling of the shared material: one for every block.
  static Engine::Tweener offsetTweener;

  void Start() override;
  void Activate();
  void Deactivae();
  void StartOffsetAnimation();
  void StopOffsetAnimation();

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("meshRenderer", meshRenderer);
    v("areaBlockMat", areaBlockMat);
    v("size", size);
    v("heightBasedUniformUV", heightBasedUniformUV);
    v("offsetXPerSecond", offsetXPerSecond);
    v("offsetYPerSecond", offsetYPerSecond);
    v("navMeshObstacleList", navMeshObstacleList);
  }
};

// A trigger zone that buffs every character of one party that steps in, on every entry.
class BuffArea : public Engine::Component {
 public:
  using Extends = Engine::Extends<BuffArea, Engine::Component>;
  std::string buffKey;
  EntityParty targetParty = EntityParty::Player;

  void OnTriggerEnter(Engine::Collider* other) override;

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("buffKey", buffKey);
    v("targetParty", targetParty);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// A trigger that bounces characters flung into it by a blow-off: straight back, or mirrored
// about a wall the probe finds within 5 units along the flight.
class ReboundingBlock : public Engine::Component {
 public:
  using Extends = Engine::Extends<ReboundingBlock, Engine::Component>;
  static constexpr float WallProbeDistance = 5.0f;
  int physicsCheckLayer = 0;
  // Fired with the rebound point and direction (Vector3 records).
  Engine::EventList onReboundEvent;
  float forceReboundScaler = 0.3f;
  float minReboundDistance = 1.0f;

  void OnTriggerEnter(Engine::Collider* other) override;

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("physicsCheckLayer", physicsCheckLayer);
    v("onReboundEvent", onReboundEvent);
    v("forceReboundScaler", forceReboundScaler);
    v("minReboundDistance", minReboundDistance);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// A chest that drops to the ground with an elastic bounce, waits, then flies to where the
// player stood and returns to the pool.
class DropChest : public Engine::Component {
 public:
  using Extends = Engine::Extends<DropChest, Engine::Component>;
  float groundHeight = 0;
  float collectDelay = 0;

  static std::shared_ptr<const Engine::ObjectTemplate> GetPrefab(std::string_view resourcePath);
  void Setup(Engine::Vector3 pos);

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("groundHeight", groundHeight);
    v("collectDelay", collectDelay);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// A decoration the battle tutorial can dismiss; every live one is in a class-wide list.
class StageDecoration : public Engine::Component {
 public:
  using Extends = Engine::Extends<StageDecoration, Engine::Component>;
  int id = 0;
  Engine::EventList onDismissEvent;

  static std::vector<Engine::Ref<StageDecoration>> ActiveStageDecorationList;
  // The live decorations (the list pruned of destroyed entries).
  static std::vector<Engine::Ref<StageDecoration>>& GetActiveStageDecorationList();

  void Start() override;
  void OnDestroy() override;
  void Dismiss();

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("id", id);
    v("onDismissEvent", onDismissEvent);
  }
};

// Turns its object toward the controlled character (on the ground plane) when it starts.
class LookPlayerOnGenerate : public Engine::Component {
 public:
  using Extends = Engine::Extends<LookPlayerOnGenerate, Engine::Component>;
  void Start() override;
};

void RegisterStageObjectClasses();

}  // namespace Ravik::GamePlay
