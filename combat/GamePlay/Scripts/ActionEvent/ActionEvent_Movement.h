#pragma once
#include "combat/GamePlay/Scripts/ActionEvent/ActionEventBase.h"
#include "engine/core/Event.h"
#include "engine/math/Math.h"
#include "engine/templates/EventList.h"

namespace Ravik::GamePlay {

class MovementModuleBase;
class CurveMovement;
class TraceTargetMovement;
class TargetRelativePositionMovement;

// A movement event drives its character from the steps a movement module reports: the event
// listens to the module's per-step change of position (and rotation) for as long as both live.
class ActionEvent_MovementModuleEvent : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_MovementModuleEvent, OwnedActionEvent>;
  // A template's module is set by now; one made in code is hooked when bound or first run.
  void Awake() override;
  void OnDestroy() override;
  void InitWithOwner(CharacterBase* owner, int skillID, const SharedActionEventList& childList) override;

 protected:
  virtual MovementModuleBase* Module() const = 0;
  // Most events have the module report its steps rather than move its own object.
  virtual bool ModuleReportsOnly() const { return true; }
  virtual void OnMoveStep(Engine::Vector3 delta, Engine::Quaternion rotation) = 0;
  // Listens to the current module (again, when it was replaced); false, with a warning, without one.
  bool HookModule();

 private:
  Engine::Ref<MovementModuleBase> hookedModule_;
  Engine::Event<Engine::Vector3, Engine::Quaternion>::Token hookToken_ = 0;
};

// Runs its module with a completion callback: a completion fires OnMovementComplete and then
// resets the event; a reset fires OnMovementReset, stops the module and undoes the event's own
// settings. A reset from outside therefore fires OnMovementReset alone.
class ActionEvent_ListedMovementEvent : public ActionEvent_MovementModuleEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_ListedMovementEvent, ActionEvent_MovementModuleEvent>;
  Engine::EventList OnMovementComplete;
  Engine::EventList OnMovementReset;

  // Also binds both lists with the same owner and skill.
  void InitWithOwner(CharacterBase* owner, int skillID, const SharedActionEventList& childList) override;
  void RunActionCore() override;
  void ResetAction() override;

  template <class V>
  void VisitFields(V& v) {
    OwnedActionEvent::VisitFields(v);
    v("OnMovementComplete", OnMovementComplete);
    v("OnMovementReset", OnMovementReset);
  }

 protected:
  virtual void BeforeActivate() {}
  virtual void AfterActivate() {}
  virtual void UndoSettings() {}

 private:
  void OnModuleComplete();
};

// While the move runs: optionally keeps the character turned to its target, and optionally
// replaces its move turn rate; both are undone by the reset.
struct MovementTurnSettings {
  bool enableForceLookAtTarget = false;
  bool enableLerpOverrideAngle = false;
  float overrideLerpAnglePerSecond = 360;

  void Apply(CharacterBase* c) const;
  void Undo(CharacterBase* c) const;

  // Authored flat, beside the event's own fields.
  template <class V>
  void VisitFields(V& v) {
    v("enableForceLookAtTarget", enableForceLookAtTarget);
    v("enableLerpOverrideAngle", enableLerpOverrideAngle);
    v("overrideLerpAnglePerSecond", overrideLerpAnglePerSecond);
  }
};

// A curve in the character's own frame.
class ActionEvent_Movement : public ActionEvent_ListedMovementEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_Movement, ActionEvent_ListedMovementEvent>;
  Engine::Ref<CurveMovement> movement;
  MovementTurnSettings turn;

  template <class V>
  void VisitFields(V& v) {
    ActionEvent_ListedMovementEvent::VisitFields(v);
    v("movement", movement);
    turn.VisitFields(v);
  }

 protected:
  MovementModuleBase* Module() const override;
  void AfterActivate() override { turn.Apply(character.get()); }
  void UndoSettings() override { turn.Undo(character.get()); }
  void OnMoveStep(Engine::Vector3 delta, Engine::Quaternion rotation) override;
};

