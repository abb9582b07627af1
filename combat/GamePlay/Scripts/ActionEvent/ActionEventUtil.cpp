/*
 * Runs action events behind their conditions and binds the events wired into an event list to a
 * character and skill. RunAction sets up the conditions on the first check and calls RunActionCore
 * only when they hold. BindList hands the owner to the conditions and to the owner-interface
 * events and gathers the action events it meets; InitActionEvent and Invoke are built on it. The
 * menu path table behind ActionEventInfoAttribute is kept here too.
 */
#include "combat/GamePlay/Scripts/ActionEvent/ActionEventUtil.h"

#include <map>
#include <string>

#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/templates/Templates.h"

namespace Ravik::GamePlay {

// A character that is already set, for example by BindList, wins; next comes the event's own
// character, and last the nearest one among the parents.
void ActionEventConditionBase::SetupOwner(ActionEventBase* ev) {
  ownerActionEvent = ev;
  if (!character)
    if (auto* owned = dynamic_cast<ISkillControlActionEvent*>(ev)) character = owned->OwnerCharacter();
  if (!character) character = GetComponentInParent<CharacterBase>(true);
}

void ActionEventConditionBase::SetupCharacter(CharacterBase* owner) { character = owner; }

void ActionEventBase::RunAction() {
  if (IsConditionValid()) RunActionCore();
}

void ActionEventBase::SetupConditions() {
  for (const auto& ref : conditionList) {
    ActionEventConditionBase* c = ref.get();
    if (!c) continue;
    c->Setup();
    c->SetupOwner(this);
  }
  // Set even for an empty list, so that the setup is not repeated on each check.
  conditionInited = true;
}

// The conditions are joined by "and": the first one that fails ends the check and later ones are
// not asked. An empty list counts as valid.
bool ActionEventBase::IsConditionValid() {
  if (!conditionInited) SetupConditions();
  // By index: a check may change the list.
  for (size_t i = 0; i < conditionList.size(); ++i) {
    ActionEventConditionBase* c = conditionList[i].get();
    if (!c) {
      // The check runs each time the event does, so the flag limits this warning to one per event.
      if (!warnedEmptyCondition_) {
        warnedEmptyCondition_ = true;
        Engine::Log::Warning("[ActionEvent] " + name() + ": an empty condition entry is skipped");
      }
      continue;
    }
    if (!c->CheckIsValid()) return false;
  }
  return true;
}

void OwnedActionEvent::SetOwnerCharacter(CharacterBase* owner) { character = owner; }

void OwnedActionEvent::SetOwnerSkillControl(SkillControlBase* control) { skillControl = control; }

// The shared list is not used at this level; it is there for overrides that gather nested events.
// A null owner clears both the character and the control.
void OwnedActionEvent::InitWithOwner(CharacterBase* owner, int skillID, const SharedActionEventList&) {
  character = owner;
  skillControl = owner ? owner->GetSkillControl(skillID) : nullptr;
}

namespace {
// A function-local static is built on first use, so Record also works when called during another
// file's static initialization.
std::map<std::string, std::string, std::less<>>& MenuPaths() {
  static std::map<std::string, std::string, std::less<>> paths;
  return paths;
}
}  // namespace

// The view points into the stored string and holds only until the same class is recorded again. An
// unknown class gives an empty view.
std::string_view ActionEventInfoAttribute::Of(std::string_view fullClassName) {
  auto it = MenuPaths().find(fullClassName);
  return it == MenuPaths().end() ? std::string_view{} : std::string_view(it->second);
}

void ActionEventInfoAttribute::Record(std::string_view fullClassName, ActionEventInfoAttribute info) {
  MenuPaths()[std::string(fullClassName)] = std::move(info.path);
}

SharedActionEventList ActionEventUtil::BindList(const Engine::EventList& ev, CharacterBase* owner, int skillID) {
  auto result = std::make_shared<ActionEventList>();
  // By index against the current count: a binding may add calls.
  for (size_t i = 0; i < ev.calls().size(); ++i) {
    auto* action = dynamic_cast<ActionEventBase*>(ev.calls()[i].bound.get());
    if (action) {
      for (const auto& c : action->conditionList)
        if (ActionEventConditionBase* condition = c.get()) condition->SetupCharacter(owner);
      // Appended before InitWithOwner, so a container comes ahead of the nested events it adds:
      // calls A (containing X) and B give A, X, B.
      result->emplace_back(action);
    }
    // The interface is tested on the bound target itself, so a target that is not an
    // ActionEventBase can still be bound, although it is not gathered.
    auto* owned = dynamic_cast<ISkillControlActionEvent*>(ev.calls()[i].bound.get());
    if (owned && owned->OwnerCharacter() != owner) owned->InitWithOwner(owner, skillID, result);
  }
  return result;
}

// References that no longer resolve are dropped, so the result can be shorter than the list.
std::vector<ActionEventBase*> ActionEventUtil::ToPointers(const ActionEventList& list) {
  std::vector<ActionEventBase*> out;
  out.reserve(list.size());
  for (const auto& r : list)
    if (ActionEventBase* e = r.get()) out.push_back(e);
  return out;
}

std::vector<ActionEventBase*> ActionEventUtil::InitActionEvent(const Engine::EventList& ev, CharacterBase* owner,
                                                               int skillID) {
  // The temporary shared list lives until the end of this statement, long enough for the pointers
  // to be copied out.
  return ToPointers(*BindList(ev, owner, skillID));
}

std::vector<ActionEventBase*> ActionEventUtil::InitActionEvent(const Engine::EventList& ev,
                                                               SkillControlBase* skillCon) {
  return InitActionEvent(ev, skillCon ? skillCon->character.get() : nullptr, skillCon ? skillCon->skillID : -1);
}

void ActionEventUtil::Invoke(const Engine::EventList& ev, CharacterBase* owner, int skillID) {
  BindList(ev, owner, skillID);
  if (!ev.argumentType()) ev.Invoke();
}

ActionEventBase* ActionEventUtil::CloneActionEvent(const ActionEventBase* origin) {
  if (!origin) return nullptr;
  return Engine::Instantiate(origin, nullptr, true);
}

ActionEventBase* ActionEventUtil::CloneActionEvent(const ActionEventBase* origin, CharacterBase* owner, int skillID) {
  // A null origin gives a null copy; the cast below then yields null as well, and null is
  // returned.
  ActionEventBase* copy = CloneActionEvent(origin);
  if (auto* owned = dynamic_cast<ISkillControlActionEvent*>(copy))
    owned->InitWithOwner(owner, skillID, std::make_shared<ActionEventList>());
  return copy;
}

}  // namespace Ravik::GamePlay
