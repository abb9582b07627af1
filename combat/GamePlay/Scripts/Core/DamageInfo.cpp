/*
 * Answers questions about a hit or heal that need the full character and projectile types: the
 * casts yield null when the victim is unset or not a character, and a hit without a hit box is no
 * projectile.
 */
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/HitBox/HitBox.h"
#include "combat/GamePlay/Scripts/Character/Skill/ProjectileBase.h"
#include "combat/GamePlay/Scripts/Core/BattleSystem.h"
#include "engine/core/GameObject.h"

namespace Ravik::GamePlay {

CharacterBase* DamageInfo::victim() const { return dynamic_cast<CharacterBase*>(victimBase.get()); }

bool DamageInfo::IsProjectile() const {
  return hitBox && hitBox->GetComponentInParent<ProjectileBase>(true) != nullptr;
}

CharacterBase* HealInfo::victim() const { return dynamic_cast<CharacterBase*>(victimBase.get()); }

}  // namespace Ravik::GamePlay
