#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Ravik::GamePlay {

class CharacterBase;

// Base of the action-event components that skills, animations, buffs and rig callbacks fire.
class ActionEventBase : public Engine::Component {
 public:
  // The conditions of the event take their owner.
  virtual void SetupConditions(CharacterBase* owner);
  // Back to the initial state.
  virtual void ResetAction() {}

  Engine::Ref<CharacterBase> conditionOwner;

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// An action event that acts for a character and a skill.
class ISkillControlActionEvent {
 public:
  virtual ~ISkillControlActionEvent() = default;
  virtual CharacterBase* OwnerCharacter() const = 0;
  virtual void InitWithOwner(CharacterBase* owner, int skillID, const std::vector<ActionEventBase*>& events) = 0;
};

}  // namespace Ravik::GamePlay
