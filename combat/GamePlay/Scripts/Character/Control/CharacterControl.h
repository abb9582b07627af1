#pragma once
#include <memory>

#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Entity/ITargetable.h"
#include "engine/core/Component.h"

namespace Ravik::GamePlay {

// The player's character control: hit and hurt boxes set up for it, on- and off-stage moves.
// Input and the player states are added by the control's own issue.
class CharacterControl : public CharacterBase, public ITargetable {
 public:
  Engine::Ref<Engine::Component> mainCam;
  bool isOffStagePending = false;
  std::unique_ptr<StateMachine> stateMachine;

  void Setup(int instanceID, std::shared_ptr<Data::CharacterDataBase> characterData, CharacterSetup* rig,
             GamePlaySystem* system) override;
  void SetupHitHurtBox() override;

  bool IsOffStagePending() const override { return isOffStagePending; }
  // Off stage: pending, hurt boxes off, no avoidance, no blow-off.
  void OnPlayerOffStage() override;
  // On stage: flags cleared, hurt boxes on, the rig's avoidance back.
  void OnPlayerOnStage() override;
  // The battle camera locks onto the new aim target, or unlocks without one.
  void OnAimTargetChanged(EntityBase* newTarget, EntityBase* oldTarget) override;

  int TargetPriority() const override { return targetPriority_; }
  void SetTargetPriority(int value) override { targetPriority_ = value; }
  void OnTargeted_On(EntityParty) override {}
  void OnTargeted_Off() override {}

  // Hits go to the skill control of the hit box's current skill.
  void OnAttackHit(HitBox* hitBox, HurtBox* hurtBox) override;
  // "blowOff" while blown off, "idle" after; the cancel flag goes off at the end.
  void OnBlowOffStateSwitch(bool blowing) override;
  void OnAttackHitNonCharacter(HitBox* hitBox, HurtBox* hurtBox) override;
  void OnAttackDamageDealed(HitBox* hitBox, HurtBox* hurtBox, DamageInfo* damageInfo) override;
  void OnDie(DamageInfo* damageInfo) override;
  // Every player character's HP change also reaches the battle's event handler.
  void OnHpUpdated(int newHP, int delta) override;
  // The player searches only while its aim is locked on, it has no target and it lives.
  bool ShouldFindAimTarget() override;

 private:
  int targetPriority_ = 0;
};

}  // namespace Ravik::GamePlay
