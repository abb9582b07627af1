/*
 * Player control that can answer an enemy's "Forestallable" moment with a special attack and that
 * keeps one ground pie for each living enemy. Setup creates the positioning system the pies are
 * tracked by, and OnDestroy kills it. A birth report takes a pie and stores it in targetPieDict,
 * attack-phase reports switch its look, and a death report untracks it and returns it to the
 * object pool. Each update also feeds the distance to the aimed enemy to the animator.
 */
#include "Programme/GamePlay/Scripts/Character/Control/CharacterControl_Forestall.h"

#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/Scripts/EngineExtension.h"
#include "Programme/Data/CharacterData.h"
#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimationControl.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "combat/GamePlay/Scripts/Character/Control/CharacterControlStates.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "combat/GamePlay/Scripts/Presentation/TargetIndicators.h"
#include "combat/GamePlay/Scripts/Utils/ObjectPool/ObjectInstancePool.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace Ravik::GamePlay {

// Worked out once on the first call and then reused.
int CharacterControl_Forestall::ForestallAttackAnimKeyHash() {
  static const int hash = Engine::Animator::StringToHash(ForestallAttackAnimKey);
  return hash;
}

// Room for 16 pies without reallocating; it is not a limit.
CharacterControl_Forestall::CharacterControl_Forestall() { targetPieDict.reserve(16); }

// Null when the data is missing or of another type, so callers test the result.
Data::CharacterData* CharacterControl_Forestall::CharacterData() const {
  return dynamic_cast<Data::CharacterData*>(characterData.get());
}

void CharacterControl_Forestall::Setup(int id, std::shared_ptr<Data::CharacterDataBase> data, CharacterSetup* characterRig,
                                       GamePlaySystem* system) {
  const Engine::Ref<CharacterControl_Forestall> self(this);
  CharacterControl::Setup(id, std::move(data), characterRig, system);
  if (!self) return;
  // Made after the base set-up and only if the character survived it. This character is the centre
  // from which the tracked enemies are placed.
  positioningSystem = PositioningSystem::CreateInstance();
  if (positioningSystem) positioningSystem->SetCenter(transform());
}

void CharacterControl_Forestall::OnDestroy() {
  CharacterControl::OnDestroy();
  // The tracker goes with the character.
  if (positioningSystem) positioningSystem->Kill();
}

void CharacterControl_Forestall::SetupAllAccumulateStatus() {
  // Only the posture gauge: no MP here.
  if (Data::CharacterData* row = CharacterData()) InitAccumulateStatus("Posture", row->PostureData());
}

void CharacterControl_Forestall::GamePlayUpdate() {
  const Engine::Ref<CharacterControl_Forestall> self(this);
  CharacterControl::GamePlayUpdate();
  if (!self) return;
  // The distance is squared, so an enemy 3 units away gives 9 and animator thresholds must be
  // squared too. With no target it is -1, which no real distance can give.
  targerDistanceSqr =
      aimingTarget ? (transform()->position() - aimingTarget->transform()->position()).sqrMagnitude() : -1.0f;
  if (CharacterAnimationControl* anim = AnimControl()) anim->Play(Animator_TargetDistance, AnimatorValue(targerDistanceSqr));
}

void CharacterControl_Forestall::DisableControl() {
  CharacterControl::DisableControl();
  // Keeps a forestall trigger set earlier from firing while control is off.
  if (CharacterAnimationControl* anim = AnimControl()) anim->ResetTrigger(ForestallAttackAnimKeyHash());
}

