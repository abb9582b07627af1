/*
 * Runs enemy characters through set-up, being targeted by the player, taking hits, dying and
 * corpse clean-up. The shared base fixes the order of set-up and leaves hooks in it, where the
 * blocking kind adds its hit boxes and posture bar. Targeting creates the ground mark and the
 * indicator on first use and afterwards only toggles them. A hit enters through
 * ResolveDamageInfoEffect: the ordinary kind feeds the posture gauge first, the blocking kind
 * tries TryBlock first, and both may then fall through to the CharacterBase handling. A counter
 * turns the AI off, and OnAttackEnd turns it on again.
 */
#include "Programme/GamePlay/Scripts/Character/Control/NPCControl_Project.h"

#include <algorithm>
#include <limits>

#include "GeneralModule/ResourceInfo/ResourceIdentifier.h"
#include "GeneralModule/Scripts/CoroutineReceiver.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "Programme/Data/CharacterData.h"
#include "Programme/Data/IProjectAttackData.h"
#include "Programme/GamePlay/Scripts/Character/CharacterMappingProject.h"
#include "Programme/GamePlay/Scripts/Character/Control/SupporterControl.h"
#include "Programme/GamePlay/Scripts/Character/EnemyWorldSpaceUI.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/GamePlaySystem_Project.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEventLibrary.h"
#include "combat/GamePlay/Scripts/Camera/CameraSystem.h"
#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimationControl.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "combat/GamePlay/Scripts/Core/DamageInfo.h"
#include "combat/GamePlay/Scripts/Core/GamePlayCommon.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "combat/GamePlay/Scripts/Presentation/TargetIndicators.h"
#include "combat/GamePlay/Scripts/Utils/ObjectPool/IObjectPoolItem.h"
#include "combat/GamePlay/Scripts/Utils/ObjectPool/ObjectInstancePool.h"
#include "engine/anim/Animator.h"
#include "engine/constraints/Constraints.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"

