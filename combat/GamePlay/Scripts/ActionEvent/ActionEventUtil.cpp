#include "combat/GamePlay/Scripts/ActionEvent/ActionEventUtil.h"

#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"

namespace Ravik::GamePlay {

void ActionEventBase::SetupConditions(CharacterBase* owner) { conditionOwner = owner; }

std::vector<ActionEventBase*> ActionEventUtil::InitActionEvent(const Engine::EventList& ev, CharacterBase* owner,
                                                               int skillID) {
  std::vector<ActionEventBase*> events;
  for (const Engine::EventCall& call : ev.calls()) {
    auto* action = dynamic_cast<ActionEventBase*>(call.bound.get());
    if (!action) continue;
    action->SetupConditions(owner);
    events.push_back(action);
  }
  for (ActionEventBase* action : events) {
    auto* bound = dynamic_cast<ISkillControlActionEvent*>(action);
    if (bound && bound->OwnerCharacter() != owner) bound->InitWithOwner(owner, skillID, events);
  }
  return events;
}

std::vector<ActionEventBase*> ActionEventUtil::InitActionEvent(const Engine::EventList& ev,
                                                               SkillControlBase* skillCon) {
  return InitActionEvent(ev, skillCon ? skillCon->character.get() : nullptr, skillCon ? skillCon->skillID : -1);
}

}  // namespace Ravik::GamePlay
