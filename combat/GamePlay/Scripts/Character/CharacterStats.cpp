// Runtime stats of CharacterBase and their buff-driven updates.
#include <algorithm>
#include <climits>

#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimationControl.h"
#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimatorKey.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "combat/GamePlay/Scripts/Character/RuntimeDataCalculator.h"
#include "engine/nav/NavMeshAgent.h"

namespace Ravik::GamePlay {

void CharacterBase::UpdateBuffEffect(BuffSystem::BuffEntry* buffEntry) {
  if (!buffEntry) return;
  const std::string& key = buffEntry->associateFormulaEntry;
  if (key == "MoveSpeedMultiplier")
    OnMovementSpeedUpdateTick();
  else if (key == "AttackSpeed")
    OnAttackSpeedUpdateTick();
  else if (key == "ExtraHP")
    OnExtraHPUpdated(RuntimeDataCalculator::GetExtraHP(this));
}

void CharacterBase::OnMovementSpeedUpdateTick() {
  const float speed = RuntimeDataCalculator::GetModifiedMoveSpeed(this, moveSpeedMod);
  if (speed == currentMovementSpeed) return;
  currentMovementSpeed = speed;
  OnMovementSpeedChanged(speed, moveSpeedMod);
}

void CharacterBase::OnMovementSpeedChanged(float newSpeed, float scaler) {
  if (Engine::NavMeshAgent* agent = NavMeshAgent()) agent->speed = newSpeed;
  if (CharacterAnimationControl* anim = AnimControl())
    anim->Play(CharacterAnimatorKey::Animator_MovementAnimSpeed, AnimatorValue(scaler));
}

void CharacterBase::OnAttackSpeedUpdateTick() {
  float speed = attackSpeedMod;
  if (RuntimeDataCalculator::TryGetStat(this, "AttackSpeed", attackSpeedMod)) speed = attackSpeedMod;
  if (speed < 0) speed = attackSpeedMod = 0;
  if (speed == currentAttackSpeed) return;
  currentAttackSpeed = speed;
  OnAttackSpeedChanged(speed, speed);
}

void CharacterBase::OnAttackSpeedChanged(float newSpeed, float scaler) {
  if (CharacterAnimationControl* anim = AnimControl())
    anim->Play(CharacterAnimatorKey::Animator_AttackAnimSpeed, AnimatorValue(scaler));
}

float CharacterBase::StaggerThreshold() { return RuntimeDataCalculator::GetModifiedStaggerThreshold(this); }
float CharacterBase::BlowThreshold() { return RuntimeDataCalculator::GetModifiedBlowThreshold(this); }
int CharacterBase::ExtraHP() { return RuntimeDataCalculator::GetExtraHP(this); }

void CharacterBase::OnExtraHPUpdated(int newExtraHP) {
  if (!characterData) return;
  Data::CharacterDataBase& d = *characterData;
  // The maximum (base plus extra) stays inside the int range.
  const long long cap = (long long)INT_MAX - std::max(0, d.baseHP);
  const long long floor = (long long)INT_MIN - std::min(0, d.baseHP);
  newExtraHP = int(std::clamp<long long>(newExtraHP, floor, cap));
  const int previous = d.extraHP;
  if (newExtraHP == previous) return;
  d.extraHP = newExtraHP;
  if (newExtraHP < previous) {
    if (d.currentHP > d.MaxHP()) d.currentHP = d.MaxHP();
    EventDispatch_OnCharacterMaxHpUpdate(float(d.MaxHP()));
    OnHpUpdated(d.currentHP, 0);
  } else {
    EventDispatch_OnCharacterMaxHpUpdate(float(d.MaxHP()));
    const long long raise = (long long)newExtraHP - previous;
    Heal(raise > INT_MAX ? INT_MAX : int(raise));
  }
}

void CharacterBase::Heal(int hp) {
  if (!characterData || hp <= 0) return;
  Data::CharacterDataBase& d = *characterData;
  const long long healed = std::min<long long>((long long)d.currentHP + hp, d.MaxHP());
  const int delta = int(healed - d.currentHP);
  if (delta <= 0) return;
  d.currentHP = int(healed);
  OnHpUpdated(d.currentHP, delta);
}

}  // namespace Ravik::GamePlay
