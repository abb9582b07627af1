#pragma once
#include "combat/GamePlay/Scripts/Character/Animation/AnimationEventReceiver.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Ravik::GamePlay {

// Hears the animation events of a character's animations for the skills.
class SkillAnimationEventListener : public Engine::Component {
 public:
  Engine::Ref<CharacterBase> owner;
  int heardCount = 0;

  virtual void Setup(CharacterBase* character);
  virtual void OnAnimationEventTrigger(const AnimationTriggerEvent& ev) { ++heardCount; }

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// Forwards the animation events no skill consumed: first the events common to the character's
// animations, then its own.
class CharacterAnimationCallback : public Engine::Component {
 public:
  Engine::Ref<SkillAnimationEventListener> commonAnimationEventListener;
  Engine::Ref<SkillAnimationEventListener> animationEventListener;

  void Setup(CharacterBase* owner);
  void OnAnimationEventTrigger(const AnimationTriggerEvent& ev);

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("commonAnimationEventListener", commonAnimationEventListener);
    v("animationEventListener", animationEventListener);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }
};

}  // namespace Ravik::GamePlay
