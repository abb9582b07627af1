#pragma once
#include <vector>

#include "combat/GamePlay/Scripts/Character/Animation/AnimationEventReceiver.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Ravik::GamePlay {

class ActionEvent_AttackBase;
class DamageInfo;
class HitBox;
class HurtBox;

// The module that plays a skill; it hears the animation events of its skill and keeps the
// attacks its action events opened, so their hits reach the events and the skill can end them.
class BaseSkill : public Engine::Component {
 public:
  struct AttackEvent {
    Engine::Ref<HitBox> hitBox;
    Engine::Ref<ActionEvent_AttackBase> actionEvent;
    int skillID = -1;
  };
  std::vector<AttackEvent> attackEventList;

  virtual void OnAnimationEventTrigger(const AnimationTriggerEvent& ev) {}
  void RegisterAttackEvent(HitBox* hitBox, ActionEvent_AttackBase* actionEvent, int skillID);
  // Ends the skill's attacks on every registered hit box.
  void EndHitBox();
  virtual void OnAttackHit(HitBox* hitBox, HurtBox* hurtBox);
  virtual void OnAttackHitNonCharacter(HitBox* hitBox, HurtBox* hurtBox);
  virtual void OnAttackDamageDealed(HitBox* hitBox, HurtBox* hurtBox, DamageInfo* damageInfo);

 protected:
  bool ReceivesUpdates() const override { return false; }
};

}  // namespace Ravik::GamePlay
