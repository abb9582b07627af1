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
#include "combat/GamePlay/Scripts/Core/DamageInfo.h"
#include "combat/GamePlay/Scripts/Core/GamePlayEventHandlerBase.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "engine/nav/NavMeshAgent.h"

namespace Ravik::GamePlay {

// Routes a changed buff to the stat its formula entry feeds; other entries need no update here.
// The two speed handlers fetch their own values, while extra HP is calculated first and passed in.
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
  // An unchanged speed stops here, so the agent and the animator are written only on a real
  // change.
  if (speed == currentMovementSpeed) return;
  currentMovementSpeed = speed;
  OnMovementSpeedChanged(speed, moveSpeedMod);
}

// The two arguments have different targets: the agent takes the final speed, while the animator
// takes the multiplier that scales the movement clips.
void CharacterBase::OnMovementSpeedChanged(float newSpeed, float scaler) {
  if (Engine::NavMeshAgent* agent = NavMeshAgent()) agent->speed = newSpeed;
  if (CharacterAnimationControl* anim = AnimControl())
    anim->Play(CharacterAnimatorKey::Animator_MovementAnimSpeed, AnimatorValue(scaler));
}

void CharacterBase::OnAttackSpeedUpdateTick() {
  // The previous modifier is the fallback when the stat cannot be read.
  float speed = attackSpeedMod;
  if (RuntimeDataCalculator::TryGetStat(this, "AttackSpeed", attackSpeedMod)) speed = attackSpeedMod;
  // A negative result is set to zero in the stored modifier too, so -0.2 is kept and played as 0.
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
  // A negative base lifts the lower limit in the same way: with a base of -5 the extra stops at
  // INT_MIN + 5, and the sum cannot underflow.
  const long long floor = (long long)INT_MIN - std::min(0, d.baseHP);
  newExtraHP = int(std::clamp<long long>(newExtraHP, floor, cap));
  const int previous = d.extraHP;
  if (newExtraHP == previous) return;
  // Stored before anything below runs, because MaxHP() and the limit inside Heal depend on it.
  d.extraHP = newExtraHP;
  // A smaller bonus only trims HP above the new maximum, while a larger one also heals by the
  // difference. With a base of 1000, going from 200 to 50 cuts 1150 HP to 1050; going from 50 to
  // 200 raises 900 HP to 1050. In both cases the new maximum is announced before the HP.
  if (newExtraHP < previous) {
    if (d.currentHP > d.MaxHP()) d.currentHP = d.MaxHP();
    EventDispatch_OnCharacterMaxHpUpdate(float(d.MaxHP()));
    OnHpUpdated(d.currentHP, 0);
  } else {
    EventDispatch_OnCharacterMaxHpUpdate(float(d.MaxHP()));
    // The difference is taken in 64 bits because a step from a very negative to a very positive
    // bonus does not fit an int.
    const long long raise = (long long)newExtraHP - previous;
    Heal(raise > INT_MAX ? INT_MAX : int(raise));
  }
}

void CharacterBase::Heal(int hp) {
  if (!characterData) return;
  Data::CharacterDataBase& d = *characterData;
  const int old = d.currentHP;
  // Summed in 64 bits; HP stays in 0..MaxHP.
  const long long healed = std::max<long long>(0, std::min<long long>((long long)old + hp, d.MaxHP()));
  d.currentHP = int(healed);
  // Listeners get the HP really gained, not the amount asked for: healing 300 at 900 of 1000
  // reports 100. At full HP the gain is 0 and nothing is reported.
  const int delta = int(healed - old);
  if (delta <= 0) return;
  OnHpUpdated(d.currentHP, delta);
  GamePlaySystem* system = gpSystem.get();
  if (GamePlayEventHandlerBase* handler = system ? system->eventHandler() : nullptr) {
    // The record lives on the stack, so the pointer given to the handler is valid only during the
    // call.
    HealInfo info;
    info.victimBase = this;
    info.fromHP = old;
    info.healedHP = delta;
    info.finalHP = d.currentHP;
    handler->ResolveHealInfo(&info);
  }
}

}  // namespace Ravik::GamePlay
