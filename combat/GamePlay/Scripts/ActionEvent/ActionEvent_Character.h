#pragma once
#include "combat/GamePlay/Scripts/ActionEvent/ActionEventBase.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"

namespace Engine {
class Transform;
}

namespace Ravik::GamePlay {

class CharacterSetup;
class GamePlaySystem;

// The character events: each changes the bound character for the span of a skill. Those with a
// ResetAction undo their change when the owner resets its events.

// Aims at the closest target; without isForce only when the character has no target.
class ActionEvent_AimClosestTarget : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_AimClosestTarget, OwnedActionEvent>;
  bool isForce = false;
  void RunActionCore() override;
  template <class V>
  void VisitFields(V& v) {
    OwnedActionEvent::VisitFields(v);
    v("isForce", isForce);
  }
};

// The character's aiming target, when it is a character, aims at its next target. isForce is
// carried but changes nothing.
class ActionEvent_TargetAimClosestTarget : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_TargetAimClosestTarget, OwnedActionEvent>;
  bool isForce = false;
  void RunActionCore() override;
  template <class V>
  void VisitFields(V& v) {
    OwnedActionEvent::VisitFields(v);
    v("isForce", isForce);
  }
};

class ActionEvent_ClearExtraForce : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_ClearExtraForce, OwnedActionEvent>;
  void RunActionCore() override;
};

// The player's character dashes toward the bound skill's last swipe, as seen from the camera;
// any other character (or one without a bound skill) dashes straight ahead.
class ActionEvent_Dash : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_Dash, OwnedActionEvent>;
  void RunActionCore() override;
};

// Deals damage to the character itself through the battle system, as a hit without attacker:
// `damage` times its maximum HP when isPercentDamage, else `damage`, rounded up.
class ActionEvent_DealSelfDamage : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_DealSelfDamage, OwnedActionEvent>;
  bool isPercentDamage = true;
  float damage = 0;
  bool isSlient = true;
  void RunActionCore() override;
  template <class V>
  void VisitFields(V& v) {
    OwnedActionEvent::VisitFields(v);
    v("isPercentDamage", isPercentDamage);
    v("damage", damage);
    v("isSlient", isSlient);
  }
};

// All hurt boxes off until the reset turns them on again.
class ActionEvent_DisableAllHurtBox : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_DisableAllHurtBox, OwnedActionEvent>;
  void RunActionCore() override;
  void ResetAction() override;
};

class ActionEvent_EnableAllHurtBox : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_EnableAllHurtBox, OwnedActionEvent>;
  void RunActionCore() override;
};

class ActionEvent_DisableControl : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_DisableControl, OwnedActionEvent>;
  void RunActionCore() override;
};

class ActionEvent_EnableControl : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_EnableControl, OwnedActionEvent>;
  void RunActionCore() override;
};

// Faces the aiming target at once.
class ActionEvent_ForceLookAtTarget : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_ForceLookAtTarget, OwnedActionEvent>;
  void RunActionCore() override;
};

// From its first run, turns the character toward its target every battle update, by at most
// lerpAnglePerSec degrees per second of scaled time, until autoStopTime (above 0) has passed,
// the reset, or its own destruction.
class ActionEvent_RotateToTarget : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_RotateToTarget, OwnedActionEvent>;
  float lerpAnglePerSec = 30;
  bool isInited = false;
  float autoStopTime = -1;

  void RunActionCore() override;
  void ResetAction() override;
  void StartAutoRun();
  void StopAutoRun();
  bool IsAutoRunning() const { return updateToken_ != 0; }

  void OnDestroy() override;

  template <class V>
  void VisitFields(V& v) {
    OwnedActionEvent::VisitFields(v);
    v("lerpAnglePerSec", lerpAnglePerSec);
    v("autoStopTime", autoStopTime);
  }

 private:
  Engine::Routine StopAfter(float seconds);
  Engine::Ref<GamePlaySystem> system_;
  Engine::Event<>::Token updateToken_ = 0;
  Engine::RoutineId stopRoutine_;
};

// Moving turns the character toward its aiming target (toOn), with the animator's "AimMove".
class ActionEvent_SetForceMoveLookAtTarget : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_SetForceMoveLookAtTarget, OwnedActionEvent>;
  bool toOn = true;
  bool controlAimMove = true;
  bool autoResetToDefault = true;
  void RunActionCore() override;
  void ResetAction() override;
  template <class V>
  void VisitFields(V& v) {
    OwnedActionEvent::VisitFields(v);
    v("toOn", toOn);
    v("controlAimMove", controlAimMove);
    v("autoResetToDefault", autoResetToDefault);
  }
};

class ActionEvent_SetForceSkipGravity : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_SetForceSkipGravity, OwnedActionEvent>;
  bool toOn = true;
  bool autoResetToDefault = true;
  void RunActionCore() override;
  void ResetAction() override;
  template <class V>
  void VisitFields(V& v) {
    OwnedActionEvent::VisitFields(v);
    v("toOn", toOn);
    v("autoResetToDefault", autoResetToDefault);
  }
};

// Overrides the character's turning speed while moving, in degrees per second.
class ActionEvent_SetMoveMaxAnglePerSecondOverride : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_SetMoveMaxAnglePerSecondOverride, OwnedActionEvent>;
  float overrideLerpAnglePerSecond = 30;
  bool autoResetToDefault = true;
  void RunActionCore() override;
  void ResetAction() override;
  template <class V>
  void VisitFields(V& v) {
    OwnedActionEvent::VisitFields(v);
    v("overrideLerpAnglePerSecond", overrideLerpAnglePerSecond);
    v("autoResetToDefault", autoResetToDefault);
  }
};

class ActionEvent_ResetMoveMaxAnglePerSecondOverride : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_ResetMoveMaxAnglePerSecondOverride, OwnedActionEvent>;
  void RunActionCore() override;
};

// The player's character stops searching for aim targets while moving, for resumeInSecond
// seconds of scaled time. Each run clears the flag after its own time.
class ActionEvent_DisableMoveAimingInTime : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_DisableMoveAimingInTime, OwnedActionEvent>;
  float resumeInSecond = 1;
  void RunActionCore() override;
  template <class V>
  void VisitFields(V& v) {
    OwnedActionEvent::VisitFields(v);
    v("resumeInSecond", resumeInSecond);
  }
};

// Switches the character's head look-at off; the reset switches it back on. The component is
// reached through its "SetLookAmount" method (0 off, 100 on).
class ActionEvent_HeadLookAtOnOff : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_HeadLookAtOnOff, ActionEventBase>;
  Engine::Ref<Engine::Component> headLookAt;
  void RunActionCore() override;
  void ResetAction() override;
  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("headLookAt", headLookAt);
  }

 private:
  void SetAmount(float amount);
};

// Lists call MoveToHead, MoveToHandR or MoveToHandL: `target` goes to that bone of the rig's
// general mapping and becomes its child, keeping its world placement.
class ActionEvent_MoveTransformToMapping : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_MoveTransformToMapping, ActionEventBase>;
  Engine::Ref<Engine::Transform> target;
  Engine::Ref<CharacterSetup> characterSetup;

  void MoveToHead();
  void MoveToHandR();
  void MoveToHandL();

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("target", target);
    v("characterSetup", characterSetup);
  }

 private:
  void MoveTo(Engine::Transform* bone);
};

void RegisterCharacterActionEventClasses();

}  // namespace Ravik::GamePlay
