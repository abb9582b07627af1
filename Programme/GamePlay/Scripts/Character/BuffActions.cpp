/*
 * Carries out the buff actions that change a character: guards, skill switching, healing, MP and
 * cooldowns. An Invoke starts from the buff control's character, reads its raw text parameters as
 * a formula, a plain number or a name, and does nothing when the character or a needed part is
 * missing. The guards share a setup step that stores the current hit on the character's data row
 * before any skill or animation starts. Whole-number heals pass through one range check, and
 * cooldown changes through one helper per skill control. The registration at the end ties the
 * classes to their text names.
 */
#include "Programme/GamePlay/Scripts/Character/BuffActions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <string>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "Programme/Data/CharacterData.h"
#include "Programme/GamePlay/Scripts/Character/ProjectPlayerControl.h"
#include "combat/Core/Scripts/Database.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "combat/GamePlay/Data/SkillData.h"
#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimationControl.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffEntry.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "combat/GamePlay/Scripts/Core/DamageInfo.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "engine/anim/Animator.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/templates/ObjectTemplate.h"
#include "engine/assets/AssetTypes.h"

namespace Ravik::GamePlay::BuffSystem::Action {

using RavikCommon::EditorDebug;

namespace {

// A null control gives a null character, so callers need only test the result.
CharacterBase* Self(BuffControlBase* con) { return con ? con->character.get() : nullptr; }

// p0 as a formula; 0 when it is missing or fails.
float Formula(BuffEntry* buff, Params p) {
  // A failed evaluation returns the literal 0, so anything the evaluator left in the local is
  // dropped.
  float value = 0;
  if (!buff || p.empty() || !buff->EvaluateFormula(p.front(), value)) return 0;
  return value;
}

// A whole amount from a formula value, rounded up or cut toward zero; false (logged) when it
// is not finite or outside the int range.
bool Whole(float value, bool roundUp, const char* action, int& out) {
  // Works in double because INT_MAX has no exact float: 2147483648.0f would pass a float
  // comparison but is refused here. With roundUp 2.1 gives 3, without it 2; -2.1 gives -2 either
  // way.
  out = 0;
  const double v = roundUp ? std::ceil(double(value)) : std::trunc(double(value));
  if (!std::isfinite(v) || v > double(INT_MAX) || v < double(INT_MIN)) {
    EditorDebug::LogWarning(std::string(action) + ": value " + std::to_string(value) + " is out of range; nothing done");
    return false;
  }
  out = int(v);
  return true;
}

// The whole text must be a number: "12" passes, while "12a", "+12", " 12" and an empty text fail.
// After "12a" out already holds 12, so use it only when the result is true.
bool ParseInt(const std::string& text, int& out) {
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, out);
  return r.ec == std::errc() && r.ptr == end && !text.empty();
}

// from_chars also reads "inf" and "nan"; the finite check turns them away before they can reach a
// cooldown.
bool ParseFloat(const std::string& text, float& out) {
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, out);
  return r.ec == std::errc() && r.ptr == end && !text.empty() && std::isfinite(out);
}

// The unsigned char cast is required: tolower is undefined for the negative values a plain char
// can hold.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The shared first step of the guards: the hit being guarded and the push-level adjustment.
void GuardSetup(BuffControlBase* con, Params p) {
  // A holder whose data row is not a Data::CharacterData gets no setup, yet the guard still goes
  // on to its skill or animation.
  CharacterBase* self = Self(con);
  auto* row = self ? dynamic_cast<::Data::CharacterData*>(self->characterData.get()) : nullptr;
  if (!row) return;
  // The very hit, so that its damage, calculated after this trigger, is read by the guard skill.
  DamageInfo* hit = con->battleDamageInfo();
  // The record is shared only when it owns this very hit, so later writes to the hit show through
  // the row. Any other hit is copied as it stands now, and no hit clears the one left by an
  // earlier guard.
  if (const std::shared_ptr<DamageInfo>& record = con->battleDamageRecord(); record && record.get() == hit)
    row->guardedDamageInfo = record;
  else
    row->guardedDamageInfo = hit ? std::make_shared<DamageInfo>(*hit) : nullptr;
  // Cleared first so that the adjustment of an earlier guard cannot carry over.
  row->JustGuardPushLevelAdjust.reset();
  int level = 0;
  // p[1] names a buff the holder must have and p[2] the whole-number level. With "2" the level is
  // set to 2 only while that buff is held; "2.5" fails to parse and leaves it unset.
  if (p.size() >= 3 && con->GetBuffEntry(p[1]) && ParseInt(p[2], level)) row->JustGuardPushLevelAdjust = level;
}

