#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "combat/GamePlay/Data/HitBoxData.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEventBase.h"
#include "combat/GamePlay/Scripts/ActionEvent/OnTriggerEvent.h"
#include "combat/GamePlay/Scripts/EnvironmentEffect/Attraction.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Math.h"
#include "engine/templates/EventList.h"

namespace Data {
class AttackData;
class ProjectileData;
}  // namespace Data

class ChainLightningVFX;

namespace Ravik::GamePlay {

class DamageInfo;
class HitBox;
class HurtBox;
class Projectile;

// Base of the attack action events: bound to a character and skill, it fires its fire list when
// the attack goes out and its hit lists as the attack's hits come back (the skill routes the hits
// of a registered hit box here). Runs by RunAction (conditions first) or the list call "Action".
class ActionEvent_AttackBase : public ActionEventBase, public ISkillControlActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_AttackBase, ActionEventBase>;
  OnTriggerEvent onFireEvent;
  OnAttackHitEvent onAttackHitEvent;

  Engine::Ref<CharacterBase> character;
  int skillID = -1;  // the bound skill

  CharacterBase* OwnerCharacter() const override { return character.get(); }
  // The bound skill control; while none is bound, the character's last used one.
  SkillControlBase* skillControl() const;
  SkillControlBase* OwnerSkillControl() const override { return skillControl(); }
  void SetOwnerCharacter(CharacterBase* owner) override;
  // Setting none is ignored.
  void SetOwnerSkillControl(SkillControlBase* control) override;
  void InitWithOwner(CharacterBase* owner, int ownerSkillID, const SharedActionEventList& childList) override;

  void RunActionCore() override { Action(); }
  virtual void Action() {}
  virtual void OnAttackFire();
  virtual void OnAttackHit(HitBox* hitBox, HurtBox* hurtBox);
  virtual void OnAttackHitNonCharacter(HitBox* hitBox, HurtBox* hurtBox);
  // Not for a hit fully stopped by immunity.
  virtual void OnAttackDamageDealed(HitBox* hitBox, HurtBox* hurtBox, DamageInfo* damageInfo);

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("onFireEvent", onFireEvent);
    v("onAttackHitEvent", onAttackHitEvent);
  }

 private:
  Engine::Ref<SkillControlBase> skillControl_;
};

// Arms a hit box with an attack row of the attack table and registers itself with the skill for
// that hit box. A damaging hit fires the dealt list and shows the pooled hit effect.
class ActionEvent_DirectAttack : public ActionEvent_AttackBase {
 public:
  using Extends = Engine::Extends<ActionEvent_DirectAttack, ActionEvent_AttackBase>;
  Engine::Ref<HitBox> hitBox;  // none: the hit box of the last run
  Data::HitBoxData hitBoxData;
  std::string hitEffect;  // resource path of the effect template; empty: none
  bool useHitBoxDirectionIndicator = true;
  int directAttackDataID = 0;

  // Run time.
  Engine::Ref<HitBox> usedHitBox;

  // The row of directAttackDataID, looked up once; null when the table lacks it.
  std::shared_ptr<const Data::AttackData> AttackData();

  void Action() override;
  void OnAttackDamageDealed(HitBox* hitBox, HurtBox* hurtBox, DamageInfo* damageInfo) override;
  void PlayHitEffect(HitBox* hitBox, HurtBox* hurtBox);
  // Tells the character that the attack of the skill control's skill ended.
  void ForceAttackEnd();

  template <class V>
  void VisitFields(V& v) {
    ActionEvent_AttackBase::VisitFields(v);
    v("hitBox", hitBox);
    v("hitBoxData", hitBoxData);
    v("hitEffect", hitEffect);
    v("useHitBoxDirectionIndicator", useHitBoxDirectionIndicator);
    v("directAttackDataID", directAttackDataID);
  }

  static constexpr float HitEffectLifeTime = 2.0f;

 private:
  std::shared_ptr<const Data::AttackData> attackData_;
  std::shared_ptr<const Data::HitBoxData> hitBoxRow_;
  bool attackDataFetched_ = false;
};

// A direct attack that jumps from target to target: each hop moves the armed hit box onto the
// closest aimable character not yet hit within range of the last one and draws a bolt there.
class ActionEvent_ChainLightningAttack : public ActionEvent_DirectAttack {
 public:
  using Extends = Engine::Extends<ActionEvent_ChainLightningAttack, ActionEvent_DirectAttack>;
  std::string chainLightningVFXPrefab;  // resource path of a ChainLightningVFX template
  float chainLightningRange = 8;
  int chainLightningCount = 5;
  float delay = 0.02f;
  static constexpr float BoltLifeTime = 0.4f;

  // Run time.
  Engine::Vector3 lastHitTargetPosition;
  std::vector<Engine::Ref<CharacterBase>> entities;  // targets not yet hit

  void Action() override;
  // The first entity at the smallest distance from `point` within the range (ties: the earlier).
  CharacterBase* FindClosest(const Engine::Vector3& point) const;

  template <class V>
  void VisitFields(V& v) {
    ActionEvent_DirectAttack::VisitFields(v);
    v("chainLightningVFXPrefab", chainLightningVFXPrefab);
    v("chainLightningRange", chainLightningRange);
    v("chainLightningCount", chainLightningCount);
    v("delay", delay);
  }

 private:
  Engine::Routine ChainRoutine(int generation);
  int chainGeneration_ = 0;
};

// Hangs a projectile hit box on the victim of the skill's last hit, so that the flying victim
// hurts the enemies it meets with a share of the hit. Ids already hit by a hit-box group are
// shared by every transfer of that group for a while.
class ActionEvent_AddTransferableBlowOff : public ActionEvent_AttackBase {
 public:
  using Extends = Engine::Extends<ActionEvent_AddTransferableBlowOff, ActionEvent_AttackBase>;
  static constexpr float ClearUpTime = 60.0f;
  static std::unordered_map<int, std::vector<int>> hitBoxGroupHitDict;

  std::string projectileResourcePath;
  float transferScaler = 0.5f;

  Engine::Ref<Projectile> projectile;  // made by the last run

  void Action() override;
  static std::shared_ptr<Data::ProjectileData> GetDerivedProjectileData(const Data::AttackData& origin,
                                                                        float transferScaler,
                                                                        const std::string& resourcePath);

  template <class V>
  void VisitFields(V& v) {
    ActionEvent_AttackBase::VisitFields(v);
    v("projectileResourcePath", projectileResourcePath);
    v("transferScaler", transferScaler);
  }
};

// Creates an attraction field at this event's place plus its turned offset.
class ActionEvent_Attraction : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_Attraction, ActionEventBase>;
  EnvironmentEffect::Attraction::Setting setting;
  float autoEndTime = -1;  // 0 or less: the field does not end by itself
  Engine::Vector3 localOffset;

  void RunActionCore() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("setting", setting);
    v("autoEndTime", autoEndTime);
    v("localOffset", localOffset);
  }
};

void RegisterAttackActionEventClasses();

}  // namespace Ravik::GamePlay
