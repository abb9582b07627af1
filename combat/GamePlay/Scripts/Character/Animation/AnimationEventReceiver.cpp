#include "combat/GamePlay/Scripts/Character/Animation/AnimationEventReceiver.h"

#include "combat/GamePlay/Scripts/Character/CharacterBase.h"

namespace Ravik::GamePlay {

void AnimationEventReceiver::Setup(CharacterBase* owner) { character = owner; }

void AnimationEventReceiver::Receive(const AnimationTriggerEvent& ev, int skillID) {
  if (CharacterBase* c = character.get()) c->OnAnimationEventTrigger(ev, skillID);
}

}  // namespace Ravik::GamePlay
