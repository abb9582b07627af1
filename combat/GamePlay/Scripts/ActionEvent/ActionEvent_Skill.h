#pragma once
#include <string>

#include "combat/GamePlay/Scripts/ActionEvent/ActionEventBase.h"
#include "engine/templates/EventList.h"

namespace Ravik::GamePlay {

// Pays the bound skill's MP cost from the character's MP gauge when it holds at least that
// much; otherwise fires OnMPInsufficient. Nothing without an MP gauge.
class ActionEvent_CostMP : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_CostMP, OwnedActionEvent>;
  Engine::EventList OnMPInsufficient;

  // Also binds OnMPInsufficient to the owner and skill, into the same result list.
  void InitWithOwner(CharacterBase* owner, int skillID, const SharedActionEventList& childList) override;
  void RunActionCore() override;

  template <class V>
  void VisitFields(V& v) {
    OwnedActionEvent::VisitFields(v);
    v("OnMPInsufficient", OnMPInsufficient);
  }
};

// Ends every projectile of the character.
class ActionEvent_EndCharacterProjectile : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_EndCharacterProjectile, OwnedActionEvent>;
  void RunActionCore() override;
};

// Ends the character's projectiles fired by the bound skill control.
class ActionEvent_EndCurrentSkillProjectile : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_EndCurrentSkillProjectile, OwnedActionEvent>;
  void RunActionCore() override;
};

// Ends the attacks the bound skill opened on the character's hit boxes.
class ActionEvent_EndSkillHitBox : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_EndSkillHitBox, OwnedActionEvent>;
  void RunActionCore() override;
};

// Forces the character into a skill, ending the running one. With no id, the id of the
// character's skill played by the animator key `skillTrigger` is looked up once and kept.
class ActionEvent_PlaySkill : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_PlaySkill, OwnedActionEvent>;
  std::string skillTrigger;
  int skillID = 0;

  void RunActionCore() override;

  template <class V>
  void VisitFields(V& v) {
    OwnedActionEvent::VisitFields(v);
    v("skillTrigger", skillTrigger);
    v("skillID", skillID);
  }
};

// Ends the character's last used skill: the character hears the attack's end and goes back to
// idle. Bound to the character only; the skill is the one last played when it runs.
class ActionEvent_SetIdleState : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_SetIdleState, OwnedActionEvent>;
  void InitWithOwner(CharacterBase* owner, int skillID, const SharedActionEventList& childList) override;
  void RunActionCore() override;
};

// Takes a skill off the character's prepared skills.
class ActionEvent_UnequipSkill : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_UnequipSkill, OwnedActionEvent>;
  int skillID = 0;

  void RunActionCore() override;

  template <class V>
  void VisitFields(V& v) {
    OwnedActionEvent::VisitFields(v);
    v("skillID", skillID);
  }
};

void RegisterSkillActionEventClasses();

}  // namespace Ravik::GamePlay
