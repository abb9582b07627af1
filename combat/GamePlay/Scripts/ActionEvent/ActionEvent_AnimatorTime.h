#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "combat/GamePlay/Scripts/ActionEvent/ActionEventBase.h"
#include "combat/GamePlay/Scripts/Character/Animation/AnimatorParameter.h"
#include "combat/GamePlay/Scripts/Character/CharacterParams.h"
#include "engine/core/Object.h"

namespace Engine {
class Animator;
class LegacyAnimation;
}  // namespace Engine

namespace Ravik::GamePlay {

// Sets its character's animator speed after `delayTime` and restores it `lastingTime` later,
// both counted on scaled frame time (the lasting countdown starts in the frame after the change).
// Every event of this family restores to the speed recorded for the character: at binding, or
// at the first firing for a character that was never bound. A reset restores an applied change
// and cancels a pending one.
class ActionEvent_AnimatorSpeed : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_AnimatorSpeed, OwnedActionEvent>;
  float targetPlaybackSpeed = 0;
  float lastingTime = 0.1f;
  float delayTime = 0;
  float maxTime = 0.1f;
  float effectiveTime = 0;

  void RunActionCore() override;
  void ResetAction() override;
  void InitWithOwner(CharacterBase* owner, int skillID, const SharedActionEventList& childList) override;
  virtual void ModifyAnimatorSpeed();
  Engine::Animator* CharacterAnimator() const;

  bool IsActivated() const { return activated_; }
  float CurrentDelayTime() const { return currentDelayTime_; }

  // The speed recorded for `character`; back to it when it has one and an animator.
  static void ResetAnimatorSpeed(CharacterBase* character);
  static void ResetAllAnimatorSpeeds();
  static std::optional<float> OriginalSpeed(const CharacterBase* character);

  void Update() override;

  template <class V>
  void VisitFields(V& v) {
    OwnedActionEvent::VisitFields(v);
    v("targetPlaybackSpeed", targetPlaybackSpeed);
    v("lastingTime", lastingTime);
    v("delayTime", delayTime);
    v("maxTime", maxTime);
  }

 protected:
  bool ReceivesUpdates() const override { return true; }
  // One frame of the countdowns.
  void Step(float dt);
  static void RecordSpeed(CharacterBase* character, float speed, bool replace);

  float currentDelayTime_ = 0;
  bool activated_ = false;
};

// Ends early once the aimed enemy carries `stopWhenBuffName`; the change's countdown is scaled by
// the remotely tuned modifier (which the finisher's set-up sets; 0 keeps the speed unchanged).
class ActionEvent_AnimatorSpeed_Interactive : public ActionEvent_AnimatorSpeed {
 public:
  using Extends = Engine::Extends<ActionEvent_AnimatorSpeed_Interactive, ActionEvent_AnimatorSpeed>;
  static float RedEyeSpeedEffectTimeModifier;
  std::string stopWhenBuffName = "Shielded";

  void ModifyAnimatorSpeed() override;
  void Update() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEvent_AnimatorSpeed::VisitFields(v);
    v("stopWhenBuffName", stopWhenBuffName);
  }
};

// Sets the global time scale (through TimeScaleController) after a delay in game time and
// restores the scale recorded at the first creation after `lastingTime` of real time. A negative
// lasting time holds until a reset; every firing restores first. A reset cancels a pending change.
class ActionEvent_TimeScale : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_TimeScale, ActionEventBase>;
  static std::optional<float> originTimeScale;
  float targetTimeScale = 0;
  float lastingTime = 0.1f;
  float delayTime = 0;

  void Awake() override;
  void RunActionCore() override;
  void ResetAction() override;
  void Update() override;

  float EffectiveTime() const { return effectiveTime_; }
  float CurrentDelayTime() const { return currentDelayTime_; }

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("targetTimeScale", targetTimeScale);
    v("lastingTime", lastingTime);
    v("delayTime", delayTime);
  }

 protected:
  bool ReceivesUpdates() const override { return true; }
  static void Restore();

  float effectiveTime_ = 0;
  float currentDelayTime_ = 0;
};

// Sets one animator parameter of its character; the reset clears a trigger, or puts back the
// value the parameter had before the firing.
class ActionEvent_AnimatorParameter : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_AnimatorParameter, OwnedActionEvent>;
  AnimatorParameter animatorParam;
  bool autoRestoreValue = true;
  int targetHash = 0;
  AnimatorValue targetOriginValue;

  void RunActionCore() override;
  void ResetAction() override;

  template <class V>
  void VisitFields(V& v) {
    OwnedActionEvent::VisitFields(v);
    v("animatorParam", animatorParam);
    v("autoRestoreValue", autoRestoreValue);
  }
};

class ActionEvent_ClearTrigger : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_ClearTrigger, OwnedActionEvent>;
  std::string animatorParam;
  void RunActionCore() override;

  template <class V>
  void VisitFields(V& v) {
    OwnedActionEvent::VisitFields(v);
    v("animatorParam", animatorParam);
  }
};

// Switches the character's root motion; the reset puts back the switch seen at binding.
class ActionEvent_ApplyRootMotion : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_ApplyRootMotion, OwnedActionEvent>;
  bool toOn = false;
  bool startIsOn = false;

  void InitWithOwner(CharacterBase* owner, int skillID, const SharedActionEventList& childList) override;
  void RunActionCore() override;
  void ResetAction() override;

  template <class V>
  void VisitFields(V& v) {
    OwnedActionEvent::VisitFields(v);
    v("toOn", toOn);
  }
};

// Plays the default clip of each legacy animation, in order.
class ActionEvent_PlayAnimation : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_PlayAnimation, ActionEventBase>;
  std::vector<Engine::Ref<Engine::LegacyAnimation>> m_animation;
  void RunActionCore() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("m_animation", m_animation);
  }
};

void RegisterAnimatorTimeActionEventClasses();

}  // namespace Ravik::GamePlay
