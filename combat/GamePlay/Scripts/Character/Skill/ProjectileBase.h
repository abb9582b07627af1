#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "combat/GamePlay/Scripts/Utils/ObjectPool/IObjectPoolItem.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/templates/EventList.h"

namespace Data {
class ProjectileData;
}
namespace Engine {
class ObjectTemplate;
}

namespace Ravik::GamePlay {

class CharacterBase;
class EntityBase;
class SkillControlBase;

// A pooled projectile a character fired: it opens its attack (at once or after a delay), lives
// until its life time runs out or something ends it, and returns to the pool after a delay.
class ProjectileBase : public Engine::Component, public ObjectPool::IObjectPoolItem {
 public:
  using Extends = Engine::Extends<ProjectileBase, Engine::Component>;
  float lifeRemainTime = 0;
  Engine::EventList OnStartEvent, OnEndEvent;
  float killTimeDelay = 2;
  Engine::EventList OnKillEvent;
  int projectileDataShortcut = -1;

  Engine::Ref<CharacterBase> owner;
  Engine::Ref<SkillControlBase> skillControl;
  int SkillID = -1;
  std::shared_ptr<const Data::ProjectileData> projectileData;
  Engine::Event<ProjectileBase*> OnFinish;
  bool isEndTriggered = false;
  Engine::Ref<EntityBase> aimTargetAtStart;

  // The object template at the address, held by the battle's "GamePlay" profile.
  static std::shared_ptr<const Engine::ObjectTemplate> GetPrefab(std::string_view resourcePath);

  std::optional<int> myRefInstanceID() const override { return refInstanceID_; }
  void set_myRefInstanceID(std::optional<int> id) override { refInstanceID_ = id; }
  void ResetItem() override;

  virtual void Setup(std::shared_ptr<const Data::ProjectileData> data, CharacterBase* character,
                     SkillControlBase* control);
  virtual void InitEngineEvent(CharacterBase* character, SkillControlBase* control);
  virtual void OnUpdate();
  virtual void Fire();
  void FireAfter(float delaySecond);
  // Runs once per life: the finish listeners, the end event, then the kill after killTimeDelay.
  virtual void End();
  // The kill event, then back to the pool.
  virtual void Kill();
  virtual void ResetInstance();
  void LookAtTarget();
  // Counts the lives of this instance; deferred work of an earlier life does nothing.
  int Life() const { return life_; }

  void Update() override;

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("OnStartEvent", OnStartEvent);
    v("OnEndEvent", OnEndEvent);
    v("killTimeDelay", killTimeDelay);
    v("OnKillEvent", OnKillEvent);
    v("projectileDataShortcut", projectileDataShortcut);
  }

 private:
  Engine::Routine FireAfterRoutine(float delaySecond, int life);
  std::optional<int> refInstanceID_;
  int life_ = 0;
};

}  // namespace Ravik::GamePlay
