/*
 * Event actions that act on the skills of the character they are bound to: paying MP, ending
 * projectiles or a hit box, starting a skill, ending the last one, or unpreparing one. Binding
 * comes first, since RunActionCore works on the stored character and, for some classes, on its
 * skill control. Each run checks these references anew and does nothing, at most logging a
 * warning, when one is missing. The last function registers every class together with its menu
 * information.
 */
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_Skill.h"

#include <type_traits>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "combat/Core/Scripts/Database.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "combat/GamePlay/Data/SkillData.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEventUtil.h"
#include "combat/GamePlay/Scripts/Character/AccumulateStatus/AccumulateStatusBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/Skill/BaseSkill.h"
#include "combat/GamePlay/Scripts/Character/Skill/ProjectileBase.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "engine/core/ClassRegistry.h"

namespace Ravik::GamePlay {

using RavikCommon::EditorDebug;

// Binds the events nested in OnMPInsufficient to the same owner and skill, which they need before
// they can run. They are also appended to the caller's list; with a null list they are still
// bound, just not reported.
void ActionEvent_CostMP::InitWithOwner(CharacterBase* owner, int skillID, const SharedActionEventList& childList) {
  OwnedActionEvent::InitWithOwner(owner, skillID, childList);
  const SharedActionEventList nested = ActionEventUtil::BindList(OnMPInsufficient, owner, skillID);
  if (childList) childList->insert(childList->end(), nested->begin(), nested->end());
}

void ActionEvent_CostMP::RunActionCore() {
  CharacterBase* c = character.get();
  // A character without an MP bar neither pays nor raises OnMPInsufficient.
  if (!c || !c->mpBar) return;
  SkillControlBase* control = skillControl.get();
  if (!control || !control->skillData) {
    EditorDebug::LogWarning("[ActionEvent_CostMP] " + name() + " has no skill to pay for");
    return;
  }
  // All or nothing: with a cost of 30, a bar at 30 pays in full, while a bar at 29 loses nothing
  // and OnMPInsufficient is invoked.
  const float cost = control->skillData->mpCost;
  if (c->mpBar->currentAccumulatedValue >= cost)
    c->mpBar->ModifyValue(-cost, {});
  else
    OnMPInsufficient.Invoke();
}

void ActionEvent_EndCharacterProjectile::RunActionCore() {
  if (CharacterBase* c = character.get()) c->ClearAllProjectile();
}

void ActionEvent_EndCurrentSkillProjectile::RunActionCore() {
  CharacterBase* c = character.get();
  SkillControlBase* control = skillControl.get();
  if (!c || !control) return;
  // Projectiles are matched by the identity of their skill control, so those of the character's
  // other skills stay.
  c->ClearAllProjectileWhen([control](ProjectileBase* p) { return p->skillControl.get() == control; });
}

void ActionEvent_EndSkillHitBox::RunActionCore() {
  SkillControlBase* control = skillControl.get();
  // The module is reached through the control, and either may be missing; then nothing happens.
  if (BaseSkill* module = control ? control->skillModule.get() : nullptr) module->EndHitBox();
}

void ActionEvent_PlaySkill::RunActionCore() {
  CharacterBase* c = character.get();
  if (!c) return;
  // The trigger is used only when no positive ID is set. The ID found is stored in the field, so
  // later runs skip the lookup and keep it even if skillTrigger changes.
  if (skillID <= 0 && !skillTrigger.empty()) skillID = c->GetSkillIDByAnimatorKey(skillTrigger);
  // An ID the character has no data for, including a failed lookup, ends the run here.
  if (!c->GetSkillData(skillID)) return;
  c->ForceSkillAttack(skillID, true);
}

// Keeps only the owner. The skill ID and the child list are ignored because the skill to end is
// not known until the run.
void ActionEvent_SetIdleState::InitWithOwner(CharacterBase* owner, int, const SharedActionEventList&) {
  character = owner;
}

void ActionEvent_SetIdleState::RunActionCore() {
  CharacterBase* c = character.get();
  if (!c) return;
  SkillControlBase* last = c->GetLastSkillControl();
  // Replaced on each run, also by null, so it always shows the skill this run dealt with.
  skillControl = last;
  if (!last) {
    EditorDebug::LogWarning("[ActionEvent_SetIdleState] " + name() + ": the character has no skill to end");
    return;
  }
  c->OnAttackEnd(last->skillID);
}

void ActionEvent_UnequipSkill::RunActionCore() {
  if (CharacterBase* c = character.get()) c->UnPrepareSkill(skillID);
}

void RegisterSkillActionEventClasses() {
  // The first argument is a typed null pointer that only carries the class into the lambda; it is
  // never dereferenced. Both tables get the same fullName, so a class and its information are
  // found under one key.
  auto owned = [](auto* tag, const char* fullName, ActionEventInfoAttribute info) {
    using T = std::remove_pointer_t<decltype(tag)>;
    Engine::ClassRegistry::Register<T>(fullName);
    ActionEventInfoAttribute::Record(fullName, std::move(info));
  };
  owned(static_cast<ActionEvent_CostMP*>(nullptr), "Ravik.GamePlay.ActionEvent.ActionEvent_CostMP",
        ActionEventInfoAttribute(Path::SkillSystem, "CostMP"));
  owned(static_cast<ActionEvent_EndCharacterProjectile*>(nullptr),
        "Ravik.GamePlay.ActionEvent.ActionEvent_EndCharacterProjectile",
        ActionEventInfoAttribute(Path::Projectile, "EndCharacterProjectile"));
  owned(static_cast<ActionEvent_EndCurrentSkillProjectile*>(nullptr),
        "Ravik.GamePlay.ActionEvent.ActionEvent_EndCurrentSkillProjectile",
        ActionEventInfoAttribute(Path::Projectile, "EndCurrentSkillProjectile"));
  owned(static_cast<ActionEvent_EndSkillHitBox*>(nullptr), "Ravik.GamePlay.ActionEvent.ActionEvent_EndSkillHitBox",
        ActionEventInfoAttribute(Path::SkillSystem, "EndSkillHitBox"));
  owned(static_cast<ActionEvent_PlaySkill*>(nullptr), "Ravik.GamePlay.ActionEvent.ActionEvent_PlaySkill",
        ActionEventInfoAttribute(Path::SkillSystem, "PlaySkill"));
  owned(static_cast<ActionEvent_SetIdleState*>(nullptr), "Ravik.GamePlay.ActionEvent.ActionEvent_SetIdleState",
        ActionEventInfoAttribute(Path::SkillSystem, "SetIdleState"));
  owned(static_cast<ActionEvent_UnequipSkill*>(nullptr), "Ravik.GamePlay.ActionEvent.ActionEvent_UnequipSkill",
        ActionEventInfoAttribute(Path::SkillSystem, "UnequipSkill"));
}

}  // namespace Ravik::GamePlay
