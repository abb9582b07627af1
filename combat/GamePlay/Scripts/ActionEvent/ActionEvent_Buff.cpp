/*
 * Applies and removes buffs, clears interrupts and moves accumulate gauges when an action event
 * fires. The target is the owning character, the characters of a party mask, or the last victim of
 * the bound skill. An empty key ends the action at once, and a target that is missing or has no
 * buff control is passed over silently. The two adding events can also undo themselves on the
 * owner through ResetAction.
 */
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_Buff.h"

#include <type_traits>

#include "combat/GamePlay/Scripts/ActionEvent/ActionEventRegistration.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"

namespace Ravik::GamePlay {

namespace {
// Accepts null, so callers can pass an unset owner or a failed cast and test only the result.
BuffSystem::BuffControlBase* BuffControlOf(const CharacterBase* c) { return c ? c->BuffControl() : nullptr; }
}  // namespace

void ActionEvent_AddBuff::RunActionCore() {
  if (buffKey.empty()) return;
  // No giver is named here, unlike the party version, which passes the owner.
  if (BuffSystem::BuffControlBase* control = BuffControlOf(character.get())) control->AddBuff(buffKey, nullptr, 1);
}

void ActionEvent_AddBuff::ResetAction() {
  if (!removeBuffOnReset || buffKey.empty()) return;
  if (BuffSystem::BuffControlBase* control = BuffControlOf(character.get())) control->PopOrPendBuffByKey(buffKey);
}

void ActionEvent_AddBuffToParty::RunActionCore() {
  if (buffKey.empty()) return;
  CharacterBase* owner = character.get();
  // The owner's own system comes first and the global instance is the fallback. The event
  // therefore works without an owner too; the buffs then have no giver.
  GamePlaySystem* system = owner && owner->gpSystem ? owner->gpSystem.get() : GamePlaySystem::GetInstance();
  if (!system) return;
  const GamePlaySystem::EntityList entities = system->GetEntityList(targetParty);
  // AddBuff can set off effects that destroy this event. The loop reads the member buffKey in each
  // pass, so it checks first that the event still exists.
  const Engine::Ref<ActionEvent_AddBuffToParty> self(this);
  for (const auto& entity : entities) {
    if (!self) return;
    // Entities that aren't characters become null here and drop out in BuffControlOf.
    auto* c = dynamic_cast<CharacterBase*>(entity.get());
    if (BuffSystem::BuffControlBase* control = BuffControlOf(c)) control->AddBuff(buffKey, owner, 1);
  }
}

void ActionEvent_AddBuffToParty::ResetAction() {
  if (!removeBuffOnReset || buffKey.empty()) return;
  if (BuffSystem::BuffControlBase* control = BuffControlOf(character.get())) control->PopOrPendBuffByKey(buffKey);
}

void ActionEvent_RemoveBuff::RunActionCore() {
  if (buffKey.empty()) return;
  // Logged before the owner is looked up, so the line appears even if there is nothing to remove.
  if (DebugLog) Engine::Log::Error("Remove Buff: " + buffKey);
  if (BuffSystem::BuffControlBase* control = BuffControlOf(character.get())) control->PopOrPendBuffByKey(buffKey);
}

void ActionEvent_RemoveInterrupt::RunActionCore() {
  if (interruptKey.empty()) return;
  if (CharacterBase* owner = character.get()) owner->RemoveInterrupt(interruptKey);
}

// Folds a missing skill, a missing victim and a dead victim into one null, leaving the victim
// events a single check. The victim is read when the event fires, not when the skill starts.
CharacterBase* ActionEvent_AccumulateStatusChange::LivingLastVictim() const {
  SkillControlBase* skill = skillControl.get();
  CharacterBase* victim = skill ? skill->lastVictim.get() : nullptr;
  return victim && !victim->IsDead() ? victim : nullptr;
}

void ActionEvent_IncreaseAccumulateStatus::RunActionCore() {
  if (accumulateStatusKey.empty()) return;
  if (CharacterBase* owner = character.get()) owner->IncreaseAccumulateStatus(accumulateStatusKey, float(value));
}

void ActionEvent_DecreseAccumulateStatus::RunActionCore() {
  if (accumulateStatusKey.empty()) return;
  if (CharacterBase* owner = character.get()) owner->DecreaseAccumulateStatus(accumulateStatusKey, float(value));
}

void ActionEvent_IncreaseAccumulateStatus_Victim::RunActionCore() {
  if (accumulateStatusKey.empty()) return;
  // Only the latest victim changes: if the skill hit three enemies in turn, the first two keep
  // their gauges as they were.
  if (CharacterBase* victim = LivingLastVictim()) victim->IncreaseAccumulateStatus(accumulateStatusKey, float(value));
}

void ActionEvent_DecreaseAccumulateStatus_Victim::RunActionCore() {
  if (accumulateStatusKey.empty()) return;
  if (CharacterBase* victim = LivingLastVictim()) victim->DecreaseAccumulateStatus(accumulateStatusKey, float(value));
}

// Each short name is the class name without its ActionEvent_ prefix, spelling included, as in
// DecreseAccumulateStatus. RemoveInterrupt is registered under the character control path, not
// with the buffs.
void RegisterBuffActionEventClasses() {
  RegisterOwnedActionEvent<ActionEvent_AddBuff>(Path::Buff, "AddBuff");
  RegisterOwnedActionEvent<ActionEvent_AddBuffToParty>(Path::Buff, "AddBuffToParty");
  RegisterOwnedActionEvent<ActionEvent_RemoveBuff>(Path::Buff, "RemoveBuff");
  RegisterOwnedActionEvent<ActionEvent_RemoveInterrupt>(Path::CharacterControl, "RemoveInterrupt");
  RegisterOwnedActionEvent<ActionEvent_IncreaseAccumulateStatus>(Path::AccumulateStatus, "IncreaseAccumulateStatus");
  RegisterOwnedActionEvent<ActionEvent_DecreseAccumulateStatus>(Path::AccumulateStatus, "DecreseAccumulateStatus");
  RegisterOwnedActionEvent<ActionEvent_IncreaseAccumulateStatus_Victim>(Path::AccumulateStatus,
                                                                        "IncreaseAccumulateStatus_Victim");
  RegisterOwnedActionEvent<ActionEvent_DecreaseAccumulateStatus_Victim>(Path::AccumulateStatus,
                                                                        "DecreaseAccumulateStatus_Victim");
}

}  // namespace Ravik::GamePlay
