#include "combat/GamePlay/Scripts/Character/Skill/BaseSkill.h"

#include <algorithm>

#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_AttackBase.h"
#include "combat/GamePlay/Scripts/Character/HitBox/HitBox.h"

namespace Ravik::GamePlay {

void BaseSkill::RegisterAttackEvent(HitBox* hitBox, ActionEvent_AttackBase* actionEvent, int skillID) {
  if (!hitBox) return;
  for (const AttackEvent& e : attackEventList)
    if (e.hitBox.get() == hitBox && e.actionEvent.get() == actionEvent && e.skillID == skillID) return;
  attackEventList.push_back({hitBox, actionEvent, skillID});
}

void BaseSkill::EndHitBox() {
  const std::vector<AttackEvent> events = std::move(attackEventList);
  attackEventList.clear();
  for (const AttackEvent& e : events)
    if (e.hitBox) e.hitBox->SkillAttackEnd(e.skillID);
}

void BaseSkill::OnAttackHit(HitBox* hitBox, HurtBox* hurtBox) {
  const std::vector<AttackEvent> events = attackEventList;
  for (const AttackEvent& e : events)
    if (e.hitBox.get() == hitBox && e.actionEvent) e.actionEvent->OnAttackHit(hitBox, hurtBox);
}

void BaseSkill::OnAttackHitNonCharacter(HitBox* hitBox, HurtBox* hurtBox) {
  const std::vector<AttackEvent> events = attackEventList;
  for (const AttackEvent& e : events)
    if (e.hitBox.get() == hitBox && e.actionEvent) e.actionEvent->OnAttackHitNonCharacter(hitBox, hurtBox);
}

void BaseSkill::OnAttackDamageDealed(HitBox* hitBox, HurtBox* hurtBox, DamageInfo* damageInfo) {
  const std::vector<AttackEvent> events = attackEventList;
  for (const AttackEvent& e : events)
    if (e.hitBox.get() == hitBox && e.actionEvent) e.actionEvent->OnAttackDamageDealed(hitBox, hurtBox, damageInfo);
}

}  // namespace Ravik::GamePlay
