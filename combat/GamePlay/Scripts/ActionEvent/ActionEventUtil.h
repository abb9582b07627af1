#pragma once
#include <vector>

#include "combat/GamePlay/Scripts/ActionEvent/ActionEventBase.h"
#include "engine/templates/EventList.h"

namespace Ravik::GamePlay {

class ActionEventUtil {
 public:
  // Binds every action event wired into `ev` to `owner` and `skillID`, in call order: each one's
  // conditions take the owner, then an owner-interface event whose character is unset or another
  // is given InitWithOwner with the result list so far (containers append their nested events).
  // Other targets stay in the list and fire as usual. Returns the gathered events.
  static std::vector<ActionEventBase*> InitActionEvent(const Engine::EventList& ev, CharacterBase* owner, int skillID);
  // The same with the skill control's character and skill id (-1 without a live control).
  static std::vector<ActionEventBase*> InitActionEvent(const Engine::EventList& ev, SkillControlBase* skillCon);
  // The binding's own result list, as the containers keep it.
  static SharedActionEventList BindList(const Engine::EventList& ev, CharacterBase* owner, int skillID);

  // Binds, then fires `ev` when it is the plain list without argument; a typed list is only bound.
  static void Invoke(const Engine::EventList& ev, CharacterBase* owner, int skillID);

  // A copy of the origin's whole object (children included), unparented; the copy's event.
  static ActionEventBase* CloneActionEvent(const ActionEventBase* origin);
  // The same; an owner-interface copy is then bound to (owner, skillID, a new empty list).
  static ActionEventBase* CloneActionEvent(const ActionEventBase* origin, CharacterBase* owner, int skillID);

  static std::vector<ActionEventBase*> ToPointers(const ActionEventList& list);
};

}  // namespace Ravik::GamePlay
