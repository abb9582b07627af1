#pragma once
#include <memory>
#include <vector>

#include "combat/GamePlay/Data/HitBoxData.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEventBase.h"
#include "engine/core/Object.h"
#include "engine/templates/EventList.h"

namespace Ravik::GamePlay {

class DamageInfo;
class HitBox;
class HurtBox;

// Base of the attack action events: bound to a character and skill, it fires its editor-bound
// events as the attacks it opened fire and hit. Runs by the registered method "Action".
class ActionEvent_AttackBase : public ActionEventBase, public ISkillControlActionEvent {
 public:
  Engine::EventList onFire;
  Engine::EventList onHit;
  Engine::EventList onCharacterHit;
  Engine::EventList onNonCharacterHit;
  Engine::EventList onDamageDealed;

  Engine::Ref<CharacterBase> character;
  int skillID = -1;

  CharacterBase* OwnerCharacter() const override { return character.get(); }
  SkillControlBase* OwnerSkillControl() const override;
  void SetOwnerCharacter(CharacterBase* owner) override;
  // Setting none is ignored.
  void SetOwnerSkillControl(SkillControlBase* control) override;
  void InitWithOwner(CharacterBase* owner, int ownerSkillID, const SharedActionEventList& childList) override;

  // "RunAction" (after the conditions) and the list call "Action" both act.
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
    v("onFire", onFire);
    v("onHit", onHit);
    v("onCharacterHit", onCharacterHit);
    v("onNonCharacterHit", onNonCharacterHit);
    v("onDamageDealed", onDamageDealed);
  }
};

// Opens an attack on its hit box with the skill's id, its attack row and its hit-box row.
class ActionEvent_DirectAttack : public ActionEvent_AttackBase {
 public:
  Engine::Ref<HitBox> hitBox;
  int attackDataID = 0;  // a row of the attack table
  Data::HitBoxData hitBoxData;

  void Action() override;
  // The forced end: the character's attack end for the skill.
  void ForceEnd();

  template <class V>
  void VisitFields(V& v) {
    ActionEvent_AttackBase::VisitFields(v);
    v("hitBox", hitBox);
    v("attackDataID", attackDataID);
    v("hitBoxData", hitBoxData);
  }

 private:
  std::shared_ptr<const Data::HitBoxData> hitBoxRow_;
};

void RegisterAttackActionEventClasses();

}  // namespace Ravik::GamePlay
