/*
 * Turns the player's gestures into state changes and skill calls. Idle and move look up the skill
 * that fits a gesture and pass it, by id or as an object, in the entry parameters of "attack".
 * That state starts the skill by its trigger type and forwards later gestures to it, until
 * OnAttackEnd or an accepted interrupt moves the machine on. The character is fetched through the
 * machine on each use and can be null, so callers check it. Entry overrides call their base first,
 * so the entry hook and the runtime state come before the state's own work.
 */
#include "combat/GamePlay/Scripts/Character/Control/CharacterControlStates.h"

#include <string>

#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimationControl.h"
#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimatorKey.h"
#include "combat/GamePlay/Scripts/Character/Control/CharacterControl.h"
#include "combat/GamePlay/Scripts/Character/Interrupt/InterruptControlBase.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace Ravik::GamePlay {

namespace {
// Does nothing for a null character or one without animation control, so the states can pass
// Character() unchecked.
void SetMovementSpeed(CharacterBase* c, float value) {
  if (c)
    if (CharacterAnimationControl* anim = c->AnimControl())
      anim->Play(CharacterAnimatorKey::Animator_MovementSpeed, AnimatorValue(value));
}

// Text of an entry parameter for the error log. Floats go through std::to_string, so 1.5 reads
// "1.500000".
std::string ParamText(const ObjectParam& p) {
  if (auto* i = std::get_if<int>(&p)) return std::to_string(*i);
  if (auto* f = std::get_if<float>(&p)) return std::to_string(*f);
  if (auto* s = std::get_if<std::string>(&p)) return *s;
  if (auto* o = std::get_if<Engine::Ref<Engine::Object>>(&p)) {
    // A cast from an empty reference gives null, so it falls through to the next line and reads
    // "null"; a live object that is no component reads "object".
    if (auto* component = dynamic_cast<Engine::Component*>(o->get())) return component->gameObject()->name();
    return *o ? "object" : "null";
  }
  return "null";
}
}  // namespace

// ------------------------------------------------------------------ bases

void CharacterBaseState::OnEnter(const std::string&, const ObjectParams&) {
  // The hook is optional, and calling an empty std::function would throw.
  if (OnStateEnterAction) OnStateEnterAction();
}

CharacterState::CharacterState(CharacterBase::StateMachine* machine, std::string_view name) {
  stateMachine = machine;
  _stateName = std::string(name);
}

// Null without a machine, and also when the machine's character is not a CharacterControl.
CharacterControl* CharacterState::Character() const {
  return stateMachine ? dynamic_cast<CharacterControl*>(stateMachine->character) : nullptr;
}

void CharacterState::OnEnter(const std::string& lastStateName, const ObjectParams& param) {
  CharacterBaseState::OnEnter(lastStateName, param);
  if (CharacterControl* c = Character())
    if (CharacterControl::RuntimeState* rs = c->CurrentRuntimeState()) rs->OnStateMachineUpdated(this);
}

void CharacterState::Change(std::string_view name, const ObjectParams& param) const {
  if (stateMachine) stateMachine->ChangeState(name, param);
}

// True means only that the change was requested: AttackState::OnEnter can still fall back to idle
// when the skill refuses to attack. An id of -1 stands for no active skill of this type.
bool CharacterState::StartActiveSkill(TriggerType type) {
  CharacterControl* c = Character();
  if (!c || !stateMachine || !stateMachine->IsStateExist(StateName_Attack)) return false;
  const int id = c->GetActiveTypeSkillID(type);
  if (id == -1 || !c->GetSkillControl(id)) return false;
  Change(StateName_Attack, {id});
  return true;
}

