#pragma once
#include <functional>
#include <optional>
#include <string>

#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/Input/InputTypes.h"

namespace Ravik::GamePlay {

class CharacterControl;
class SkillControl;

// A state of a character's machine with an optional entry hook and the attack-end and damage
// notices.
class CharacterBaseState : public CharacterBase::StateMachine::State {
 public:
  std::function<void()> OnStateEnterAction;

  void OnEnter(const std::string& lastStateName, const ObjectParams& param) override;
  virtual void OnAttackEnd(int skillID) {}
  virtual void OnDamaged() {}
};

// The base of the player's states: each gesture does nothing unless a state says otherwise.
class CharacterState : public CharacterBaseState {
 public:
  using DragEventData = InputSystem::DragEventData;
  using TriggerType = InputSystem::TriggerType;

  static constexpr std::string_view StateName_Idle = "idle";
  static constexpr std::string_view StateName_Move = "move";
  static constexpr std::string_view StateName_Attack = "attack";
  static constexpr std::string_view StateName_BlowOff = "blowOff";
  static constexpr std::string_view StateName_Drama = "drama";

  CharacterState(CharacterBase::StateMachine* machine, std::string_view name);

  CharacterControl* Character() const;
  CharacterBase::StateMachine::State* CurrentState() const { return stateMachine ? stateMachine->currentState : nullptr; }

  virtual void Drag(const DragEventData& dragEvent, bool isHeld) {}
  virtual void JoyDrag(Engine::Vector2 joyDir, bool isHeld) {}
  virtual void HoldTrigger() {}
  virtual void Hold(float heldTime, bool isDragged) {}
  virtual void HoldRelease(float heldTime) {}
  virtual void MouseDown() {}
  virtual void MouseStationary(float heldTime, bool isDragged) {}
  virtual void MouseUp(Engine::Vector2 pos) {}
  virtual void Tap() {}
  virtual void Swipe(float angle) {}
  virtual void TriggerInputEvent(const InputSystem::InputActionConfiguration& inputEvent) {}

  // Runs the entry hook, then tells the runtime state which kind of state was entered.
  void OnEnter(const std::string& lastStateName, const ObjectParams& param) override;

 protected:
  // "attack" with the active skill of `type` when there is one (and the machine has "attack").
  bool StartActiveSkill(TriggerType type);
  bool StartActiveSkill(TriggerType type, float swipeAngle);
  // "attack" with the skill whose main input event is `inputEvent`.
  void StartInputEventSkill(const InputSystem::InputActionConfiguration& inputEvent);
  void Change(std::string_view name, const ObjectParams& param = {}) const;
};

class IdleState : public CharacterState {
 public:
  explicit IdleState(CharacterBase::StateMachine* machine) : CharacterState(machine, StateName_Idle) {}
  void OnEnter(const std::string& lastStateName, const ObjectParams& param) override;
  void OnUpdate() override;
  void Tap() override { StartActiveSkill(TriggerType::Tap); }
  void Swipe(float angle) override { StartActiveSkill(TriggerType::Swipe, angle); }
  void HoldTrigger() override { StartActiveSkill(TriggerType::Hold); }
  void MouseDown() override { StartActiveSkill(TriggerType::Down); }
  void Drag(const DragEventData& dragEvent, bool isHeld) override;
  void JoyDrag(Engine::Vector2 joyDir, bool isHeld) override;
  void TriggerInputEvent(const InputSystem::InputActionConfiguration& inputEvent) override {
    StartInputEventSkill(inputEvent);
  }
};

class MoveState : public CharacterState {
 public:
  explicit MoveState(CharacterBase::StateMachine* machine) : CharacterState(machine, StateName_Move) {}
  void OnEnter(const std::string& lastStateName, const ObjectParams& param) override;
  void OnExit(const std::string& nextStateName) override;
  void Tap() override { StartActiveSkill(TriggerType::Tap); }
  void Swipe(float angle) override { StartActiveSkill(TriggerType::Swipe, angle); }
  void MouseDown() override { StartActiveSkill(TriggerType::Down); }
  void MouseUp(Engine::Vector2 pos) override;
  void Drag(const DragEventData& dragEvent, bool isHeld) override;
  void JoyDrag(Engine::Vector2 joyDir, bool isHeld) override;
  void TriggerInputEvent(const InputSystem::InputActionConfiguration& inputEvent) override {
    StartInputEventSkill(inputEvent);
  }
};

// The game's move state: a swipe without a Swipe skill moves on by itself along the last drag
// for the character's dash time.
class MoveStateEx : public MoveState {
 public:
  bool isAutoMoving = false;
  float autoMovingTime = 0;
  std::optional<DragEventData> lastDragEvent;

  explicit MoveStateEx(CharacterBase::StateMachine* machine) : MoveState(machine) {}
  void OnEnter(const std::string& lastStateName, const ObjectParams& param) override;
  void OnExit(const std::string& nextStateName) override;
  void OnUpdate() override;
  void Drag(const DragEventData& dragEvent, bool isHeld) override;
  void Swipe(float angle) override;
  void MouseUp(Engine::Vector2 pos) override;
  void MouseDown() override;
};

// Plays one skill; the gestures go to it.
class AttackState : public CharacterState {
 public:
  Engine::Ref<SkillControl> currentSkillControl;

  explicit AttackState(CharacterBase::StateMachine* machine) : CharacterState(machine, StateName_Attack) {}
  // Parameters: a SkillControl, or a skill id, or a skill id and a swipe angle.
  void OnEnter(const std::string& lastStateName, const ObjectParams& param) override;
  void Tap() override;
  void Swipe(float angle) override;
  void Hold(float heldTime, bool isDragged) override;
  void HoldRelease(float heldTime) override;
  void MouseDown() override;
  void MouseStationary(float heldTime, bool isDragged) override;
  void MouseUp(Engine::Vector2 pos) override;
  void Drag(const DragEventData& dragEvent, bool isHeld) override;
  void JoyDrag(Engine::Vector2 joyDir, bool isHeld) override;
  void TriggerInputEvent(const InputSystem::InputActionConfiguration& inputEvent) override;
  void OnAttackEnd(int skillID) override;
};

// Blown off: nothing cancels it here; the two subclasses cancel on a tap or on a drag.
class BlowOffStateBase : public CharacterState {
 public:
  explicit BlowOffStateBase(CharacterBase::StateMachine* machine) : CharacterState(machine, StateName_BlowOff) {}
  void CancelBlowOff();
};

class BlowOffState_Tap : public BlowOffStateBase {
 public:
  using BlowOffStateBase::BlowOffStateBase;
  void Tap() override { CancelBlowOff(); }
};

class BlowOffState_Drag : public BlowOffStateBase {
 public:
  using BlowOffStateBase::BlowOffStateBase;
  void Drag(const DragEventData&, bool) override { CancelBlowOff(); }
  void JoyDrag(Engine::Vector2, bool) override { CancelBlowOff(); }
};

// A scripted moment (the entry pause): no gesture, hurt boxes off while it lasts.
class DramaState : public CharacterState {
 public:
  explicit DramaState(CharacterBase::StateMachine* machine) : CharacterState(machine, StateName_Drama) {}
  void OnEnter(const std::string& lastStateName, const ObjectParams& param) override;
  void OnExit(const std::string& nextStateName) override;
};

}  // namespace Ravik::GamePlay
