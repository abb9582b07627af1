/*
 * Turns player input into character behaviour: gestures go to the current state of a state
 * machine, which the game-play update also ticks. Movement input becomes camera-relative motion
 * and, at a limited rate, a search for an aim target; aim locks, HP changes and deaths are passed
 * on to the battle system. Leaving the stage can spread over several delayed steps, held together
 * by isOffStagePending and isOffStageDisableScheduled, which a return to the stage clears.
 * Callbacks may destroy the character midway, so many methods hold a reference to it and test that
 * before going on.
 */
#include "combat/GamePlay/Scripts/Character/Control/CharacterControl.h"

#include "GeneralModule/Scripts/CoroutineReceiver.h"
#include "GeneralModule/Scripts/EditorDebug.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/TriggerEventKey.h"
#include "combat/GamePlay/Scripts/Character/Control/CharacterControlStates.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystemSetup.h"
#include "combat/GamePlay/Scripts/VFX/GamePlayVFXCenter.h"
#include "combat/Input/InputController.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimationControl.h"
#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimatorKey.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "combat/GamePlay/Scripts/Character/HitBox/HitBox.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "combat/GamePlay/Scripts/Core/GamePlayEventHandlerBase.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"

namespace Ravik::GamePlay {

namespace {
// Gives each hit and hurt box of the rig its owner. Empty entries in the authored lists are
// skipped, and without a rig there is nothing to do.
void SetupBoxes(CharacterBase* c) {
  if (!c->rig) return;
  for (const auto& hb : c->rig->hitBoxList)
    if (hb) hb->Setup(c);
  for (const auto& hb : c->rig->hurtBoxList)
    if (hb) hb->Setup(c);
}
// A hit box carries the id of the skill now using it, which is how a hit finds its way back to
// that skill. With no hit box or an unregistered id the result is null and the hit is not
// forwarded.
SkillControlBase* SkillOf(CharacterBase* c, HitBox* hitBox) {
  return hitBox ? c->GetSkillControl(hitBox->currentSkillID()) : nullptr;
}

// After the base death the battle system hears of it.
void ReportDeath(CharacterBase* c, DamageInfo* damageInfo) {
  // Asked again after the base handling, so a character that is no longer dead by then is not
  // reported.
  if (!c->IsDead()) return;
  if (GamePlaySystem* system = c->gpSystem.get()) system->DieReport(c, damageInfo);
}
}  // namespace

// Generates the hit and death overrides for a control class. Hits go to the skill that owns the
// hit box. OnDie runs the base death first and holds a reference, because that call may destroy
// the character before the report is made.
#define KORVANE_HIT_FORWARDING(Control)                                                         \
  void Control::OnAttackHit(HitBox* hitBox, HurtBox* hurtBox) {                                 \
    if (SkillControlBase* skill = SkillOf(this, hitBox)) skill->OnAttackHit(hitBox, hurtBox);   \
  }                                                                                             \
  void Control::OnAttackHitNonCharacter(HitBox* hitBox, HurtBox* hurtBox) {                     \
    if (SkillControlBase* skill = SkillOf(this, hitBox)) skill->OnAttackHitNonCharacter(hitBox, hurtBox); \
  }                                                                                             \
  void Control::OnAttackDamageDealed(HitBox* hitBox, HurtBox* hurtBox, DamageInfo* damageInfo) { \
    if (SkillControlBase* skill = SkillOf(this, hitBox)) skill->OnAttackDamageDealed(hitBox, hurtBox, damageInfo); \
  }                                                                                             \
  void Control::OnDie(DamageInfo* damageInfo) {                                                 \
    const Engine::Ref<CharacterBase> self(this);                                                \
    CharacterBase::OnDie(damageInfo);                                                           \
    if (self) ReportDeath(this, damageInfo);                                                    \
  }

KORVANE_HIT_FORWARDING(CharacterControl)
#undef KORVANE_HIT_FORWARDING

// ------------------------------------------------------------------ player control

namespace {
using Key = CharacterAnimatorKey;
using Interrupt = Character::Interrupt::BlowOff;

void PlayFloat(CharacterBase* c, std::string_view key, float value) {
  if (CharacterAnimationControl* anim = c->AnimControl()) anim->Play(key, AnimatorValue(value));
}

// The effect of the battle's effect centre under `key`, placed at the character's centre.
bool PlayStageFX(CharacterBase* c, std::string_view key) {
  // A false result means no effect was started, for want of a system, rig, effect centre or
  // effect. PlayOffStageEnd relies on this to skip its wait.
  GamePlaySystem* system = c->gpSystem.get();
  GamePlayVFXCenter* center = system && system->rig ? system->rig->vfxCenter.get() : nullptr;
  if (!center) return false;
  // Played without a payload: the effect stays where it is placed, in the battle's space, not on
  // the character (an off-stage character is switched off while its effect still plays).
  Engine::GameObject* fx = center->PlayVFX(key);
  if (!fx) return false;
  // Parented first and positioned second, so the final position is set under the new parent.
  if (Engine::Transform* space = system->spaceRoot()) fx->transform()->SetParent(space, true);
  if (Engine::Transform* root = c->CenterRoot()) fx->transform()->SetPosition(root->position());
  return true;
}
}  // namespace

// Exactly one of the three flags is true after an idle, move or attack state. Other states, such
// as drama or blow-off, leave the flags as they were. OnPlayerOffStage later reads isAttacking to
// decide whether to wait.
void CharacterControl::RuntimeState::OnStateMachineUpdated(const StateMachine::State* state) {
  if (dynamic_cast<const IdleState*>(state)) {
    isIdle = true;
    isMoving = isAttacking = false;
  } else if (dynamic_cast<const MoveState*>(state)) {
    isMoving = true;
    isIdle = isAttacking = false;
  } else if (dynamic_cast<const AttackState*>(state)) {
    isAttacking = true;
    isIdle = isMoving = false;
  }
}

// The list is reused by each aim search while moving, so room for 16 entries is set aside once.
CharacterControl::CharacterControl() { moveAimList_.reserve(16); }

void CharacterControl::Setup(int id, std::shared_ptr<Data::CharacterDataBase> data, CharacterSetup* characterRig,
                             GamePlaySystem* system) {
  CharacterBase::Setup(id, std::move(data), characterRig, system);
  gameObject()->SetTag("Player");
  // Comes after the base Setup, which is handed the rig, because the states and the birth delay
  // are chosen from it.
  SetupStateMachine();
}

void CharacterControl::SetupReferenceCamera(Engine::Camera* camera) { mainCam = camera; }

// Creates this class's own RuntimeState, the one that derives its flags from the current state.
void CharacterControl::SetupRuntimeState() { runtimeState = std::make_unique<RuntimeState>(); }

void CharacterControl::SetupStateMachine() {
  if (!stateMachine) stateMachine = std::make_unique<StateMachine>(this);
  StateMachine* m = stateMachine.get();
  m->AddState(std::make_unique<IdleState>(m));
  m->AddState(std::make_unique<MoveState>(m));
  m->AddState(std::make_unique<AttackState>(m));
  // The rig decides which blow-off state exists; without a rig the plain one is used. A value
  // outside the three cases adds none, which is why OnBlowOffStateSwitch asks whether the state
  // exists before changing to it.
  switch (rig ? rig->blowOffCancelType : Interrupt::CancelType::Off) {
    case Interrupt::CancelType::Off: m->AddState(std::make_unique<BlowOffStateBase>(m)); break;
    case Interrupt::CancelType::Tap: m->AddState(std::make_unique<BlowOffState_Tap>(m)); break;
    case Interrupt::CancelType::Drag: m->AddState(std::make_unique<BlowOffState_Drag>(m)); break;
    default: break;
  }
  m->AddState(std::make_unique<DramaState>(m));
  const float pending = rig ? rig->bornPendingTime : 0.0f;
  // With no delay the character starts in Idle at once. A delay of 1.5 keeps it in Drama for that
  // long, then switches to Idle. A NaN or infinite delay counts as none, since it could otherwise
  // leave the character in Drama.
  if (pending == 0 || !std::isfinite(pending)) {
    if (pending != 0) Engine::Log::Warning("[CharacterControl] " + name() + ": the birth delay is not finite; none");
    m->ChangeState(CharacterState::StateName_Idle);
    return;
  }
  m->ChangeState(CharacterState::StateName_Drama);
  // The callback holds a reference instead of a bare pointer, so a character destroyed during the
  // delay is simply skipped.
  RavikCommon::CoroutineReceiver::Register(
      [self = Engine::Ref<CharacterControl>(this)] {
        if (self && self->stateMachine) self->stateMachine->ChangeState(CharacterState::StateName_Idle);
      },
      pending, false);
}

// Null without a machine, without a current state, or when that state is not a CharacterState; the
// gesture methods test for it.
CharacterState* CharacterControl::CurrentState() const {
  return stateMachine ? dynamic_cast<CharacterState*>(stateMachine->currentState) : nullptr;
}

void CharacterControl::Start() {
  if (directReceiveInput)
    if (InputSystem::InputController* input = InputSystem::InputController::GetInstance()) input->RegisterInterface(this);
}

// Unregistering repeats until the controller no longer knows this object, because it may have been
// registered more than once.
void CharacterControl::OnDestroy() {
  // Whoever registered it (itself, the battle view), the controller must not keep a gone one.
  if (InputSystem::InputController* input = InputSystem::InputController::GetInstance())
    while (input->IsRegistered(this)) input->UnregisterInterface(this);
  CharacterBase::OnDestroy();
}

void CharacterControl::SetupHitHurtBox() { SetupBoxes(this); }

void CharacterControl::GamePlayUpdate() {
  // Both the base update and the state's update may destroy the character, so the reference is
  // tested after each before members are touched.
  const Engine::Ref<CharacterControl> self(this);
  CharacterBase::GamePlayUpdate();
  if (!self) return;
  if (stateMachine && stateMachine->currentState) {
    stateMachine->currentState->OnUpdate();
    if (!self) return;
  }
  // A negative cooldown switches this timer off. Otherwise each expiry grants one aim search
  // through moveAimValid and starts the next period. ControlMoveAiming uses up the grant, so the
  // search does not run on every frame of movement.
  if (moveAimCD < 0) return;
  moveAimCD -= Engine::Time::deltaTime();
  if (moveAimCD <= 0) {
    moveAimValid = true;
    moveAimCD = MaxMoveAimCD;
  }
}

void CharacterControl::ForceResetState() {
  const Engine::Ref<CharacterControl> self(this);
  CharacterBase::ForceResetState();
  if (!self) return;
  if (stateMachine) stateMachine->ChangeState(CharacterState::StateName_Idle);
  if (!self) return;
  // The reset ends a running attack without its end event: a member leaving the stage leaves as
  // after any attack end, instead of staying half off stage (and out of every switch) for good.
  if (isOffStagePending && !isOffStageDisableScheduled) OffStageDisable(1);
}

// Unlike the base version, this one asks CanAttack first and starts the skill through the Attack
// state, passing the id as the state's parameter. A skill that is missing, of another type or not
// ready is refused without a message.
void CharacterControl::ForceSkillAttack(int skillID) {
  auto* skill = dynamic_cast<SkillControl*>(GetSkillControl(skillID));
  if (!skill || !skill->CanAttack()) return;
  PrepareSkill(skillID, true);
  if (stateMachine) stateMachine->ChangeState(CharacterState::StateName_Attack, {skillID});
}

// ------------------------------------------------------------------ gestures

namespace {
// The cast accepts classes derived from BlowOffStateBase as well as the base itself.
bool InBlowOff(const CharacterControl* c) { return dynamic_cast<BlowOffStateBase*>(c->CurrentState()) != nullptr; }
}  // namespace

void CharacterControl::Tap() {
  // Tap, Drag and JoyDrag still reach the state during a blow-off even when input is switched off,
  // so a blow-off state that reacts to a tap or a drag can be cancelled. The remaining gestures
  // have no such exception.
  if (!isReceivingInput && !InBlowOff(this)) return;
  if (CharacterState* s = CurrentState()) s->Tap();
}
void CharacterControl::Drag(const DragEventData& dragEvent, bool isHeld) {
  if (!isReceivingInput && !InBlowOff(this)) return;
  if (CharacterState* s = CurrentState()) s->Drag(dragEvent, isHeld);
}
void CharacterControl::JoyDrag(Engine::Vector2 joyDir, bool isHeld) {
  if (!isReceivingInput && !InBlowOff(this)) return;
  if (CharacterState* s = CurrentState()) s->JoyDrag(joyDir, isHeld);
}
void CharacterControl::HoldTrigger() {
  if (!isReceivingInput) return;
  if (CharacterState* s = CurrentState()) s->HoldTrigger();
}
void CharacterControl::Hold(float heldTime, bool isDragged) {
  if (!isReceivingInput) return;
  if (CharacterState* s = CurrentState()) s->Hold(heldTime, isDragged);
}
void CharacterControl::HoldRelease(float heldTime) {
  if (!isReceivingInput) return;
  if (CharacterState* s = CurrentState()) s->HoldRelease(heldTime);
}
void CharacterControl::MouseDown() {
  if (!isReceivingInput) return;
  if (CharacterState* s = CurrentState()) s->MouseDown();
}
void CharacterControl::MouseUp(Engine::Vector2 lastPos) {
  if (!isReceivingInput) return;
  if (CharacterState* s = CurrentState()) s->MouseUp(lastPos);
}
void CharacterControl::MouseStationary(float heldTime, bool isDragged) {
  if (!isReceivingInput) return;
  if (CharacterState* s = CurrentState()) s->MouseStationary(heldTime, isDragged);
}
void CharacterControl::Swipe(float angle) {
  if (!isReceivingInput) return;
  if (CharacterState* s = CurrentState()) s->Swipe(angle);
}
// The extra parameters are dropped; the state gets only the input event.
void CharacterControl::TriggerInputEvent(const InputSystem::InputActionConfiguration& inputEvent, const ObjectParams&) {
  if (!isReceivingInput) return;
  if (CharacterState* s = CurrentState()) s->TriggerInputEvent(inputEvent);
}

// ------------------------------------------------------------------ movement

void CharacterControl::ControlMove(const DragEventData& dragEvent) {
  // The animator gets the direction of the drag itself, while the motion uses that direction
  // projected through the camera, so the two can differ when the camera is turned.
  const Engine::Vector2 xy = dragEvent.GetAngleXY_Coordinate();
  PlayFloat(this, Key::Animator_MoveDirectionX, xy.x);
  PlayFloat(this, Key::Animator_MoveDirectionY, xy.y);
  const Engine::Vector3 dir = dragEvent.GetCameraProjectedForwardDirection(mainCam ? mainCam->transform() : nullptr);
  // Speed is per second, so it is scaled by the frame time: 5 units per second over a 0.02 second
  // frame moves 0.1 units.
  Move(dir, currentMovementSpeed * Engine::Time::deltaTime(), true, -1);
  ControlMoveAiming(dir);
}

void CharacterControl::ControlMove(Engine::Vector2 direction) {
  if (!std::isfinite(direction.x) || !std::isfinite(direction.y)) return;  // a centred stick
  PlayFloat(this, Key::Animator_MoveDirectionX, direction.x);
  PlayFloat(this, Key::Animator_MoveDirectionY, direction.y);
  // The stick direction is first turned into an angle from the origin, so it goes through the same
  // camera projection that ControlDash uses.
  const float angle = InputSystem::InputController::GetInputAngle(Engine::Vector2(), direction, true);
  const Engine::Vector3 dir = DragEventData::ProjectedForward(mainCam ? mainCam->transform() : nullptr, angle);
  Move(dir, currentMovementSpeed * Engine::Time::deltaTime(), true, -1);
  ControlMoveAiming(dir);
}

void CharacterControl::ControlDash(float angle) {
  const Engine::Vector2 xy = InputSystem::InputController::GetDirectionFronAngle(angle);
  PlayFloat(this, Key::Animator_SwipeDirectionX, xy.x);
  PlayFloat(this, Key::Animator_SwipeDirectionY, xy.y);
  // Dash speed and duration come from the character data. Without it the animator already has the
  // swipe direction, but no dash is made.
  if (!characterData) return;
  const Engine::Vector3 dir = DragEventData::ProjectedForward(mainCam ? mainCam->transform() : nullptr, angle);
  Dash(dir, characterData->dashSpeedPerSecond, characterData->dashLasting);
}

void CharacterControl::ControlMoveAiming(Engine::Vector3 forward) {
  // Leaving here does not use up moveAimValid, so the grant is still there once aiming is allowed
  // again.
  if (isAimingLockOn || disableMoveAiming || !moveAimValid) return;
  EntityBase* candidate = FindTargetInSight(forward, TargetIFFCached(false), &moveAimList_);
  if (!candidate) {
    // The search is also given moveAimList_ to fill. In battle, a current target still in that
    // list is kept even though no candidate was chosen; otherwise the target is cleared.
    const bool keep = aimingTarget && runtimeState->isInBattle &&
                      std::any_of(moveAimList_.begin(), moveAimList_.end(),
                                  [&](const Engine::Ref<EntityBase>& e) { return e.get() == aimingTarget.get(); });
    if (!keep) _OnAimTargetChanged(nullptr);
  } else if (!aimingTarget) {
    _OnAimTargetChanged(candidate);
  } else if ((aimingTarget->transform()->position() - transform()->position()).sqrMagnitude() > 6.25f) {
    // 6.25 is 2.5 squared, which avoids a square root. A target 2 units away (4) is kept in spite
    // of the new candidate, while one 3 units away (9) is replaced. This stops the aim from
    // jumping between nearby enemies.
    _OnAimTargetChanged(candidate);
  }
  // The grant is spent whatever the outcome; the next search waits for the timer in
  // GamePlayUpdate.
  moveAimValid = false;
}

// ------------------------------------------------------------------ aiming

void CharacterControl::ToggleAimingLock() {
  if (isAimingLockOn) {
    // Unlocking passes null as the new target so that the battle system drops its lock, but
    // aimingTarget itself is not cleared here.
    OnAimTargetChanged(nullptr, aimingTarget.get());
    isAimingLockOn = false;
    return;
  }
  isAimingLockOn = true;
  if (aimingTarget) {
    // The target has not changed; passing it as both old and new makes the battle system lock on
    // to it.
    OnAimTargetChanged(aimingTarget.get(), aimingTarget.get());
    return;
  }
  AimClosestTarget();
  // The lock is taken back when the search found nobody, so the toggle does not leave it on
  // without a target.
  if (!aimingTarget) isAimingLockOn = false;
}

void CharacterControl::OnAimTargetChanged(EntityBase* newTarget, EntityBase* oldTarget) {
  CharacterBase::OnAimTargetChanged(newTarget, oldTarget);
  if (GamePlaySystem* system = gpSystem.get()) {
    if (newTarget)
      system->LockAimTarget(newTarget);
    else
      system->UnlockAimTarget();
  }
  // Tests the stored target, not newTarget, because an unlock passes null while the target may
  // remain. A target without the forced look leaves the animator value unchanged.
  if (!aimingTarget)
    PlayFloat(this, Key::Animator_AimMove, 0.0f);
  else if (currentControlCondition.forceMoveLookAtTarget)
    PlayFloat(this, Key::Animator_AimMove, 1.0f);
}

// A search is wanted only while idle or moving, with the lock on, no last target recorded (-1) and
// the character alive. An attack or blow-off therefore does not trigger one.
bool CharacterControl::ShouldFindAimTarget() {
  CharacterState* s = CurrentState();
  const bool idleOrMoving = dynamic_cast<IdleState*>(s) || dynamic_cast<MoveState*>(s);
  return idleOrMoving && isAimingLockOn && lastAimingTargetObjectID == -1 && !IsDead();
}

bool CharacterControl::IsEntityAimable(EntityBase* entity) {
  // Scene objects can be aimed at outside battle only; inside it they would compete with real
  // opponents.
  if (entity && entity->entityParty == EntityParty::SceneObject && runtimeState->isInBattle) return false;
  return CharacterBase::IsEntityAimable(entity);
}

bool CharacterControl::ShouldStickToGround() {
  // Skipping gravity outranks everything else, then the move state sticks to the ground, and only
  // then does the base rule decide.
  if (ForceSkipGravity) return false;
  if (dynamic_cast<MoveState*>(CurrentState())) return true;
  return CharacterBase::ShouldStickToGround();
}

// The handler is told after the base has dealt with the change, and not at all if that destroyed
// the character.
void CharacterControl::OnHpUpdated(int newHP, int delta) {
  const Engine::Ref<CharacterBase> self(this);
  CharacterBase::OnHpUpdated(newHP, delta);
  if (!self) return;
  if (GamePlaySystem* system = gpSystem.get())
    if (GamePlayEventHandlerBase* handler = system->eventHandler()) handler->OnControlCharacterHPUpdated(this, newHP, delta);
}

void CharacterControl::OnBlowOffStateSwitch(bool blowing) {
  const std::string_view next = blowing ? CharacterState::StateName_BlowOff : CharacterState::StateName_Idle;
  if (stateMachine && stateMachine->IsStateExist(next)) stateMachine->ChangeState(next);
  // Clears the cancel flag in the animator whenever a blow-off ends, even if no state change took
  // place.
  if (!blowing)
    if (CharacterAnimationControl* anim = AnimControl()) anim->Play(Key::Animator_CanBlowOffCancel, AnimatorValue(false));
}

// ------------------------------------------------------------------ member switch

void CharacterControl::OnAttackEnd(int skillID) {
  const Engine::Ref<CharacterControl> self(this);
  if (auto* s = stateMachine ? dynamic_cast<CharacterBaseState*>(stateMachine->currentState) : nullptr) s->OnAttackEnd(skillID);
  if (!self) return;
  // Completes a departure that OnPlayerOffStage put off because an attack was running. The state
  // has heard of the attack's end by now, and the character stays one more second.
  if (isOffStagePending) OffStageDisable(1);
}

void CharacterControl::OnPlayerOffStage() {
  isOffStagePending = true;
  runtimeState->isOffStage = true;
  DisableAllHurtBox(-1);
  // Switched off so that the leaving character's agent no longer steers around others;
  // OnPlayerOnStage restores the rig's remembered setting.
  if (Engine::NavMeshAgent* agent = NavMeshAgent()) agent->obstacleAvoidanceType = Engine::ObstacleAvoidanceType::NoObstacleAvoidance;
  const Engine::Ref<CharacterControl> self(this);
  RemoveInterrupt("BlowOff");
  if (!self) return;
  RemoveInterrupt("Stagger");
  if (!self) return;
  // A character that is not attacking leaves at once. One in mid-attack stays pending until
  // OnAttackEnd or ForceResetState calls OffStageDisable.
  if (!runtimeState->isAttacking) OffStageDisable(0);
}

void CharacterControl::OffStageDisable(float delay) {
  const Engine::Ref<CharacterControl> self(this);
  if (rig) rig->OnOffStageCallback.Invoke();
  if (!self) return;
  if (BuffSystem::BuffControlBase* buffs = BuffControl()) buffs->InvokeBuffTrigger(BuffSystem::TriggerEventKey::OnOffStage);
  if (!self) return;
  if (isOffStageDisableScheduled) {
    RavikCommon::EditorDebug::LogWarning("Disable Character is already scheduled! Multi-call is not allowed");
    return;
  }
  // Must be set before PlayOffStageEnd runs, which does nothing while it is false.
  isOffStageDisableScheduled = true;
  // Zero, negative and non-finite delays all end the stay immediately instead of being handed to
  // the scheduler.
  if (delay <= 0 || !std::isfinite(delay)) {
    PlayOffStageEnd();
    return;
  }
  RavikCommon::CoroutineReceiver::Register(
      [self] {
        if (self) self->PlayOffStageEnd();
      },
      delay, false);
}

void CharacterControl::PlayOffStageEnd() {
  // A member called back on stage meanwhile stays.
  if (!isOffStageDisableScheduled) return;
  // Tests the flag again because it may run 0.3 seconds later, and a character called back in
  // between must stay active. The flags are cleared only after the object is switched off.
  auto finish = [](CharacterControl* c) {
    if (!c->isOffStageDisableScheduled) return;
    c->gameObject()->SetActive(false);
    c->isOffStagePending = false;
    c->isOffStageDisableScheduled = false;
  };
  // With no effect to show there is nothing to wait for. Otherwise the object stays active for 0.3
  // seconds under the effect, so a departure after an attack takes about 1.3 seconds in all.
  if (!PlayStageFX(this, "OffStageFX")) {
    finish(this);
    return;
  }
  RavikCommon::CoroutineReceiver::Register(
      [self = Engine::Ref<CharacterControl>(this), finish] {
        if (self) finish(self.get());
      },
      0.3f, false);
}

void CharacterControl::OnPlayerOnStage() {
  // These flags are cleared before anything else. Delayed callbacks from an earlier departure test
  // isOffStageDisableScheduled and then do nothing, and the ForceResetState below would start a
  // new departure if isOffStagePending were still set.
  isOffStagePending = false;
  runtimeState->isOffStage = false;
  isOffStageDisableScheduled = false;
  const Engine::Ref<CharacterControl> self(this);
  ForceResetState();
  if (!self) return;
  EnableAllHurtBox();
  if (Engine::NavMeshAgent* agent = NavMeshAgent(); agent && rig) agent->obstacleAvoidanceType = rig->originObstacleAvoidanceType;
  if (stateMachine) stateMachine->ChangeState(CharacterState::StateName_Idle);
  if (!self) return;
  if (CharacterAnimationControl* anim = AnimControl()) anim->ResetAnimatorSpeed();
  OnStageEnable();
  if (!self) return;
  // The entry skill comes last, once the object is active and its stage callbacks have run. The
  // qualified call picks the base's two-argument overload, which ends a running skill first.
  if (rig) CharacterBase::ForceSkillAttack(rig->onStageSkillID, true);
}

// The object is activated before the rig's callback and the buff trigger, so both act on an active
// character. Each of these steps may destroy it, hence the repeated tests.
void CharacterControl::OnStageEnable() {
  const Engine::Ref<CharacterControl> self(this);
  PlayStageFX(this, "OnStageFX");
  gameObject()->SetActive(true);
  if (!self) return;
  if (rig) rig->OnOnStageCallback.Invoke();
  if (!self) return;
  if (BuffSystem::BuffControlBase* buffs = BuffControl()) buffs->InvokeBuffTrigger(BuffSystem::TriggerEventKey::OnStage);
}

}  // namespace Ravik::GamePlay
