#pragma once
#include "engine/core/Object.h"

namespace Ravik::GamePlay {

class CharacterBase;
class EntityBase;
class GamePlaySystem;
class HitBox;
class HurtBox;

// One resolved hit: who hit whom, through which boxes, and the result.
class DamageInfo {
 public:
  Engine::Ref<CharacterBase> attacker;
  Engine::Ref<EntityBase> victimBase;  // a character or a scene object
  Engine::Ref<HitBox> hitBox;
  Engine::Ref<HurtBox> hurtBox;
  int damage = 0;  // 0 when the hit was immune
  int predictDamage = 0;
  bool isCriticalHit = false;
  float criticalMultipier = 1;
  int immunityLevel = 0;  // the level that stopped the hit, else 0
  bool isSilentAttack = false;
  bool isWeakEvent = false;

  // The victim as a character; null for a scene object.
  CharacterBase* victim() const;
  bool IsImmunitated() const { return damage == 0 && immunityLevel > 0; }
  // The hit box belongs to a projectile.
  bool IsProjectile() const;
};

// One heal: hit points before, gained and after.
class HealInfo {
 public:
  int fromHP = 0;
  int healedHP = 0;
  int finalHP = 0;
  Engine::Ref<EntityBase> victimBase;

  CharacterBase* victim() const;
};

// Resolves the hits of a battle. The battle system makes one by class name (the rig's
// battleSystemOverride) with the parameterless constructor.
class BattleSystem {
 public:
  BattleSystem() = default;
  BattleSystem(const BattleSystem&) = delete;
  BattleSystem& operator=(const BattleSystem&) = delete;
  virtual ~BattleSystem() = default;

  GamePlaySystem* gpSystem = nullptr;
};

}  // namespace Ravik::GamePlay
