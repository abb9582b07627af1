#pragma once
#include <string_view>

#include "combat/GamePlay/Scripts/Character/Control/NPCControl.h"

namespace Data {
class CharacterData;
}

namespace Engine {
class GameObject;
}

namespace Ravik::GamePlay {

class ActionEventBase;
class MiniHPBar_GamePlay;
class PostureBarMini;
class TargetIndicator;
class TargetMark;

// What the enemies need of a player control that can finish them: the preparation of a finisher
// on a posture-broken enemy that the player deflected. The full finisher control implements it.
class IFinishTargetPreparer {
 public:
  virtual ~IFinishTargetPreparer() = default;
  virtual void FinishTargetPrepare(EntityBase* target) = 0;
};

// The game's enemy controls share this base: base buffs at set-up, the four status gauges, the
// small health bar over ordinary enemies, the ground mark and the floating indicator while the
// player aims at them, and the head look-at toward their target.
class NPCControl_ProjectBase : public NPCControl {
 public:
  using Extends = Engine::Extends<NPCControl_ProjectBase, NPCControl>;
  Engine::Ref<MiniHPBar_GamePlay> hpBar;
  Engine::Ref<TargetMark> targetMark;

  // The character record as the game's row; null for another row type.
  Data::CharacterData* CharacterData() const;

  void Setup(int instanceID, std::shared_ptr<Data::CharacterDataBase> characterData, CharacterSetup* rig,
             GamePlaySystem* system) override;
  void SetupAllAccumulateStatus() override;
  void OnDie(DamageInfo* damageInfo) override;
  void OnTargeted_On(EntityParty targetFrom) override;
  void OnTargeted_Off() override;

 protected:
  // Steps of the set-up after the NPC's own: extra rig work, then the bar's making and set-up.
  virtual void OnNPCSetupDone() {}
  virtual float HPBarHeight() const = 0;
  virtual void OnHPBarCreated(MiniHPBar_GamePlay*) {}
  virtual void OnHPBarSetup(MiniHPBar_GamePlay*) {}
  // Shows the indicator; the Duelkin kinds add the posture bar and the kill icon.
  virtual void ShowTargetedExtras() {}
  virtual void HideTargetedExtras() {}
  Engine::GameObject* TargetIndicatorObject();
  // The rig extension's head look-at follows `target` (null: left alone).
  void FollowWithHead(Engine::Transform* target);

  Engine::Ref<Engine::GameObject> indicatorObject_;
};

// The ordinary enemy: posture damage from the attack row goes straight to the gauge, and while
// the posture is broken the usual hit reactions are skipped.
class NPCControl_Common : public NPCControl_ProjectBase {
 public:
  using Extends = Engine::Extends<NPCControl_Common, NPCControl_ProjectBase>;
  void ResolveDamageInfoEffect(DamageInfo* damageInfo) override;
  void OnAimTargetChanged(EntityBase* newTarget, EntityBase* oldTarget) override;

 protected:
  float HPBarHeight() const override { return 2.0f; }
};

// The blocking enemy: strong hits are blocked (no damage), parried with an effect while it holds
// "CanParry" and answered with its "Counter" skill on the third block in a row; perfect deflects
// and finisher hits play their reactions, and a deflect on a broken posture lets the full
// finisher control prepare its finisher. Its corpse goes back to the object pool.
class NPCControl_Duelkin : public NPCControl_ProjectBase {
 public:
  using Extends = Engine::Extends<NPCControl_Duelkin, NPCControl_ProjectBase>;
  static constexpr int BlockDamageThreshold = 10;

  Engine::Ref<PostureBarMini> postureBar;
  Engine::Ref<PostureBarMini> postureBarboss;
  Engine::Ref<TargetIndicator> targetIndicator;
  int blockCount = 0;

  void Setup(int instanceID, std::shared_ptr<Data::CharacterDataBase> characterData, CharacterSetup* rig,
             GamePlaySystem* system) override;
  void ResolveDamageInfoEffect(DamageInfo* damageInfo) override;
  void OnCorpseCollect() override;
  void OnAimTargetChanged(EntityBase* newTarget, EntityBase* oldTarget) override;
  void OnDieReport(EntityBase* victim, DamageInfo* damageInfo) override;
  void OnAttackEnd(int skillID) override;

  // A copy of the library's preset bound to the last skill control, placed at the skill root and
  // run; destroyed after killTime (> 0) or at once. Null when the library has no such preset.
  ActionEventBase* LoadLib(std::string_view evname, float killTime);

 protected:
  void OnNPCSetupDone() override;
  float HPBarHeight() const override { return 1.7f; }
  void OnHPBarCreated(MiniHPBar_GamePlay* bar) override;
  void OnHPBarSetup(MiniHPBar_GamePlay* bar) override;
  void ShowTargetedExtras() override;
  void HideTargetedExtras() override;
  // Block, parry and counter; true when the hit is fully handled (the counter).
  bool TryBlock(DamageInfo* damageInfo);
  void PlaceAtParryPosition(ActionEventBase* ev) const;

 private:
  int counterSkillID_ = -1;  // the counter that turned the AI off, until its attack ends
};

// The blocking enemy that cannot be finished: hits get the usual handling only.
class NPCControl_DuelkinCannotFinish : public NPCControl_Duelkin {
 public:
  using Extends = Engine::Extends<NPCControl_DuelkinCannotFinish, NPCControl_Duelkin>;
  void ResolveDamageInfoEffect(DamageInfo* damageInfo) override { CharacterBase::ResolveDamageInfoEffect(damageInfo); }
};

// Registers the three enemy controls and the supporter control.
void RegisterProjectEnemyAndSupporterClasses();

}  // namespace Ravik::GamePlay
