#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_AttackBase.h"

#include "GeneralModule/Scripts/EditorDebug.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/HitBox/HitBox.h"
#include "combat/GamePlay/Scripts/Character/Skill/BaseSkill.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "combat/GamePlay/Scripts/Core/BattleSystem.h"
#include "combat/GamePlay/Scripts/Core/DamageInfo.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "engine/core/ClassRegistry.h"

namespace Ravik::GamePlay {

using RavikCommon::EditorDebug;

SkillControlBase* ActionEvent_AttackBase::OwnerSkillControl() const {
  CharacterBase* owner = character.get();
  return owner ? owner->GetSkillControl(skillID) : nullptr;
}

void ActionEvent_AttackBase::SetOwnerCharacter(CharacterBase* owner) { character = owner; }

void ActionEvent_AttackBase::SetOwnerSkillControl(SkillControlBase* control) {
  if (control) skillID = control->skillID;
}

void ActionEvent_AttackBase::InitWithOwner(CharacterBase* owner, int ownerSkillID, const SharedActionEventList&) {
  character = owner;
  skillID = ownerSkillID;
}

void ActionEvent_AttackBase::OnAttackFire() { onFire.Invoke(); }

void ActionEvent_AttackBase::OnAttackHit(HitBox*, HurtBox*) {
  const Engine::Ref<ActionEvent_AttackBase> self(this);
  onHit.Invoke();
  if (self) onCharacterHit.Invoke();
}

void ActionEvent_AttackBase::OnAttackHitNonCharacter(HitBox*, HurtBox*) {
  const Engine::Ref<ActionEvent_AttackBase> self(this);
  onHit.Invoke();
  if (self) onNonCharacterHit.Invoke();
}

void ActionEvent_AttackBase::OnAttackDamageDealed(HitBox*, HurtBox*, DamageInfo* damageInfo) {
  if (damageInfo && damageInfo->IsImmunitated()) return;
  onDamageDealed.Invoke();
}

void ActionEvent_DirectAttack::Action() {
  CharacterBase* owner = character.get();
  SkillControlBase* skillControl = owner ? owner->GetSkillControl(skillID) : nullptr;
  if (!hitBox || !owner || !skillControl) {
    EditorDebug::LogWarning("[ActionEvent_DirectAttack] " + name() + " needs a hit box, a character and a skill");
    return;
  }
  if (!hitBox->OwnerCharacter()) hitBox->Setup(owner);
  std::shared_ptr<Data::AttackData> attack;
  if (auto db = Game::RuntimeData::GetDatabase()) db->AttackDataDict().TryGetValue(attackDataID, attack);
  if (!attack) EditorDebug::LogWarning("[ActionEvent_DirectAttack] no attack row " + std::to_string(attackDataID));
  if (!hitBoxRow_) hitBoxRow_ = std::make_shared<Data::HitBoxData>(hitBoxData);
  const Engine::Ref<ActionEvent_DirectAttack> self(this);
  hitBox->Attack(skillControl->skillID, attack, hitBoxRow_);
  if (!self) return;
  OnAttackFire();
  if (!self) return;
  if (BaseSkill* module = skillControl->skillModule.get()) module->RegisterAttackEvent(hitBox.get(), this);
}

void ActionEvent_DirectAttack::ForceEnd() {
  if (CharacterBase* owner = character.get()) owner->OnAttackEnd(skillID);
}

void RegisterAttackActionEventClasses() {
  using Engine::ClassRegistry;
  using Engine::Component;
  ClassRegistry::Register<ActionEvent_AttackBase, ActionEventBase, Component>("Ravik.GamePlay.ActionEvent.ActionEvent_AttackBase");
  ClassRegistry::Register<ActionEvent_DirectAttack, ActionEvent_AttackBase, ActionEventBase, Component>(
      "Ravik.GamePlay.ActionEvent.ActionEvent_DirectAttack");
  ClassRegistry::RegisterMethod<ActionEvent_AttackBase>(
      "Action", [](ActionEvent_AttackBase& e, std::span<const Engine::MessageArg>) { e.Action(); });
}

}  // namespace Ravik::GamePlay
