#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"

#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/RuntimeDataCalculator.h"
#include "combat/GamePlay/Scripts/Character/Skill/BaseSkill.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "engine/core/Time.h"

namespace Ravik::GamePlay {

void SkillControlBase::Setup(CharacterBase* owner, GamePlaySystem* system) {
  character = owner;
  gpSystem = system;
}

void SkillControlBase::OnAttackHit(HitBox* hitBox, HurtBox* hurtBox) {
  if (BaseSkill* module = skillModule.get()) module->OnAttackHit(hitBox, hurtBox);
}

void SkillControlBase::OnAttackHitNonCharacter(HitBox* hitBox, HurtBox* hurtBox) {
  if (BaseSkill* module = skillModule.get()) module->OnAttackHitNonCharacter(hitBox, hurtBox);
}

void SkillControlBase::OnAttackDamageDealed(HitBox* hitBox, HurtBox* hurtBox, DamageInfo* damageInfo) {
  if (BaseSkill* module = skillModule.get()) module->OnAttackDamageDealed(hitBox, hurtBox, damageInfo);
}

void SkillControl::Tap() { StartSkill(); }

void SkillControl::DirectPlaySkill() { StartSkill(); }

void SkillControl::StartSkill() {
  skillOn = true;
  if (character) character->lastSkillID = skillID;
  if (ignoreCD) return;
  float scaler = 1;
  maxAttackCD = RuntimeDataCalculator::GetModifiedSkillCD(this, scaler);
  attackCD = maxAttackCD;
}

void SkillControl::UpdateAttackCD() {
  if (attackCD > 0) attackCD -= Engine::Time::deltaTime();
}

}  // namespace Ravik::GamePlay
