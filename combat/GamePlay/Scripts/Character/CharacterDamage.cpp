// Damage, hit reactions, death and revival of CharacterBase.
#include <algorithm>
#include <climits>
#include <cmath>

#include "GeneralModule/Scripts/CoroutineReceiver.h"
#include "combat/GamePlay/Data/AttackData.h"
#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimationControl.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/TriggerEventKey.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "combat/GamePlay/Scripts/Core/DamageInfo.h"
#include "combat/GamePlay/Scripts/Core/GAEvents.h"
#include "combat/GamePlay/Scripts/Core/GamePlayCommon.h"
#include "combat/GamePlay/Scripts/Entity/FriendOrFoe.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace Ravik::GamePlay {

using Trigger = BuffSystem::TriggerEventKey;

// Runs one hit in a fixed order: hurt trigger, hit reactions, HP loss, then death. An immune hit
// stops before these steps, though the tutorial event has already gone out.
void CharacterBase::OnDamaged(DamageInfo* damageInfo) {
  if (!damageInfo || !characterData) return;
  if (entityParty == EntityParty::Enemy && TutorialStateSource::IsInTutorialBattle())
    SendOnceOnDevice("GA_FirstHurtEnemy", "FirstEnemy_Hurt");

  // Triggers and callbacks run other code, so self is tested again after them before members are
  // touched.
  const Engine::Ref<CharacterBase> self(this);
  // Read before the hurt trigger and the HP loss, so a hit on a corpse cannot count as a second
  // kill.
  const bool wasDead = characterData->IsDead();
  if (damageInfo->IsImmunitated()) return;
  // Damage is never negative here: a negative value would raise HP past the maximum.
  const int damage = std::max(0, damageInfo->damage);

  // A hit of 0 skips this trigger but still goes on to blow, knock back and stagger.
  if (damage > 0)
    if (BuffSystem::BuffControlBase* buffs = BuffControl()) buffs->InvokeBuffTrigger(Trigger::OnHurt);
  if (!self) return;

  ResolveDamageInfoEffect(damageInfo);
  if (!self || !characterData) return;

  Data::CharacterDataBase& d = *characterData;
  // HP stops at 0 but the update gets the full damage: 30 HP hit for 50 leaves 0 and reports -50.
  d.currentHP = std::max(0, d.currentHP - damage);
  OnHpUpdated(d.currentHP, -damage);
  if (!self) return;

  // One death per life: the kill line and the kill and death triggers come with the killing
  // hit only.
  if (characterData->IsDead() && !wasDead) {
    CharacterBase* attacker = damageInfo->attacker.get();
    Engine::Log::Info(name() + " is killed by " + (attacker ? attacker->name() : std::string("<null>")));
    if (attacker)
      if (BuffSystem::BuffControlBase* buffs = attacker->BuffControl()) buffs->InvokeBuffTrigger(Trigger::OnKill);
    if (!self) return;
    // Both triggers run before OnDie, which is what sets isDied and adds the Die interrupt.
    if (BuffSystem::BuffControlBase* buffs = BuffControl()) buffs->InvokeBuffTrigger(Trigger::OnDeath);
    if (!self) return;
    OnDie(damageInfo);
    if (!self) return;
  }

  if (damage >= 2 && rig) rig->OnDamageCallback.Invoke();
}

