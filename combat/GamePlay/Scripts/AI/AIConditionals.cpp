/*
 * Answers yes-or-no questions about an NPC's picked skill, aiming target, buffs and battle
 * situation for its behaviour tree. Each OnUpdate fetches the NPC again and, apart from the
 * once-only check, turns a missing NPC or skill into failure. The two skill checks prepare the
 * current skill in OnStart and rely on it in OnUpdate, so OnStart must run first. Some checks
 * leave their measured value in a field, and the once-only and repeat checks carry state from one
 * run to the next.
 */
#include "combat/GamePlay/Scripts/AI/AIConditionals.h"

#include <string>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Scripts/AI/BattleSituation.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/FormulaEntry.h"
#include "combat/GamePlay/Scripts/Character/Control/NPCControl.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "combat/GamePlay/Scripts/Core/BattleSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/math/Random.h"

namespace Ravik::GamePlay {

using Engine::Bt::TaskStatus;
using RavikCommon::EditorDebug;

namespace {
TaskStatus Answer(bool yes) { return yes ? TaskStatus::Success : TaskStatus::Failure; }

// Full 3D distance, height included. Callers must have checked both the NPC and its aiming target,
// since neither is tested here.
float TargetDistance(const NPCControl* n) {
  return (n->aimingTarget->transform()->position() - n->transform()->position()).magnitude();
}
}  // namespace

void AI_CanAttack::OnStart() {
  NPCControl* n = NPC();
  skillCon = n ? n->PrepareSkill(n->currentActiveSkillID, false) : nullptr;
}

TaskStatus AI_CanAttack::OnUpdate() {
  SkillControlBase* control = skillCon.get();
  // Without a prepared skill the check fails but leaves the attack phase running; only a skill
  // that exists and can't fire ends it below.
  if (!control) return TaskStatus::Failure;
  auto* playable = dynamic_cast<SkillControl*>(control);
  if (playable && playable->CanAttack()) return TaskStatus::Success;
  if (NPCControl* n = NPC()) n->AIEndAttackPhase();
  return TaskStatus::Failure;
}

TaskStatus AI_CheckAimTargetAngle::OnUpdate() {
  NPCControl* n = NPC();
  if (!n || !n->aimingTarget) return TaskStatus::Failure;
  angle = GroundAngle::Signed(n->transform()->forward(),
                              n->aimingTarget->transform()->position() - n->transform()->position());
  // Both ends are widened by the tolerance so that rounding doesn't reject an angle on the bound.
  // The range doesn't wrap: a minAngle of 135 with a maxAngle of -135 does not select the rear
  // arc.
  return Answer(angle >= minAngle - GroundAngle::kBoundTolerance && angle <= maxAngle + GroundAngle::kBoundTolerance);
}

TaskStatus AI_CheckDistance::OnUpdate() {
  NPCControl* n = NPC();
  if (!n || !n->aimingTarget) return TaskStatus::Failure;
  const float d = TargetDistance(n);
  if (Engine::Log::DiagnosticsEnabled()) EditorDebug::Log(std::to_string(d));
  // The bound is exclusive: with the default of 5, a target at 4.9 passes and one at exactly 5
  // fails.
  return Answer(d < distanceUnder);
}

TaskStatus AI_CheckOnlyOnce::OnUpdate() {
  if (exceuited) return TaskStatus::Failure;
  // Nothing in this class clears the flag, so restarting the task doesn't re-arm it.
  exceuited = true;
  return TaskStatus::Success;
}

TaskStatus AI_HasBuff::OnUpdate() {
  NPCControl* n = NPC();
  BuffSystem::BuffControlBase* buffs = n ? n->BuffControl() : nullptr;
  return Answer(buffs && buffs->GetBuffEntry(buffName));
}

TaskStatus AI_IsAlive::OnUpdate() {
  NPCControl* n = NPC();
  return Answer(n && !n->IsDead());
}

TaskStatus AI_IsAnyTargetInSight::OnUpdate() {
  NPCControl* n = NPC();
  // No line-of-sight test is made here; having an aiming target is enough.
  return Answer(n && n->aimingTarget);
}

void AI_IsRepeated::OnStart() {
  NPCControl* n = NPC();
  skillCon = n ? n->PrepareSkill(n->currentActiveSkillID, false) : nullptr;
}

TaskStatus AI_IsRepeated::OnUpdate() {
  NPCControl* n = NPC();
  if (!n || !skillCon) return TaskStatus::Failure;
  // Exempt keys are compared with the last passed skill, not the current pick, so an exempt skill
  // may follow itself.
  for (const std::string& key : exceptionList)
    if (n->GetSkillIDByAnimatorKey(key) == lastActiveID) {
      lastActiveID = n->currentActiveSkillID;
      return TaskStatus::Success;
    }
  if (lastActiveID != n->currentActiveSkillID) {
    lastActiveID = n->currentActiveSkillID;
    return TaskStatus::Success;
  }
  // Forgetting the last skill makes a repeat fail only once: picks of 7, 7, 7 starting from 0 give
  // success, failure, success.
  lastActiveID = 0;
  return TaskStatus::Failure;
}

TaskStatus AI_BS_CheckAllyAttackPhaseCount::OnUpdate() {
  NPCControl* n = NPC();
  if (!n) return TaskStatus::Failure;
  if (!n->battleSituation) return TaskStatus::Success;
  count = n->battleSituation->GetAllyAttackPhaseCount();
  // With a tolerance of 2, counts of 0 and 1 pass and 2 fails. Missing character data fails.
  return Answer(n->characterData && count < n->characterData->sameTimeAttackTolerance);
}

TaskStatus AI_BS_CheckAttackIntention::OnUpdate() {
  NPCControl* n = NPC();
  if (!n) return TaskStatus::Failure;
  if (!n->battleSituation) return TaskStatus::Success;
  attackIntention = n->battleSituation->attackIntention;
  // Draws anew on each tick, so an intention of 0.3 passes about 30% of ticks and 1 passes every
  // time.
  return Answer(Engine::Random::value() <= attackIntention);
}

TaskStatus AI_Template::OnUpdate() {
  NPCControl* n = NPC();
  if (!n) return TaskStatus::Failure;
  return Answer(!n->battleSituation || n->battleSituation->battleZoneType == BattleSituation::BattleZoneType::Hot);
}

TaskStatus AI_BS_CheckIsTooClose::OnUpdate() {
  NPCControl* n = NPC();
  if (!n || !n->aimingTarget) return TaskStatus::Failure;
  const float d = TargetDistance(n);
  if (Engine::Log::DiagnosticsEnabled()) EditorDebug::LogError("Distance: " + std::to_string(d));
  // Success means the target is far enough away, the reverse of what the name suggests: 0.5
  // passes, 0.4 fails.
  return Answer(d >= 0.5f);
}

TaskStatus AI_BS_CheckTargetImmune::OnUpdate() {
  NPCControl* n = NPC();
  if (!n) return TaskStatus::Failure;
  // Tested before the target, so an NPC without a battle situation passes even with no target.
  if (!n->battleSituation) return TaskStatus::Success;
  if (!n->aimingTarget) return TaskStatus::Failure;
  auto* target = dynamic_cast<CharacterBase*>(n->aimingTarget.get());
  if (!target) return TaskStatus::Success;
  // Stays 0 when the target has no buff control or no such entry, which passes the default
  // immuneLv of 1; a level of 1 fails it.
  int level = 0;
  std::shared_ptr<BuffSystem::FormulaEntry> entry;
  if (BuffSystem::BuffControlBase* buffs = target->BuffControl())
    if (buffs->TryGetFormulaEntry("ImmunityLevel", entry) && entry) level = BattleSystem::ImmunityLevelOf(entry->GetValue());
  return Answer(level < immuneLv);
}

}  // namespace Ravik::GamePlay
