/*
 * Runs one skill of a character from input to end. The input methods of SkillControl test the
 * trigger type and skillOn, call StartSkill, and hand other input to the BaseSkill module.
 * SkillControl::StartSkill settles cooldown and MP before the base version plays the animation,
 * raises the buff trigger and starts the module. The input methods set skillOn once StartSkill
 * returns true; SkillControl::ResetSkillState clears it, reached by virtual call from SetSkill,
 * OnSkillEnd and ForceStopSkill. Setup has to precede SetSkill, which passes the stored character
 * to the module.
 */
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"

#include "combat/Core/Scripts/Database.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "combat/GamePlay/Data/ProjectileData.h"
#include "combat/GamePlay/Data/SkillData.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEventUtil.h"
#include "combat/GamePlay/Scripts/Battlefield/BattleField.h"
#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimationControl.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/TriggerEventKey.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/HitBox/HitBox.h"
#include "combat/GamePlay/Scripts/Character/RuntimeDataCalculator.h"
#include "combat/GamePlay/Scripts/Character/Skill/BaseSkill.h"
#include "combat/GamePlay/Scripts/Core/GamePlayCommon.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "combat/GamePlay/Scripts/Projectile/ProjectileEmitter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace Ravik::GamePlay {

using TriggerKey = BuffSystem::TriggerEventKey;

void SkillControlBase::Awake() {
  // A module already assigned wins; the lookup on the same game object only fills an empty
  // reference.
  if (!skillModule) skillModule = gameObject()->GetComponent<BaseSkill>();
}

void SkillControlBase::Setup(CharacterBase* owner, GamePlaySystem* system) {
  character = owner;
  gpSystem = system;
}

// Resets first, so the module leaves its old state before it is given the new row. With null data
// the module is still set up, but IsSkillAvailable stays false.
void SkillControlBase::SetSkill(std::shared_ptr<const Data::SkillData> data) {
  ResetAll();
  skillData = std::move(data);
  if (BaseSkill* module = skillModule.get()) module->Setup(character.get(), skillData);
}

void SkillControlBase::ResetAll() {
  skillData = nullptr;
  ResetSkillState();
}

void SkillControlBase::ResetSkillState() {
  // An animator trigger stays set until a transition consumes it, so a leftover one could replay
  // the skill's animation after the reset. Other parameter types are left as they are.
  if (skillAnimation.keyType == Engine::AnimatorControllerParameterType::Trigger && !skillAnimation.IsNoAnimation())
    if (CharacterBase* c = character.get())
      if (CharacterAnimationControl* anim = c->AnimControl()) anim->ResetTrigger(skillAnimation.Hash());
  if (BaseSkill* module = skillModule.get()) module->ForceResetState();
}

bool SkillControlBase::StartSkill() {
  const Engine::Ref<SkillControlBase> self(this);
  // Recorded before the animation and the buff trigger, so whatever OnSkillStart sets off already
  // sees this skill as the last one.
  if (character && skillData) character->lastSkillID = skillData->id;
  if (!skillAnimation.IsNoAnimation() && !noAnimation) PlayAnimation(skillAnimation);
  if (character)
    if (BuffSystem::BuffControlBase* buffs = character->BuffControl()) buffs->InvokeBuffTrigger(TriggerKey::OnSkillStart);
  // The buff trigger may run code that destroys this control; the reference is tested before
  // skillModule is read.
  if (!self) return true;
  if (BaseSkill* module = skillModule.get()) module->OnAttackStart();
  return true;
}

void SkillControlBase::OnSkillEnd() {
  const Engine::Ref<SkillControlBase> self(this);
  if (character)
    if (BuffSystem::BuffControlBase* buffs = character->BuffControl()) buffs->InvokeBuffTrigger(TriggerKey::OnSkillEnd);
  if (!self) return;
  // The buff trigger above still sees the running state, while OnAttackEnd below runs with skillOn
  // already false.
  ResetSkillState();
  if (BaseSkill* module = skillModule.get()) module->OnAttackEnd();
}

// Unlike OnSkillEnd, this raises no buff trigger and does not call the module's OnAttackEnd.
void SkillControlBase::ForceStopSkill() {
  CleanUpProjectileEmitterList();
  // The loop walks a local list, so an End that leads back to projectileEmitterList cannot
  // invalidate the iteration. The clear is needed because a moved-from vector has no guaranteed
  // content.
  const auto emitters = std::move(projectileEmitterList);
  projectileEmitterList.clear();
  for (const auto& e : emitters)
    if (e) e->End();
  ResetSkillState();
}

