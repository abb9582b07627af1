/*
 * Runs the attack events of a skill: arming a hit box, hopping it along a chain of targets,
 * hanging a damaging projectile on a blown-off victim, and creating an attraction field. An attack
 * event is first bound to a character and skill by InitWithOwner, which also binds the events
 * nested in its fire and hit lists; Action then does the attack and fires the fire list. Hits come
 * back later through the OnAttack... methods, which invoke the matching lists. Invoked lists can
 * destroy the event itself, so code that goes on after an invocation holds a Ref to itself and
 * tests it first. State shared between runs is the last used hit box, the chain's remaining
 * targets and a static table of ids already hit per group.
 */
#include "combat/GamePlay/Scripts/ActionEvent/ActionEvent_AttackBase.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "GeneralModule/Scripts/CoroutineReceiver.h"
#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "combat/GamePlay/Data/ProjectileData.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEventUtil.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/HitBox/HitBox.h"
#include "combat/GamePlay/Scripts/Character/Skill/BaseSkill.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "combat/GamePlay/Scripts/Core/BattleSystem.h"
#include "combat/GamePlay/Scripts/Core/DamageInfo.h"
#include "combat/GamePlay/Scripts/Core/GamePlayCommon.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "combat/GamePlay/Scripts/Projectile/Projectile.h"
#include "combat/GamePlay/Scripts/Projectile/ProjectileEmitter.h"
#include "combat/GamePlay/Scripts/Utils/ObjectPool/ObjectInstancePool.h"
#include "combat/GamePlay/Scripts/Utils/ObjectPool/ObjectPoolAutoCollect.h"
#include "combat/GamePlay/Scripts/Utils/ObjectPool/RuntimeObjectPoolItem.h"
#include "combat/GamePlay/Scripts/VFX/ChainLightningVFX.h"
#include "engine/assets/AssetTypes.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/templates/ObjectTemplate.h"
#include "engine/templates/Templates.h"

