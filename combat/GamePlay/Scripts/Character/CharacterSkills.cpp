// The skill registry of CharacterBase, its animation-event routing and its projectiles.
#include <cctype>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "combat/Core/Scripts/Database.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "combat/GamePlay/Data/SkillData.h"
#include "combat/GamePlay/Scripts/Character/Animation/AnimationEventReceiver.h"
#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimationCallback.h"
#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimatorKey.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/Skill/BaseSkill.h"
#include "combat/GamePlay/Scripts/Character/Skill/ProjectileBase.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace Ravik::GamePlay {

using RavikCommon::EditorDebug;

namespace {
// The cast to unsigned char is required: std::tolower is undefined for negative values other than
// EOF, and a plain char can be negative.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}
}  // namespace

// The row stays null when there is no database or the lookup fills nothing in, so callers have to
// test the result.
std::shared_ptr<Data::SkillData> CharacterBase::GetSkillData(int skillID) const {
  std::shared_ptr<Data::SkillData> row;
  if (auto db = Game::RuntimeData::GetDatabase()) db->SkillDataDict().TryGetValue(skillID, row);
  return row;
}

// Registers the skills found on the direct children of the loading root. A child counts only when
// it is active, carries a control and has a data row. skillControlOrder records the ids in child
// order, and the loops below walk that list, so the order of the children decides which skill wins
// a tie.
void CharacterBase::SetupSkillControls() {
  Engine::Transform* root = SkillLoadingRoot();
  if (!root) return;
  for (int i = 0; i < root->childCount(); ++i) {
    Engine::GameObject* child = root->GetChild(i)->gameObject();
    if (!child->activeInHierarchy()) continue;
    SkillControlBase* control = child->GetComponent<SkillControlBase>();
    if (!control) continue;
    std::shared_ptr<Data::SkillData> data = GetSkillData(control->skillID);
    if (!data) continue;
    // The first child with an id keeps the registry entry. A later one with the same id is still
    // set up and given its data, but lookups by id return the first.
    if (skillControlDict.contains(control->skillID)) {
      EditorDebug::LogWarning("Skill " + std::to_string(control->skillID) + " is duplicated!");
    } else {
      skillControlDict[control->skillID] = control;
      skillControlOrder.push_back(control->skillID);
    }
    control->Setup(this, gpSystem.get());
    control->SetSkill(data);
  }
}

// Each trigger type has one active slot, and the earliest registered skill takes it. If 101 and
// 102 both load automatically on Tap, 101 fills the slot and 102 is then passed over. Slots filled
// before this call are left alone.
void CharacterBase::AutoPrepareAvailableSkills() {
  for (int id : skillControlOrder) {
    SkillControlBase* control = GetSkillControl(id);
    if (control && control->autoLoadSkill && !activeTypeSkillIdDict.contains(control->triggerType))
      PrepareSkill(id, false);
  }
}

SkillControlBase* CharacterBase::PrepareSkill(int skillID, bool isInstantSkill) {
  SkillControlBase* control = GetSkillControl(skillID);
  if (!control) {
    EditorDebug::LogWarning("Skill ID: " + std::to_string(skillID) + " is not Exist!");
    return nullptr;
  }
  // An instant skill is only looked up, so a forced attack does not displace the skill prepared
  // for that trigger type. Otherwise the new id replaces whatever held the slot.
  if (!isInstantSkill) activeTypeSkillIdDict[control->triggerType] = skillID;
  return control;
}

void CharacterBase::UnPrepareSkill(int skillID) {
  SkillControlBase* control = GetSkillControl(skillID);
  if (!control) return;
  auto it = activeTypeSkillIdDict.find(control->triggerType);
  // The slot is cleared only while it still holds this id. Without the comparison, releasing an
  // old skill would drop the one prepared after it.
  if (it != activeTypeSkillIdDict.end() && it->second == skillID) activeTypeSkillIdDict.erase(it);
}

int CharacterBase::GetActiveTypeSkillID(TriggerType triggerType) const {
  auto it = activeTypeSkillIdDict.find(triggerType);
  return it == activeTypeSkillIdDict.end() ? -1 : it->second;
}

void CharacterBase::ForceSkillAttack(int skillID, bool forceEndCurrentSkill) {
  // The running skill has to end before the new one starts, because it is found through
  // lastSkillID.
  if (forceEndCurrentSkill) ForceEndCurrentSkill();
  ForceSkillAttack(skillID);
}

void CharacterBase::ForceSkillAttack(int skillID) {
  SkillControlBase* control = PrepareSkill(skillID, true);
  if (!control) return;
  auto* playable = dynamic_cast<SkillControl*>(control);
  if (!playable) {
    WarnNotPlayable(skillID);
    return;
  }
  // Set only after the control has proved playable, so a missing or unsuitable skill does not mark
  // the character as attacking.
  runtimeState->isAttacking = true;
  switch (control->triggerType) {
    case TriggerType::Tap: playable->Tap(); break;
    case TriggerType::Down:
    case TriggerType::NONE: playable->DirectPlaySkill(); break;
    default: break;  // Swipe, Hold, Auto, Up: nothing further
  }
}