namespace Ravik::GamePlay {

namespace {
bool HasBuff(const CharacterBase* c, std::string_view key) {
  BuffSystem::BuffControlBase* buffs = c ? c->BuffControl() : nullptr;
  return buffs && buffs->GetBuffEntry(key) != nullptr;
}

bool HasTag(const Data::AttackData* attack, std::string_view tag) {
  return attack && std::find(attack->tagList.begin(), attack->tagList.end(), tag) != attack->tagList.end();
}

void SetShown(Engine::GameObject* go, bool shown) {
  if (go) go->SetActive(shown);
}
}  // namespace

// ------------------------------------------------------------------ shared base

Data::CharacterData* NPCControl_ProjectBase::CharacterData() const {
  return dynamic_cast<Data::CharacterData*>(characterData.get());
}

void NPCControl_ProjectBase::Setup(int id, std::shared_ptr<Data::CharacterDataBase> data, CharacterSetup* characterRig,
                                   GamePlaySystem* system) {
  // `data` is moved away here, so the steps below read the characterData member instead.
  NPCControl::Setup(id, std::move(data), characterRig, system);
  // The hook runs before the base buffs and the bar, so rig work of a derived kind is finished
  // when those are added.
  OnNPCSetupDone();
  if (Data::CharacterData* row = CharacterData())
    if (BuffSystem::BuffControlBase* buffs = BuffControl())
      for (const std::string& key : row->baseBuffList) buffs->AddBuff(key, nullptr, 1);
  // Bosses get no small bar, and a character that still has one keeps it, so a repeated set-up
  // does not stack a second.
  if (!characterData || characterData->isBoss || hpBar) return;
  hpBar = RavikCommon::ResourcesController::Create<MiniHPBar_GamePlay>(MiniHPBar_GamePlay::ResourcePath, uiRoot.get());
  MiniHPBar_GamePlay* bar = hpBar.get();
  if (!bar) return;
  // The two hooks bracket the bar's own Setup: in the first the blocking kind finds its posture
  // bar, in the second it gives that bar its range and hides it.
  OnHPBarCreated(bar);
  bar->Setup(this);
  OnHPBarSetup(bar);
  // Only the height changes, to 2.0 for the ordinary enemy or 1.7 for the blocking kinds; x and z
  // stay as the created bar has them.
  Engine::Vector3 p = bar->transform()->localPosition();
  p.y = HPBarHeight();
  bar->transform()->SetLocalPosition(p);
  // From here HP changes reach the bar, which takes itself off the listeners in its own OnDestroy.
  RegisterEventListener(bar);
}

void NPCControl_ProjectBase::SetupAllAccumulateStatus() {
  NPCControl::SetupAllAccumulateStatus();
  // The four gauges take their data from the game's row, so a record of another type leaves just
  // those that NPCControl set up. "Posture" is the name that the hit handling and PostureBarMini
  // also use, so it must stay the same in all of them.
  Data::CharacterData* row = CharacterData();
  if (!row) return;
  InitAccumulateStatus("Posture", row->PostureData());
  InitAccumulateStatus("Burn", row->BurnData());
  InitAccumulateStatus("Erode", row->ErodeData());
  InitAccumulateStatus("Wet", row->WetData());
}

void NPCControl_ProjectBase::OnDie(DamageInfo* damageInfo) {
  // The base call may end with this object destroyed; the reference is tested before hpBar, a
  // member, is touched again.
  const Engine::Ref<NPCControl_ProjectBase> self(this);
  NPCControl::OnDie(damageInfo);
  if (!self) return;
  if (MiniHPBar_GamePlay* bar = hpBar.get()) bar->gameObject()->SetActive(false);
}

// Creates the indicator on the first call and returns the same object later. The position
// constraint makes it follow the character's centre, while the billboard turns it with the main
// camera. Null when it cannot be created, which SetShown accepts.
Engine::GameObject* NPCControl_ProjectBase::TargetIndicatorObject() {
  if (indicatorObject_) return indicatorObject_.get();
  Engine::GameObject* go = RavikCommon::ResourcesController::Create(TargetIndicator::ResourcePath, uiRoot.get());
  if (!go) return nullptr;
  indicatorObject_ = go;
  if (GamePlaySystem* system = gpSystem.get())
    if (Engine::Camera* cam = system->MainCam()) GamePlayCommon::AddBillboard(go->transform(), cam->transform(), {0, 0, -1});
  auto* follow = go->GetComponent<Engine::PositionConstraint>();
  // The constraint may come with the created object, sources included; they are removed so that
  // CenterRoot is the only one followed.
  if (!follow) follow = go->AddComponent<Engine::PositionConstraint>();
  while (follow->sourceCount() > 0) follow->RemoveSource(0);
  Engine::ConstraintSource source;
  source.sourceTransform = CenterRoot();
  source.weight = 1;
  follow->AddSource(source);
  follow->constraintActive = true;
  return go;
}

void NPCControl_ProjectBase::OnTargeted_On(EntityParty targetFrom) {
  NPCControl::OnTargeted_On(targetFrom);
  if (targetFrom != EntityParty::Player) return;
  // Setup(2) runs once, on creation. If creation fails, targetMark stays null and the next
  // targeting tries again.
  if (!targetMark)
    if ((targetMark = RavikCommon::ResourcesController::Create<TargetMark>(RavikCommon::ResourceIdentifier::TargetMark,
                                                                            GroundRoot(), true)))
      targetMark->Setup(2);
  if (TargetMark* mark = targetMark.get()) mark->gameObject()->SetActive(true);
  // The indicator must exist before ShowTargetedExtras, because the blocking kind looks up its
  // TargetIndicator component on it. It is shown last, when the kill icon is already in its right
  // state.
  Engine::GameObject* indicator = TargetIndicatorObject();
  ShowTargetedExtras();
  SetShown(indicator, true);
}

void NPCControl_ProjectBase::OnTargeted_Off() {
  NPCControl::OnTargeted_Off();
  if (TargetMark* mark = targetMark.get()) mark->gameObject()->SetActive(false);
  // Reads the cached reference instead of calling TargetIndicatorObject, so hiding does not create
  // an indicator that was never shown.
  SetShown(indicatorObject_.get(), false);
  HideTargetedExtras();
}

// Works just for a rig whose extension is a CharacterSetupEx_Project with a headLookAt; other rigs
// are passed over without a warning.
void NPCControl_ProjectBase::FollowWithHead(Engine::Transform* target) {
  if (!target || !rig) return;
  auto* ex = dynamic_cast<CharacterSetupEx_Project*>(rig->setupEX.get());
  if (ex && ex->headLookAt) ex->headLookAt->SetTarget(target);
}

// ------------------------------------------------------------------ ordinary enemy

void NPCControl_Common::ResolveDamageInfoEffect(DamageInfo* damageInfo) {
  const Data::AttackData* attack = damageInfo ? damageInfo->AttackData() : nullptr;
  if (const auto* project = dynamic_cast<const Data::IProjectAttackData*>(attack)) {
    // The interrupt is asked twice on purpose. The first test stops more posture damage while the
    // posture is already broken; the second also catches a break raised by this very hit, so that
    // hit skips the usual reactions too.
    if (!GetInterrupt("PostureBreak")) IncreaseAccumulateStatus("Posture", project->PostureDamage());
    if (GetInterrupt("PostureBreak")) return;
  }
  CharacterBase::ResolveDamageInfoEffect(damageInfo);
}

// Aims the head at the target's centre when its rig has a mapping, otherwise at its root
// transform. Losing the target returns early and leaves the head's look-at as it was.
void NPCControl_Common::OnAimTargetChanged(EntityBase* newTarget, EntityBase* oldTarget) {
  NPCControl::OnAimTargetChanged(newTarget, oldTarget);
  if (!newTarget) return;
  Engine::Transform* follow = newTarget->transform();
  if (auto* c = dynamic_cast<CharacterBase*>(newTarget))
    if (c->rig)
      if (auto* mapping = dynamic_cast<GeneralCharacterMapping*>(c->rig->mapping.get())) follow = mapping->CenterOrFallback();
  FollowWithHead(follow);
}

// ------------------------------------------------------------------ blocking enemy

void NPCControl_Duelkin::Setup(int id, std::shared_ptr<Data::CharacterDataBase> data, CharacterSetup* characterRig,
                               GamePlaySystem* system) {
  // Set-up is also the reuse of a pooled corpse: the block series starts over.
  blockCount = 0;
  // A counter left open by the previous life must not match an attack end in the new one.
  counterSkillID_ = -1;
  NPCControl_ProjectBase::Setup(id, std::move(data), characterRig, system);
}

void NPCControl_Duelkin::OnNPCSetupDone() {
  EnableAllHitBox();
  EnableAllHurtBox();
  // The instance suffix after the template's last ")" goes; a name without ")" stays.
  const std::string own = gameObject()->name();
  // "Enemy(Clone)12" has its last ")" at index 11 of 14 characters, so the first 12 are kept:
  // "Enemy(Clone)". A name that already ends in ")" is not set again.
  if (const size_t at = own.rfind(')'); at != std::string::npos && at + 1 < own.size())
    gameObject()->SetName(own.substr(0, at + 1));
}

// Subscribes the posture bar to the gauge before the health bar's own Setup; its range follows in
// OnHPBarSetup.
void NPCControl_Duelkin::OnHPBarCreated(MiniHPBar_GamePlay* bar) {
  postureBar = bar->GetComponentInChildren<PostureBarMini>(true);
  if (PostureBarMini* posture = postureBar.get()) posture->Setup(this);
}

void NPCControl_Duelkin::OnHPBarSetup(MiniHPBar_GamePlay*) {
  PostureBarMini* posture = postureBar.get();
  if (!posture) return;
  Data::CharacterData* row = CharacterData();
  // Without posture data the range is 0 to 0, which Fill turns into an empty bar instead of a
  // division by zero.
  const float max = row && row->PostureData() ? row->PostureData()->maxValue : 0.0f;
  posture->SetRange(0, max);
  // Both parts stay hidden until the player aims at this enemy and ShowTargetedExtras reveals
  // them.
  EnemyBarBase::SetShown(posture->foreground, false);
  EnemyBarBase::SetShown(posture->foreground_Shadow, false);
}

void NPCControl_Duelkin::ShowTargetedExtras() {
  Engine::GameObject* indicator = indicatorObject_.get();
  if (indicator && !targetIndicator) targetIndicator = indicator->GetComponent<TargetIndicator>();
  if (PostureBarMini* posture = postureBar.get()) {
    posture->targetIndicator = targetIndicator;
    EnemyBarBase::SetShown(posture->foreground, true);
    EnemyBarBase::SetShown(posture->foreground_Shadow, true);
  }
  // The icon's state is read from the buff at the moment of targeting; this method does not watch
  // for the buff changing while the aim stays.
  if (TargetIndicator* ti = targetIndicator.get()) SetShown(ti->canKillIcon.get(), HasBuff(this, "Finishable"));
  if (MiniHPBar_GamePlay* bar = hpBar.get()) SetShown(bar->ForegroundParent(), true);
}

// Leaves the kill icon alone, since OnTargeted_Off has already hidden the indicator object it
// belongs to.
void NPCControl_Duelkin::HideTargetedExtras() {
  if (MiniHPBar_GamePlay* bar = hpBar.get()) SetShown(bar->ForegroundParent(), false);
  if (PostureBarMini* posture = postureBar.get()) {
    EnemyBarBase::SetShown(posture->foreground, false);
    EnemyBarBase::SetShown(posture->foreground_Shadow, false);
  }
}

void NPCControl_Duelkin::OnAimTargetChanged(EntityBase* newTarget, EntityBase* oldTarget) {
  NPCControl::OnAimTargetChanged(newTarget, oldTarget);
  if (!newTarget) return;
  // The blocking kind looks toward the camera.
  GamePlaySystem* system = gpSystem.get();
  Engine::Camera* cam = system && system->cameraSystem() ? system->cameraSystem()->gamePlayBaseCamera.get() : nullptr;
  if (cam) FollowWithHead(cam->transform());
}

void NPCControl_Duelkin::OnDieReport(EntityBase* victim, DamageInfo*) {
  // Clears the aim when the victim is the target last aimed at; other deaths change nothing.
  if (victim && victim->GetInstanceID() == lastAimingTargetObjectID) _OnAimTargetChanged(nullptr);
}

ActionEventBase* NPCControl_Duelkin::LoadLib(std::string_view evname, float killTime) {
  return ActionEventLibrary::PlayPreset(this, evname, killTime);
}

void NPCControl_Duelkin::PlaceAtParryPosition(ActionEventBase* ev) const {
  // `ev` may be null because LoadLib returns null for an unknown preset. Without a ParryPosition
  // on the rig the effect stays where LoadLib put it.
  if (!ev || !rig) return;
  auto* mapping = dynamic_cast<CharacterMappingProject*>(rig->mapping.get());
  if (mapping && mapping->ParryPosition) ev->transform()->SetPosition(mapping->ParryPosition->position());
}

// Returns true when the counter has taken over the hit. An ordinary block or parry returns false
// although it succeeded, so the caller goes on with the hit, now at zero damage. `damageInfo` must
// not be null; ResolveDamageInfoEffect checks it.
bool NPCControl_Duelkin::TryBlock(DamageInfo* damageInfo) {
  const Data::AttackData* attack = damageInfo->AttackData();
  if (!attack || HasBuff(this, "CanNotParry") || HasTag(attack, "CannotParry")) return false;
  if (HasBuff(this, "Finishable") || HasBuff(this, "Finishing")) return false;
  // Damage of exactly 10 is still let through, 11 can be blocked; nothing is blocked in the middle
  // of an own attack. In the next test a stagger strength equal to the threshold is not enough
  // either.
  if (damageInfo->damage <= BlockDamageThreshold || runtimeState->isAttacking) return false;
  if (!(attack->staggerStrength > StaggerThreshold())) return false;

  // Stops at the largest int, since signed overflow is undefined. Within this class the count
  // returns to 0 in Setup and after a counter; a hit that is not blocked leaves it alone.
  if (blockCount < std::numeric_limits<int>::max()) ++blockCount;
  damageInfo->damage = 0;
  ForceLookAtTarget();
  // The damage is already zero here, so without "CanParry" the hit is blocked but plays no parry
  // effect.
  if (!HasBuff(this, "CanParry")) return false;
  // Starting from 0, the first two blocks give 1 and 2 and play "Block"; the third gives 3 and
  // counters. If that third hit is tagged "CannotCounter" the count stays at 3, and the next block
  // without the tag counters at 4.
  if (blockCount > 2 && !HasTag(attack, "CannotCounter")) {
    const Engine::Ref<NPCControl_Duelkin> self(this);
    RemoveInterrupt("Stagger");
    ActionEventBase* ev = LoadLib("KatanaShieldSuccess_Prefect", 0.5f);
    const int counter = GetSkillIDByAnimatorKey("Counter");
    ForceSkillAttack(counter, true);
    // The forced attack may destroy this enemy. Returning true keeps the caller from going on with
    // it.
    if (!self) return true;
    blockCount = 0;
    PlaceAtParryPosition(ev);
    // Without a counter skill nothing would give the AI back: it stays on.
    if (GetSkillControl(counter)) {
      // Noted after the cast, so an attack end raised while ForceSkillAttack cuts off a running
      // skill is not taken for the counter's own end.
      counterSkillID_ = counter;
      DisableControl();
    }
    return true;
  }
  if (CharacterAnimationControl* anim = AnimControl()) anim->Play("Block");
  PlaceAtParryPosition(LoadLib("KatanaShieldSuccess", 0.5f));
  return false;
}

void NPCControl_Duelkin::ResolveDamageInfoEffect(DamageInfo* damageInfo) {
  if (!damageInfo) return;
  const Engine::Ref<NPCControl_Duelkin> self(this);
  // Stops for a counter and also when the block left this object destroyed; the second test covers
  // a false result from a destroyed enemy.
  if (TryBlock(damageInfo) || !self) return;
  const Data::AttackData* attack = damageInfo->AttackData();
  // The two reactions are not exclusive: a hit with both tags starts "GotParry" and then
  // "Finished".
  if (HasTag(attack, "DeflectPrefect"))
    if (CharacterAnimationControl* anim = AnimControl()) anim->Play("GotParry");
  if (HasTag(attack, "FinishAttack"))
    if (CharacterAnimationControl* anim = AnimControl()) anim->DirectPlay(Engine::Animator::StringToHash("Finished"), 0);
  // On a broken posture the usual handling is skipped for the project's own attack data, and a
  // "Deflect" hit asks an attacker able to finish to prepare it. Other attack data, or none, still
  // reaches CharacterBase.
  if (dynamic_cast<const Data::IProjectAttackData*>(attack) && GetInterrupt("PostureBreak")) {
    if (HasTag(attack, "Deflect"))
      if (auto* finisher = dynamic_cast<IFinishTargetPreparer*>(damageInfo->attacker.get()))
        finisher->FinishTargetPrepare(this);
    return;
  }
  CharacterBase::ResolveDamageInfoEffect(damageInfo);
}

void NPCControl_Duelkin::OnAttackEnd(int skillID) {
  const Engine::Ref<NPCControl_Duelkin> self(this);
  // Worked out before the base call, which could change lastSkillID. With counter 7 running,
  // OnAttackEnd(7) and OnAttackEnd(0) with lastSkillID 7 both count as its end.
  const int ended = skillID > 0 ? skillID : lastSkillID;
  NPCControl_ProjectBase::OnAttackEnd(skillID);
  if (!self || counterSkillID_ < 0 || ended != counterSkillID_) return;
  // The counter's end gives the AI back, unless an interrupt holds control meanwhile.
  counterSkillID_ = -1;
  if (!currentControlCondition.disableControl) EnableControl();
}

void NPCControl_Duelkin::OnCorpseCollect() {
  CharacterBase::OnCorpseCollect();
  GamePlaySystem* system = gpSystem.get();
  if (system) system->CorpseCollectReport(this);
  // If this enemy's target is the local character and aims back at it, that character moves its
  // aim on, so it does not stay on a corpse.
  if (auto* target = dynamic_cast<CharacterBase*>(aimingTarget.get()))
    if (target->IsMe() && target->aimingTarget.get() == this) target->AimClosestTarget();
  const float delay = rig ? rig->corpseHandleDelayTime : 0.0f;
  RavikCommon::CoroutineReceiver::Register(
      [go = Engine::Ref<Engine::GameObject>(gameObject())] {
        Engine::GameObject* corpse = go.get();
        if (!corpse) return;
        // A corpse that cannot be pooled would stay for good: it goes.
        if (!corpse->GetComponent<ObjectPool::IObjectPoolItem>()) {
          Engine::Destroy(corpse);
          return;
        }
        ObjectPool::ObjectInstancePool::GetInstance()->AddItemToPool(corpse);
      },
      delay, false);
}

// ------------------------------------------------------------------ registration

void RegisterProjectEnemyAndSupporterClasses() {
  using Engine::ClassRegistry;
  // The classes are registered under these strings, so renaming a C++ class does not change its
  // registered name.
  ClassRegistry::Register<NPCControl_Common>("Ravik.GamePlay.NPCControl_Common");
  ClassRegistry::Register<NPCControl_Duelkin>("Ravik.GamePlay.NPCControl_Duelkin");
  ClassRegistry::Register<NPCControl_DuelkinCannotFinish>("Ravik.GamePlay.NPCControl_DuelkinCannotFinish");
  ClassRegistry::Register<SupporterControl>("Ravik.GamePlay.SupporterControl");
}

}  // namespace Ravik::GamePlay
