/*
 * Works out the damage and posture of one hit. Calculation carries a single float through the base
 * formula, hit box, critical, element, random spread, the victim's defence and the final
 * multiplier, then stores the rounded result in the DamageInfo it was given. Buff modifiers are
 * looked up by key in a character's formula entries, with a fallback where there is no entry. The
 * critical multiplier found on the way also goes to CalculatePostureDamage, which writes straight
 * to the victim.
 */
#include "Programme/GamePlay/Scripts/GamePlaySystem/BattleSystem_Project.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "Programme/Data/AttackDataEx.h"
#include "Programme/Data/CharacterData.h"
#include "Programme/Data/IProjectAttackData.h"
#include "Programme/GamePlay/Scripts/Character/GamePlayExtension_Project.h"
#include "combat/GamePlay/Data/AttackData.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/BuffFormulaParser.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/HitBox/HitBox.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/math/Random.h"

namespace Ravik::GamePlay {

using RavikCommon::EditorDebug;
using Element = Game::GameEnum::ElementType;

namespace {

// Leaves out untouched when it returns false, so a caller can tell a missing entry from one whose
// value is 0. A null character or one without buffs counts as missing.
bool Entry(const CharacterBase* c, std::string_view key, float& out) {
  BuffSystem::BuffControlBase* buffs = c ? c->BuffControl() : nullptr;
  std::shared_ptr<BuffSystem::FormulaEntry> entry;
  if (!buffs || !buffs->TryGetFormulaEntry(key, entry) || !entry) return false;
  out = entry->GetValue();
  return true;
}

float EntryOr(const CharacterBase* c, std::string_view key, float fallback) {
  float v = 0;
  return Entry(c, key, v) ? v : fallback;
}

// D / 200 + 1, floored so that a very negative DEF cannot divide by zero or flip the sign.
float DefenceDivisor(float def) { return std::max(def / 200.0f + 1.0f, BattleSystem_Project::MinDefenceDivisor); }

std::string NameOf(const CharacterBase* c) { return c && c->gameObject() ? c->gameObject()->name() : std::string(); }

}  // namespace

const BattleSystem_Project::ElementTable& BattleSystem_Project::ElementDamageMap() {
  static const ElementTable table = [] {
    ElementTable t;
    const std::pair<Element, Element> advantage[] = {{Element::Fire, Element::Wind},   {Element::Water, Element::Fire},
                                                     {Element::Wind, Element::Earth},  {Element::Earth, Element::Water},
                                                     {Element::Light, Element::Chaos}, {Element::Chaos, Element::Light}};
    for (const auto& [attack, weak] : advantage) {
      auto& row = t[attack];
      // Each row gets a zero for elements 0 to 6 before its one 0.5 is set, so Fire against Water
      // is found as 0 and earns no advantage.
      for (int e = 0; e <= 6; ++e) row[static_cast<Element>(e)] = 0.0f;
      row[weak] = 0.5f;
    }
    return t;
  }();
  return table;
}

Element BattleSystem_Project::AttackElement(const Data::AttackData* attackData) {
  return GamePlayExtension_Project::ElementType(attackData);
}

DamageInfo* BattleSystem_Project::Calculation(DamageInfo* damageInfo, CharacterBase* attacker, CharacterBase* victim,
                                              const Data::AttackData* attackData, HitBox* sControl, HurtBox*) {
  if (!damageInfo) return damageInfo;
  if (!attackData) {
    EditorDebug::LogWarning("Formula Error!");
    damageInfo->damage = damageInfo->predictDamage = 0;
    return damageInfo;
  }
  const Data::CharacterDataBase* attackerData = attacker ? attacker->characterData.get() : nullptr;

  // Base.
  float damage = 0;
  BuffSystem::BuffControlBase* attackerBuffs = attacker ? attacker->BuffControl() : nullptr;
  // A failed parse only logs. The steps below still run, and with a victim the floor of 1 still
  // applies.
  if (!BuffSystem::BuffFormulaParser::Parse(attackerBuffs ? &attackerBuffs->formulaEntryDict : nullptr,
                                            attackData->damageFormula, damage))
    EditorDebug::LogWarning("Formula Error!");
  if (sControl) damage *= sControl->GetHitBoxDamageMultiplier(victim);

  // Critical.
  float chance = attackData->criticalChance >= 0 ? attackData->criticalChance
                                                 : (attackerData ? attackerData->criticalChance : 0.0f);
  chance += EntryOr(attacker, "CriticalChance", 0.0f);
  float finalCritical = 1.0f;
  if (Engine::Random::value() <= chance) {
    // A negative value on the attack means "use the attacker's own"; 0 counts as set. The buff
    // fallback is 1, so 0.5 with no entry gives a multiplier of 1.5.
    float m = attackData->criticalDamage >= 0 ? attackData->criticalDamage
                                              : (attackerData ? attackerData->criticalDamage : 0.0f);
    m += EntryOr(attacker, "CriticalDamage", 1.0f);
    // A multiplier below 1 is dropped, so a critical cannot weaken a hit. Exactly 1 changes
    // nothing and is not flagged as critical.
    if (m >= 1.0f) finalCritical = m;
    if (m > 1.0f) {
      damageInfo->isCriticalHit = true;
      damageInfo->criticalMultipier = m;
      damage *= m;
    }
  }

  // Element.
  auto* victimData = victim ? dynamic_cast<const Data::CharacterData*>(victim->characterData.get()) : nullptr;
  if (victimData) {
    const Element e = AttackElement(attackData);
    if (e != Element::NONE) {
      // Applies to every attack that has an element, with or without an advantage over the victim.
      damage *= EntryOr(attacker, "ElementDamageMultiplier", 1.0f);
      const ElementTable& table = ElementDamageMap();
      const auto row = table.find(e);
      if (row != table.end()) {
        const auto column = row->second.find(victimData->elementType);
        if (column != row->second.end() && column->second > 0) {
          // The advantage buff counts only on top of a positive table value: 0.5 plus a buff of
          // 0.2 multiplies the damage by 1.7.
          const float a = column->second + EntryOr(attacker, "ElementAdvantageDamageMultiplier", 0.0f);
          damage *= 1.0f + a;
        }
      }
    }
  }

  // Amplitude.
  if (attackData->damageAmplitude > 0) {
    // The amplitude is the full width of the spread: 0.2 gives a factor between 0.9 and 1.1.
    const float half = attackData->damageAmplitude / 2.0f;
    damage *= 1.0f + Engine::Random::Range(-half, half);
  }

  // Victim.
  if (victim) {
    const float ratio = EntryOr(victim, "DefenceRatioPlusMinus", 0.0f) +
                        (victim->characterData ? victim->characterData->defenceRatio : 0.0f);
    // A negative ratio is ignored rather than raising the damage, and one above 1 is capped so the
    // factor stops at 0.
    if (ratio >= 0) damage *= 1.0f - std::min(ratio, 1.0f);
    // With DEF 200 the divisor is 2, so 100 becomes 50. The floor of 1 comes before the victim's
    // multiplier, so a multiplier of 0 can still bring the hit down to 0.
    damage = std::max(damage / DefenceDivisor(EntryOr(victim, "DEF", 0.0f)), 1.0f);
    damage *= std::max(EntryOr(victim, "VictimDamageMultiplier", 1.0f), 0.0f);

    // Posture.
    if (victim->interruptDict.find("PostureBreak") == victim->interruptDict.end()) {
      // Reached only while the victim has no "PostureBreak" interrupt; during one, hits add no
      // posture.
      float posture = 0;
      if (const auto* project = dynamic_cast<const Data::IProjectAttackData*>(attackData)) {
        posture = project->PostureDamage();
      } else {
        const int skill = damageInfo->attackInfo ? damageInfo->attackInfo->skillID : -1;
        EditorDebug::LogWarning("[BattleSystem_Project] Calculation: AttackData does not implement IProjectAttackData. "
                                "Attacker=" + NameOf(attacker) + " Victim=" + NameOf(victim) +
                                " Skill=" + (damageInfo->attackInfo ? std::to_string(skill) : std::string()));
      }
      CalculatePostureDamage(posture, attacker, victim, finalCritical);
    }
  }

  // Final.
  damage *= EntryOr(attacker, "FinalDamageMultiplier", 1.0f);
  int rounded = 0;
  if (!RoundUpDamage(damage, rounded))
    Engine::Log::Warning("[BattleSystem_Project] damage of " + NameOf(attacker) + " is not a finite number; taken as 0");
  damageInfo->damage = damageInfo->predictDamage = rounded;
  return damageInfo;
}

void BattleSystem_Project::CalculatePostureDamage(float postureDamage, CharacterBase* attacker, CharacterBase* victim,
                                                  float finalCriticalDamageMultiplier) {
  if (!victim) return;
  const long long attackerLv = attacker && attacker->characterData ? attacker->characterData->lv : 0;
  const long long victimLv = victim->characterData ? victim->characterData->lv : 0;
  // The difference is taken in 64 bits so that extreme levels cannot overflow. Ten levels above
  // the victim doubles the posture and ten below halves it. At 30 the linear rule reaches a factor
  // of 4, which the branches beyond 30 keep as the limit.
  const long long d = attackerLv - victimLv;
  float p = postureDamage;
  if (d < -30)
    p /= 4.0f;
  else if (d > 30)
    p *= 4.0f;
  else if (d >= 0)
    p *= 1.0f + 0.1f * static_cast<float>(d);
  else
    p /= 1.0f - 0.1f * static_cast<float>(d);
  p /= DefenceDivisor(EntryOr(victim, "DEF", 0.0f));
  p *= finalCriticalDamageMultiplier;
  float m = 0;
  if (Entry(attacker, "PostureDamageBuffMultiplier", m)) p *= m;
  // The victim's entry divides, so a larger value means less posture taken. An entry of 0 gives a
  // non-finite result, which the check below turns into 0.
  if (Entry(victim, "PostureVictimBuffMultiplier", m)) p /= m;
  if (!std::isfinite(p)) {
    Engine::Log::Warning("[BattleSystem_Project] posture damage on " + NameOf(victim) + " is not a finite number; taken as 0");
    p = 0;
  }
  victim->IncreaseAccumulateStatus("Posture", p);
}

}  // namespace Ravik::GamePlay