namespace Ravik::GamePlay {

using RavikCommon::EditorDebug;
using RavikCommon::ResourcesController;

namespace {

// A null childList means the caller does not collect nested events, so they are dropped here; they
// have already been bound by then.
void AppendTo(const SharedActionEventList& childList, const ActionEventList& nested) {
  if (childList) childList->insert(childList->end(), nested.begin(), nested.end());
}

// Gives null for an empty path and for an asset that did not load; callers take both as "no
// effect" and carry on.
std::shared_ptr<const Engine::ObjectTemplate> LoadTemplate(const std::string& path) {
  if (path.empty()) return nullptr;
  auto asset = ResourcesController::LoadAsset_Addressable<Engine::TemplateAsset>(path,
                                                                                ResourcesController::GamePlayProfileName);
  return asset ? asset->objectTemplate : nullptr;
}

// The shortest decimal text that reads back as the same float.
std::string ShortestDecimal(float value) {
  // For 0.5 this yields "0.5", where std::to_string would give "0.500000". The fallback is reached
  // only if the buffer were too small.
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return r.ec == std::errc() ? std::string(buf, r.ptr) : std::to_string(value);
}

}  // namespace

// ---- ActionEvent_AttackBase

SkillControlBase* ActionEvent_AttackBase::skillControl() const {
  if (SkillControlBase* bound = skillControl_.get()) return bound;
  CharacterBase* owner = character.get();
  return owner ? owner->GetLastSkillControl() : nullptr;
}

void ActionEvent_AttackBase::SetOwnerCharacter(CharacterBase* owner) { character = owner; }

void ActionEvent_AttackBase::SetOwnerSkillControl(SkillControlBase* control) {
  // Because null is ignored, a rebinding to an owner without a control for the skill keeps the
  // control bound earlier.
  if (!control) return;
  skillControl_ = control;
  skillID = control->skillID;
}

void ActionEvent_AttackBase::InitWithOwner(CharacterBase* owner, int ownerSkillID,
                                           const SharedActionEventList& childList) {
  character = owner;
  // Set before the control is looked up, so the id is recorded even when the owner has no control
  // for that skill.
  skillID = ownerSkillID;
  SetOwnerSkillControl(owner ? owner->GetSkillControl(ownerSkillID) : nullptr);
  AppendTo(childList, *ActionEventUtil::BindList(onFireEvent.callbackList, owner, ownerSkillID));
  for (const Engine::EventList* list :
       {&onAttackHitEvent.OnAttackHit, &onAttackHitEvent.OnAttackHitCharacterEvent,
        &onAttackHitEvent.OnAttackHitNonCharacterEvent, &onAttackHitEvent.OnAttackDamageDealedEvent})
    AppendTo(childList, *ActionEventUtil::BindList(*list, owner, ownerSkillID));
}

void ActionEvent_AttackBase::OnAttackFire() { onFireEvent.Invoke(); }

void ActionEvent_AttackBase::OnAttackHit(HitBox*, HurtBox*) {
  // The general list runs first and may destroy this event; the second list is a member, so it may
  // be touched only while self still holds.
  const Engine::Ref<ActionEvent_AttackBase> self(this);
  onAttackHitEvent.OnAttackHit.Invoke();
  if (self) onAttackHitEvent.OnAttackHitCharacterEvent.Invoke();
}

void ActionEvent_AttackBase::OnAttackHitNonCharacter(HitBox*, HurtBox*) {
  const Engine::Ref<ActionEvent_AttackBase> self(this);
  onAttackHitEvent.OnAttackHit.Invoke();
  if (self) onAttackHitEvent.OnAttackHitNonCharacterEvent.Invoke();
}

void ActionEvent_AttackBase::OnAttackDamageDealed(HitBox*, HurtBox*, DamageInfo* damageInfo) {
  // A null damageInfo passes this test and fires the list, unlike in the ActionEvent_DirectAttack
  // override, which returns on null.
  if (damageInfo && damageInfo->IsImmunitated()) return;
  onAttackHitEvent.OnAttackDamageDealedEvent.Invoke();
}

// ---- ActionEvent_DirectAttack

std::shared_ptr<const Data::AttackData> ActionEvent_DirectAttack::AttackData() {
  if (!attackDataFetched_) {
    // Marked before the lookup, so a missing row or database is logged once and null is kept for
    // good. Changing directAttackDataID after the first call has no effect either.
    attackDataFetched_ = true;
    std::shared_ptr<Data::AttackData> row;
    if (auto db = Game::RuntimeData::GetDatabase()) db->AttackDataDict().TryGetValue(directAttackDataID, row);
    if (!row) EditorDebug::LogError("[ActionEvent_DirectAttack] no attack row " + std::to_string(directAttackDataID));
    attackData_ = std::move(row);
  }
  return attackData_;
}

void ActionEvent_DirectAttack::Action() {
  // usedHitBox is overwritten only when a box is assigned, so an event without one reuses the box
  // of its last run. Hits, the chain and the registration below all go through usedHitBox.
  if (hitBox) usedHitBox = hitBox;
  HitBox* box = usedHitBox.get();
  CharacterBase* owner = character.get();
  SkillControlBase* control = skillControl();
  // Only a box without an owner is set up; one that already belongs to a character keeps that
  // owner.
  if (box && !box->OwnerCharacter() && owner) box->Setup(owner);
  if (!box || !control || !owner) {
    Engine::Log::Warning("Hit Box || skillControl || character Cannot be null! @" + name());
    return;
  }
  // The row is copied from hitBoxData on the first run and shared by later attacks, so edits to
  // hitBoxData after that are not seen.
  if (!hitBoxRow_) hitBoxRow_ = std::make_shared<Data::HitBoxData>(hitBoxData);
  const Engine::Ref<ActionEvent_DirectAttack> self(this);
  const Engine::Ref<SkillControlBase> heldControl(control);
  box->Attack(control->GetCurrentSkillID(), AttackData(), hitBoxRow_);
  if (!self) return;
  OnAttackFire();
  // The attack and the fire list may have destroyed the event, the control or the box, so all
  // three are tested again before the skill module is given pointers to them.
  if (!self || !heldControl || !usedHitBox) return;
  if (BaseSkill* module = heldControl->skillModule.get()) module->RegisterAttackEvent(usedHitBox.get(), this);
}

void ActionEvent_DirectAttack::OnAttackDamageDealed(HitBox* box, HurtBox* hurtBox, DamageInfo* damageInfo) {
  // Stands in for the base's immunity test: a hit with damage 0 fires no list and shows no effect.
  if (!damageInfo || damageInfo->damage <= 0) return;
  const Engine::Ref<ActionEvent_DirectAttack> self(this);
  onAttackHitEvent.OnAttackDamageDealedEvent.Invoke();
  if (self) PlayHitEffect(box, hurtBox);
}

void ActionEvent_DirectAttack::PlayHitEffect(HitBox* box, HurtBox* hurtBox) {
  auto effect = LoadTemplate(hitEffect);
  if (!effect) return;
  ObjectPool::ObjectInstancePool* pool = ObjectPool::ObjectInstancePool::GetInstance();
  Engine::GameObject* go = pool ? pool->GetItem(ObjectPool::PoolTemplate(effect), true) : nullptr;
  if (!go) return;
  if (auto* runtimeItem = go->GetComponent<ObjectPool::RuntimeObjectPoolItem>()) {
    // The id has to be read before DestroyImmediate removes the component that holds it; the
    // auto-collecting replacement then carries it on.
    const std::optional<int> ref = runtimeItem->myRefInstanceID();
    Engine::DestroyImmediate(runtimeItem);
    auto* collect = go->AddComponent<ObjectPool::ObjectPoolAutoCollect>();
    collect->set_myRefInstanceID(ref);
    collect->endTime = HitEffectLifeTime;
    collect->lifeTime = HitEffectLifeTime;
  }
  SkillControlBase* control = skillControl();
  CharacterBase* owner = control ? control->character.get() : character.get();
  GamePlaySystem* system = owner ? owner->gpSystem.get() : nullptr;
  Engine::Transform* t = go->transform();
  // Parenting comes first because the world position and the local scale set below must hold under
  // the new parent. Without a system the effect gets no parent.
  t->SetParent(system ? system->spaceRoot() : nullptr, true);
  t->SetPosition(GamePlayCommon::GetHitWorldPosition(box, hurtBox));
  t->SetLocalScale(Engine::Vector3::one());
  Engine::Vector3 look;
  // The box's own indicator wins; otherwise the effect looks from the attacker towards the one
  // hit. An attacker at (0,0,0) and a target at (0,0,3) give (0,0,3).
  if (useHitBoxDirectionIndicator && box && box->directionIndicator) {
    look = box->CurrentIndicatorDirection();
  } else if (box && hurtBox && box->OwnerCharacter() && hurtBox->OwnerCharacter()) {
    look = hurtBox->OwnerCharacter()->transform()->position() - box->OwnerCharacter()->transform()->position();
  }
  // A direction shorter than about 1e-6 has no usable heading, so the rotation is left as it was.
  if (look.sqrMagnitude() > 1e-12f) t->SetRotation(Engine::Quaternion::LookRotation(look));
}

void ActionEvent_DirectAttack::ForceAttackEnd() {
  SkillControlBase* control = skillControl();
  if (!control) return;
  // Characters that do not implement IAttackerBase, and a control without a character, are passed
  // over silently.
  if (auto* attacker = dynamic_cast<HitBox::IAttackerBase*>(control->character.get()))
    attacker->OnAttackEnd(control->skillID);
}

// ---- ActionEvent_ChainLightningAttack

CharacterBase* ActionEvent_ChainLightningAttack::FindClosest(const Engine::Vector3& point) const {
  CharacterBase* best = nullptr;
  float bestSqr = chainLightningRange * chainLightningRange;
  for (const Engine::Ref<CharacterBase>& ref : entities) {
    CharacterBase* c = ref.get();
    if (!c) continue;
    const float d = (c->transform()->position() - point).sqrMagnitude();
    // Distances are compared squared. The second test admits a first candidate exactly on the
    // edge: with range 8, d = 64 is taken while best is null, but a later one at 64 is not, which
    // keeps the earlier of two equals.
    if (d < bestSqr || (!best && d <= bestSqr)) {
      best = c;
      bestSqr = d;
    }
  }
  return best;
}

void ActionEvent_ChainLightningAttack::Action() {
  CharacterBase* owner = character.get();
  if (!owner || !owner->gpSystem) return;
  const Engine::Ref<ActionEvent_ChainLightningAttack> self(this);
  owner->UpdateAimableTargetListCache();
  // The targets are copied into the event's own list, since the chain removes each one it visits
  // and must not alter the character's cache. Entries that are not characters are left out.
  entities.clear();
  for (const Engine::Ref<EntityBase>& e : owner->aimableTargetListCache)
    if (auto* c = dynamic_cast<CharacterBase*>(e.get())) entities.emplace_back(c);
  ActionEvent_DirectAttack::Action();
  if (!self) return;
  StartCoroutine(ChainRoutine(chainGeneration_));
}

// Hop 0 searches from the owner, later hops from the centre of the last target. With range 8, the
// owner at x = 0 and targets at 5, 12 and 25, the chain visits 5, then 12 (7 away), and ends
// because 25 is 13 away.
Engine::Routine ActionEvent_ChainLightningAttack::ChainRoutine(int generation) {
  for (int hop = 0; hop < chainLightningCount; ++hop) {
    // A chain that found no target has ended every chain of this event.
    if (generation != chainGeneration_) co_return;
    CharacterBase* owner = character.get();
    if (!owner) co_return;
    CharacterBase* target = nullptr;
    if (hop == 0) {
      target = FindClosest(owner->transform()->position());
      // The search used the owner's own position, but the first bolt is drawn from the owner's
      // centre.
      if (target) lastHitTargetPosition = owner->CenterRoot()->position();
    } else {
      target = FindClosest(lastHitTargetPosition);
    }
    if (!target) {
      ++chainGeneration_;
      co_return;
    }
    const Engine::Vector3 targetCenter = target->CenterRoot()->position();
    // Without a bolt template the hop still happens; only the drawing is skipped.
    if (auto bolt = LoadTemplate(chainLightningVFXPrefab)) {
      if (Engine::GameObject* go = Engine::Templates::Instantiate(*bolt)) {
        if (auto* vfx = go->GetComponent<ChainLightningVFX>()) vfx->SetPosition(lastHitTargetPosition, targetCenter);
        // Bolts outlive the hops: at the default delay of 0.02 the earlier ones are still showing
        // when the fifth is drawn.
        Engine::Destroy(go, BoltLifeTime);
      }
    }
    lastHitTargetPosition = targetCenter;
    // Removing the visited target keeps the chain from jumping back to it; destroyed entries go in
    // the same pass.
    std::erase_if(entities, [target](const Engine::Ref<CharacterBase>& e) { return e.get() == target || !e; });
    if (HitBox* box = usedHitBox.get()) box->transform()->SetPosition(targetCenter);
    co_await Engine::Seconds{delay};
  }
}

// ---- ActionEvent_AddTransferableBlowOff

std::unordered_map<int, std::vector<int>> ActionEvent_AddTransferableBlowOff::hitBoxGroupHitDict;

// Distance and damage take the scaler, while strength and time stay those of the original hit, and
// the projectile lives exactly as long as the blow. With scaler 0.5 the formula "A + 10" becomes
// "(A + 10) * 0.5"; with 1 the text is kept unchanged.
std::shared_ptr<Data::ProjectileData> ActionEvent_AddTransferableBlowOff::GetDerivedProjectileData(
    const Data::AttackData& origin, float scaler, const std::string& resourcePath) {
  auto data = std::make_shared<Data::ProjectileData>();
  data->blowDistance = origin.blowDistance * scaler;
  data->blowStrength = origin.blowStrength;
  data->blowTime = origin.blowTime;
  data->killHitCount = -1;
  data->lifeTime = origin.blowTime;
  // The whole formula is scaled, not only its last term.
  data->damageFormula = scaler == 1 ? origin.damageFormula
                                    : "(" + origin.damageFormula + ") * " + ShortestDecimal(scaler);
  data->resourcePath = resourcePath;
  return data;
}

void ActionEvent_AddTransferableBlowOff::Action() {
  SkillControlBase* control = skillControl();
  if (!control) {
    Engine::Log::Warning("ActionEvent_AddTransferableBlowOff have to be used with SkillControl");
    return;
  }
  const Engine::Ref<SkillControlBase> heldControl(control);
  // Held as a copy, so the values stay those of this hit even if the fire list causes another one.
  const DamageInfo lastHit = control->lastDamageInfo;
  CharacterBase* victim = lastHit.victim();
  const Data::AttackData* origin = lastHit.AttackData();
  if (!victim || !origin) return;
  const Engine::Ref<CharacterBase> heldVictim(victim);
  const Engine::Ref<ActionEvent_AddTransferableBlowOff> self(this);
  OnAttackFire();
  if (!self || !heldControl || !heldVictim) return;

  auto data = GetDerivedProjectileData(*origin, transferScaler, projectileResourcePath);
  auto* made = dynamic_cast<Projectile*>(ProjectileEmitter::InstantCreateProjectile(data, control, nullptr));
  projectile = made;
  if (!made) return;
  made->SetupMasterActionEvent(this);
  HitBox* box = made->hitBox.get();
  if (!box) return;
  HitBox* lastBox = lastHit.hitBox.get();
  // Picks the key under which hit ids are shared. A last box with groupID -1 and AttackID 37 gives
  // group 37; the new box then carries 37, so a further transfer from its hit finds groupID 37 and
  // stays in the same group.
  const int group = lastBox ? (lastBox->groupID >= 0 ? lastBox->groupID : lastBox->AttackID()) : box->AttackID();
  box->groupID = group;
  const Engine::Ref<HitBox> heldBox(box);
  // Looks the group up at the time of the hit, so ids added by later transfers of the group count
  // as well. It returns false only for an owner already listed; a vanished box, a missing group
  // entry or a null hurt box lets the hit through.
  box->ExtraShouldDamageDealChecking = [heldBox](HitBox::AttackInfo&, HurtBox* hurtBox) {
    HitBox* b = heldBox.get();
    if (!b || b->groupID < 0 || !hurtBox) return true;
    const auto it = hitBoxGroupHitDict.find(b->groupID);
    if (it == hitBoxGroupHitDict.end()) return true;
    return std::find(it->second.begin(), it->second.end(), hurtBox->GetOwnerID()) == it->second.end();
  };
  const std::vector<int> hitted = lastBox ? lastBox->GetHittedIDList(control->skillID) : std::vector<int>{};
  // Creates the entry if the group is new. The reference points into the static table, so it must
  // not be used once the group has been erased.
  std::vector<int>& ids = hitBoxGroupHitDict[group];
  for (int id : hitted)
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  // Captures only the group number, so the clean-up does not depend on this event or its
  // projectile still existing.
  RavikCommon::CoroutineReceiver::Register([group] { hitBoxGroupHitDict.erase(group); }, ClearUpTime);
  // The victim carries the box and would otherwise be a target of its own flight. The ids known so
  // far are omitted as well; the check above covers those that join later.
  box->OmitTarget(victim->GetOwnerID());
  for (int id : ids) box->OmitTarget(id);

  Engine::Transform* t = made->transform();
  // Parented without keeping the world placement, then zeroed, so the projectile sits on the
  // victim's centre and travels with it, turned half round to face backwards.
  t->SetParent(victim->CenterRoot(), false);
  t->SetLocalPosition(Engine::Vector3::zero());
  t->SetLocalRotation(Engine::Quaternion::Euler(0, 180, 0));
  t->SetLocalScale(Engine::Vector3::one());
}

// ---- ActionEvent_Attraction

void ActionEvent_Attraction::RunActionCore() {
  Engine::Transform* t = transform();
  // The offset follows the event's rotation but not its scale: turned 180 degrees about y, (0,0,2)
  // becomes (0,0,-2). The position is worked out once, at creation.
  EnvironmentEffect::Attraction::CreateInstance(t->position() + t->rotation() * localOffset, setting, autoEndTime);
}

void RegisterAttackActionEventClasses() {
  using Engine::ClassRegistry;
  // The registered names contain an ActionEvent segment that the C++ namespace lacks, so they
  // cannot be derived from the type names.
  ClassRegistry::Register<ActionEvent_AttackBase>("Ravik.GamePlay.ActionEvent.ActionEvent_AttackBase");
  ClassRegistry::Register<ActionEvent_DirectAttack>("Ravik.GamePlay.ActionEvent.ActionEvent_DirectAttack");
  ClassRegistry::Register<ActionEvent_ChainLightningAttack>(
      "Ravik.GamePlay.ActionEvent.ActionEvent_ChainLightningAttack");
  ClassRegistry::Register<ActionEvent_AddTransferableBlowOff>(
      "Ravik.GamePlay.ActionEvent.ActionEvent_AddTransferableBlowOff");
  ClassRegistry::Register<ActionEvent_Attraction>("Ravik.GamePlay.ActionEvent.ActionEvent_Attraction");
  // Action is virtual, so a derived event called through this entry runs its own override. The
  // arguments are ignored.
  ClassRegistry::RegisterMethod<ActionEvent_AttackBase>(
      "Action", [](ActionEvent_AttackBase& e, std::span<const Engine::MessageArg>) { e.Action(); });
  ClassRegistry::RegisterMethod<ActionEvent_DirectAttack>(
      "ForceAttackEnd", [](ActionEvent_DirectAttack& e, std::span<const Engine::MessageArg>) { e.ForceAttackEnd(); });
  // Also registers the attraction and bolt classes that the events above create or look up.
  EnvironmentEffect::RegisterEnvironmentEffectClasses();
  RegisterChainLightningVFXClass();
}

}  // namespace Ravik::GamePlay