// A homing run at the aimed target (its centre root when it is a character).
class ActionEvent_TraceTargetMovement : public ActionEvent_ListedMovementEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_TraceTargetMovement, ActionEvent_ListedMovementEvent>;
  Engine::Ref<TraceTargetMovement> movement;

  // Faces the reported rotation, then moves by the delta in the character's frame.
  virtual void OnMove(Engine::Vector3 delta, Engine::Quaternion rotation);

  template <class V>
  void VisitFields(V& v) {
    ActionEvent_ListedMovementEvent::VisitFields(v);
    v("movement", movement);
  }

 protected:
  MovementModuleBase* Module() const override;
  void BeforeActivate() override;
  void OnMoveStep(Engine::Vector3 delta, Engine::Quaternion rotation) override { OnMove(delta, rotation); }
};

// A run to a point beside the aimed target, measured from the rig's jump root.
class ActionEvent_TargetRelativePositionMovement : public ActionEvent_ListedMovementEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_TargetRelativePositionMovement, ActionEvent_ListedMovementEvent>;
  Engine::Ref<TargetRelativePositionMovement> movement;
  MovementTurnSettings turn;

  template <class V>
  void VisitFields(V& v) {
    ActionEvent_ListedMovementEvent::VisitFields(v);
    v("movement", movement);
    turn.VisitFields(v);
  }

 protected:
  MovementModuleBase* Module() const override;
  void BeforeActivate() override;
  void AfterActivate() override { turn.Apply(character.get()); }
  void UndoSettings() override { turn.Undo(character.get()); }
  void OnMoveStep(Engine::Vector3 delta, Engine::Quaternion rotation) override;
};

// Any movement module; moves only while bound to a skill, turning toward the move.
class ActionEvent_GenericMovementModule : public ActionEvent_ListedMovementEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_GenericMovementModule, ActionEvent_ListedMovementEvent>;
  Engine::Ref<MovementModuleBase> movement;

  template <class V>
  void VisitFields(V& v) {
    ActionEvent_ListedMovementEvent::VisitFields(v);
    v("movement", movement);
  }

 protected:
  MovementModuleBase* Module() const override { return movement.get(); }
  void OnMoveStep(Engine::Vector3 delta, Engine::Quaternion rotation) override;
};

// A curve scaled by how long the skill was held: OnCharge sets the multiplier from the
// module's hold time, between multiplierMinMax.x (no hold) and .y (maxChargeTime or more).
class ActionEvent_ChargeMovement : public ActionEvent_MovementModuleEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_ChargeMovement, ActionEvent_MovementModuleEvent>;
  Engine::Ref<CurveMovement> movement;
  Engine::Vector2 multiplierMinMax{1, 2};
  float maxChargeTime = 2;
  float chargeMultiplier = 1;

  void RunActionCore() override;
  void ResetAction() override;
  void OnCharge();
  void OnChargeTrigger(SkillControlBase*) {}

  template <class V>
  void VisitFields(V& v) {
    OwnedActionEvent::VisitFields(v);
    v("movement", movement);
    v("multiplierMinMax", multiplierMinMax);
    v("maxChargeTime", maxChargeTime);
    v("chargeMultiplier", chargeMultiplier);
  }

 protected:
  MovementModuleBase* Module() const override;
  bool ModuleReportsOnly() const override { return false; }
  void OnMoveStep(Engine::Vector3 delta, Engine::Quaternion rotation) override;
};

// Warps the character at once to a point beside its aimed target, picked by the module.
class ActionEvent_WarpToTargetRelativePosition : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_WarpToTargetRelativePosition, OwnedActionEvent>;
  Engine::Ref<TargetRelativePositionMovement> movement;

  void RunActionCore() override;

  template <class V>
  void VisitFields(V& v) {
    OwnedActionEvent::VisitFields(v);
    v("movement", movement);
  }
};

// Points a running homing move at the character's current aim target; without a target the
// homing target stays as it was.
class ActionEvent_UpdateAimmingTraceTarget : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_UpdateAimmingTraceTarget, OwnedActionEvent>;
  Engine::Ref<TraceTargetMovement> trace;

  void RunActionCore() override;

  template <class V>
  void VisitFields(V& v) {
    OwnedActionEvent::VisitFields(v);
    v("trace", trace);
  }
};

void RegisterMovementActionEventClasses();

}  // namespace Ravik::GamePlay
