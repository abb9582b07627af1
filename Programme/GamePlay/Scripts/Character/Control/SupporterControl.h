#pragma once
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"

namespace Ravik::GamePlay {

// A character outside the team, called in for one skill: it appears beside the player with the
// effect "SupporterInOutFX", casts the skill on the next frame (its skills ignore cooldown and
// MP) and leaves the same way when the skill's attack ends. Nothing can hit it; it has no input
// and no AI, and its hits reach no skill control of its own.
class SupporterControl : public CharacterBase {
 public:
  using Extends = Engine::Extends<SupporterControl, CharacterBase>;
  static constexpr const char* InOutFXKey = "SupporterInOutFX";
  static constexpr float HideDelay = 0.3f;

  void Setup(int instanceID, std::shared_ptr<Data::CharacterDataBase> characterData, CharacterSetup* rig,
             GamePlaySystem* system) override;
  int GetOwnerID() override { return instanceID; }
  void OnAttack(HitBox*) override {}
  void OnAttackHit(HitBox*, HurtBox*) override {}
  void OnAttackHitNonCharacter(HitBox*, HurtBox*) override {}
  void OnAttackDamageDealed(HitBox*, HurtBox*, DamageInfo*) override {}
  void OnAttackTargetExit(HitBox*, HurtBox*) override {}
  void OnAttackUpdate(HitBox*, float) override {}
  // The skill of that id (the last one for 0 or below) ends unless it is a SkillControl that is
  // already off, and then the supporter leaves; it stops attacking in every case.
  void OnAttackEnd(int skillID) override;

  // One unit ahead of and one to the right of `master`, facing its way, shown with the effect;
  // the skill starts on the next frame, ending any running one.
  void PlaySupporterSkill(CharacterBase* master, int skillID);
  // The effect, then hidden 0.3 s of game time later.
  void OnSupportEnd();

 private:
  void PlayInOutFX();
  int playCount_ = 0;  // calls so far: a hide due from an earlier call is dropped
};

}  // namespace Ravik::GamePlay
