#pragma once
#include "combat/GamePlay/Scripts/Character/Animation/AnimationEventReceiver.h"
#include "engine/core/Component.h"

namespace Ravik::GamePlay {

// The module that plays a skill; it hears the animation events of its skill.
class BaseSkill : public Engine::Component {
 public:
  virtual void OnAnimationEventTrigger(const AnimationTriggerEvent& ev) {}

 protected:
  bool ReceivesUpdates() const override { return false; }
};

}  // namespace Ravik::GamePlay