bool CharacterState::StartActiveSkill(TriggerType type, float swipeAngle) {
  CharacterControl* c = Character();
  if (!c || !stateMachine || !stateMachine->IsStateExist(StateName_Attack)) return false;
  const int id = c->GetActiveTypeSkillID(type);
  if (id == -1 || !c->GetSkillControl(id)) return false;
  // The angle must stay the second parameter, because AttackState::OnEnter reads it from index 1.
  Change(StateName_Attack, {id, swipeAngle});
  return true;
}

void CharacterState::StartInputEventSkill(const InputSystem::InputActionConfiguration& inputEvent) {
  CharacterControl* c = Character();
  if (!c || !stateMachine || !stateMachine->IsStateExist(StateName_Attack)) return;
  auto* skill = dynamic_cast<SkillControl*>(c->GetSkillControl(inputEvent));
  if (!skill) return;
  // Passes the skill object itself, the other parameter form that AttackState::OnEnter accepts, so
  // no id lookup follows.
  Change(StateName_Attack, {Engine::Ref<Engine::Object>(skill)});
}

// ------------------------------------------------------------------ idle and move

void IdleState::OnEnter(const std::string& lastStateName, const ObjectParams& param) {
  CharacterState::OnEnter(lastStateName, param);
  SetMovementSpeed(Character(), 0.0f);
}

void IdleState::OnUpdate() {
  if (CharacterControl* c = Character()) c->LerpToLookAtTarget();
}

// The drag that leaves idle is used up by the change; movement begins with the next drag that
// reaches the move state.
void IdleState::Drag(const DragEventData&, bool) { Change(StateName_Move); }

void IdleState::JoyDrag(Engine::Vector2, bool) {
  CharacterControl* c = Character();
  if (c && !c->currentControlCondition.disableMovement) Change(StateName_Move);
}

void MoveState::OnEnter(const std::string& lastStateName, const ObjectParams& param) {
  CharacterState::OnEnter(lastStateName, param);
  SetMovementSpeed(Character(), 1.0f);
}

// Reset on exit, so that a following state which sets no speed itself, such as attack, does not
// keep the moving animation.
void MoveState::OnExit(const std::string&) { SetMovementSpeed(Character(), 0.0f); }

void MoveState::MouseUp(Engine::Vector2) { Change(StateName_Idle); }

void MoveState::Drag(const DragEventData& dragEvent, bool) {
  if (CharacterControl* c = Character()) c->ControlMove(dragEvent);
}

void MoveState::JoyDrag(Engine::Vector2 joyDir, bool) {
  if (CharacterControl* c = Character()) c->ControlMove(joyDir);
}

void MoveStateEx::OnEnter(const std::string& lastStateName, const ObjectParams& param) {
  MoveState::OnEnter(lastStateName, param);
  isAutoMoving = false;
}

void MoveStateEx::OnExit(const std::string& nextStateName) {
  MoveState::OnExit(nextStateName);
  isAutoMoving = false;
}

// Kept after the normal move, so that a later swipe without a skill can go on along this drag.
void MoveStateEx::Drag(const DragEventData& dragEvent, bool isHeld) {
  MoveState::Drag(dragEvent, isHeld);
  lastDragEvent = dragEvent;
}

// With a Swipe skill the swipe attacks; without one it starts the timed move that OnUpdate carries
// on. With no character data the time is 0, so the move ends at the next update.
void MoveStateEx::Swipe(float angle) {
  CharacterControl* c = Character();
  if (!c) return;
  if (c->GetActiveTypeSkillID(TriggerType::Swipe) == -1 || !c->GetSkillControl(c->GetActiveTypeSkillID(TriggerType::Swipe))) {
    isAutoMoving = true;
    autoMovingTime = c->characterData ? c->characterData->dashLasting : 0.0f;
    return;
  }
  StartActiveSkill(TriggerType::Swipe, angle);
}

