#include "combat/GamePlay/Scripts/Character/Control/CharacterControl.h"

#include "GeneralModule/Scripts/CoroutineReceiver.h"
#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimationControl.h"
#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimatorKey.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "combat/GamePlay/Scripts/Character/HitBox/HitBox.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "combat/GamePlay/Scripts/Core/GamePlayEventHandlerBase.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"

namespace Ravik::GamePlay {

namespace {
void SetupBoxes(CharacterBase* c) {
  if (!c->rig) return;
  for (const auto& hb : c->rig->hitBoxList)
    if (hb) hb->Setup(c);
  for (const auto& hb : c->rig->hurtBoxList)
    if (hb) hb->Setup(c);
}
SkillControlBase* SkillOf(CharacterBase* c, HitBox* hitBox) {
  return hitBox ? c->GetSkillControl(hitBox->currentSkillID()) : nullptr;
}

// After the base death the battle system hears of it.
void ReportDeath(CharacterBase* c, DamageInfo* damageInfo) {
  if (!c->IsDead()) return;
  if (GamePlaySystem* system = c->gpSystem.get()) system->DieReport(c, damageInfo);
}
}  // namespace

#define KORVANE_HIT_FORWARDING(Control)                                                         \
  void Control::OnAttackHit(HitBox* hitBox, HurtBox* hurtBox) {                                 \
    if (SkillControlBase* skill = SkillOf(this, hitBox)) skill->OnAttackHit(hitBox, hurtBox);   \
  }                                                                                             \
  void Control::OnAttackHitNonCharacter(HitBox* hitBox, HurtBox* hurtBox) {                     \
    if (SkillControlBase* skill = SkillOf(this, hitBox)) skill->OnAttackHitNonCharacter(hitBox, hurtBox); \
  }                                                                                             \
  void Control::OnAttackDamageDealed(HitBox* hitBox, HurtBox* hurtBox, DamageInfo* damageInfo) { \
    if (SkillControlBase* skill = SkillOf(this, hitBox)) skill->OnAttackDamageDealed(hitBox, hurtBox, damageInfo); \
  }                                                                                             \
  void Control::OnDie(DamageInfo* damageInfo) {                                                 \
    const Engine::Ref<CharacterBase> self(this);                                                \
    CharacterBase::OnDie(damageInfo);                                                           \
    if (self) ReportDeath(this, damageInfo);                                                    \
  }

KORVANE_HIT_FORWARDING(CharacterControl)
#undef KORVANE_HIT_FORWARDING

void CharacterControl::OnHpUpdated(int newHP, int delta) {
  const Engine::Ref<CharacterBase> self(this);
  CharacterBase::OnHpUpdated(newHP, delta);
  if (!self) return;
  if (GamePlaySystem* system = gpSystem.get())
    if (GamePlayEventHandlerBase* handler = system->eventHandler()) handler->OnControlCharacterHPUpdated(this, newHP, delta);
}

bool CharacterControl::ShouldFindAimTarget() { return isAimingLockOn && lastAimingTargetObjectID == -1 && !IsDead(); }

void CharacterControl::Setup(int id, std::shared_ptr<Data::CharacterDataBase> data, CharacterSetup* characterRig,
                             GamePlaySystem* system) {
  CharacterBase::Setup(id, std::move(data), characterRig, system);
  if (!stateMachine) stateMachine = std::make_unique<StateMachine>(this);
}

void CharacterControl::SetupHitHurtBox() { SetupBoxes(this); }

void CharacterControl::OnBlowOffStateSwitch(bool blowing) {
  // The player states may not be installed (a control without them stays as it is).
  const std::string_view next = blowing ? "blowOff" : "idle";
  if (stateMachine && stateMachine->IsStateExist(next)) stateMachine->ChangeState(next);
  if (!blowing)
    if (CharacterAnimationControl* anim = AnimControl()) anim->Play(CharacterAnimatorKey::Animator_CanBlowOffCancel, AnimatorValue(false));
}

void CharacterControl::OnPlayerOffStage() {
  isOffStagePending = true;
  runtimeState->isOffStage = true;
  DisableAllHurtBox(-1);
  if (Engine::NavMeshAgent* agent = NavMeshAgent()) agent->obstacleAvoidanceType = Engine::ObstacleAvoidanceType::NoObstacleAvoidance;
  RemoveInterrupt("BlowOff");
  if (rig) rig->OnOffStageCallback.Invoke();
}

void CharacterControl::OnPlayerOnStage() {
  isOffStagePending = false;
  runtimeState->isOffStage = false;
  EnableAllHurtBox();
  if (Engine::NavMeshAgent* agent = NavMeshAgent(); agent && rig) agent->obstacleAvoidanceType = rig->originObstacleAvoidanceType;
  if (rig) rig->OnOnStageCallback.Invoke();
}

void CharacterControl::OnAimTargetChanged(EntityBase* newTarget, EntityBase* oldTarget) {
  CharacterBase::OnAimTargetChanged(newTarget, oldTarget);
  GamePlaySystem* system = gpSystem.get();
  if (!system) return;
  if (newTarget)
    system->LockAimTarget(newTarget);
  else
    system->UnlockAimTarget();
}

}  // namespace Ravik::GamePlay