// Adds signed seconds with a floor of 0: from 3 left, "-5" gives 0 and "2" gives 5. The sum is not
// capped at maxAttackCD. Controls that are not a SkillControl are passed over, and listeners hear
// the new value after it is stored.
void ChangeCD(SkillControlBase* control, const std::string& seconds) {
  auto* skill = dynamic_cast<SkillControl*>(control);
  float delta = 0;
  if (!skill || !ParseFloat(seconds, delta)) return;
  skill->attackCD = std::max(0.0f, skill->attackCD + delta);
  if (!skill->OnCDUpdate.Empty()) skill->OnCDUpdate.Invoke(skill->attackCD, skill->maxAttackCD);
}

// p0 is plain seconds here, not a formula, and applies alike to each control the character
// returns.
void ChangeAllCD(CharacterBase* c, Params p) {
  if (!c || p.empty()) return;
  for (SkillControlBase* control : c->GetAllSkillControl()) ChangeCD(control, p.front());
}

// Rounds up, so a formula result of 10.2 heals 11. An out-of-range result heals nothing.
void HealBy(CharacterBase* c, BuffEntry* buff, Params p, const char* action) {
  int amount = 0;
  if (c && Whole(Formula(buff, p), true, action, amount)) c->Heal(amount);
}

}  // namespace

// The setup comes first because the forced skill reads the hit from the row. p0 is an animator key
// that is turned into a skill ID.
void Guard::Invoke(BuffControlBase* con, BuffEntry*, Params p) {
  GuardSetup(con, p);
  if (CharacterBase* self = Self(con); self && !p.empty()) self->ForceSkillAttack(self->GetSkillIDByAnimatorKey(p[0]), true);
}

// Same setup as Guard, but p0 is played through the character's animation control and no skill is
// forced.
void Guard_AnimOnly::Invoke(BuffControlBase* con, BuffEntry*, Params p) {
  GuardSetup(con, p);
  CharacterBase* self = Self(con);
  if (CharacterAnimationControl* anim = self ? self->AnimControl() : nullptr; anim && !p.empty())
    anim->Play(std::string_view(p[0]));
}

// Plays p0 on the Animator itself, going around the animation control's own Play.
void Guard_ForcePlay::Invoke(BuffControlBase* con, BuffEntry*, Params p) {
  GuardSetup(con, p);
  CharacterBase* self = Self(con);
  CharacterAnimationControl* anim = self ? self->AnimControl() : nullptr;
  if (Engine::Animator* animator = anim ? anim->animator.get() : nullptr; animator && !p.empty())
    animator->Play(std::string_view(p[0]), 0);
}

// Finds the skill row, loads a control for it if the character has none, then prepares it. A
// failure on the way returns before PrepareSkill.
void SwitchSkill::Invoke(BuffControlBase* con, BuffEntry*, Params p) {
  CharacterBase* self = Self(con);
  if (!self || p.empty()) return;
  const std::string& wanted = p[0];
  std::shared_ptr<Data::SkillData> row;
  if (auto db = Game::RuntimeData::GetDatabase()) {
    int id = 0;
    if (ParseInt(wanted, id)) {
      // A text that parses as a whole number is looked up only as an ID, with no second try as a
      // key.
      db->SkillDataDict().TryGetValue(id, row);
    } else {
      // Keys match in any letter case; the first match in the dictionary's order wins.
      const std::string key = Lower(wanted);
      for (const auto& [rowID, candidate] : db->SkillDataDict())
        if (candidate && Lower(candidate->key) == key) {
          row = candidate;
          break;
        }
    }
  }
  // Also reached when there is no database, since row then stays null.
  if (!row) {
    EditorDebug::LogError("Skill ID " + wanted + " not found in SkillDataDB.");
    return;
  }
  const int id = row->id;
  // A skill the character already has skips the loading and goes straight to PrepareSkill.
  if (!self->GetSkillControl(id)) {
    // Built from the row's key, not the parameter, so the address keeps the data's letter case
    // whatever the action text used.
    const std::string address = "GamePlay/Skill/" + row->key;
    auto asset = RavikCommon::ResourcesController::LoadAsset_Addressable<Engine::TemplateAsset>(
        address, GamePlaySystem::AddressableProfileName);
    Engine::Transform* root = self->SkillLoadingRoot();
    Engine::GameObject* go =
        asset && asset->objectTemplate ? RavikCommon::ResourcesController::Create(asset->objectTemplate, root) : nullptr;
    SkillControl* control = go ? go->GetComponent<SkillControl>() : nullptr;
    if (!control) {
      EditorDebug::LogError("SwitchSkill: " + address + (go ? " holds no SkillControl" : " holds no skill template") +
                            "; nothing changed");
      // The object was already created under the skill root, so it has to be removed before giving
      // up.
      if (go) Engine::Destroy(go);
      return;
    }
    if (self->skillControlDict.contains(id)) {
      EditorDebug::LogWarning("Skill " + std::to_string(id) + " is duplicated!");
    } else {
      // Dictionary and order list change together; the check above keeps an ID from being listed
      // twice.
      self->skillControlDict[id] = control;
      self->skillControlOrder.push_back(id);
    }
    control->Setup(self, self->gpSystem.get());
    control->SetSkill(row);
    control->transform()->SetLocalPosition(Engine::Vector3::zero());
    EditorDebug::Log("Skill " + std::to_string(id) + " loaded for " + self->name() + " at " +
                     (root ? root->gameObject()->name() : std::string("<none>")) + "!");
    // The battle view's skill buttons are rebuilt by the view when there is one.
  }
  self->PrepareSkill(id, false);
}

