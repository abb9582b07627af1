#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimationCallback.h"

#include "GeneralModule/Scripts/EditorDebug.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"

namespace Ravik::GamePlay {

void SkillAnimationEventListener::Setup(CharacterBase* character) { owner = character; }

void CharacterAnimationCallback::Setup(CharacterBase* owner) {
  if (!commonAnimationEventListener || !animationEventListener)
    RavikCommon::EditorDebug::LogWarning("CharacterAnimationCallback: a listener is missing");
  if (commonAnimationEventListener) commonAnimationEventListener->Setup(owner);
  if (animationEventListener) animationEventListener->Setup(owner);
}

void CharacterAnimationCallback::OnAnimationEventTrigger(const AnimationTriggerEvent& ev) {
  if (commonAnimationEventListener) commonAnimationEventListener->OnAnimationEventTrigger(ev);
  if (animationEventListener) animationEventListener->OnAnimationEventTrigger(ev);
}

}  // namespace Ravik::GamePlay
