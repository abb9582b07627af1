#pragma once
#include <memory>
#include <string>
#include <vector>

#include "combat/GamePlay/Scripts/Character/Animation/AnimatorParameter.h"
#include "combat/GamePlay/Scripts/Core/DamageInfo.h"
#include "combat/GamePlay/Scripts/Core/InputActionConfiguration.h"
#include "combat/GamePlay/Scripts/Core/TriggerType.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Math.h"
#include "engine/templates/EventList.h"

namespace Data {
class SkillData;
class ProjectileData;
class ProjectileEmitterData;
}  // namespace Data

namespace Ravik::InputSystem {
struct DragEventData;
}

namespace Ravik::GamePlay {

class BaseSkill;
class CharacterBase;
class HitBox;
class HurtBox;
class GamePlaySystem;
class ProjectileEmitter;

// A skill a character can play: a child of the rig's skill loading root naming its skill row.
class SkillControlBase : public Engine::Component {
 public:
  using Extends = Engine::Extends<SkillControlBase, Engine::Component>;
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
  std::vector<Engine::Ref<ProjectileEmitter>> projectileEmitterList;
  Engine::Vector3 lastAttackHitPoint;
  DamageInfo lastDamageInfo;  // last resolved hit of this skill (a copy)
  Engine::Ref<CharacterBase> lastVictim;
  bool skillOn = false;  // running; only a SkillControl turns it on

  void Awake() override;

  virtual void ResetAll();
  virtual void ResetSkillState();
  virtual void Setup(CharacterBase* owner, GamePlaySystem* system);
  virtual void SetSkill(std::shared_ptr<const Data::SkillData> data);
  virtual bool StartSkill();
  virtual void OnSkillEnd();
  // Ends the emitters this control made, then the skill state.
  virtual void ForceStopSkill();

  void PlayAnimation(AnimatorParameter& info);
  int GetCurrentSkillID() const;
  bool IsSkillAvailable() const { return skillData != nullptr; }
  BaseSkill* SkillModule() const { return skillModule.get(); }
  void ClearSkillModule() { skillModule = nullptr; }
  bool IsTargetInRange() const;
  bool IsTargetInRange(const Engine::Transform* target) const;
  bool IsTargetInArc() const;
  bool IsTargetInArc(const Engine::Transform* target) const;

  // Hits of the skill's attacks, passed on to its module.
  virtual void OnAttackHit(HitBox* hitBox, HurtBox* hurtBox);
  virtual void OnAttackHitNonCharacter(HitBox* hitBox, HurtBox* hurtBox);
  virtual void OnAttackDamageDealed(HitBox* hitBox, HurtBox* hurtBox, DamageInfo* damageInfo);

  // Emitters made here are ended by ForceStopSkill; firing is the caller's.
  ProjectileEmitter* CreateProjectileEmitter(std::shared_ptr<const Data::ProjectileEmitterData> emitterData,
                                             const std::vector<int>& bulletIDList, Engine::Transform* bornTransform,
                                             Engine::Transform* rotationAlignTransform);
  ProjectileEmitter* CreateProjectileEmitter(std::shared_ptr<const Data::ProjectileEmitterData> emitterData,
                                             const std::vector<int>& bulletIDList, Engine::Vector3 firePoint);
  // The projectile rows of the ids in order; a missing id is skipped with an error naming it.
  static std::vector<std::shared_ptr<const Data::ProjectileData>> GetProjectileDataList(const std::vector<int>& idList);
  void _CreateProjectileEmitter(ProjectileEmitter* emitter);
  void CleanUpProjectileEmitterList();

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

// The playable skill control: cooldown, MP test and cost, and the entry points of each input.
class SkillControl : public SkillControlBase {
 public:
  using Extends = Engine::Extends<SkillControl, SkillControlBase>;
  bool requireExtraMouseDownToEnableHoldTime = true;
  bool skipRecordSkillHoldTime = false;
  bool skipFirstTapEvent = false;
  float attackCD = 0;     // seconds left
  float maxAttackCD = 0;  // cooldown set at the last start
  bool ignoreCD = false;
  bool ignoreMP = false;
  bool consumeMPOnStart = true;
  Engine::EventList OnMPInsufficient;
  float skillHeldTime = 0;
  Engine::Event<float, float> OnCDUpdate;  // (remaining, max)

  void ResetSkillState() override;
  void Setup(CharacterBase* owner, GamePlaySystem* system) override;
  bool StartSkill() override;
  // Cooldown and MP allow a start; lacking MP also fires OnMPInsufficient next frame.
  virtual bool CanAttack();
  bool IsCDEnd() const { return attackCD <= 0; }
  bool IsMpSufficient() const;
  virtual void UpdateAttackCD();
  void ForceUpdateCD(float delta);
  void InvokeInsufficientMPEvent();

  virtual void Tap();
  virtual void Swipe(float angle);
  virtual void HoldTrigger();
  virtual void Hold(float heldTime, bool isDragged);
  virtual void HoldRelease(float heldTime);
  virtual void MouseDown();
  virtual void MouseStationary(float heldTime, bool isDragged);
  virtual void Release(Engine::Vector2 pos);
  virtual void Drag(const InputSystem::DragEventData* dragEvent, bool isHeld);
  virtual void JoyDrag(Engine::Vector2 joyDir, bool isHeld);
  virtual void TriggerInputEvent(const InputSystem::InputActionConfiguration& inputEvent);
  virtual void DirectPlaySkill();

  template <class V>
  void VisitFields(V& v) {
    SkillControlBase::VisitFields(v);
    v("requireExtraMouseDownToEnableHoldTime", requireExtraMouseDownToEnableHoldTime);
    v("ignoreCD", ignoreCD);
    v("ignoreMP", ignoreMP);
    v("consumeMPOnStart", consumeMPOnStart);
    v("OnMPInsufficient", OnMPInsufficient);
  }

 private:
  Engine::Routine _InvokeInsufficientMPEvent();
};

// Registers the skill, projectile, emitter, movement and animation-trigger classes.
void RegisterSkillClasses();

}  // namespace Ravik::GamePlay
