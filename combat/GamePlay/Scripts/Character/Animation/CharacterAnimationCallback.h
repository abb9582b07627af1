#pragma once
#include "combat/GamePlay/Scripts/Character/Animation/AnimationEventReceiver.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/templates/EventList.h"

#include <string>
#include <vector>

namespace Ravik::GamePlay {

class ActionEventBase;
class SkillControlBase;

// Maps animation event keys to action events: plain listeners for plain events, range
// listeners (on/off) for ranged ones. A skill module has one; the character's callback two more.
class SkillAnimationEventListener : public Engine::Component {
 public:
  using Extends = Engine::Extends<SkillAnimationEventListener, Engine::Component>;
  struct Listener {
    std::string listenKey;
    Engine::EventList eventList;
    template <class V>
    void VisitFields(V& v) {
      v("listenKey", listenKey);
      v("eventList", eventList);
    }
  };
  struct Listener_TimeRange {
    std::string listenKey;
    Engine::EventList eventList_On, eventList_Off;
    template <class V>
    void VisitFields(V& v) {
      v("listenKey", listenKey);
      v("eventList_On", eventList_On);
      v("eventList_Off", eventList_Off);
    }
  };

  Engine::Ref<CharacterBase> owner;
  Engine::Ref<SkillControlBase> skillControl;
  std::vector<Listener> listenerList;
  std::vector<Listener_TimeRange> rangeListenerList;
  int heardCount = 0;

  // Character-wide: the events act for the owner with skill id -1.
  virtual void Setup(CharacterBase* character);
  // A skill's: the events act for its character and skill; returns them in list order.
  std::vector<ActionEventBase*> Setup(SkillControlBase* control);
  virtual void OnAnimationEventTrigger(const AnimationTriggerEvent& ev);

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("listenerList", listenerList);
    v("rangeListenerList", rangeListenerList);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// Forwards the animation events no skill consumed: first the events common to the character's
// animations, then its own.
class CharacterAnimationCallback : public Engine::Component {
 public:
  using Extends = Engine::Extends<CharacterAnimationCallback, Engine::Component>;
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
