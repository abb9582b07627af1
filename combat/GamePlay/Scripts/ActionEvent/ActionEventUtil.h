#pragma once
#include <vector>

#include "combat/GamePlay/Scripts/ActionEvent/ActionEventBase.h"
#include "engine/templates/EventList.h"

namespace Ravik::GamePlay {

class SkillControlBase;

class ActionEventUtil {
 public:
  // Binds the action events among the event's listed receivers to `owner`: each one's conditions
  // take the owner, and a skill-bound one whose character is missing or another is bound to
  // (owner, skillID, the list). Returns the action events in list order (empty when none).
  static std::vector<ActionEventBase*> InitActionEvent(const Engine::EventList& ev, CharacterBase* owner,
                                                       int skillID);
  // The same with the skill control's character and skill id (-1 without a control).
  static std::vector<ActionEventBase*> InitActionEvent(const Engine::EventList& ev, SkillControlBase* skillCon);
};

}  // namespace Ravik::GamePlay
