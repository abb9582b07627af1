/*
 * Routes animation events by key into authored event lists. The two Setup forms bind the listed
 * action events to a character or to a skill, and OnAnimationEventTrigger later invokes the lists
 * whose key equals the event's. The callback component hands both calls on to its two listeners
 * and tolerates either being absent.
 */
#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimationCallback.h"

#include "GeneralModule/Scripts/EditorDebug.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEventUtil.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"

namespace Ravik::GamePlay {

void SkillAnimationEventListener::Setup(CharacterBase* character) {
  owner = character;
  for (Listener& l : listenerList) ActionEventUtil::InitActionEvent(l.eventList, character, -1);
  for (Listener_TimeRange& l : rangeListenerList) {
    ActionEventUtil::InitActionEvent(l.eventList_On, character, -1);
    ActionEventUtil::InitActionEvent(l.eventList_Off, character, -1);
  }
}

std::vector<ActionEventBase*> SkillAnimationEventListener::Setup(SkillControlBase* control) {
  skillControl = control;
  // A null control clears the owner as well, so no earlier character stays bound.
  owner = control ? control->character.get() : nullptr;
  std::vector<ActionEventBase*> all;
  auto add = [&](const Engine::EventList& ev) {
    auto events = ActionEventUtil::InitActionEvent(ev, control);
    all.insert(all.end(), events.begin(), events.end());
  };
  for (Listener& l : listenerList) add(l.eventList);
  for (Listener_TimeRange& l : rangeListenerList) {
    add(l.eventList_On);
    add(l.eventList_Off);
  }
  return all;
}

void SkillAnimationEventListener::OnAnimationEventTrigger(const AnimationTriggerEvent& ev) {
  // Counts events with an empty key too, since it runs before that check.
  ++heardCount;
  if (ev.animationEventKey.empty()) return;
  // An invoked event may destroy this component, so both loops test self before touching the lists
  // again.
  const Engine::Ref<SkillAnimationEventListener> self(this);
  if (!ev.useTimeRange) {
    for (size_t i = 0; self && i < listenerList.size(); ++i)
      if (listenerList[i].listenKey == ev.animationEventKey) listenerList[i].eventList.Invoke();
    return;
  }
  for (size_t i = 0; self && i < rangeListenerList.size(); ++i) {
    const Listener_TimeRange& l = rangeListenerList[i];
    if (l.listenKey != ev.animationEventKey) continue;
    // Only the range's end decides: with an end of 0.6, an event at 0.2 invokes the On list and
    // one at exactly 0.6 the Off list.
    if (ev.triggerNormalizeTime < ev.normalizeTimeRange.y)
      l.eventList_On.Invoke();
    else
      l.eventList_Off.Invoke();
  }
}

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