void SkillControlBase::PlayAnimation(AnimatorParameter& info) {
  if (CharacterBase* c = character.get())
    if (CharacterAnimationControl* anim = c->AnimControl()) anim->Play(info);
}

int SkillControlBase::GetCurrentSkillID() const { return skillData ? skillData->id : -1; }

bool SkillControlBase::IsTargetInRange() const {
  const EntityBase* target = character ? character->aimingTarget.get() : nullptr;
  return target && IsTargetInRange(target->transform());
}

bool SkillControlBase::IsTargetInRange(const Engine::Transform* target) const {
  if (!target || !skillData) return false;
  const float d = skillData->attackDetectDistance;
  // Compares squares to spare the root. With a detect distance of 5, an offset of (3, 0, 4) gives
  // 25 <= 25 and counts as in range; height differences count too.
  return (target->position() - transform()->position()).sqrMagnitude() <= d * d;
}

bool SkillControlBase::IsTargetInArc() const {
  const EntityBase* target = character ? character->aimingTarget.get() : nullptr;
  return target && IsTargetInArc(target->transform());
}

bool SkillControlBase::IsTargetInArc(const Engine::Transform* target) const {
  if (!target || !skillData) return false;
  // The limit is not halved: an attackDetectAngle of 30 accepts an angle of 30 and refuses 31.
  return GamePlayCommon::GetTargetAngle_NoSign(transform(), target) <= skillData->attackDetectAngle;
}

void SkillControlBase::OnAttackHit(HitBox* hitBox, HurtBox* hurtBox) {
  if (!skillData) return;
  lastVictim = hurtBox ? hurtBox->OwnerCharacter() : nullptr;
  if (BaseSkill* module = skillModule.get()) module->OnAttackHit(hitBox, hurtBox);
}

void SkillControlBase::OnAttackHitNonCharacter(HitBox* hitBox, HurtBox* hurtBox) {
  if (!skillData) return;
  // Cleared so the character from an earlier hit is not taken for the victim of this one.
  lastVictim = nullptr;
  if (BaseSkill* module = skillModule.get()) module->OnAttackHitNonCharacter(hitBox, hurtBox);
}

void SkillControlBase::OnAttackDamageDealed(HitBox* hitBox, HurtBox* hurtBox, DamageInfo* damageInfo) {
  // A hit box may by now carry another skill's id; its damage must not overwrite this skill's last
  // hit.
  if (!skillData || !hitBox || hitBox->currentSkillID() != skillData->id) return;
  if (damageInfo) lastDamageInfo = *damageInfo;
  lastVictim = hurtBox ? hurtBox->OwnerCharacter() : nullptr;
  if (BaseSkill* module = skillModule.get()) module->OnAttackDamageDealed(hitBox, hurtBox, damageInfo);
}

// Duplicates are kept and skipped ids leave no gap: {7, 9, 7} without a row 9 gives two entries,
// so result indexes need not match idList. Without a database the result is empty, with one error
// per id.
std::vector<std::shared_ptr<const Data::ProjectileData>> SkillControlBase::GetProjectileDataList(
    const std::vector<int>& idList) {
  std::vector<std::shared_ptr<const Data::ProjectileData>> rows;
  auto db = Game::RuntimeData::GetDatabase();
  for (int id : idList) {
    std::shared_ptr<Data::ProjectileData> row;
    if (!db || !db->ProjectileDataDict().TryGetValue(id, row) || !row) {
      Engine::Log::Error("Projectile " + std::to_string(id) + " is not in the projectile table; skipped");
      continue;
    }
    if (row->resourcePath.empty()) {
      Engine::Log::Error("Projectile " + std::to_string(id) + " has no template; skipped");
      continue;
    }
    rows.push_back(row);
  }
  return rows;
}

namespace {
Engine::Transform* BattleFieldRoot(GamePlaySystem* system) {
  BattleField* bf = system ? system->battleField() : nullptr;
  return bf ? bf->transform() : nullptr;
}
}  // namespace

ProjectileEmitter* SkillControlBase::CreateProjectileEmitter(
    std::shared_ptr<const Data::ProjectileEmitterData> emitterData, const std::vector<int>& bulletIDList,
    Engine::Transform* bornTransform, Engine::Transform* rotationAlignTransform) {
  ProjectileEmitter* emitter = ProjectileEmitter::CreateInstance(BattleFieldRoot(gpSystem.get()));
  emitter->Setup(std::move(emitterData), GetProjectileDataList(bulletIDList), character.get(), bornTransform,
                 rotationAlignTransform, gpSystem.get());
  // Links the emitter to this control only after its Setup has returned, so Setup cannot rely on
  // skillControl.
  _CreateProjectileEmitter(emitter);
  return emitter;
}