void MoveStateEx::OnUpdate() {
  if (!isAutoMoving) return;
  CharacterControl* c = Character();
  if (!c) return;
  // ControlMove may lead to the character's end, and the machine with its states belongs to the
  // character, so no member may be touched until this reference is checked.
  const Engine::Ref<CharacterControl> self(c);
  if (lastDragEvent) c->ControlMove(*lastDragEvent);
  if (!self) return;
  // For example, a dash time of 0.5 s with frames of 0.25 s leaves 0.25 after the first update and
  // 0 after the second, which changes to idle.
  autoMovingTime -= Engine::Time::deltaTime();
  if (autoMovingTime <= 0) {
    isAutoMoving = false;
    Change(StateName_Idle);
  }
}

// Lifting the finger after the swipe must not cut the timed move short; only the timer, a press or
// another state change ends it.
void MoveStateEx::MouseUp(Engine::Vector2 pos) {
  if (!isAutoMoving) MoveState::MouseUp(pos);
}

void MoveStateEx::MouseDown() {
  MoveState::MouseDown();
  // The base press may already have started a Down skill. The machine has then left this state,
  // and the press must not be handled twice.
  if (!isAutoMoving || !stateMachine || stateMachine->currentState != this) return;
  isAutoMoving = false;
  Change(StateName_Idle);
  // The press that breaks off the timed move is handed on, so the state now entered can react to
  // it as well.
  if (auto* next = dynamic_cast<CharacterState*>(stateMachine->currentState)) next->MouseDown();
}

// ------------------------------------------------------------------ attack

void AttackState::OnEnter(const std::string& lastStateName, const ObjectParams& param) {
  CharacterState::OnEnter(lastStateName, param);
  CharacterControl* c = Character();
  if (param.empty() || !c) {
    Change(StateName_Idle);
    return;
  }
  // currentSkillControl still holds the skill of an earlier attack, so a set reference proves
  // nothing about this entry. A first parameter of another kind, such as a float, leaves this
  // false and leads to idle instead of replaying the old skill.
  bool chosen = false;
  if (auto* object = std::get_if<Engine::Ref<Engine::Object>>(&param[0]); object && dynamic_cast<SkillControl*>(object->get())) {
    currentSkillControl = dynamic_cast<SkillControl*>(object->get());
    chosen = true;
  } else if (auto* id = std::get_if<int>(&param[0])) {
    currentSkillControl = dynamic_cast<SkillControl*>(c->GetSkillControl(*id));
    chosen = true;
  }
  if (!currentSkillControl) {
    Engine::Log::Error("SkillControl not found for AttackState: " + ParamText(param[0]));
    Change(StateName_Idle);
    return;
  }
  SkillControl* skill = currentSkillControl.get();
  if (!chosen || !skill->CanAttack()) {
    Change(StateName_Idle);
    return;
  }
  // Opens the skill with the gesture its trigger type expects; gestures that follow reach it
  // through the forwarding methods below.
  switch (skill->triggerType) {
    case TriggerType::Tap: skill->Tap(); break;
    // Without an angle the swipe goes straight ahead of the camera.
    case TriggerType::Swipe: skill->Swipe(ParamFloat(param, 1, 0.0f)); break;
    case TriggerType::Hold: skill->HoldTrigger(); break;
    case TriggerType::Down: skill->MouseDown(); break;
    case TriggerType::NONE: skill->DirectPlaySkill(); break;
    default: break;  // Auto and Up wait for the attack's end
  }
}

// While the skill does not accept a tap as an interrupt, the tap belongs to it. Otherwise the tap
// cuts it off and enters "attack" again with the active Tap skill.
void AttackState::Tap() {
  SkillControl* skill = currentSkillControl.get();
  if (!skill) return;
  if (!skill->acceptInputInterrupt_Tap) {
    skill->Tap();
    return;
  }
  CharacterControl* c = Character();
  const int id = c ? c->GetActiveTypeSkillID(TriggerType::Tap) : -1;
  // Checked before the stop, so that a running skill is not cut off when there is no Tap skill to
  // replace it.
  if (id == -1 || !c->GetSkillControl(id)) return;
  // Must come before the change, since the new entry overwrites currentSkillControl.
  skill->ForceStopSkill();
  Change(StateName_Attack, {id});
}

