#include "combat/GamePlay/Scripts/Core/DamageInfo.h"

#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/HitBox/HitBox.h"
#include "combat/GamePlay/Scripts/Character/Skill/ProjectileBase.h"

namespace Ravik::GamePlay {

CharacterBase* DamageInfo::victim() const { return dynamic_cast<CharacterBase*>(victimBase.get()); }

void DamageInfo::SetAttackData(std::shared_ptr<const Data::AttackData> data) {
  if (!attackInfo) attackInfo = std::make_shared<HitBoxAttackInfo>();
  attackInfo->attackData = std::move(data);
}

bool DamageInfo::IsProjectile() const {
  HitBox* box = hitBox.get();
  return box && dynamic_cast<ProjectileBase*>(box->attacker()) != nullptr;
}

CharacterBase* HealInfo::victim() const { return dynamic_cast<CharacterBase*>(victimBase.get()); }

}  // namespace Ravik::GamePlay