ProjectileEmitter* SkillControlBase::CreateProjectileEmitter(
    std::shared_ptr<const Data::ProjectileEmitterData> emitterData, const std::vector<int>& bulletIDList,
    Engine::Vector3 firePoint) {
  ProjectileEmitter* emitter = ProjectileEmitter::CreateInstance(BattleFieldRoot(gpSystem.get()));
  emitter->Setup(std::move(emitterData), GetProjectileDataList(bulletIDList), character.get(), firePoint,
                 gpSystem.get());
  _CreateProjectileEmitter(emitter);
  return emitter;
}

void SkillControlBase::_CreateProjectileEmitter(ProjectileEmitter* emitter) {
  if (!emitter) return;
  emitter->skillControl = this;
  // Pruning on each addition keeps the list from growing with every emitter that has already gone.
  CleanUpProjectileEmitterList();
  projectileEmitterList.emplace_back(emitter);
}

void SkillControlBase::CleanUpProjectileEmitterList() {
  std::erase_if(projectileEmitterList, [](const Engine::Ref<ProjectileEmitter>& e) { return !e || e->IsDestroyPending(); });
}

// ---- SkillControl

void SkillControl::Setup(CharacterBase* owner, GamePlaySystem* system) {
  SkillControlBase::Setup(owner, system);
  // Takes the serialized skillID, since skillData need not be set yet when Setup runs.
  ActionEventUtil::InitActionEvent(OnMPInsufficient, owner, skillID);
}

void SkillControl::ResetSkillState() {
  // The base reset runs first, so the module's ForceResetState still sees the old skillOn and held
  // time. Cooldown is untouched: ending a skill does not shorten it.
  SkillControlBase::ResetSkillState();
  skillOn = false;
  skillHeldTime = 0;
}

// Refuses only while a cooldown runs, and then changes nothing. MP is not tested here; that is the
// job of CanAttack. With ignoreCD the cooldown is neither tested nor set.
bool SkillControl::StartSkill() {
  if (!ignoreCD) {
    if (attackCD > 0) return false;
    float scaler = 1;
    // Both values start equal so listeners can work out a fraction: 2 seconds into an 8 second
    // cooldown, OnCDUpdate receives (6, 8).
    attackCD = maxAttackCD = RuntimeDataCalculator::GetModifiedSkillCD(this, scaler);
  }
  // For a skill started by a tap or swipe, Hold counts no time until MouseDown clears this flag
  // with a fresh press. Hold and Down skills count at once.
  skipRecordSkillHoldTime =
      triggerType != TriggerType::Hold && triggerType != TriggerType::Down && requireExtraMouseDownToEnableHoldTime;
  if (character && character->mpBar && consumeMPOnStart && skillData)
    character->mpBar->ModifyValue(-skillData->mpCost, {});
  return SkillControlBase::StartSkill();
}

bool SkillControl::IsMpSufficient() const {
  if (!character || !character->mpBar) return true;
  const float mp = character->CurrentMPValue();
  // Both limits apply. With a requirement of 50 and a cost of 20, 40 MP is refused although it
  // could pay; with a requirement of 0, 10 MP still fails on the cost.
  return !skillData || (mp >= skillData->mpRequirement && mp >= skillData->mpCost);
}

// Lacking MP gives false and raises the event even while the cooldown is running, and each such
// call schedules another event.
bool SkillControl::CanAttack() {
  const bool r = ignoreCD || attackCD <= 0;
  if (ignoreMP || IsMpSufficient()) return r;
  if (!OnMPInsufficient.empty()) InvokeInsufficientMPEvent();
  return false;
}

void SkillControl::InvokeInsufficientMPEvent() { StartCoroutine(_InvokeInsufficientMPEvent()); }

Engine::Routine SkillControl::_InvokeInsufficientMPEvent() {
  co_await Engine::NextFrame{};
  OnMPInsufficient.Invoke();
}

// ReceivesUpdates is false, so a caller has to drive this each frame. The last report can be just
// below zero: 0.01 left minus a 0.016 frame gives -0.006, after which the early return ends the
// updates.
void SkillControl::UpdateAttackCD() {
  if (attackCD <= 0) return;
  attackCD -= Engine::Time::deltaTime();
  OnCDUpdate.Invoke(attackCD, maxAttackCD);
}

