/*
 * Sends named events to a character as an animator state is entered, plays past set times and is
 * left; two variants also watch an animator float parameter. OnStateEnter looks up the receiver
 * and resets the progress, so it has to run before the updates that compare against it.
 * OnStateUpdate fires the times that lie between the last progress and the present one, and bits
 * in each trigger keep it from firing twice in a loop.
 */
#include "combat/GamePlay/Scripts/Character/Animation/AnimationEventTrigger.h"

#include <cmath>

#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "engine/anim/Animator.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"

namespace Ravik::GamePlay {

int AnimationEventTrigger::GlobalRuntimeID = 0;

CharacterBase* AnimationEventTrigger::Character() const {
  AnimationEventReceiver* r = receiverRef_.get();
  return r ? r->character.get() : nullptr;
}

void AnimationEventTrigger::Send(const std::string& key, float normalizeTime) {
  CharacterBase* c = Character();
  if (!c) return;
  AnimationTriggerEvent ev;
  ev.normalizeTime = normalizeTime;
  ev.animationEventKey = key;
  c->OnAnimationEventTrigger(ev, passSkillID);
}

void AnimationEventTrigger::ClearFired() {
  for (AnimationTriggerEvent& ev : triggerList) ev.fired = 0;
}

void AnimationEventTrigger::OnStateEnter(Animator& animator, const StateInfo& stateInfo, int) {
  // Runs only until a receiver is found. After that, a change to skillsID no longer reaches
  // passSkillID.
  if (!receiverRef_) {
    runtimeID = ++GlobalRuntimeID;
    receiverRef_ = animator.gameObject()->GetComponent<AnimationEventReceiver>();
    receiver = receiverRef_.get();
    if (lockSkillID) passSkillID = skillsID;
  }
  stateNameHash = stateInfo.shortNameHash;
  lastNormalizeTime = 0;
  lastLoopConut = 0;
  ClearFired();
  // The receiver is tested on every round because a handler may destroy it.
  for (size_t i = 0; i < onEnterEventKeyList.size() && receiverRef_; ++i) Send(onEnterEventKeyList[i], 0);
}

void AnimationEventTrigger::OnStateUpdate(Animator& animator, const StateInfo& stateInfo, int layerIndex) {
  // A refused update leaves the progress where it was, so times passed meanwhile can still fire
  // once the check succeeds.
  if (!ExtraCheck(animator, stateInfo, layerIndex)) return;
  const float n = stateInfo.normalizedTime;
  if (n < lastNormalizeTime) return;
  float c = n;
  const int loops = static_cast<int>(std::floor(n));
  if (loopNormalizeTime) {
    c = n - std::floor(n);
    // Going from 0.95 to 1.05 gives a loop time of 0.05. With the progress back at 0 and the bits
    // cleared, an event at 0.02 can fire again.
    if (loops > lastLoopConut) {
      lastNormalizeTime = 0;
      ClearFired();
    }
  }
  for (size_t i = 0; i < triggerList.size(); ++i) {
    AnimationTriggerEvent& ev = triggerList[i];
    const float d = ev.forceUseNonLoopNormalizeTime ? n : c;
    auto fire = [&](unsigned char bit) {
      // Marked before the call, so a handler that leads back here does not fire it again. The mark
      // is set even when there is no character to tell.
      ev.fired |= bit;
      ev.triggerNormalizeTime = d;
      if (CharacterBase* ch = Character()) ch->OnAnimationEventTrigger(ev, passSkillID);
    };
    if (ev.useTimeRange) {
      // One long frame can fire both ends, start first: going from 0.3 to 0.7 passes a range of
      // 0.4 to 0.6 entirely, and both events carry 0.7 as their trigger time.
      if (!(ev.fired & 1) && d >= ev.normalizeTimeRange.x && ev.normalizeTimeRange.x >= lastNormalizeTime) fire(1);
      if (!(ev.fired & 2) && d >= ev.normalizeTimeRange.y && ev.normalizeTimeRange.y >= lastNormalizeTime) fire(2);
    } else if (!(ev.fired & 1) && d >= ev.normalizeTime && ev.normalizeTime >= lastNormalizeTime) {
      fire(1);
    }
  }
  // Stored only after the loop, since every trigger is compared with the previous progress.
  lastNormalizeTime = c;
  lastLoopConut = loops;
}

void AnimationEventTrigger::OnStateExit(Animator&, const StateInfo&, int) {
  // Exit events carry a time of 1, however far the state really played.
  for (size_t i = 0; i < onExitEventKeyList.size(); ++i) Send(onExitEventKeyList[i], 1);
}

void AnimationEventTrigger_BlendTree::OnStateEnter(Animator& animator, const StateInfo& stateInfo, int layerIndex) {
  paramHash = Engine::Animator::StringToHash(checkParamName);
  // The value on entry is the baseline, so a parameter already past the threshold does not count
  // as crossing it.
  lastValue = animator.GetFloat(paramHash);
  triggerCount = 0;
  AnimationEventTrigger::OnStateEnter(animator, stateInfo, layerIndex);
}

void AnimationEventTrigger_BlendTree::OnStateUpdate(Animator& animator, const StateInfo& stateInfo, int layerIndex) {
  // Runs first so that the events below carry this frame's progress.
  AnimationEventTrigger::OnStateUpdate(animator, stateInfo, layerIndex);
  if (triggerOnce && triggerCount > 0) return;
  const float v = animator.GetFloat(paramHash);
  // The old value must lie strictly on the other side. With a threshold of 0.5, going from 0.4 to
  // 0.5 is an upward crossing, but going on from 0.5 to 0.6 or back to 0.4 is none.
  const bool up = v >= threshold && lastValue < threshold;
  const bool down = v <= threshold && lastValue > threshold;
  const bool fire = (triggerCondition == TriggerCondition::Greater && up) ||
                    (triggerCondition == TriggerCondition::Lesser && down) ||
                    (triggerCondition == TriggerCondition::Both && (up || down));
  if (fire) {
    ++triggerCount;
    for (size_t i = 0; i < onFloatParamTriggerEventKeyList.size(); ++i)
      Send(onFloatParamTriggerEventKeyList[i], lastNormalizeTime);
  }
  lastValue = v;
}

void AnimationEventTrigger_CheckFloatEqual::OnStateEnter(Animator& animator, const StateInfo& stateInfo,
                                                         int layerIndex) {
  paramHash = Engine::Animator::StringToHash(checkParamName);
  AnimationEventTrigger::OnStateEnter(animator, stateInfo, layerIndex);
}

bool AnimationEventTrigger_CheckFloatEqual::ExtraCheck(Animator& animator, const StateInfo&, int) {
  // An exact comparison, so a value that is merely close holds back the timed events.
  return animator.GetFloat(paramHash) == targetFloatValue;
}

void RegisterAnimationTriggerClasses() {
  using Engine::ClassRegistry;
  ClassRegistry::Register<AnimationEventTrigger>("Ravik.GamePlay.AnimationEventTrigger");
  ClassRegistry::Register<AnimationEventTrigger_BlendTree>("Ravik.GamePlay.AnimationEventTrigger_BlendTree");
  ClassRegistry::Register<AnimationEventTrigger_CheckFloatEqual>(
      "Ravik.GamePlay.AnimationEventTrigger_CheckFloatEqual");
}

}  // namespace Ravik::GamePlay
