#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "combat/GamePlay/Scripts/Character/Animation/AnimationEventReceiver.h"
#include "engine/anim/StateMachineBehaviour.h"

namespace Ravik::GamePlay {

// A state behaviour that delivers named events to the character at normalized state times, on
// entering and on leaving its state. Each timed event fires at most once per entry (per loop
// when folding loops).
class AnimationEventTrigger : public Engine::StateMachineBehaviour {
 public:
  using Extends = Engine::Extends<AnimationEventTrigger, Engine::StateMachineBehaviour>;
  using Animator = Engine::Animator;
  using StateInfo = Engine::AnimatorStateInfo;

  int skillsID = 0;
  int passSkillID = -1;
  bool lockSkillID = false;
  std::vector<AnimationTriggerEvent> triggerList;
  std::vector<std::string> onEnterEventKeyList;
  std::vector<std::string> onExitEventKeyList;
  bool loopNormalizeTime = false;

  float lastNormalizeTime = 0;
  std::int32_t stateNameHash = 0;
  AnimationEventReceiver* receiver = nullptr;  // checked through receiverRef_
  int lastLoopConut = 0;
  static int GlobalRuntimeID;
  int runtimeID = 0;

  void OnStateEnter(Animator& animator, const StateInfo& stateInfo, int layerIndex) override;
  void OnStateUpdate(Animator& animator, const StateInfo& stateInfo, int layerIndex) override;
  void OnStateExit(Animator& animator, const StateInfo& stateInfo, int layerIndex) override;
  virtual bool ExtraCheck(Animator& animator, const StateInfo& stateInfo, int layerIndex) { return true; }
  static bool ShouldTrigger(float targetTime, float lastTime, float newTime) {
    return lastTime <= targetTime && targetTime <= newTime;
  }

  template <class V>
  void VisitFields(V& v) {
    v("skillsID", skillsID);
    v("passSkillID", passSkillID);
    v("lockSkillID", lockSkillID);
    v("triggerList", triggerList);
    v("onEnterEventKeyList", onEnterEventKeyList);
    v("onExitEventKeyList", onExitEventKeyList);
    v("loopNormalizeTime", loopNormalizeTime);
  }

 protected:
  // Hands a new event record with the key and time to the receiver's character.
  void Send(const std::string& key, float normalizeTime);
  CharacterBase* Character() const;
  // Marks every timed event of the list as not fired (a new entry or loop).
  void ClearFired();
  Engine::Ref<AnimationEventReceiver> receiverRef_;
};

// Also fires keys when a float parameter crosses a threshold.
class AnimationEventTrigger_BlendTree : public AnimationEventTrigger {
 public:
  using Extends = Engine::Extends<AnimationEventTrigger_BlendTree, AnimationEventTrigger>;
  enum class TriggerCondition { Greater = 0, Lesser = 1, Both = 2 };

  std::string checkParamName;
  TriggerCondition triggerCondition = TriggerCondition::Greater;
  float threshold = 0;
  bool triggerOnce = false;
  std::vector<std::string> onFloatParamTriggerEventKeyList;
  std::int32_t paramHash = 0;
  float lastValue = 0;
  int triggerCount = 0;

  void OnStateEnter(Animator& animator, const StateInfo& stateInfo, int layerIndex) override;
  void OnStateUpdate(Animator& animator, const StateInfo& stateInfo, int layerIndex) override;

  template <class V>
  void VisitFields(V& v) {
    AnimationEventTrigger::VisitFields(v);
    v("checkParamName", checkParamName);
    v("triggerCondition", triggerCondition);
    v("threshold", threshold);
    v("triggerOnce", triggerOnce);
    v("onFloatParamTriggerEventKeyList", onFloatParamTriggerEventKeyList);
  }
};

// Timed events advance only while a float parameter equals a value exactly.
class AnimationEventTrigger_CheckFloatEqual : public AnimationEventTrigger {
 public:
  using Extends = Engine::Extends<AnimationEventTrigger_CheckFloatEqual, AnimationEventTrigger>;
  std::string checkParamName;
  float targetFloatValue = 0;
  std::int32_t paramHash = 0;

  void OnStateEnter(Animator& animator, const StateInfo& stateInfo, int layerIndex) override;
  bool ExtraCheck(Animator& animator, const StateInfo& stateInfo, int layerIndex) override;

  template <class V>
  void VisitFields(V& v) {
    AnimationEventTrigger::VisitFields(v);
    v("checkParamName", checkParamName);
    v("targetFloatValue", targetFloatValue);
  }
};

void RegisterAnimationTriggerClasses();

}  // namespace Ravik::GamePlay
