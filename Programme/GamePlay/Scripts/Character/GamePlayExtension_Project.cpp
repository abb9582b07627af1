/*
 * Turns a hit into a strength number and an element for presentation. The three strength getters
 * share one routine and differ only in the part they ask for; it tries the attack row's override,
 * then the formula for the controlled character, then the one for other victims. The element
 * lookup is separate and reads only the attack row. Nothing is kept between calls, and a null hit
 * or row gives 0 or NONE.
 */
#include "Programme/GamePlay/Scripts/Character/GamePlayExtension_Project.h"

#include <typeinfo>

#include "Programme/Data/AttackDataEx.h"
#include "Programme/Data/CharacterData.h"
#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Core/DamageInfo.h"

namespace Ravik::GamePlay {

namespace {
enum class Part { Both, Stagger, Blow };

float Strength(const DamageInfo* info, Part part) {
  const Data::AttackData* a = info ? info->AttackData() : nullptr;
  if (!a) return 0;
  // The type must match exactly, so a class derived from AttackDataEx goes on to the formulas. An
  // override of 0 counts, and it is returned unchanged whichever part was asked for.
  if (typeid(*a) == typeid(Data::AttackDataEx)) {
    const float over = static_cast<const Data::AttackDataEx*>(a)->meatsuckerStrengthOverride;
    if (over >= 0) return over;
  }
  CharacterBase* victim = info->victim();
  if (victim && victim->IsMe()) {
    // Blow 5 with stagger 3 gives 2 + 1 + 0.001 = 3.001 for Both. A new Part without a case here
    // would drop through to the formula for other victims.
    switch (part) {
      case Part::Both: return a->blowStrength / 2.5f + a->staggerStrength / 3.0f + 0.001f;
      case Part::Stagger: return a->staggerStrength / 3.0f + 0.001f;
      case Part::Blow: return a->blowStrength / 2.5f + 0.001f;
    }
  }
  // The damage's share of the base HP; none without a victim row or a positive base HP, so a
  // hit-driven effect never becomes endless.
  const Data::CharacterDataBase* data = victim ? victim->characterData.get() : nullptr;
  const float h = data && data->baseHP > 0 ? float(double(info->damage) / double(data->baseHP) / 300.0) : 0.0f;
  float result = h;
  // With blow 10, stagger 20, damage 300 and base HP 1000, Both gives 0.3 / 300 + 30 / 10 = 3.001,
  // or 9.003 on a boss.
  switch (part) {
    case Part::Both: result += (a->blowStrength + a->staggerStrength) / 10.0f; break;
    case Part::Stagger: result += a->staggerStrength / 10.0f; break;
    case Part::Blow: result += a->blowStrength / 10.0f; break;
  }
  if (data && data->isBoss) result *= 3;
  return result;
}
}  // namespace

float GamePlayExtension_Project::GetStrength(const DamageInfo* damageInfo) { return Strength(damageInfo, Part::Both); }
float GamePlayExtension_Project::GetStrengthStagger(const DamageInfo* damageInfo) {
  return Strength(damageInfo, Part::Stagger);
}
float GamePlayExtension_Project::GetStrengthBlow(const DamageInfo* damageInfo) { return Strength(damageInfo, Part::Blow); }

Game::GameEnum::ElementType GamePlayExtension_Project::ElementType(const Data::AttackData* attackData) {
  using Element = Game::GameEnum::ElementType;
  if (!attackData) return Element::NONE;
  // Tag order decides between two elements; a tag that reads as NONE does not end the search.
  for (const std::string& tag : attackData->tagList) {
    const Element e = Data::CharacterData::ElementOfText(tag);
    if (e != Element::NONE) return e;
  }
  if (const auto* ex = dynamic_cast<const Data::AttackDataEx*>(attackData))
    if (!ex->element.element.empty()) return Data::CharacterData::ElementOfText(ex->element.element);
  return Element::NONE;
}

}  // namespace Ravik::GamePlay
