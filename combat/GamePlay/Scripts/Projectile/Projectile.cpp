/*
 * Carries a pooled projectile through one life: Setup binds data, owner and skill control, Fire
 * opens the hit box's attack, hits are counted and reported, and End leads through Kill back to
 * the pool. Derived Setup methods call their base first, so the owner is known before a target is
 * sought or the hurt box is bound. Hit reports go to the skill control if there is one, otherwise
 * to the master action event. A life number shared by delayed firing and delayed killing voids
 * work left from an earlier life. Event actions may destroy the projectile, so methods recheck a
 * reference to themselves before going on.
 */
#include "combat/GamePlay/Scripts/Projectile/Projectile.h"

#include <algorithm>

#include "GeneralModule/Scripts/CoroutineReceiver.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Data/ProjectileData.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEventUtil.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_AttackBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/TriggerEventKey.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "combat/GamePlay/Scripts/Character/Skill/BaseSkill.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "combat/GamePlay/Scripts/Core/DamageInfo.h"
#include "combat/GamePlay/Scripts/Core/GamePlayCommon.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "combat/GamePlay/Scripts/Entity/GamePlayEnum.h"
#include "combat/GamePlay/Scripts/Movement/MovementModuleBase.h"
#include "combat/GamePlay/Scripts/Utils/ObjectPool/ObjectInstancePool.h"
#include "engine/assets/AssetTypes.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/World.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