// A negative delta shortens the cooldown: 3 seconds left and -5 gives 0, not -2. maxAttackCD stays
// as it was.
void SkillControl::ForceUpdateCD(float delta) {
  attackCD += delta;
  if (attackCD <= 0) attackCD = 0;
  OnCDUpdate.Invoke(attackCD, maxAttackCD);
}

void SkillControl::Tap() {
  if (!skillData) return;
  // Set by MouseDown when a press started a Down skill; it swallows one tap, so that press does
  // not also reach the module as OnTap.
  if (skipFirstTapEvent) {
    skipFirstTapEvent = false;
    return;
  }
  if (triggerType != TriggerType::Tap || skillOn) {
    if (BaseSkill* module = skillModule.get()) module->OnTap();
    return;
  }
  if (StartSkill()) skillOn = true;
}

void SkillControl::Swipe(float angle) {
  if (!skillData) return;
  if (triggerType == TriggerType::Swipe && !skillOn) {
    // Stored before StartSkill because OnAttackStart runs inside that call and may need the angle.
    if (BaseSkill* module = skillModule.get()) module->runtimeInfo.swipeAngle = angle;
    if (StartSkill()) skillOn = true;
    return;
  }
  if (BaseSkill* module = skillModule.get()) module->OnSwipe(angle);
}

void SkillControl::HoldTrigger() {
  if (triggerType != TriggerType::Hold) {
    skillHeldTime = 0;
    return;
  }
  if (skillOn) return;
  if (StartSkill()) {
    skillOn = true;
    skillHeldTime = 0;
  }
}

void SkillControl::Hold(float, bool isDragged) {
  // Down skills are excluded because MouseStationary adds their held time; counting in both would
  // double it.
  if (!skillData || !skillOn || triggerType == TriggerType::Down || skipRecordSkillHoldTime) return;
  skillHeldTime += Engine::Time::deltaTime();
  if (BaseSkill* module = skillModule.get()) module->OnHold(skillHeldTime, isDragged);
}

void SkillControl::HoldRelease(float) {
  if (!skillData || !skillOn || triggerType == TriggerType::Down) return;
  skillHeldTime = 0;
  if (BaseSkill* module = skillModule.get()) module->OnHoldRelease();
}

void SkillControl::MouseDown() {
  if (!skillData) return;
  // Tested before the start below, so the press that starts a skill is not also reported as
  // OnMouse_Down.
  if (skillOn) {
    if (requireExtraMouseDownToEnableHoldTime) skipRecordSkillHoldTime = false;
    if (BaseSkill* module = skillModule.get()) module->OnMouse_Down();
  }
  if (triggerType == TriggerType::Down && !skillOn && StartSkill()) {
    skipFirstTapEvent = true;
    skillOn = true;
  }
}

void SkillControl::MouseStationary(float, bool isDragged) {
  if (!skillData || triggerType != TriggerType::Down || !skillOn) return;
  skillHeldTime += Engine::Time::deltaTime();
  if (BaseSkill* module = skillModule.get()) module->OnHold(skillHeldTime, isDragged);
}

void SkillControl::Release(Engine::Vector2) {
  if (!skillData || triggerType != TriggerType::Down || !skillOn) return;
  skillHeldTime = 0;
  const Engine::Ref<SkillControl> self(this);
  if (BaseSkill* module = skillModule.get()) {
    module->OnHoldRelease();
    // OnHoldRelease may destroy this control or clear its module, so both are checked again before
    // the second call.
    if (self && skillModule) skillModule->OnMouse_Up();
  }
}

void SkillControl::Drag(const InputSystem::DragEventData* dragEvent, bool isHeld) {
  if (!skillData) return;
  if (BaseSkill* module = skillModule.get()) module->OnDrag(dragEvent, isHeld);
}

void SkillControl::JoyDrag(Engine::Vector2 joyDir, bool isHeld) {
  if (!skillData) return;
  if (BaseSkill* module = skillModule.get()) module->OnJoyDrag(joyDir, isHeld);
}

void SkillControl::TriggerInputEvent(const InputSystem::InputActionConfiguration& inputEvent) {
  if (!skillData) return;
  if (BaseSkill* module = skillModule.get()) module->TriggerInputEvent(inputEvent);
}

// Ignores trigger type, skillOn and MP sufficiency; only a running cooldown can refuse it, and a
// skill already on is started again.
void SkillControl::DirectPlaySkill() {
  if (StartSkill()) skillOn = true;
}

}  // namespace Ravik::GamePlay
