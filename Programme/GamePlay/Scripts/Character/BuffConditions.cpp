/*
 * Answers yes-or-no questions about a buff entry's holder, the hit its control is resolving, or
 * the skills involved. The Invoke methods reach the holder through the entry and the attacker,
 * victim and attack row through its buff control, then compare them with typed parameters. Missing
 * objects fail the test, so the paired conditions are not exact opposites: both can be false at
 * once. Small helpers do the null checks and parameter reading for the conditions, and the
 * registration at the end ties the classes to their text names.
 */
#include "Programme/GamePlay/Scripts/Character/BuffConditions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <typeinfo>

#include "combat/GamePlay/Data/AttackData.h"
#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Data/SkillData.h"
#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimationControl.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffEntry.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "combat/GamePlay/Scripts/Core/GamePlayCommon.h"
#include "engine/anim/Animator.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Transform.h"

namespace Ravik::GamePlay::BuffSystem::Condition {

namespace {

// Accepts only a parameter that was read as a float; a text is not converted. out is untouched on
// failure.
bool Number(Params param, size_t index, float& out) {
  if (!param || index >= param->size()) return false;
  const float* f = std::get_if<float>(&(*param)[index]);
  if (!f) return false;
  out = *f;
  return true;
}

// A naming parameter as text, also when it read as a number.
bool Text(Params param, size_t index, std::string& out) {
  if (!param || index >= param->size()) return false;
  const TypedParameter& p = (*param)[index];
  if (const std::string* s = std::get_if<std::string>(&p)) {
    out = *s;
    return true;
  }
  // Writes the shortest text that reads back as the same float, so a name such as 1001 that was
  // parsed to a number becomes "1001" again and can match a key.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::get<float>(p));
  out.assign(buffer, result.ptr);
  return true;
}

BuffControlBase* ControlOf(BuffEntry* buff) { return buff ? buff->buffControl.get() : nullptr; }
CharacterBase* Self(BuffEntry* buff) { return buff ? buff->Character() : nullptr; }

// Taken from the control rather than the entry, because the victim belongs to the hit and not to
// the buff.
CharacterBase* Victim(BuffEntry* buff) {
  BuffControlBase* con = ControlOf(buff);
  return con ? con->victim() : nullptr;
}

// No character or no control reads as 0, so a caller that must tell "missing" from a real 0 has to
// check the character first.
float StatOf(CharacterBase* c, const char* key) {
  BuffControlBase* con = c ? c->BuffControl() : nullptr;
  return con ? con->StatOf(key) : 0.0f;
}

bool Holds(CharacterBase* c, const std::string& key) {
  BuffControlBase* con = c ? c->BuffControl() : nullptr;
  return con && con->GetBuffEntry(key);
}

// Stat of self (or of the hit's victim) compared with p0.
template <bool Victims, bool Over>
bool CompareStat(BuffEntry* buff, Params param, const char* key) {
  float threshold = 0;
  if (!Number(param, 0, threshold)) return false;
  CharacterBase* c = Victims ? Victim(buff) : Self(buff);
  // Without this check a missing victim would read as 0 and pass a "below" test such as 0 < 0.5.
  if (!c) return false;
  // For the holder the stat comes from the entry's own control; for the victim, from the victim's
  // control.
  const float value = Victims ? StatOf(c, key) : (ControlOf(buff) ? ControlOf(buff)->StatOf(key) : 0.0f);
  // Both comparisons are strict: with a threshold of 0.5 and a value of 0.5, "over" and "below"
  // both fail.
  return Over ? value > threshold : value < threshold;
}

// Matches the whole tag with its letter case.
bool HasTag(const std::vector<std::string>& tags, const std::string& tag) {
  return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

// The angle at `from` between its facing and the direction to `to` is within half the cone,
// its edge included.
bool InCone(CharacterBase* from, CharacterBase* to, Params param) {
  // The parameter is the full cone, and the angle has no sign: 90 accepts up to 45 on either side.
  // Swapping `from` and `to` changes whose facing counts.
  float cone = 0;
  if (!Number(param, 0, cone) || !from || !to) return false;
  return GamePlayCommon::GetTargetAngle_NoSign(from->transform(), to->transform()) <= cone / 2;
}

}  // namespace

// In these calls the first flag picks the victim instead of the holder, and the second picks
// "over" instead of "below".
bool HpOver_Self::Invoke(BuffEntry* b, Params p) { return CompareStat<false, true>(b, p, "HpRemainPercent"); }
bool HpBelow_Self::Invoke(BuffEntry* b, Params p) { return CompareStat<false, false>(b, p, "HpRemainPercent"); }
bool HpOver_Victim::Invoke(BuffEntry* b, Params p) { return CompareStat<true, true>(b, p, "HpRemainPercent"); }
bool HpBelow_Victim::Invoke(BuffEntry* b, Params p) { return CompareStat<true, false>(b, p, "HpRemainPercent"); }
bool IsMPOver_Self::Invoke(BuffEntry* b, Params p) { return CompareStat<false, true>(b, p, "CurrentMP"); }
bool IsMPLower_Self::Invoke(BuffEntry* b, Params p) { return CompareStat<false, false>(b, p, "CurrentMP"); }
// Despite the prefix in its key, this stat is read from the victim's own control.
bool PostureOver_Victim::Invoke(BuffEntry* b, Params p) {
  return CompareStat<true, true>(b, p, "VictimPosturePercent");
}
bool PostureLower_Victim::Invoke(BuffEntry* b, Params p) {
  return CompareStat<true, false>(b, p, "VictimPosturePercent");
}

bool IsAnimatorState::Invoke(BuffEntry* b, Params p) {
  CharacterBase* self = Self(b);
  CharacterAnimationControl* anim = self ? self->AnimControl() : nullptr;
  Engine::Animator* animator = anim ? anim->animator.get() : nullptr;
  if (!animator || !p) return false;
  // Read once, so all names are tested against the same state; one match is enough, and an empty
  // list fails.
  const Engine::AnimatorStateInfo state = animator->GetCurrentAnimatorStateInfo(0);
  std::string name;
  for (size_t i = 0; i < p->size(); ++i)
    if (Text(p, i, name) && state.IsName(name)) return true;
  return false;
}

// A holder without a runtime state does not count as free.
bool isFreeState::Invoke(BuffEntry* b, Params) {
  CharacterBase* self = Self(b);
  return self && self->runtimeState && !self->runtimeState->isAttacking;
}

bool IsHasBuff::Invoke(BuffEntry* b, Params p) {
  std::string key;
  BuffControlBase* con = ControlOf(b);
  if (!con || !Text(p, 0, key)) return false;
  BuffEntry* held = con->GetBuffEntry(key);
  if (!held) return false;
  // The second parameter is an optional least stack count, itself included: with 3, three stacks
  // pass and two fail. A text in that place fails the condition.
  if (!p || p->size() < 2) return true;
  float least = 0;
  return Number(p, 1, least) && float(held->stackCount) >= least;
}

// Needs a control and a key as well, so a missing parameter fails here just as it does in
// IsHasBuff.
bool IsNotHasBuff::Invoke(BuffEntry* b, Params p) {
  std::string key;
  BuffControlBase* con = ControlOf(b);
  return con && Text(p, 0, key) && !con->GetBuffEntry(key);
}

// Only presence counts; a stack count is not read here.
bool IsHasBuff_Victum::Invoke(BuffEntry* b, Params p) {
  std::string key;
  return Text(p, 0, key) && Holds(Victim(b), key);
}

bool IsBoss::Invoke(BuffEntry* b, Params) {
  CharacterBase* self = Self(b);
  return self && self->characterData && self->characterData->isBoss;
}

// Not a plain negation of IsBoss: without character data both fail.
bool IsNotBoss::Invoke(BuffEntry* b, Params) {
  CharacterBase* self = Self(b);
  return self && self->characterData && !self->characterData->isBoss;
}

// Compares the hit's active skill with the skill the buff came from by ID, so two separate
// controls of the same skill match.
bool SameSkill::Invoke(BuffEntry* b, Params) {
  BuffControlBase* con = ControlOf(b);
  SkillControlBase* active = con ? con->battleActiveSkill() : nullptr;
  SkillControlBase* source = b ? b->sourceSkill.get() : nullptr;
  return active && source && active->skillID == source->skillID;
}

bool IsMelee::Invoke(BuffEntry* b, Params) {
  BuffControlBase* con = ControlOf(b);
  const Data::AttackData* row = con ? con->battleAttackData() : nullptr;
  // Only the framework's own row class: projectile and game rows derive from it.
  return row && typeid(*row) == typeid(Data::AttackData);
}

bool IsAttackDataTag::Invoke(BuffEntry* b, Params p) {
  BuffControlBase* con = ControlOf(b);
  const Data::AttackData* row = con ? con->battleAttackData() : nullptr;
  std::string tag;
  return row && Text(p, 0, tag) && HasTag(row->tagList, tag);
}

// Needs an attack row too: with no hit being resolved this fails instead of reporting the tag as
// absent.
bool IsAttackDataNoTag::Invoke(BuffEntry* b, Params p) {
  BuffControlBase* con = ControlOf(b);
  const Data::AttackData* row = con ? con->battleAttackData() : nullptr;
  std::string tag;
  return row && Text(p, 0, tag) && !HasTag(row->tagList, tag);
}

// Looks at the holder's last skill, not at the skill of the hit being resolved.
bool IsSkillTag::Invoke(BuffEntry* b, Params p) {
  CharacterBase* self = Self(b);
  SkillControlBase* last = self ? self->GetLastSkillControl() : nullptr;
  std::string tag;
  return last && last->skillData && Text(p, 0, tag) && HasTag(last->skillData->tagList, tag);
}

bool IsCharacter::Invoke(BuffEntry* b, Params p) {
  CharacterBase* self = Self(b);
  float id = 0;
  if (!self || !self->characterData || !Number(p, 0, id) || !std::isfinite(id)) return false;
  // The fraction is cut, so 1001.9 matches ID 1001. Comparing as doubles keeps both sides exact.
  const double whole = std::trunc(double(id));
  return whole == double(self->characterData->id);
}

// Measured from the victim's facing, whichever side holds the buff.
bool IsAttackerInAngle::Invoke(BuffEntry* b, Params p) {
  BuffControlBase* con = ControlOf(b);
  return con && InCone(con->victim(), con->attacker(), p);
}

// The mirror case: the attacker's facing decides.
bool IsVictimInAngle::Invoke(BuffEntry* b, Params p) {
  BuffControlBase* con = ControlOf(b);
  return con && InCone(con->attacker(), con->victim(), p);
}

void RegisterConditionClasses() {
  using Engine::ClassRegistry;
// The registered name copies the class name letter for letter, so lookups need spellings such as
// IsHasBuff_Victum and isFreeState exactly as they stand.
#define KORVANE_REGISTER(Name) \
  ClassRegistry::Register<Name>("Ravik.GamePlay.BuffSystem.Condition." #Name);
  KORVANE_REGISTER(HpOver_Self)
  KORVANE_REGISTER(HpBelow_Self)
  KORVANE_REGISTER(HpOver_Victim)
  KORVANE_REGISTER(HpBelow_Victim)
  KORVANE_REGISTER(IsMPOver_Self)
  KORVANE_REGISTER(IsMPLower_Self)
  KORVANE_REGISTER(PostureOver_Victim)
  KORVANE_REGISTER(PostureLower_Victim)
  KORVANE_REGISTER(IsAnimatorState)
  KORVANE_REGISTER(isFreeState)
  KORVANE_REGISTER(IsHasBuff)
  KORVANE_REGISTER(IsNotHasBuff)
  KORVANE_REGISTER(IsHasBuff_Victum)
  KORVANE_REGISTER(IsBoss)
  KORVANE_REGISTER(IsNotBoss)
  KORVANE_REGISTER(SameSkill)
  KORVANE_REGISTER(IsMelee)
  KORVANE_REGISTER(IsAttackDataTag)
  KORVANE_REGISTER(IsAttackDataNoTag)
  KORVANE_REGISTER(IsSkillTag)
  KORVANE_REGISTER(IsCharacter)
  KORVANE_REGISTER(IsAttackerInAngle)
  KORVANE_REGISTER(IsVictimInAngle)
#undef KORVANE_REGISTER
}

}  // namespace Ravik::GamePlay::BuffSystem::Condition
