/*
 * Turns hits into damage numbers and passes them to the hit box, the hurt box, the victim and the
 * report. ResolveBattle is the full path: one shared record goes to both buff controls, triggers
 * run around Calculation, and the boxes then receive the result. Scene objects use Calculation
 * without triggers or immunity, while the simple variants skip it and give the victim a ready
 * number. Reports need gpSystem, so before Setup has supplied one, hits still resolve but are not
 * reported.
 */
#include "combat/GamePlay/Scripts/Core/BattleSystem.h"

#include <climits>
#include <cmath>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/Scripts/FormulaParser.h"
#include "combat/GamePlay/Data/AttackData.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/BuffFormulaParser.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/TriggerEventKey.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/HitBox/HitBox.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "engine/core/Log.h"

namespace Ravik::GamePlay {

using RavikCommon::EditorDebug;
using Trigger = BuffSystem::TriggerEventKey;

bool BattleSystem::RoundUpDamage(double value, int& out) {
  out = 0;
  if (!std::isfinite(value)) return false;
  const double up = std::ceil(value);
  // Saturation comes before the cast because converting an out-of-range double to int is
  // undefined. 12.1 gives 13, -2.5 gives -2 and 3e9 gives INT_MAX.
  out = up >= double(INT_MAX) ? INT_MAX : up <= double(INT_MIN) ? INT_MIN : int(up);
  return true;
}

int BattleSystem::ImmunityLevelOf(float value) {
  if (!std::isfinite(value)) return 0;
  // Truncation means a level counts only once fully reached: 2.9 is level 2 and 0.9 is level 0,
  // which is no immunity.
  const double t = std::trunc(double(value));
  return t >= double(INT_MAX) ? INT_MAX : t <= double(INT_MIN) ? INT_MIN : int(t);
}

std::shared_ptr<DamageInfo> BattleSystem::FreshRecord() {
  for (std::shared_ptr<DamageInfo>& r : recordPool_) {
    // A count of 1 means that only the pool still holds the record. Clearing one with a higher
    // count would change a result under whoever kept it.
    if (r.use_count() == 1) {
      *r = DamageInfo();
      return r;
    }
  }
  auto r = std::make_shared<DamageInfo>();
  // Once the pool is full, further records stay outside it and are freed with their last holder.
  if (recordPool_.size() < kRecordPoolSize) recordPool_.push_back(r);
  return r;
}

std::shared_ptr<DamageInfo> BattleSystem::ResolveBattle(CharacterBase* attacker, CharacterBase* victim,
                                                        const AttackInfoPtr& attackInfo, HitBox* sControl,
                                                        HurtBox* mControl) {
  if (!attackInfo || !victim) return nullptr;
  // A victim with isFallDown set ends the hit here: no record, no trigger, no report, and callers
  // get null.
  if (victim->runtimeState && victim->runtimeState->isFallDown) return nullptr;

  std::shared_ptr<DamageInfo> record = FreshRecord();
  DamageInfo* info = record.get();
  info->attacker = attacker;
  info->victimBase = victim;
  info->attackInfo = attackInfo;
  info->hitBox = sControl;
  info->hurtBox = mControl;
  info->isSilentAttack = sControl && sControl->isSilentAttack;

  // Triggers run buff code in the middle of this method, so the later attacker trigger and both
  // resets go through these handles and test them first.
  const Engine::Ref<CharacterBase> attackerRef(attacker), victimRef(victim);
  BuffSystem::BuffControlBase* attackerBuffs = attacker ? attacker->BuffControl() : nullptr;
  BuffSystem::BuffControlBase* victimBuffs = victim->BuffControl();
  const Engine::Ref<BuffSystem::BuffControlBase> attackerBuffRef(attackerBuffs), victimBuffRef(victimBuffs);
  const Data::AttackData* attackData = attackInfo->attackData.get();

  if (attackerBuffs && victimBuffs) {
    // Both controls get the record before the first trigger, so buffs that react to it can already
    // read this hit.
    attackerBuffs->SetBattleRuntimeData(record);
    victimBuffs->SetBattleRuntimeData(record);
    int level = 0;
    std::shared_ptr<BuffSystem::FormulaEntry> entry;
    if (victimBuffs->TryGetFormulaEntry("ImmunityLevel", entry) && entry) level = ImmunityLevelOf(entry->GetValue());
    const int breakLevel = attackData ? attackData->breakImmunityLevel : 0;
    // A hit must match the victim's level to get through. Level 3 stops a break level of 2 and
    // raises OnImmune_Lv1 + 2; a break level of 3 passes. Levels above 5 still stop the hit but
    // raise no trigger.
    if (level >= 1 && breakLevel < level) {
      info->immunityLevel = level;
      if (level <= 5) victimBuffs->InvokeBuffTrigger(Trigger::OnImmune_Lv1 + level - 1);
      Calculation(info, attacker, victim, attackData, sControl, mControl);
      // Must follow Calculation, which writes both damage fields. Clearing only this one leaves
      // predictDamage with what the hit would have dealt.
      info->damage = 0;
    } else {
      attackerBuffs->InvokeBuffTrigger(Trigger::OnPreAttackHit);
      Calculation(info, attacker, victim, attackData, sControl, mControl);
      if (attackerBuffRef) attackerBuffRef->InvokeBuffTrigger(Trigger::OnAttackHit);
    }
  } else {
    float value = 0;
    // With a buff control missing on either side, the formula is parsed without stat entries, and
    // Calculation, including an override of it, is not called.
    const bool parsed = attackData && RavikCommon::FormulaParser::Parse(attackData->damageFormula, value);
    int damage = 0;
    if (!parsed || !RoundUpDamage(value, damage)) {
      EditorDebug::LogWarning("Formula Error!");
      damage = 0;
    }
    info->damage = damage;
  }

  // Damage is final from here on: the attack trigger has already run, so buffs could still alter
  // the record before the boxes read it.
  if (sControl) sControl->ResolveAttackDamageDealed(mControl, info);
  if (mControl) mControl->ResolveDamageInfo(info);

  // Without both buff controls no trigger was raised, and none ends.
  if (attackerBuffs && victimBuffs && attackerBuffRef) attackerBuffRef->InvokeBuffTrigger(Trigger::OnAttackEnd);
  // Lets go of the record on both sides; a control that kept it would hold its use count up and
  // keep FreshRecord from reusing it.
  if (attackerBuffRef) attackerBuffRef->ResetBattleRuntimeData();
  if (victimBuffRef) victimBuffRef->ResetBattleRuntimeData();

  if (!info->isSilentAttack && gpSystem) gpSystem->ResolveDamageInfoReport(info);
  return record;
}

void BattleSystem::ResolveBattle_SceneObject(CharacterBase* attacker, EntityBase* victimBase,
                                             const AttackInfoPtr& attackInfo, HitBox* sControl, HurtBox* mControl) {
  if (!attackInfo) return;
  DamageInfo info;
  info.attacker = attacker;
  info.victimBase = victimBase;
  info.attackInfo = attackInfo;
  info.hitBox = sControl;
  info.hurtBox = mControl;
  info.isSilentAttack = sControl && sControl->isSilentAttack;
  // The victim is passed as null even when victimBase is a character, so an override of
  // Calculation must cope with that. The record lives on the stack, and pointers to it are valid
  // only during these calls.
  Calculation(&info, attacker, nullptr, attackInfo->attackData.get(), sControl, mControl);
  if (sControl) sControl->ResolveAttackDamageDealed(mControl, &info);
  if (mControl) mControl->ResolveDamageInfo(&info);
}

void BattleSystem::SimpleResolve(CharacterBase* attacker, CharacterBase* victim, int damage, bool isSilent,
                                 bool isWeak) {
  if (!victim) return;
  DamageInfo info;
  info.attacker = attacker;
  info.victimBase = victim;
  info.damage = damage;
  info.isWeakEvent = isWeak;
  // The dummy attack data gives listeners an AttackData to read although no attack formula exists.
  // The damage is used as given, with no rounding, immunity or buff trigger.
  info.SetAttackData(Data::AttackData::CreateDummy(damage));
  victim->OnDamaged(&info);
  if (!isSilent && gpSystem) gpSystem->ResolveDamageInfoReport(&info);
}

void BattleSystem::SimpleResolveBattle(CharacterBase* attacker, CharacterBase* victim, int damage,
                                       bool isSlientAttack) {
  SimpleResolve(attacker, victim, damage, isSlientAttack, false);
}

void BattleSystem::SimpleResolveBattle_WeakEvent(CharacterBase* attacker, CharacterBase* victim, int damage) {
  SimpleResolve(attacker, victim, damage, false, true);
}

DamageInfo* BattleSystem::Calculation(DamageInfo* damageInfo, CharacterBase* attacker, CharacterBase*,
                                      const Data::AttackData* attackData, HitBox*, HurtBox*) {
  if (!damageInfo) return damageInfo;
  float value = 0;
  BuffSystem::BuffControlBase* buffs = attacker ? attacker->BuffControl() : nullptr;
  // Without an attacker or its buff control the formula gets a null dictionary. Missing attack
  // data, a parse failure or a non-finite result all end in the warning and 0 damage.
  bool ok = attackData && BuffSystem::BuffFormulaParser::Parse(buffs ? &buffs->formulaEntryDict : nullptr,
                                                                 attackData->damageFormula, value);
  int damage = 0;
  if (ok) ok = RoundUpDamage(value, damage);
  if (ok) {
    // Checked first so that the text is not built on every hit when diagnostics are off.
    if (Engine::Log::DiagnosticsEnabled())
      EditorDebug::Log("Formula Damage: " + RavikCommon::FormulaParser::NumberToText(value));
  } else {
    EditorDebug::LogWarning("Formula Error!");
    damage = 0;
  }
  damageInfo->damage = damageInfo->predictDamage = damage;
  return damageInfo;
}

}  // namespace Ravik::GamePlay
