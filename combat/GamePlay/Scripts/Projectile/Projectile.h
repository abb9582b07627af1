#pragma once
#include <memory>
#include <vector>

#include "combat/GamePlay/Data/HitBoxData.h"
#include "combat/GamePlay/Scripts/Character/HitBox/HitBox.h"
#include "combat/GamePlay/Scripts/Character/Skill/ProjectileBase.h"

namespace Engine {
class Collider;
class ObjectTemplate;
}  // namespace Engine

namespace Ravik::GamePlay {

class ActionEvent_AttackBase;
class MovementModuleBase;

// A projectile that carries its own hit box and is the attacker of it.
class Projectile : public ProjectileBase, public HitBox::IAttacker {
 public:
  using Extends = Engine::Extends<Projectile, ProjectileBase>;
  enum class EndCondition { None = 0, LifeTime = 1, TriggerCount = 2, CharacterDead = 4 };

  Engine::Ref<HitBox> hitBox;
  Data::HitBoxData hitBoxData;
  std::string hitEffect;  // address of the pooled hit effect; empty: none
  Engine::EventList OnHitEventList, OnTargetExitEventList;
  std::vector<Engine::Ref<Engine::Collider>> ownerColliderList;
  int currentHitCount = 0;
  bool shouldHitKill = false;
  Engine::Ref<ActionEvent_AttackBase> masterActionEvent;

  void Setup(std::shared_ptr<const Data::ProjectileData> data, CharacterBase* character,
             SkillControlBase* control) override;
  void InitEngineEvent(CharacterBase* character, SkillControlBase* control) override;
  void OnUpdate() override;
  void Fire() override;
  void End() override;
  void ResetInstance() override;
  // Back in the pool, the hit box loses what a transfer hung on it (its group and extra check).
  void ResetItem() override;

  int GetOwnerID() override;
  void OnAttackHit(HitBox* box, HurtBox* hurtBox) override;
  void OnAttackHitNonCharacter(HitBox* box, HurtBox* hurtBox) override;
  void OnAttackDamageDealed(HitBox* box, HurtBox* hurtBox, DamageInfo* damageInfo) override;

  void SetupMasterActionEvent(ActionEvent_AttackBase* ae);
  void AssignOwnerColliderList(const std::vector<Engine::Collider*>& list);
  void IgnoreOwnerCollider(Engine::Collider* hitCollider, bool ignore);

  template <class V>
  void VisitFields(V& v) {
    ProjectileBase::VisitFields(v);
    v("hitBox", hitBox);
    v("hitBoxData", hitBoxData);
    v("hitEffect", hitEffect);
    v("OnHitEventList", OnHitEventList);
    v("OnTargetExitEventList", OnTargetExitEventList);
  }

 private:
  std::shared_ptr<const Data::HitBoxData> hitBoxRow_;
  int templateGroupID_ = -1;  // the hit box's group as its template made it
};

// A projectile flown by a movement module that can home on a chosen target.
class Projectile_MovementModule : public Projectile {
 public:
  using Extends = Engine::Extends<Projectile_MovementModule, Projectile>;
  enum class PrimaryTarget { none = 0, ownAimingTarget = 1, LowestHPTarget = 2, HighestHPTarget = 3, ClosestEnemyTarget = 4 };

  Engine::Ref<MovementModuleBase> movementModule;
  PrimaryTarget primaryTarget = PrimaryTarget::none;

  void Setup(std::shared_ptr<const Data::ProjectileData> data, CharacterBase* character,
             SkillControlBase* control) override;
  void End() override;
  void RunMovement();
  Engine::Transform* FindPrimaryTarget();
  static Engine::Transform* FindTargetByHP(CharacterBase* character, bool findLowest);
  static Engine::Transform* FindClosestEnemyTarget(CharacterBase* character);

  template <class V>
  void VisitFields(V& v) {
    Projectile::VisitFields(v);
    v("movementModule", movementModule);
    v("primaryTarget", primaryTarget);
  }
};

// A projectile with a hurt box: characters can hit, parry and take it over.
class Projectile_Parryable : public Projectile_MovementModule, public HurtBox::IDamageable {
 public:
  using Extends = Engine::Extends<Projectile_Parryable, Projectile_MovementModule>;
  Engine::EventList onProjectileDamaged;
  Engine::EventList onCharacterParriedThis;
  Engine::Ref<HurtBox> hurtBox;

  void Setup(std::shared_ptr<const Data::ProjectileData> data, CharacterBase* character,
             SkillControlBase* control) override;
  void InitEngineEvent(CharacterBase* character, SkillControlBase* control) override;
  void End() override;
  void OnDamaged(DamageInfo* damageInfo) override;
  int GetOwnerID() override { return Projectile::GetOwnerID(); }
  // Opens a new attack in the new owner's name; nothing for a missing owner.
  void ChangeOwner(CharacterBase* newOwner);

  template <class V>
  void VisitFields(V& v) {
    Projectile_MovementModule::VisitFields(v);
    v("onProjectileDamaged", onProjectileDamaged);
    v("onCharacterParriedThis", onCharacterParriedThis);
    v("hurtBox", hurtBox);
  }
};

void RegisterProjectileClasses();

}  // namespace Ravik::GamePlay