// Turns the attack's data into reactions. A blow ends the method, so it excludes the other two;
// knock back and stagger can both come from one hit.
void CharacterBase::ResolveDamageInfoEffect(DamageInfo* damageInfo) {
  const Data::AttackData* attack = damageInfo ? damageInfo->AttackData() : nullptr;
  if (!attack) return;

  CharacterBase* attacker = damageInfo->attacker.get();
  CharacterBase* victim = damageInfo->victim();
  const bool hasGap = attacker && victim;
  // The 1 taken off keeps a pull from dragging the victim onto the attacker: 4 apart gives a gap
  // of 3.
  const float gap =
      hasGap ? Engine::Vector3::Distance(attacker->transform()->position(), victim->transform()->position()) - 1 : 0;

  if (attack->blowStrength > 0 && attack->blowStrength > BlowThreshold()) {
    const Engine::Vector3 direction = GamePlayCommon::GetForceVector(damageInfo);
    float distance = attack->blowDistance;
    if (distance < 0 && hasGap && distance < -gap) distance = -gap;
    const float rate = BlowAffectRate();
    AddInterrupt("BlowOff", {distance * rate, attack->blowTime * rate, direction});
    return;
  }

  if (attack->knockBack != 0 && attack->knockBackTime > 0) {
    float kb = 0;
    if (attack->knockBack > 0) {
      // Resistance shortens the push: 5 against 2 leaves 3, and over 0.5 s that is a force of 6
      // per second.
      kb = attack->knockBack - KnockBackResist();
    } else {
      kb = attack->knockBack + KnockBackResist();
      // With a gap of 3, a pull of -4 is cut to -3.
      if (hasGap && kb < -gap) kb = -gap;
    }
    if (kb != 0)
      ApplyExtraForce(GamePlayCommon::GetForceVector(damageInfo), kb / attack->knockBackTime, attack->knockBackTime,
                      Engine::Ease::Linear);
  }

  if (attack->staggerStrength > 0 && attack->staggerStrength > StaggerThreshold()) {
    // Both go before the add, so the new stagger does not run beside a blow or an earlier stagger.
    RemoveInterrupt("BlowOff");
    RemoveInterrupt("Stagger");
    // The parameter list is reused between staggers (taken aside while the add runs).
    ObjectParams params;
    // Swapping leaves the member empty, so a stagger started inside AddInterrupt cannot overwrite
    // these parameters.
    params.swap(staggerParamsScratch_);
    params.assign(1, attack->staggerTime);
    AddInterrupt("Stagger", params);
    params.clear();
    // A nested call may have stored its own buffer by now; the larger of the two is kept.
    if (staggerParamsScratch_.capacity() < params.capacity()) staggerParamsScratch_.swap(params);
  }
}

void CharacterBase::OnDie(DamageInfo*) {
  const Engine::Ref<CharacterBase> self(this);
  // Set first, so the die callbacks already see the character as dead.
  runtimeState->isDied = true;
  if (rig) rig->OnDieCallback.Invoke();
  if (!self) return;
  DisableAllHurtBox(-1);
  AddInterrupt("Die");
  if (!self) return;
  EventDispatch_OnCharacterDie();
}

void CharacterBase::Revive() {
  const Engine::Ref<CharacterBase> self(this);
  runtimeState->isDied = false;
  // A revived character's next corpse waits its full time again.
  dieTimeCount = 0;
  RemoveAllInterrupt();
  if (characterData) {
    // HP starts from zero so that the heal covers the whole of MaxHP.
    characterData->currentHP = 0;
    Heal(characterData->MaxHP());
  }
  if (!self) return;
  if (rig) rig->OnReviveCallback.Invoke();
  if (!self) return;
  // Hurt boxes are not enabled here but in a deferred callback, which checks again because the
  // character may be gone or dead by then.
  RavikCommon::CoroutineReceiver::Register(
      [self] {
        if (self && !self->IsDead()) self->EnableAllHurtBox();
      },
      3.0f, false);
  if (CharacterAnimationControl* anim = AnimControl())
    if (Engine::Animator* animator = anim->animator.get()) {
      animator->Rebind();
      animator->Update(0);
    }
}

// Keeps one list per friendly fire setting and refills it only when entityParty differs from the
// party it was built for. The returned reference shows the new list after a refill.
const std::vector<EntityParty>& CharacterBase::TargetIFFCached(bool withFriendlyFire) {
  const int slot = withFriendlyFire ? 1 : 0;
  if (targetIFFCacheParty_[slot] != int(entityParty)) {
    targetIFFCache_[slot] = GetTargetIFF(withFriendlyFire);
    targetIFFCacheParty_[slot] = int(entityParty);
  }
  return targetIFFCache_[slot];
}

bool CharacterBase::IsTargetParty(EntityParty party, bool withFriendlyFire) {
  const std::vector<EntityParty>& parties = TargetIFFCached(withFriendlyFire);
  return std::find(parties.begin(), parties.end(), party) != parties.end();
}

}  // namespace Ravik::GamePlay
