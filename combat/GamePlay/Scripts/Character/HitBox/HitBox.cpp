#include "combat/GamePlay/Scripts/Character/HitBox/HitBox.h"

#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "engine/physics/Physics.h"

namespace Ravik::GamePlay {

void HitBox::Setup(CharacterBase* attacker) { owner = attacker; }
void HurtBox::Setup(CharacterBase* damageable) { owner = damageable; }

void HitBox::SetIgnoreCollision(Engine::Collider* col, bool ignore) {
  if (attackCollider && col) Engine::Physics::IgnoreCollision(attackCollider.get(), col, ignore);
}

void HurtBox::SetIgnoreCollision(Engine::Collider* col, bool ignore) {
  if (damageCollider && col) Engine::Physics::IgnoreCollision(damageCollider.get(), col, ignore);
}

}  // namespace Ravik::GamePlay
