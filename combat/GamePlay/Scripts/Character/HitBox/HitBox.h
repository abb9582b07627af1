#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"

namespace Ravik::GamePlay {

class CharacterBase;

// An attack volume of a character (its weapon, a claw).
class HitBox : public Engine::Component {
 public:
  Engine::Ref<Engine::Collider> attackCollider;
  Engine::Ref<CharacterBase> owner;
  int currentSkillID = -1;

  void Setup(CharacterBase* attacker);
  void SetAttackColliderEnabled(bool value) {
    if (attackCollider) attackCollider->SetEnabled(value);
  }
  // The attack volume ignores, or again accepts, contacts with `col`.
  void SetIgnoreCollision(Engine::Collider* col, bool ignore);

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("attackCollider", attackCollider);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// A volume through which a character takes hits.
class HurtBox : public Engine::Component {
 public:
  Engine::Ref<Engine::Collider> damageCollider;
  Engine::Ref<CharacterBase> owner;

  void Setup(CharacterBase* damageable);
  void SetDamageColliderEnabled(bool value) {
    if (damageCollider) damageCollider->SetEnabled(value);
  }
  bool IsDamageColliderEnabled() const { return damageCollider && damageCollider->enabled(); }
  void SetIgnoreCollision(Engine::Collider* col, bool ignore);

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("damageCollider", damageCollider);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }
};

}  // namespace Ravik::GamePlay
