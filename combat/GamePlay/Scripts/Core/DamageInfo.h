#pragma once
#include <memory>

#include "combat/GamePlay/Scripts/Character/HitBox/AttackInfo.h"
#include "engine/core/Object.h"

namespace Ravik::GamePlay {

class CharacterBase;
class EntityBase;
class HitBox;
class HurtBox;

// One resolved hit.
class DamageInfo {
 public:
  Engine::Ref<CharacterBase> attacker;
  Engine::Ref<EntityBase> victimBase;
  AttackInfoPtr attackInfo;
  Engine::Ref<HitBox> hitBox;
  Engine::Ref<HurtBox> hurtBox;
  int damage = 0;         // to apply; 0 when immune
  int predictDamage = 0;  // as calculated, kept when immune
  bool isCriticalHit = false;
  float criticalMultipier = 1;
  int immunityLevel = 0;  // the level that stopped the hit, else 0
  bool isSilentAttack = false;
  bool isWeakEvent = false;  // damage without a hit (fixed damage of buffs)

  // The victim as a character; null for a scene object.
  CharacterBase* victim() const;
  const Data::AttackData* AttackData() const { return attackInfo ? attackInfo->attackData.get() : nullptr; }
  // Makes an empty attack info when there is none.
  void SetAttackData(std::shared_ptr<const Data::AttackData> data);
  bool IsImmunitated() const { return damage == 0 && immunityLevel > 0; }
  // The hit came from a projectile's hit box.
  bool IsProjectile() const;
};

// One heal of a character.
class HealInfo {
 public:
  int fromHP = 0;
  int healedHP = 0;
  int finalHP = 0;
  Engine::Ref<EntityBase> victimBase;
  CharacterBase* victim() const;
};

}  // namespace Ravik::GamePlay