// The flag belongs to the character, not to the skill: after the first warning, further unsuitable
// skills are skipped silently, whether met in ForceSkillAttack or in RefreshAllSkillCD.
void CharacterBase::WarnNotPlayable(int skillID) {
  if (warnedNotPlayable_) return;
  warnedNotPlayable_ = true;
  EditorDebug::LogWarning("Skill " + std::to_string(skillID) + " is not a SkillControl; skipped");
}

void CharacterBase::ForceEndCurrentSkill() {
  SkillControlBase* control = GetSkillControl(lastSkillID);
  if (control && control->skillOn) control->ForceStopSkill();
}

void CharacterBase::ForceResetState() {
  for (int id : skillControlOrder) {
    SkillControlBase* control = GetSkillControl(id);
    if (!control) continue;
    // A SkillControl that is not running needs no stop. Controls of other types are stopped
    // whatever their skillOn says.
    if (dynamic_cast<SkillControl*>(control) && !control->skillOn) continue;
    control->ForceStopSkill();
  }
}

void CharacterBase::RefreshAllSkillCD() {
  for (int id : skillControlOrder) {
    SkillControlBase* control = GetSkillControl(id);
    if (auto* playable = dynamic_cast<SkillControl*>(control))
      playable->UpdateAttackCD();
    else if (control)
      WarnNotPlayable(id);
  }
}

SkillControlBase* CharacterBase::GetSkillControl(const Data::SkillData* skillData) const {
  return skillData ? GetSkillControl(skillData->id) : nullptr;
}

SkillControlBase* CharacterBase::GetSkillControl(int skillID) const {
  auto it = skillControlDict.find(skillID);
  return it == skillControlDict.end() ? nullptr : it->second.get();
}

// When several skills share an input event, the first registered one is returned.
SkillControlBase* CharacterBase::GetSkillControl(const InputSystem::InputActionConfiguration& inputEventSet) const {
  for (int id : skillControlOrder)
    if (SkillControlBase* control = GetSkillControl(id); control && control->MainInputEvent == inputEventSet)
      return control;
  return nullptr;
}

SkillControlBase* CharacterBase::GetLastSkillControl() const {
  // An id of -1 means no last skill is recorded; the first registered skill then stands in, or
  // null if there are none.
  if (lastSkillID == -1) return skillControlOrder.empty() ? nullptr : GetSkillControl(skillControlOrder.front());
  return GetSkillControl(lastSkillID);
}

// References that have become null are left out, so the result can be shorter than the registry.
std::vector<SkillControlBase*> CharacterBase::GetAllSkillControl() const {
  std::vector<SkillControlBase*> all;
  for (int id : skillControlOrder)
    if (SkillControlBase* control = GetSkillControl(id)) all.push_back(control);
  return all;
}

// Compares keys without regard to case, so "Attack_A" finds "attack_a". The first match in
// registration order wins, and -1 means none matched.
int CharacterBase::GetSkillIDByAnimatorKey(std::string_view animKey) const {
  const std::string wanted = Lower(animKey);
  for (int id : skillControlOrder)
    if (SkillControlBase* control = GetSkillControl(id); control && Lower(control->skillAnimation.animatorKey) == wanted)
      return control->skillID;
  return -1;
}

void CharacterBase::OnAnimationEventTrigger(const AnimationTriggerEvent& ev, int passSkillID) {
  // The caller passes -1 to mean the last skill used.
  if (passSkillID == -1) passSkillID = lastSkillID;
  SkillControlBase* control = GetSkillControl(passSkillID);
  if (ev.animationEventKey.empty()) return;
  // The two blow-off keys are consumed here: they go to the interrupt and reach neither the skill
  // module nor the rig's callback receiver, even when no BlowOff interrupt is present.
  if (ev.animationEventKey == CharacterAnimatorKey::EventKey_BlowOffRise) {
    if (auto* blowOff = dynamic_cast<Character::Interrupt::BlowOff*>(GetInterrupt("BlowOff")))
      blowOff->OnRiseAnimationEnd();
    return;
  }
  if (ev.animationEventKey == CharacterAnimatorKey::EventKey_BlowCancelReady) {
    if (auto* blowOff = dynamic_cast<Character::Interrupt::BlowOff*>(GetInterrupt("BlowOff"))) blowOff->ReadyCancel();
    return;
  }
  // The skill module's handler may destroy this character, so the reference is tested before any
  // member is used again.
  const Engine::Ref<CharacterBase> self(this);
  if (control && control->skillModule) control->skillModule->OnAnimationEventTrigger(ev);
  if (!self) return;
  if (CharacterAnimationCallback* callback = AnimCallback()) callback->OnAnimationEventTrigger(ev);
}

void CharacterBase::RefreshProjectileList() {
  std::erase_if(projectileList, [](const Engine::Ref<ProjectileBase>& p) { return !p; });
}

void CharacterBase::ClearAllProjectile() {
  ClearAllProjectileWhen([](ProjectileBase*) { return true; });
}

// Ending a projectile may change projectileList, so the loop runs over a copy. Each entry is
// tested again because ending one projectile may also have destroyed a later one in the copy.
void CharacterBase::ClearAllProjectileWhen(const std::function<bool(ProjectileBase*)>& predicate) {
  RefreshProjectileList();
  const auto snapshot = projectileList;
  for (const auto& p : snapshot)
    if (p && predicate(p.get())) p->End();
}

}  // namespace Ravik::GamePlay