// The appearance is chosen by the buff's own key; the action's parameters are ignored.
void ApplyAppearence::Invoke(BuffControlBase* con, BuffEntry* buff, Params) {
  if (auto* player = dynamic_cast<IProjectPlayerControl*>(Self(con)); player && buff) player->ApplyAppearence(buff->key);
}

// Passes the float on unrounded, so a failed formula lowers the status by 0.
void PostureHeal::Invoke(BuffControlBase* con, BuffEntry* buff, Params p) {
  if (CharacterBase* self = Self(con)) self->DecreaseAccumulateStatus("Posture", Formula(buff, p));
}

void HealInjure::Invoke(BuffControlBase* con, BuffEntry* buff, Params p) {
  auto* player = dynamic_cast<IProjectPlayerControl*>(Self(con));
  int amount = 0;
  if (player && Whole(Formula(buff, p), true, "HealInjure", amount)) player->HealInjure(amount);
}

void AddElement::Invoke(BuffControlBase*, BuffEntry*, Params) {}

void Heal::Invoke(BuffControlBase* con, BuffEntry* buff, Params p) { HealBy(Self(con), buff, p, "Heal"); }

// The amount is worked out once before the loop, so all allies get the same heal and healing one
// cannot alter the formula for the next. List entries that are not characters are skipped.
void HealAlly::Invoke(BuffControlBase* con, BuffEntry* buff, Params p) {
  CharacterBase* self = Self(con);
  GamePlaySystem* system = self ? self->gpSystem.get() : nullptr;
  if (!system) return;
  int amount = 0;
  if (!Whole(Formula(buff, p), true, "HealAlly", amount)) return;
  for (const auto& ref : system->GetEntityList(self->GetAllyIFF()))
    if (auto* ally = dynamic_cast<CharacterBase*>(ref.get())) ally->Heal(amount);
}

void MpRegeneration::Invoke(BuffControlBase* con, BuffEntry* buff, Params p) {
  CharacterBase* self = Self(con);
  if (self && self->mpBar) self->mpBar->ModifyValue(Formula(buff, p), {});
}

// The formula is still read over this buff entry, but the MP goes to the buff's giver, who must be
// alive.
void MpRegeneration_Giver::Invoke(BuffControlBase*, BuffEntry* buff, Params p) {
  CharacterBase* giver = buff ? buff->Giver.get() : nullptr;
  if (giver && !giver->IsDead() && giver->mpBar) giver->mpBar->ModifyValue(Formula(buff, p), {});
}

void RecastSkillCD::Invoke(BuffControlBase* con, BuffEntry*, Params p) { ChangeAllCD(Self(con), p); }

// Reaches every character in playerDict, whoever holds the buff; null entries are dropped by
// ChangeAllCD.
void RecastSkillCD_PlayerParty::Invoke(BuffControlBase* con, BuffEntry*, Params p) {
  CharacterBase* self = Self(con);
  GamePlaySystem* system = self ? self->gpSystem.get() : nullptr;
  if (!system) return;
  for (const auto& [id, player] : system->playerDict) ChangeAllCD(player.get(), p);
}

void RegisterActionClasses() {
  using Engine::ClassRegistry;
// The class name itself becomes the end of the registered text, as in
// "Ravik.GamePlay.BuffSystem.Action.Heal", so renaming a class also changes the name it is found
// by.
#define KORVANE_REGISTER(Name) ClassRegistry::Register<Name>("Ravik.GamePlay.BuffSystem.Action." #Name);
  KORVANE_REGISTER(Guard)
  KORVANE_REGISTER(Guard_AnimOnly)
  KORVANE_REGISTER(Guard_ForcePlay)
  KORVANE_REGISTER(SwitchSkill)
  KORVANE_REGISTER(ApplyAppearence)
  KORVANE_REGISTER(PostureHeal)
  KORVANE_REGISTER(HealInjure)
  KORVANE_REGISTER(AddElement)
  KORVANE_REGISTER(Heal)
  KORVANE_REGISTER(HealAlly)
  KORVANE_REGISTER(MpRegeneration)
  KORVANE_REGISTER(MpRegeneration_Giver)
  KORVANE_REGISTER(RecastSkillCD)
  KORVANE_REGISTER(RecastSkillCD_PlayerParty)
#undef KORVANE_REGISTER
}

}  // namespace Ravik::GamePlay::BuffSystem::Action