void AttackState::Swipe(float angle) {
  if (SkillControl* skill = currentSkillControl.get()) skill->Swipe(angle);
}
void AttackState::Hold(float heldTime, bool isDragged) {
  if (SkillControl* skill = currentSkillControl.get()) skill->Hold(heldTime, isDragged);
}
void AttackState::HoldRelease(float heldTime) {
  if (SkillControl* skill = currentSkillControl.get()) skill->HoldRelease(heldTime);
}
void AttackState::MouseDown() {
  if (SkillControl* skill = currentSkillControl.get()) skill->MouseDown();
}
void AttackState::MouseStationary(float heldTime, bool isDragged) {
  if (SkillControl* skill = currentSkillControl.get()) skill->MouseStationary(heldTime, isDragged);
}
void AttackState::MouseUp(Engine::Vector2 pos) {
  if (SkillControl* skill = currentSkillControl.get()) skill->Release(pos);
}
void AttackState::TriggerInputEvent(const InputSystem::InputActionConfiguration& inputEvent) {
  if (SkillControl* skill = currentSkillControl.get()) skill->TriggerInputEvent(inputEvent);
}

void AttackState::Drag(const DragEventData& dragEvent, bool isHeld) {
  SkillControl* skill = currentSkillControl.get();
  if (!skill) return;
  if (!skill->acceptInputInterrupt_Drag) {
    skill->Drag(&dragEvent, isHeld);
    return;
  }
  // The skill is stopped by hand because this state has no exit step that would do it.
  skill->ForceStopSkill();
  Change(StateName_Move);
}

void AttackState::JoyDrag(Engine::Vector2 joyDir, bool isHeld) {
  SkillControl* skill = currentSkillControl.get();
  if (!skill) return;
  if (!skill->acceptInputInterrupt_JoyDrag) {
    skill->JoyDrag(joyDir, isHeld);
    return;
  }
  skill->ForceStopSkill();
  Change(StateName_Move);
}

// Goes to idle for -1 or the current skill's id, then tells the ended skill. With skill 5 running,
// an end for 3 leaves the state alone but still notifies skill 3, while -1 goes to idle and
// notifies the last skill.
void AttackState::OnAttackEnd(int skillID) {
  CharacterControl* c = Character();
  if (!c) return;
  const Engine::Ref<CharacterControl> self(c);
  SkillControl* skill = currentSkillControl.get();
  if (skillID == -1 || (skill && skill->skillID == skillID)) Change(StateName_Idle);
  // The change to idle runs entry hooks, which may end the character, so it is checked again
  // before its skills are looked up.
  if (!self) return;
  SkillControlBase* ended = skillID <= 0 ? c->GetLastSkillControl() : c->GetSkillControl(skillID);
  if (ended) ended->OnSkillEnd();
}

// ------------------------------------------------------------------ blow-off and drama

void BlowOffStateBase::CancelBlowOff() {
  // Cancels only the interrupt and makes no state change itself; without a BlowOff interrupt
  // nothing happens.
  CharacterControl* c = Character();
  if (!c) return;
  if (auto* blowOff = dynamic_cast<Character::Interrupt::BlowOff*>(c->GetInterrupt("BlowOff"))) blowOff->Cancel();
}

void DramaState::OnEnter(const std::string& lastStateName, const ObjectParams& param) {
  CharacterState::OnEnter(lastStateName, param);
  if (CharacterControl* c = Character()) c->DisableAllHurtBox(-1);
}

void DramaState::OnExit(const std::string&) {
  // Undoes the switch-off made on entry; without it the character could not be hurt after the
  // scene.
  if (CharacterControl* c = Character()) c->EnableAllHurtBox();
}

}  // namespace Ravik::GamePlay
