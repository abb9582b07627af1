/*
 * Connects movement modules to the characters they move. Binding or running an event subscribes it
 * to its module through HookModule; the module then reports steps to OnMoveStep, where each event
 * type picks how the character takes the delta. For the listed events a run goes BeforeActivate,
 * Activate, AfterActivate, and a completion comes back through OnModuleComplete into ResetAction,
 * which stops the module and undoes the settings. Callbacks and lists may outlive or destroy an
 * event, so the code holds an Engine::Ref to itself and tests it before going on. The last two
 * events use a module without listening to it.
 */
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_Movement.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEventUtil.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "combat/GamePlay/Scripts/Character/Skill/BaseSkill.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "combat/GamePlay/Scripts/Movement/MovementModuleBase.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Transform.h"

namespace Ravik::GamePlay {

using Engine::Quaternion;
using Engine::Vector3;

namespace {
// Binds the events nested in the list, then appends them to the caller's list so that it covers
// them too. With a null childList they are still bound, just not collected.
void BindInto(const Engine::EventList& list, CharacterBase* owner, int skillID, const SharedActionEventList& childList) {
  const SharedActionEventList nested = ActionEventUtil::BindList(list, owner, skillID);
  if (childList) childList->insert(childList->end(), nested->begin(), nested->end());
}

// The homing point of an entity: a character's centre root, else its own transform.
Engine::Transform* AimPointOf(EntityBase* target) {
  if (!target) return nullptr;
  if (auto* c = dynamic_cast<CharacterBase*>(target)) return c->CenterRoot();
  return target->transform();
}
}  // namespace

// ---- listening to the module

bool ActionEvent_MovementModuleEvent::HookModule() {
  MovementModuleBase* module = Module();
  // An unchanged module keeps its one subscription. Binding and every run come through here, and
  // subscribing again would apply each step to the character twice.
  if (module == hookedModule_.get() && module) return true;
  // The old token belongs to the old module, so it has to be given back there before both fields
  // are overwritten.
  if (MovementModuleBase* old = hookedModule_.get()) old->OnEvaluate_Add.Unsubscribe(hookToken_);
  hookedModule_ = module;
  hookToken_ = 0;
  if (!module) {
    RavikCommon::EditorDebug::LogWarning("[ActionEvent] " + name() + ": no movement module");
    return false;
  }
  // With standalone off, the module leaves the moving to the listener. An event whose
  // ModuleReportsOnly is false, such as the charged curve, leaves the flag as it finds it.
  if (ModuleReportsOnly()) module->standalone = false;
  const Engine::Ref<ActionEvent_MovementModuleEvent> self(this);
  // The handler captures the Ref rather than a bare this, so a step reported after the event is
  // gone does nothing.
  hookToken_ = module->OnEvaluate_Add.Subscribe([self](Vector3 delta, Quaternion rotation) {
    if (ActionEvent_MovementModuleEvent* e = self.get()) e->OnMoveStep(delta, rotation);
  });
  return true;
}

void ActionEvent_MovementModuleEvent::Awake() {
  // Tested first because HookModule warns about a missing module, which is no error until the
  // event runs.
  if (Module()) HookModule();
}

void ActionEvent_MovementModuleEvent::OnDestroy() {
  if (MovementModuleBase* module = hookedModule_.get()) module->OnEvaluate_Add.Unsubscribe(hookToken_);
  hookedModule_ = nullptr;
}

void ActionEvent_MovementModuleEvent::InitWithOwner(CharacterBase* owner, int skillID,
                                                    const SharedActionEventList& childList) {
  OwnedActionEvent::InitWithOwner(owner, skillID, childList);
  // Catches a module assigned after Awake; if Awake already hooked the same one, this changes
  // nothing.
  if (Module()) HookModule();
}

// ---- events with completion and reset lists

void ActionEvent_ListedMovementEvent::InitWithOwner(CharacterBase* owner, int skillID,
                                                    const SharedActionEventList& childList) {
  ActionEvent_MovementModuleEvent::InitWithOwner(owner, skillID, childList);
  // Both lists join the same childList as the event itself, completion events ahead of reset
  // events.
  BindInto(OnMovementComplete, owner, skillID, childList);
  BindInto(OnMovementReset, owner, skillID, childList);
}

void ActionEvent_ListedMovementEvent::RunActionCore() {
  // The order matters: the subscription must exist before the module starts or early steps would
  // be lost, and BeforeActivate may use the module unchecked because HookModule has just proved it
  // is there.
  if (!HookModule()) return;
  const Engine::Ref<ActionEvent_ListedMovementEvent> self(this);
  BeforeActivate();
  Module()->Activate([self] {
    if (ActionEvent_ListedMovementEvent* e = self.get()) e->OnModuleComplete();
  });
  // Activate hands control to the module, so the event is tested again before its members are
  // touched.
  if (self) AfterActivate();
}

void ActionEvent_ListedMovementEvent::OnModuleComplete() {
  const Engine::Ref<ActionEvent_ListedMovementEvent> self(this);
  OnMovementComplete.Invoke();
  // The completion list can destroy this event; if it did, there is nothing left to reset.
  if (self) ResetAction();
}

void ActionEvent_ListedMovementEvent::ResetAction() {
  const Engine::Ref<ActionEvent_ListedMovementEvent> self(this);
  // The list fires first, while the module has not yet been stopped and the turn settings still
  // apply. It runs even if the event has no module.
  OnMovementReset.Invoke();
  if (!self) return;
  if (MovementModuleBase* module = Module()) module->Deactivate();
  UndoSettings();
}

void MovementTurnSettings::Apply(CharacterBase* c) const {
  if (!c) return;
  // Only the enabled options are written, so a disabled one leaves the character's present value
  // alone.
  if (enableForceLookAtTarget) c->currentControlCondition.forceMoveLookAtTarget = true;
  if (enableLerpOverrideAngle && c->characterData) c->characterData->moveMaxAngleDeltaOverride = overrideLerpAnglePerSecond;
}

void MovementTurnSettings::Undo(CharacterBase* c) const {
  if (!c) return;
  // Goes back to the character's default, not to the value held before Apply, so nothing has to be
  // remembered between the two calls. The enable flags are read again here and should not change
  // during a move.
  if (enableForceLookAtTarget)
    c->currentControlCondition.forceMoveLookAtTarget = c->DefaultControlCondition().forceMoveLookAtTarget;
  if (enableLerpOverrideAngle && c->characterData) c->characterData->moveMaxAngleDeltaOverride.reset();
}

// ---- the curve

MovementModuleBase* ActionEvent_Movement::Module() const { return movement.get(); }

void ActionEvent_Movement::OnMoveStep(Vector3 delta, Quaternion) {
  // The delta is in the character's own frame; the reported rotation is not used.
  if (CharacterBase* c = character.get()) c->Move_LocalDir(delta, 1, false, -1);
}

// ---- homing

MovementModuleBase* ActionEvent_TraceTargetMovement::Module() const { return movement.get(); }

void ActionEvent_TraceTargetMovement::BeforeActivate() {
  TraceTargetMovement* trace = movement.get();
  CharacterBase* c = character.get();
  // Set on every run, since the character or its aim may have changed since the last one. Without
  // an aimed target null is passed on, so the target of an earlier run is not reused.
  trace->SetReferenceTransform(c ? c->transform() : nullptr);
  trace->SetTarget(c ? AimPointOf(c->aimingTarget.get()) : nullptr);
}

void ActionEvent_TraceTargetMovement::OnMove(Vector3 delta, Quaternion rotation) {
  CharacterBase* c = character.get();
  if (!c) return;
  // Must come before the move: the delta is relative to the character's facing, so the old facing
  // would send it the wrong way.
  c->transform()->SetRotation(rotation);
  c->Move_LocalDir(delta, 1, false, -1);
}

// ---- beside the target

MovementModuleBase* ActionEvent_TargetRelativePositionMovement::Module() const { return movement.get(); }

void ActionEvent_TargetRelativePositionMovement::BeforeActivate() {
  TargetRelativePositionMovement* relative = movement.get();
  CharacterBase* c = character.get();
  // Steps are measured from the jump root, while the target is the entity's own transform, not a
  // character's centre root as in homing.
  relative->SetReferenceTransform(c ? c->JumpRoot() : nullptr);
  EntityBase* target = c ? c->aimingTarget.get() : nullptr;
  relative->SetTarget(target ? target->transform() : nullptr);
}

void ActionEvent_TargetRelativePositionMovement::OnMoveStep(Vector3 delta, Quaternion) {
  // Uses Move instead of Move_LocalDir, so the delta is not turned by the character's facing.
  if (CharacterBase* c = character.get()) c->Move(delta, 1, false, -1);
}

// ---- any module

void ActionEvent_GenericMovementModule::OnMoveStep(Vector3 delta, Quaternion) {
  CharacterBase* c = character.get();
  // Steps are dropped without a skill control. The true argument turns the character toward the
  // move, where the curve and homing events pass false.
  if (c && skillControl) c->Move_LocalDir(delta, 1, true, -1);
}

// ---- charged curve

MovementModuleBase* ActionEvent_ChargeMovement::Module() const { return movement.get(); }

void ActionEvent_ChargeMovement::RunActionCore() {
  if (!HookModule()) return;
  const Engine::Ref<ActionEvent_ChargeMovement> self(this);
  // There are no completion or reset lists here, so a finished curve only resets the event.
  movement->Activate([self] {
    if (ActionEvent_ChargeMovement* e = self.get()) e->ResetAction();
  });
}

void ActionEvent_ChargeMovement::ResetAction() {
  // chargeMultiplier is left alone, so a later run keeps the last charge until OnCharge sets a new
  // one.
  if (CurveMovement* module = movement.get()) module->Deactivate();
}

void ActionEvent_ChargeMovement::OnCharge() {
  const SkillControlBase* skill = skillControl.get();
  const BaseSkill* module = skill ? skill->skillModule.get() : nullptr;
  // Without a skill module there is no hold time to read, and the multiplier keeps its value.
  if (!module) return;
  const float holdTime = module->runtimeInfo.holdTime;
  // No charge time means any hold is a full charge; a non-finite hold counts as none.
  float t = maxChargeTime > 0 ? holdTime / maxChargeTime : (holdTime > 0 ? 1.0f : 0.0f);
  // The finite test is needed because std::clamp lets NaN through, and it would end up in the
  // multiplier. A negative hold clamps to 0.
  t = std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : 0.0f;
  // With multiplierMinMax 1 to 2 and maxChargeTime 2, a hold of 0.5 gives t = 0.25 and a
  // multiplier of 1.25; a hold of 3 gives t = 1 and a multiplier of 2.
  chargeMultiplier = multiplierMinMax.x + (multiplierMinMax.y - multiplierMinMax.x) * t;
}

void ActionEvent_ChargeMovement::OnMoveStep(Vector3 delta, Quaternion) {
  CharacterBase* c = character.get();
  // The multiplier goes where the other events pass 1, so it scales every step, including those of
  // a curve already running when OnCharge is called.
  if (c && skillControl) c->Move_LocalDir(delta, chargeMultiplier, true, -1);
}

// ---- warp and re-aim

void ActionEvent_WarpToTargetRelativePosition::RunActionCore() {
  TargetRelativePositionMovement* relative = movement.get();
  if (!relative) {
    RavikCommon::EditorDebug::LogWarning("[ActionEvent] " + name() + ": no movement module");
    return;
  }
  CharacterBase* c = character.get();
  EntityBase* target = c ? c->aimingTarget.get() : nullptr;
  if (!target) return;
  // The module only picks the point; it is neither hooked nor activated, so no steps are reported
  // for a warp.
  c->WarpTo(relative->GetRandomWorldPoint(target->transform()));
}

void ActionEvent_UpdateAimmingTraceTarget::RunActionCore() {
  TraceTargetMovement* module = trace.get();
  if (!module) {
    RavikCommon::EditorDebug::LogWarning("[ActionEvent] " + name() + ": no movement module");
    return;
  }
  CharacterBase* c = character.get();
  // Replaces the target alone and does not restart the module.
  if (EntityBase* target = c ? c->aimingTarget.get() : nullptr) module->SetTarget(target->transform());
}

void RegisterMovementActionEventClasses() {
  using Engine::ClassRegistry;
  using Engine::MessageArg;
  // The null pointer carries only the type for the generic lambda and is never dereferenced.
  // Registry and info record share one fullName, which ties the display entry to the class.
  auto listed = [](auto* tag, const char* fullName, const char* display) {
    using T = std::remove_pointer_t<decltype(tag)>;
    ClassRegistry::Register<T>(fullName);
    ActionEventInfoAttribute::Record(fullName, ActionEventInfoAttribute(Path::Movement, display));
  };
  listed(static_cast<ActionEvent_Movement*>(nullptr), "Ravik.GamePlay.ActionEvent.ActionEvent_Movement", "Movement");
  listed(static_cast<ActionEvent_TraceTargetMovement*>(nullptr),
         "Ravik.GamePlay.ActionEvent.ActionEvent_TraceTargetMovement", "TraceTargetMovement");
  listed(static_cast<ActionEvent_TargetRelativePositionMovement*>(nullptr),
         "Ravik.GamePlay.ActionEvent.ActionEvent_TargetRelativePositionMovement", "TargetRelativePositionMovement");
  listed(static_cast<ActionEvent_GenericMovementModule*>(nullptr),
         "Ravik.GamePlay.ActionEvent.ActionEvent_GenericMovementModule", "GenericMovementModule");
  ClassRegistry::Register<ActionEvent_ChargeMovement>("Ravik.GamePlay.ActionEvent.ActionEvent_ChargeMovement");
  ActionEventInfoAttribute::Record("Ravik.GamePlay.ActionEvent.ActionEvent_ChargeMovement",
                                   ActionEventInfoAttribute(Path::Movement, "ChargeMovement"));
  auto plain = [](auto* tag, const char* fullName, const char* display) {
    using T = std::remove_pointer_t<decltype(tag)>;
    ClassRegistry::Register<T>(fullName);
    ActionEventInfoAttribute::Record(fullName, ActionEventInfoAttribute(Path::Movement, display));
  };
  plain(static_cast<ActionEvent_WarpToTargetRelativePosition*>(nullptr),
        "Ravik.GamePlay.ActionEvent.ActionEvent_WarpToTargetRelativePosition", "WarpToTargetRelativePosition");
  plain(static_cast<ActionEvent_UpdateAimmingTraceTarget*>(nullptr),
        "Ravik.GamePlay.ActionEvent.ActionEvent_UpdateAimmingTraceTarget", "UpdateAimmingTraceTarget");
  // Makes both charge methods callable by name. Message arguments are ignored, and
  // OnChargeTrigger, whose body is empty, is handed null.
  ClassRegistry::RegisterMethod<ActionEvent_ChargeMovement>(
      "OnCharge", [](ActionEvent_ChargeMovement& e, std::span<const MessageArg>) { e.OnCharge(); });
  ClassRegistry::RegisterMethod<ActionEvent_ChargeMovement>(
      "OnChargeTrigger", [](ActionEvent_ChargeMovement& e, std::span<const MessageArg>) { e.OnChargeTrigger(nullptr); });
}

}  // namespace Ravik::GamePlay
