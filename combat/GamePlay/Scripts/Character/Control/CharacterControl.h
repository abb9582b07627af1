#pragma once
#include <memory>

#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Entity/ITargetable.h"
#include "combat/Input/InputTypes.h"
#include "engine/core/Component.h"

namespace Engine {
class Camera;
}

namespace Ravik::GamePlay {

class CharacterState;

// The character the player steers: it receives the recognised gestures and hands each to its
// current state ("idle", "move", "attack", "blowOff", "drama"), moves and dashes relative to
// the battle camera, keeps an aim target while moving, toggles the aim lock, and goes on and
// off stage when the player switches members.
class CharacterControl : public CharacterBase, public ITargetable, public InputSystem::IControllable {
 public:
  using Extends = Engine::Extends<CharacterControl, CharacterBase>;
  using DragEventData = InputSystem::DragEventData;

  // Keeps the idle, moving and attacking flags in step with the entered state.
  struct RuntimeState : RuntimeStateBase {
    void OnStateMachineUpdated(const StateMachine::State* state);
  };

  static constexpr float MaxMoveAimCD = 0.05f;

  Engine::Ref<Engine::Camera> mainCam;
  std::unique_ptr<StateMachine> stateMachine;
  bool isReceivingInput = true;
  bool directReceiveInput = false;
  bool disableMoveAiming = false;
  float moveAimCD = 0;
  bool moveAimValid = true;
  bool isOffStagePending = false;
  bool isOffStageDisableScheduled = false;

  template <class V>
  void VisitFields(V& v) {
    CharacterBase::VisitFields(v);
    v("directReceiveInput", directReceiveInput);
  }

  CharacterControl();

  void Setup(int instanceID, std::shared_ptr<Data::CharacterDataBase> characterData, CharacterSetup* rig,
             GamePlaySystem* system) override;
  void SetupRuntimeState() override;
  void SetupHitHurtBox() override;
  void GamePlayUpdate() override;
  void Start() override;
  void OnDestroy() override;
  void SetupReferenceCamera(Engine::Camera* camera);
  // The five states; the rig's cancel type picks the blow-off state. "drama" first for the
  // rig's birth delay, else "idle".
  virtual void SetupStateMachine();
  CharacterState* CurrentState() const;
  RuntimeState* CurrentRuntimeState() const { return dynamic_cast<RuntimeState*>(runtimeState.get()); }

  void EnableControl() override { isReceivingInput = true; }
  void DisableControl() override { isReceivingInput = false; }
  // Running skills stopped, then "idle".
  void ForceResetState() override;
  // Starts the skill in "attack" when it is a SkillControl that can attack.
  void ForceSkillAttack(int skillID) override;
  using CharacterBase::ForceSkillAttack;

  // ---- gestures, handed to the current state
  void MouseUp(Engine::Vector2 lastPos) override;
  void MouseDown() override;
  void MouseStationary(float heldTime, bool isDragged) override;
  void TriggerInputEvent(const InputSystem::InputActionConfiguration& inputEvent, const ObjectParams& paramArray) override;
  // A tap, a drag and a stick drag also reach a blow-off state while input is off.
  void Tap() override;
  void Drag(const DragEventData& dragEvent, bool isHeld) override;
  void JoyDrag(Engine::Vector2 joyDir, bool isHeld) override;
  void HoldTrigger() override;
  void Hold(float heldTime, bool isDragged) override;
  void HoldRelease(float heldTime) override;
  void Swipe(float angle) override;

  // ---- movement relative to the camera
  virtual void ControlMove(const DragEventData& dragEvent);
  // The stick: full speed whatever the tilt.
  void ControlMove(Engine::Vector2 direction);
  void ControlDash(float angle);
  // The aim search while moving, at most once per MaxMoveAimCD.
  void ControlMoveAiming(Engine::Vector3 forward);
  void ToggleAimingLock();

  bool IsOffStagePending() const override { return isOffStagePending; }
  // Leaves the stage at once, or when the running attack ends.
  void OnPlayerOffStage() override;
  void OffStageDisable(float delay);
  void OnPlayerOnStage() override;
  void OnStageEnable();
  // The battle camera locks onto the new aim target, or unlocks without one.
  void OnAimTargetChanged(EntityBase* newTarget, EntityBase* oldTarget) override;

  int TargetPriority() const override { return targetPriority_; }
  void SetTargetPriority(int value) override { targetPriority_ = value; }
  void OnTargeted_On(EntityParty) override {}
  void OnTargeted_Off() override {}

  // Hits go to the skill control of the hit box's current skill.
  void OnAttackHit(HitBox* hitBox, HurtBox* hurtBox) override;
  // The state hears the end; a member waiting to leave leaves 1 s later.
  void OnAttackEnd(int skillID) override;
  // "blowOff" while blown off, "idle" after; the cancel flag goes off at the end.
  void OnBlowOffStateSwitch(bool blowing) override;
  void OnAttackHitNonCharacter(HitBox* hitBox, HurtBox* hurtBox) override;
  void OnAttackDamageDealed(HitBox* hitBox, HurtBox* hurtBox, DamageInfo* damageInfo) override;
  void OnDie(DamageInfo* damageInfo) override;
  // Every player character's HP change also reaches the battle's event handler.
  void OnHpUpdated(int newHP, int delta) override;
  // Only while idle or moving with the lock on, no target, alive.
  bool ShouldFindAimTarget() override;
  // Scene objects are not aimed at in battle.
  bool IsEntityAimable(EntityBase* entity) override;
  bool ShouldStickToGround() override;

 private:
  void PlayOffStageEnd();
  int targetPriority_ = 0;
  std::vector<Engine::Ref<EntityBase>> moveAimList_;
};

}  // namespace Ravik::GamePlay
