#pragma once
#include <memory>
#include <string>

#include "combat/GamePlay/Scripts/Character/Animation/AnimatorParameter.h"
#include "combat/GamePlay/Scripts/Core/InputActionConfiguration.h"
#include "combat/GamePlay/Scripts/Core/TriggerType.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace Data {
class SkillData;
}

namespace Ravik::GamePlay {

class BaseSkill;
class CharacterBase;
class DamageInfo;
class HitBox;
class HurtBox;
class GamePlaySystem;

// A skill a character can play: a child of the rig's skill loading root naming its skill row.
class SkillControlBase : public Engine::Component {
 public:
  using TriggerType = InputSystem::TriggerType;

  int skillID = 0;
  AnimatorParameter skillAnimation;
  bool noAnimation = false;
  Engine::Ref<BaseSkill> skillModule;
  TriggerType triggerType = TriggerType::Tap;
  InputSystem::InputActionConfiguration MainInputEvent;
  bool autoLoadSkill = true;
  bool fireAttackReport = true;
  bool acceptInputInterrupt_Tap = false;
  bool acceptInputInterrupt_Drag = false;
  bool acceptInputInterrupt_JoyDrag = false;

  // Run time.
  Engine::Ref<CharacterBase> character;
  std::shared_ptr<const Data::SkillData> skillData;
  Engine::Ref<GamePlaySystem> gpSystem;
  bool skillOn = false;  // running

  virtual void Setup(CharacterBase* owner, GamePlaySystem* system);
  virtual void SetSkill(std::shared_ptr<const Data::SkillData> data) { skillData = std::move(data); }
  virtual void ForceStopSkill() { skillOn = false; }
  // Hits of the skill's attacks, passed on to its module.
  virtual void OnAttackHit(HitBox* hitBox, HurtBox* hurtBox);
  virtual void OnAttackHitNonCharacter(HitBox* hitBox, HurtBox* hurtBox);
  virtual void OnAttackDamageDealed(HitBox* hitBox, HurtBox* hurtBox, DamageInfo* damageInfo);

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("skillID", skillID);
    v("skillAnimation", skillAnimation);
    v("noAnimation", noAnimation);
    v("skillModule", skillModule);
    v("triggerType", triggerType);
    v("MainInputEvent", MainInputEvent);
    v("autoLoadSkill", autoLoadSkill);
    v("fireAttackReport", fireAttackReport);
    v("acceptInputInterrupt_Tap", acceptInputInterrupt_Tap);
    v("acceptInputInterrupt_Drag", acceptInputInterrupt_Drag);
    v("acceptInputInterrupt_JoyDrag", acceptInputInterrupt_JoyDrag);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// The playable skill control: starts on a tap or directly, with a cooldown.
class SkillControl : public SkillControlBase {
 public:
  bool ignoreCD = false;
  float attackCD = 0;     // seconds left
  float maxAttackCD = 0;  // cooldown set at the last start
  // (seconds left, cooldown) when a buff changes the running cooldown.
  Engine::Event<float, float> OnCDUpdate;

  // Starts the skill: it runs, is the character's last skill, and its cooldown starts from the
  // skill row's, changed by the character's buffs.
  virtual void Tap();
  virtual void DirectPlaySkill();
  // Counts the cooldown down by the frame's time.
  virtual void UpdateAttackCD();

  template <class V>
  void VisitFields(V& v) {
    SkillControlBase::VisitFields(v);
    v("ignoreCD", ignoreCD);
  }

 protected:
  void StartSkill();
};

}  // namespace Ravik::GamePlay