void CharacterControl_Forestall::Tap() {
  CharacterState* state = CurrentState();
  // Comes before the input test, so a blown-off player's tap still reaches that state.
  if (dynamic_cast<BlowOffStateBase*>(state)) {
    state->Tap();
    return;
  }
  if (!isReceivingInput) return;
  auto* target = dynamic_cast<CharacterBase*>(aimingTarget.get());
  BuffSystem::BuffControlBase* buffs = target ? target->BuffControl() : nullptr;
  // The forestall needs an idle player, the buff on the aimed enemy, a skill bound to the key and
  // that skill's target in range. If one is missing, the tap falls through to the current state as
  // an ordinary one. The buff is not removed here.
  if (dynamic_cast<IdleState*>(state) && buffs && buffs->GetBuffEntry("Forestallable")) {
    RavikCommon::EditorDebug::LogError("ForestallSuccess");
    const int skillID = GetSkillIDByAnimatorKey(ForestallAttackAnimKey);
    SkillControlBase* skill = skillID > 0 ? GetSkillControl(skillID) : nullptr;
    if (skill && skill->IsTargetInRange()) {
      CharacterBase::ForceSkillAttack(skillID, true);
      return;
    }
  }
  if (CharacterState* now = CurrentState()) now->Tap();
}

// ------------------------------------------------------------------ pies

TargetPieBase* CharacterControl_Forestall::GetTargetPie(const EntityBase* entity) const {
  return FindTargetPie(targetPieDict, entity);
}

void CharacterControl_Forestall::CreateTargetPie(EntityBase* newComer) {
  // At most one pie for each entity: a repeated birth report changes nothing. OnDieReport relies
  // on this when it stops at the first match.
  if (!newComer || GetTargetPie(newComer)) return;
  PieEntry entry;
  // On failure the list stays as it was, so it never holds a half-filled entry.
  if (!TakeTargetPie(TargetPie::GetPrefab(), GroundRoot(), positioningSystem.get(), newComer, "CharacterControl_Forestall",
                     entry))
    return;
  // Read before the entry is moved into the list, because the moved-from entry can no longer be
  // relied on.
  TargetPieBase* pie = entry.pie.get();
  targetPieDict.push_back(std::move(entry));
  // A new pie starts outside the attack phase and in the colour of an enemy that is not aimed at.
  pie->SwitchAttackPhase(false);
  pie->UpdateColor(false);
}

void CharacterControl_Forestall::OnBornReport(EntityBase* newComer) {
  CharacterControl::OnBornReport(newComer);
  if (newComer && newComer->entityParty == EntityParty::Enemy) CreateTargetPie(newComer);
}

void CharacterControl_Forestall::OnDieReport(EntityBase* victim, DamageInfo* damageInfo) {
  CharacterControl::OnDieReport(victim, damageInfo);
  for (size_t i = 0; i < targetPieDict.size(); ++i) {
    if (targetPieDict[i].entity.get() != victim) continue;
    // Moved out before the erase, so the token and the pie are still at hand for the steps below
    // while the list is already up to date.
    PieEntry entry = std::move(targetPieDict[i]);
    targetPieDict.erase(targetPieDict.begin() + static_cast<std::ptrdiff_t>(i));
    if (positioningSystem && entry.tracked) {
      // The action goes first, by the token kept from when tracking began, then the target itself.
      positioningSystem->RemoveTrackAction(entry.tracked.get(), entry.token);
      positioningSystem->RemoveTrackTarget(entry.tracked.get());
    }
    // The pie is handed back for reuse and not destroyed, which is why CreateTargetPie resets its
    // look.
    if (entry.pie)
      if (ObjectPool::ObjectInstancePool* pool = ObjectPool::ObjectInstancePool::GetInstance())
        pool->AddItemToPool(entry.pie->gameObject());
    return;
  }
}

void CharacterControl_Forestall::OnEnterAttackPhaseReport(CharacterBase* npc) {
  if (TargetPieBase* pie = GetTargetPie(npc)) pie->SwitchAttackPhase(true);
}

void CharacterControl_Forestall::OnExitAttackPhaseReport(CharacterBase* npc) {
  if (TargetPieBase* pie = GetTargetPie(npc)) {
    pie->SwitchAttackPhase(false);
    // The colour is worked out again on leaving the phase: it is the aimed one only if this enemy
    // is the current aim target.
    pie->UpdateColor(npc && aimingTarget.get() == npc);
  }
}

}  // namespace Ravik::GamePlay
