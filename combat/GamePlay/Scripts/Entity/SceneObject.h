#pragma once
#include <vector>

#include "combat/GamePlay/Scripts/Character/HitBox/HitBox.h"
#include "combat/GamePlay/Scripts/Entity/EntityBase.h"
#include "combat/GamePlay/Scripts/Entity/ITargetable.h"
#include "engine/core/Object.h"
#include "engine/templates/EventList.h"

namespace Ravik::GamePlay {

class DamageInfo;
class GamePlaySystem;
class HurtBox;

// Authored settings of a scene object and its hits left.
struct SceneObjectSetup {
  int hp_HitCount = 1;
  Engine::EventList OnHit;  // (DamageInfo) a hit that leaves hits
  Engine::EventList OnDie;  // (DamageInfo) the hits ran out
  int currentHP = 0;

  void SetupRuntimeData() { currentHP = hp_HitCount; }

  template <class V>
  void VisitFields(V& v) {
    v("hp_HitCount", hp_HitCount);
    v("OnHit", OnHit);
    v("OnDie", OnDie);
  }
};

// A hittable thing of a battlefield scene (a crate, a barrier): registers with the battle at
// scene start, counts hits instead of damage and fires its authored events.
class SceneObject : public EntityBase, public ITargetable, public HurtBox::IDamageable {
 public:
  using Extends = Engine::Extends<SceneObject, EntityBase>;
  SceneObjectSetup data;
  std::vector<Engine::Ref<HurtBox>> hurtBoxList;

  int instanceID() const { return instanceID_; }
  GamePlaySystem* system() const { return system_.get(); }

  void Setup(int instanceID, GamePlaySystem* gpSystem);
  virtual void SetupHurtBox();
  int GetOwnerID() override { return instanceID_; }
  // One hit, whatever its damage.
  void OnDamaged(DamageInfo* damageInfo) override;
  // A hit of damage 1 made here, for authored triggers.
  void OnDamaged();
  void OnDie(DamageInfo* damageInfo);
  // The die report (no damage record), then removal from the battle's scene objects.
  void UnregisterSceneObject();
  // Destroys the object (no report).
  void Kill();
  void DisableAllHurtBox();

  // Scene objects keep no priority: it reads 0 and writes nothing.
  int TargetPriority() const override { return 0; }
  void SetTargetPriority(int) override {}
  void OnTargeted_On(EntityParty) override {}
  void OnTargeted_Off() override {}

  // Registers with the running battle system.
  void Start() override;

  template <class V>
  void VisitFields(V& v) {
    EntityBase::VisitFields(v);
    v("data", data);
    v("hurtBoxList", hurtBoxList);
  }

  static void RegisterMethods();

 private:
  int instanceID_ = 0;
  Engine::Ref<GamePlaySystem> system_;
};

}  // namespace Ravik::GamePlay