namespace Ravik::GamePlay {

using RavikCommon::ResourcesController;

// ---- ProjectileBase

std::shared_ptr<const Engine::ObjectTemplate> ProjectileBase::GetPrefab(std::string_view resourcePath) {
  auto asset = ResourcesController::LoadAsset_Addressable<Engine::TemplateAsset>(resourcePath,
                                                                                ResourcesController::GamePlayProfileName);
  return asset ? asset->objectTemplate : nullptr;
}

void ProjectileBase::ResetItem() {
  // Back in the pool: it leaves its owner's list, and work deferred for this life is void.
  if (CharacterBase* c = owner.get())
    std::erase_if(c->projectileList, [this](const Engine::Ref<ProjectileBase>& p) { return p.get() == this; });
  // ResetInstance is virtual, so for a Projectile this also lifts the collision ignores and
  // empties the owner collider list.
  ResetInstance();
}

void ProjectileBase::Setup(std::shared_ptr<const Data::ProjectileData> data, CharacterBase* character,
                           SkillControlBase* control) {
  // A delayed Fire or Kill remembers the life that scheduled it, so raising the number here makes
  // leftovers from before this Setup fail their comparison.
  ++life_;
  projectileData = std::move(data);
  owner = character;
  skillControl = control;
  SkillID = control ? control->skillID : -1;
  // LookAtTarget turns towards this stored target, so a later change of the shooter's aim does not
  // redirect it.
  aimTargetAtStart = character ? character->aimingTarget.get() : nullptr;
  if (character) character->projectileList.emplace_back(this);
  // Must follow the SkillID assignment, because the event lists are initialised with it. The call
  // is virtual, so derived classes bind their own lists here too.
  InitEngineEvent(character, control);
}

void ProjectileBase::InitEngineEvent(CharacterBase* character, SkillControlBase*) {
  if (!character) return;
  ActionEventUtil::InitActionEvent(OnStartEvent, character, SkillID);
  ActionEventUtil::InitActionEvent(OnEndEvent, character, SkillID);
  ActionEventUtil::InitActionEvent(OnKillEvent, character, SkillID);
}

void ProjectileBase::Update() {
  if (GamePlaySystem::ShouldUpdate()) OnUpdate();
}

void ProjectileBase::OnUpdate() {
  // Zero or less means no time limit. With 0.05 left and a frame of 0.1 the rest becomes -0.05,
  // End runs, and later frames stop at this check.
  if (lifeRemainTime <= 0) return;
  lifeRemainTime -= Engine::Time::deltaTime();
  if (lifeRemainTime <= 0) End();
}

void ProjectileBase::Fire() { OnStartEvent.Invoke(); }

void ProjectileBase::FireAfter(float delaySecond) { StartCoroutine(FireAfterRoutine(delaySecond, life_)); }

Engine::Routine ProjectileBase::FireAfterRoutine(float delaySecond, int life) {
  co_await Engine::Seconds{delaySecond};
  // A projectile that ended, was killed or was set up again during the wait must not open an
  // attack, hence the test of both life number and end flag.
  if (life == life_ && !isEndTriggered) Fire();
}

void ProjectileBase::End() {
  // Listeners below may call End again; the flag makes such calls return until ResetInstance
  // clears it.
  if (isEndTriggered) return;
  isEndTriggered = true;
  const Engine::Ref<ProjectileBase> self(this);
  OnFinish.Invoke(this);
  if (!self) return;
  OnEndEvent.Invoke();
  if (!self) return;
  if (killTimeDelay <= 0) {
    Kill();
    return;
  }
  RavikCommon::CoroutineReceiver::Register(
      [self, life = life_] {
        // ChangeOwner during the delay raises the life and clears the end flag, so this timer then
        // leaves the new owner's projectile alone.
        if (self && self->life_ == life && self->isEndTriggered) self->Kill();
      },
      killTimeDelay, false);
}

void ProjectileBase::Kill() {
  const Engine::Ref<ProjectileBase> self(this);
  // Runs before the object is handed to the pool, so the actions still find this life's owner and
  // data in place.
  OnKillEvent.Invoke();
  if (!self) return;
  ++life_;  // work deferred for the life that ended is void from here
  if (ObjectPool::ObjectInstancePool* pool = ObjectPool::ObjectInstancePool::GetInstance())
    pool->AddItemToPool(gameObject());
  else
    Engine::Destroy(gameObject());
}

void ProjectileBase::ResetInstance() { isEndTriggered = false; }

void ProjectileBase::LookAtTarget() {
  EntityBase* target = aimTargetAtStart.get();
  if (!target) return;
  Engine::Transform* t = target->transform();
  // Characters are aimed at by their CenterRoot, other entities by their own transform.
  if (auto* c = dynamic_cast<CharacterBase*>(target)) t = c->CenterRoot();
  const Engine::Vector3 d = t->position() - transform()->position();
  // A direction no longer than a millionth of a unit gives no usable facing, so the current
  // rotation stays.
  if (d.sqrMagnitude() > 1e-12f) transform()->SetRotation(Engine::Quaternion::LookRotation(d));
}

// ---- Projectile

void Projectile::Setup(std::shared_ptr<const Data::ProjectileData> data, CharacterBase* character,
                       SkillControlBase* control) {
  ProjectileBase::Setup(std::move(data), character, control);
  // The instance is reused, so hits counted in an earlier life or for an earlier owner must not
  // bring this one closer to its end.
  currentHitCount = 0;
  shouldHitKill = false;
  if (!hitBox) hitBox = GetComponentInChildren<HitBox>(true);
  // The group is recorded in the first life, before the hit box is set up below, and ResetItem
  // writes it back when the instance is pooled.
  if (hitBox && Life() == 1) templateGroupID_ = hitBox->groupID;
  if (hitBox) hitBox->Setup(this, character);
  if (character && character->rig) {
    // The shooter's colliders are paired off with the attack colliders before Fire, so a
    // projectile starting inside its shooter does not collide with it.
    std::vector<Engine::Collider*> colliders = character->rig->GetAllCollider();
    AssignOwnerColliderList(colliders);
    if (hitBox)
      hitBox->IterateAttackColliders([this](Engine::Collider* c) { IgnoreOwnerCollider(c, true); });
  }
  const float delay = projectileData ? projectileData->damageDelayTime : 0;
  if (delay > 0)
    FireAfter(delay);
  else
    Fire();
  // The lifetime counts from Setup, not from the delayed Fire: with damageDelayTime 0.5 and
  // lifeTime 2, about 1.5 remain for the attack. Zero or less means no limit.
  const float life = projectileData ? projectileData->lifeTime : 0;
  lifeRemainTime = life > 0 ? life : 0;
}

void Projectile::InitEngineEvent(CharacterBase* character, SkillControlBase* control) {
  ProjectileBase::InitEngineEvent(character, control);
  if (!character) return;
  ActionEventUtil::InitActionEvent(OnHitEventList, character, SkillID);
  ActionEventUtil::InitActionEvent(OnTargetExitEventList, character, SkillID);
}

void Projectile::OnUpdate() { ProjectileBase::OnUpdate(); }

void Projectile::Fire() {
  const Engine::Ref<Projectile> self(this);
  ProjectileBase::Fire();
  if (!self || !hitBox) return;
  // The row is copied from hitBoxData at the first shot and shared by later ones, so edits to
  // hitBoxData after that do not reach the hit box.
  if (!hitBoxRow_) hitBoxRow_ = std::make_shared<Data::HitBoxData>(hitBoxData);
  hitBox->Attack(SkillID, projectileData, hitBoxRow_);
}

void Projectile::End() {
  // The attack is closed and its registration with the skill module dropped before the base runs
  // the end events and possibly pools the object.
  if (hitBox) hitBox->AttackEnd();
  if (SkillControlBase* control = skillControl.get())
    if (BaseSkill* module = control->skillModule.get()) module->UnregisterAttackEvent(hitBox.get());
  ProjectileBase::End();
}

void Projectile::ResetInstance() {
  ProjectileBase::ResetInstance();
  // Collisions must be restored before the list is cleared, because IgnoreOwnerCollider walks that
  // list to find the pairs.
  if (hitBox)
    hitBox->IterateAttackColliders([this](Engine::Collider* c) { IgnoreOwnerCollider(c, false); });
  ownerColliderList.clear();
}

void Projectile::ResetItem() {
  ProjectileBase::ResetItem();
  if (HitBox* box = hitBox.get()) {
    box->groupID = templateGroupID_;
    box->ExtraShouldDamageDealChecking = nullptr;
  }
}

// The attacker id is the projectile's own instance id, not the shooter's, so two projectiles of
// one shooter have different ids.
int Projectile::GetOwnerID() { return GetInstanceID(); }

void Projectile::SetupMasterActionEvent(ActionEvent_AttackBase* ae) {
  // Kept as the receiver of hit reports for when no skill control is alive. The registration below
  // is undone in End.
  masterActionEvent = ae;
  if (SkillControlBase* control = skillControl.get())
    if (BaseSkill* module = control->skillModule.get()) module->RegisterAttackEvent(hitBox.get(), ae);
}

void Projectile::AssignOwnerColliderList(const std::vector<Engine::Collider*>& list) {
  // Appends without clearing; ResetInstance empties the list between owners.
  for (Engine::Collider* c : list)
    if (c) ownerColliderList.emplace_back(c);
}

void Projectile::IgnoreOwnerCollider(Engine::Collider* hitCollider, bool ignore) {
  if (!hitCollider) return;
  for (const auto& c : ownerColliderList)
    if (c) Engine::Physics::IgnoreCollision(hitCollider, c.get(), ignore);
}

void Projectile::OnAttackHit(HitBox* box, HurtBox* hurtBox) {
  const Engine::Ref<Projectile> self(this);
  if (!hitEffect.empty())
    if (auto effect = GetPrefab(hitEffect))
      if (auto* pool = ObjectPool::ObjectInstancePool::GetInstance())
        if (Engine::GameObject* go = pool->GetItem(ObjectPool::PoolTemplate(effect), true)) {
          go->transform()->SetPosition(GamePlayCommon::GetHitWorldPosition(box, hurtBox));
          go->transform()->SetLocalScale(Engine::Vector3::one());
          Engine::Vector3 look;
          // The hit box's direction indicator takes precedence; without one, a hurt box that
          // belongs to a character gets the projectile's own forward direction.
          if (box && box->directionIndicator)
            look = box->CurrentIndicatorDirection();
          else if (hurtBox && hurtBox->OwnerCharacter())
            look = transform()->forward();
          if (look.sqrMagnitude() > 1e-12f) go->transform()->SetRotation(Engine::Quaternion::LookRotation(look));
        }
  ++currentHitCount;
  // Zero means hits do not end the projectile. With killHitCount 2 the first hit leaves the count
  // at 1, and the second reaches 2 and sets the flag. End waits for OnAttackDamageDealed, so the
  // reports of this last hit still go out.
  const int killCount = projectileData ? projectileData->killHitCount : 0;
  if (killCount > 0 && currentHitCount >= killCount) shouldHitKill = true;
  OnHitEventList.Invoke();
  if (!self) return;
  if (SkillControlBase* control = skillControl.get())
    control->OnAttackHit(box, hurtBox);
  else if (ActionEvent_AttackBase* ae = masterActionEvent.get())
    ae->OnAttackHit(box, hurtBox);
}

void Projectile::OnAttackHitNonCharacter(HitBox* box, HurtBox* hurtBox) {
  // These hits do not touch currentHitCount, so they do not use up killHitCount. A control without
  // skillData drops the report instead of passing it to the action event.
  if (SkillControlBase* control = skillControl.get()) {
    if (!control->skillData) return;
    control->lastVictim = nullptr;
    if (BaseSkill* module = control->skillModule.get()) module->OnAttackHitNonCharacter(box, hurtBox);
  } else if (ActionEvent_AttackBase* ae = masterActionEvent.get()) {
    ae->OnAttackHitNonCharacter(box, hurtBox);
  }
}

void Projectile::OnAttackDamageDealed(HitBox* box, HurtBox* hurtBox, DamageInfo* damageInfo) {
  const Engine::Ref<Projectile> self(this);
  if (CharacterBase* c = owner.get()) c->OnAttackDamageDealed(box, hurtBox, damageInfo);
  if (!self) return;
  if (SkillControlBase* control = skillControl.get())
    control->OnAttackDamageDealed(box, hurtBox, damageInfo);
  else if (ActionEvent_AttackBase* ae = masterActionEvent.get())
    ae->OnAttackDamageDealed(box, hurtBox, damageInfo);
  // Comes last, since End closes the hit box and may return the object to the pool while the
  // receivers above still need it.
  if (self && shouldHitKill) End();
}

// ---- Projectile_MovementModule

void Projectile_MovementModule::Setup(std::shared_ptr<const Data::ProjectileData> data, CharacterBase* character,
                                      SkillControlBase* control) {
  Projectile::Setup(std::move(data), character, control);
  if (!movementModule) return;
  // The search needs the owner stored by the base Setup. It may yield null, and movement is
  // activated even then; it also starts at once when Fire is delayed.
  if (auto* trace = dynamic_cast<TraceTargetMovement*>(movementModule.get())) trace->traceTarget = FindPrimaryTarget();
  RunMovement();
}

void Projectile_MovementModule::End() { Projectile::End(); }

void Projectile_MovementModule::RunMovement() {
  if (movementModule) movementModule->Activate();
}

namespace {
Engine::Transform* TransformOf(EntityBase* e) {
  if (!e) return nullptr;
  if (auto* c = dynamic_cast<CharacterBase*>(e)) return c->CenterRoot();
  return e->transform();
}
}  // namespace

Engine::Transform* Projectile_MovementModule::FindPrimaryTarget() {
  CharacterBase* c = owner.get();
  if (!c) return nullptr;
  // The HP and distance searches read this cache, so it is refreshed before either runs.
  c->UpdateAimableTargetListCache();
  switch (primaryTarget) {
    case PrimaryTarget::ClosestEnemyTarget: return FindClosestEnemyTarget(c);
    case PrimaryTarget::HighestHPTarget: return FindTargetByHP(c, false);
    case PrimaryTarget::LowestHPTarget: return FindTargetByHP(c, true);
    // Both none and ownAimingTarget end here and take the owner's aim at this moment.
    default: return TransformOf(c->aimingTarget.get());
  }
}

Engine::Transform* Projectile_MovementModule::FindTargetByHP(CharacterBase* character, bool findLowest) {
  if (!character) return nullptr;
  CharacterBase* best = nullptr;
  for (const auto& e : character->aimableTargetListCache) {
    auto* c = dynamic_cast<CharacterBase*>(e.get());
    if (!c || !c->characterData) continue;
    // The comparison is strict, so on equal HP the earlier entry wins: for 50, 30, 30 the lowest
    // search returns the second entry.
    if (!best || (findLowest ? c->characterData->currentHP < best->characterData->currentHP
                             : c->characterData->currentHP > best->characterData->currentHP))
      best = c;
  }
  return best ? best->transform() : nullptr;
}

Engine::Transform* Projectile_MovementModule::FindClosestEnemyTarget(CharacterBase* character) {
  if (!character || !character->gpSystem) return nullptr;
  CharacterBase* best = nullptr;
  float bestSqr = 0;
  const Engine::Vector3 me = character->transform()->position();
  for (const auto& e : character->aimableTargetListCache) {
    auto* c = dynamic_cast<CharacterBase*>(e.get());
    if (!c || c->entityParty != EntityParty::Enemy || c->IsDead()) continue;
    // The target already aimed at is passed over, so the result is the nearest other enemy.
    if (character->aimingTarget && character->aimingTarget->GetInstanceID() == c->GetInstanceID()) continue;
    const float sqr = (c->transform()->position() - me).sqrMagnitude();
    // Enemies within 0.3 of the shooter are skipped. Distances stay squared: one at 0.2 gives 0.04
    // against 0.09 and is dropped, while of two at 2 and 3 the first wins with 4 against 9.
    if (sqr <= 0.3f * 0.3f) continue;
    if (!best || sqr < bestSqr) {
      best = c;
      bestSqr = sqr;
    }
  }
  if (!best) return nullptr;
  Engine::Transform* centre = best->CenterRoot();
  return centre ? centre : best->transform();
}

// ---- Projectile_Parryable

void Projectile_Parryable::Setup(std::shared_ptr<const Data::ProjectileData> data, CharacterBase* character,
                                 SkillControlBase* control) {
  Projectile_MovementModule::Setup(std::move(data), character, control);
  // Registers the projectile itself as what takes the damage, so hits on the hurt box arrive in
  // OnDamaged.
  if (hurtBox) hurtBox->Setup(this, character);
}

void Projectile_Parryable::InitEngineEvent(CharacterBase* character, SkillControlBase* control) {
  Projectile::InitEngineEvent(character, control);
  ActionEventUtil::InitActionEvent(onProjectileDamaged, character, SkillID);
}

void Projectile_Parryable::End() { Projectile_MovementModule::End(); }

void Projectile_Parryable::OnDamaged(DamageInfo* damageInfo) {
  const Engine::Ref<Projectile_Parryable> self(this);
  onProjectileDamaged.Invoke(damageInfo);
  if (!self) return;
  CharacterBase* attacker = damageInfo ? damageInfo->attacker.get() : nullptr;
  CharacterBase* side = hitBox ? hitBox->OwnerCharacter() : nullptr;
  Engine::Log::Error((attacker ? attacker->name() : std::string("null")) + " @" +
                     (attacker ? std::string(Engine::EnumName(attacker->entityParty)) : std::string("None")));
  Engine::Log::Error(name() + " @" + (side ? std::string(Engine::EnumName(side->entityParty)) : std::string("None")));
  if (!attacker) return;
  // The parry events belong to the attacker, who is known only now, so they are bound at the hit
  // and not in InitEngineEvent. No skill is involved, hence -1.
  ActionEventUtil::InitActionEvent(onCharacterParriedThis, attacker, -1);
  onCharacterParriedThis.Invoke(attacker);
  // The parry actions may have destroyed the attacker, which would leave the raw pointer dangling,
  // so the reference is asked again before its buffs are used.
  if (!self || !damageInfo->attacker) return;
  if (BuffSystem::BuffControlBase* buffs = attacker->BuffControl())
    buffs->InvokeBuffTrigger(BuffSystem::TriggerEventKey::OnParryProjectile);
}

void Projectile_Parryable::ChangeOwner(CharacterBase* newOwner) {
  if (!newOwner) return;
  // Must precede Setup, which overwrites owner and adds the projectile to the new owner's list.
  if (CharacterBase* old = owner.get())
    std::erase_if(old->projectileList, [this](const Engine::Ref<ProjectileBase>& p) { return p.get() == this; });
  // Restores collisions with the old owner's colliders while they are still listed, and clears the
  // end flag so the new life can end in its turn.
  ResetInstance();
  if (hitBox) hitBox->AttackEnd();
  // Hit count and lifetime start afresh. Without a skill control SkillID becomes -1, and hit
  // reports go to the master action event if one is alive.
  Setup(projectileData, newOwner, nullptr);
}

void RegisterProjectileClasses() {
  using Engine::ClassRegistry;
  ClassRegistry::Register<Projectile>("Ravik.GamePlay.Projectile");
  ClassRegistry::Register<Projectile_MovementModule>("Ravik.GamePlay.Projectile_MovementModule");
  ClassRegistry::Register<Projectile_Parryable>("Ravik.GamePlay.Projectile_Parryable");
  ClassRegistry::RegisterMethod<Projectile_Parryable>(
      "ChangeOwner", [](Projectile_Parryable& p, std::span<const Engine::MessageArg> args) {
        // A call without arguments or with a first argument of another type is ignored; an object
        // that is not a character becomes null, which ChangeOwner rejects.
        if (args.empty()) return;
        if (auto* o = std::get_if<Engine::Ref<Engine::Object>>(&args[0]))
          p.ChangeOwner(dynamic_cast<CharacterBase*>(o->get()));
      });
}

}  // namespace Ravik::GamePlay
