/*
 * Turns trigger contacts into counted hits for the attacks open on one volume. Attack opens a
 * record and enables the collider; enter and exit events keep the list of hurt boxes inside, and
 * each pass pairs those with the open attacks, asks ShouldDamageDeal, then tells the attacker and
 * the hurt box. Passes run on entry and again in Update, so a target that stays inside can be hit
 * repeatedly. Ending is deferred: attacks stay in the list until the next physics step and frame
 * end have passed, and the last one to leave resets the box. Setup has to come before Attack,
 * since it clears the open attacks and disables the collider.
 */
#include "combat/GamePlay/Scripts/Character/HitBox/HitBox.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Core/DamageInfo.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "combat/GamePlay/Scripts/Utils/CompoundCollider/CompoundColliderTrigger.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace Ravik::GamePlay {

using RavikCommon::EditorDebug;

namespace {
// Rows already warned about for too many attempts per pass, by id and key.
std::vector<std::pair<int, std::string>>& WarnedRows() {
  // The initialiser also registers a callback that empties the list, so each row can warn again
  // after the singletons are reset.
  static std::vector<std::pair<int, std::string>> rows = [] {
    Engine::Singletons::Register([] { WarnedRows().clear(); });
    return std::vector<std::pair<int, std::string>>{};
  }();
  return rows;
}

// Stands in for a missing row. It is static, so the references handed out stay valid.
const Data::HitBoxData& DefaultRow() {
  static const Data::HitBoxData row;
  return row;
}

// Piecewise linear lookup that expects points in ascending x. Outside the range the nearest end
// value holds, and an empty graph gives the neutral 1. With (0, 1) and (10, 0.5), x = 4 gives 1 -
// 0.5 * 4 / 10 = 0.8.
float EvaluateGraph(const std::vector<Engine::Vector2>& points, float x) {
  if (points.empty()) return 1;
  if (x <= points.front().x) return points.front().y;
  for (size_t i = 1; i < points.size(); ++i) {
    const Engine::Vector2& a = points[i - 1];
    const Engine::Vector2& b = points[i];
    if (x <= b.x) return b.x > a.x ? a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x) : b.y;
  }
  return points.back().y;
}
}  // namespace

// Room for the usual few entries up front, so that opening and ending attacks rarely allocates.
HitBox::HitBox() {
  attackInfoList.reserve(4);
  stayHurtBoxList.reserve(8);
  hitWorldPosDict.reserve(8);
  endScratch_.reserve(4);
  endHandOff_.reserve(4);
  ending_.reserve(4);
  endBatch_.reserve(4);
}

// ------------------------------------------------------------------ set-up

void HitBox::Awake() { CheckDynamicHitBox(); }

// Captures the box's centre and size as the base for growing and restoring, so it must run while
// the box still has its authored shape. Anything but a single BoxCollider, a compound override
// included, turns the dynamic mode off.
void HitBox::CheckDynamicHitBox() {
  if (!isDynamicHitBox) return;
  Engine::BoxCollider* box = compoundColliderOverride ? nullptr : DynamicBoxCollider();
  if (!box) {
    EditorDebug::LogWarning("Dynamic Collider Only support single BoxCollider!");
    isDynamicHitBox = false;
    return;
  }
  hitBoxCenter_Origin = box->center();
  hitBoxSize_Origin = box->size();
}

// Keeps the interface pointer together with an object reference, because the interface alone
// cannot tell whether its object still exists.
void HitBox::SetAttacker(IAttackerBase* value) {
  attacker_ = value;
  auto* object = dynamic_cast<Engine::Object*>(value);
  attackerIsObject_ = object != nullptr;
  attackerObject_ = object;
}

// Gives null once an attacker that is an engine object has been destroyed. Any other attacker is
// returned as stored, so it must outlive its use here or be replaced through SetAttacker.
HitBox::IAttackerBase* HitBox::attacker() const {
  if (attackerIsObject_ && !attackerObject_) return nullptr;
  return attacker_;
}

void HitBox::SetOwner(CharacterBase* character) { ownerCharacter_ = character; }
CharacterBase* HitBox::OwnerCharacter() const { return ownerCharacter_.get(); }

// The owner changes only when the attacker is itself a character; otherwise an owner set earlier
// stays.
void HitBox::Setup(IAttackerBase* value) {
  CheckDynamicHitBox();
  SetAttacker(value);
  if (auto* c = dynamic_cast<CharacterBase*>(value)) ownerCharacter_ = c;
  CommonSetup();
}

// Sets the owner as given, null included, and does not capture the dynamic box again.
void HitBox::Setup(IAttackerBase* value, CharacterBase* character) {
  SetAttacker(value);
  ownerCharacter_ = character;
  CommonSetup();
}

void HitBox::CommonSetup() {
  if (CompoundCollider::CompoundColliderTrigger* compound = compoundColliderOverride.get()) {
    // The callbacks are stored in the compound, so they hold a checked reference and do nothing
    // once this hit box is gone.
    const Engine::Ref<HitBox> self(this);
    compound->Setup([self](Engine::Collider* c) { if (self) self->OnHitBoxTriggerEnter(c); },
                    [self](Engine::Collider* c) { if (self) self->OnHitBoxTriggerExit(c); }, nullptr);
  }
  DisableCollider();
  ResetInstance();
}

// ------------------------------------------------------------------ attacks

void HitBox::Attack(int skillID, std::shared_ptr<const Data::AttackData> attackData,
                    std::shared_ptr<const Data::HitBoxData> hitBoxData) {
  if (!hitBoxData) {
    EditorDebug::LogWarning("[HitBox] " + name() + " opened an attack without a hit-box row; using the defaults");
    hitBoxData = std::make_shared<Data::HitBoxData>(DefaultRow());
  }
  // A fresh number per attack keeps two attacks of the same skill distinct, as records compare by
  // attack id. The counter is not reset, so a late removal cannot match a newer attack.
  ++attackID_;
  attackFrame = Engine::Time::frameCount();
  AttackInfoPtr info = NewAttackInfo();
  info->lastAttackTime = Engine::Time::time();
  info->attackData = std::move(attackData);
  info->hitBoxData = hitBoxData;
  info->attackID = attackID_;
  info->skillID = skillID;
  // Moves the hit box onto the aiming target before the collider is enabled, so the contacts are
  // found there.
  if (hitBoxData->mustHitTarget)
    if (CharacterBase* owner = OwnerCharacter(); owner && owner->aimingTarget)
      transform()->SetPosition(owner->aimingTarget->transform()->position());
  // A lasting of 2 opened at time 10 ends after 12; zero or less leaves the attack open until
  // SkillAttackEnd or a reset.
  info->currentAttackEndTime = hitBoxData->lasting > 0 ? info->lastAttackTime + hitBoxData->lasting : -1;
  attackInfoList.push_back(info);
  // The box grows over the first 90% of the attack: with a lasting of 1 s it is full after 0.9 s
  // and stays so for the rest. An attack opened while a growth is running joins it instead of
  // restarting it.
  if (isDynamicHitBox && !IsDynamicActing() && hitBoxData->lasting > 0) {
    dynamicMaxLastingTime = dynamicRemainTime = 0.9f * hitBoxData->lasting;
    dynamicEasingFunc = Engine::GetEasingFunction(fillEaseType);
  }
  EnableCollider();
  if (IAttackerBase* a = attacker()) a->OnAttack(this);
}

// Records and their maps come from the block pool: ended attacks give their blocks back.
AttackInfoPtr HitBox::NewAttackInfo() { return Engine::MakePooledShared<AttackInfo>(); }

// Still true for an attack that is ending, until its deferred removal.
bool HitBox::IsAttacking(int skillID) const {
  return std::any_of(attackInfoList.begin(), attackInfoList.end(),
                     [skillID](const AttackInfoPtr& a) { return a->skillID == skillID; });
}

std::vector<AttackInfoPtr> HitBox::GetAttackInfo_SkillID(int skillID) const {
  std::vector<AttackInfoPtr> out;
  for (const AttackInfoPtr& a : attackInfoList)
    if (a->skillID == skillID) out.push_back(a);
  return out;
}

// Merges the targets of all open attacks of the skill without duplicates, in the order found. Ids
// entered by OmitTarget are listed too.
std::vector<int> HitBox::GetHittedIDList(int skillID) const {
  std::vector<int> out;
  for (const AttackInfoPtr& a : attackInfoList) {
    if (a->skillID != skillID) continue;
    for (const auto& e : a->hittedIdDict)
      if (std::find(out.begin(), out.end(), e.id) == out.end()) out.push_back(e.id);
  }
  return out;
}

// Works by recording 999 hits, which the per-target limit in ShouldDamageDeal then refuses: with a
// limit of 3, 999 >= 3. It affects only attacks open now, leaves targets already recorded as they
// are, and the entry counts toward maxHitTargetCount.
void HitBox::OmitTarget(int id) {
  for (const AttackInfoPtr& a : attackInfoList)
    if (a->HitCount(id) < 0) a->SetHitCount(id, 999);
}

void HitBox::OmitTarget(HurtBox* damageableOwner) {
  if (damageableOwner) OmitTarget(damageableOwner->GetOwnerID());
}

// Copies the matching attacks out first, because ending them may erase from attackInfoList. The
// list borrows the storage of endBatch_ and afterwards gives back the larger buffer.
void HitBox::SkillAttackEnd(int skillID) {
  // A scratch of its own: the end may run a pass that uses the others.
  std::vector<AttackInfoPtr> list;
  list.swap(endBatch_);
  list.clear();
  for (const AttackInfoPtr& a : attackInfoList)
    if (a->skillID == skillID) list.push_back(a);
  if (!list.empty()) PrepareAttackInfoEnd(list);
  list.clear();
  if (endBatch_.capacity() < list.capacity()) endBatch_.swap(list);
}

void HitBox::PrepareAttackInfoEnd(const std::vector<AttackInfoPtr>& endList) {
  if (endList.empty()) return;
  // The growth belongs to the volume, not to one attack, so it is reset only when no other open
  // attack still uses it.
  if (IsDynamicActing()) {
    const bool all = std::all_of(attackInfoList.begin(), attackInfoList.end(), [&](const AttackInfoPtr& a) {
      return std::any_of(endList.begin(), endList.end(), [&](const AttackInfoPtr& e) { return *e == *a; });
    });
    if (all) ResetDynamicHitBox();
  }
  // Contacts of the next physics step still resolve against the ending attacks.
  if (isActiveAndEnabled()) {
    // Several endings can wait at once in ending_; the batch number tells each coroutine which
    // entries are its own. Only the number is passed, so the coroutine does not depend on the
    // caller's list.
    const int batch = ++nextEndBatch_;
    for (const AttackInfoPtr& a : endList) ending_.push_back({a, batch});
    StartCoroutine(WaitForNextPhysicsCycle(batch));
  } else {
    // Without an active component there is no wait for a physics step, and the attacks go at once.
    RemoveAttacks(endList);
  }
}

// Waits out one fixed step and the end of that frame, then collects its batch. The entries leave
// ending_ before the removal starts.
Engine::Routine HitBox::WaitForNextPhysicsCycle(int batch) {
  co_await Engine::NextFixedStep{};
  co_await Engine::EndOfFrame{};
  std::vector<AttackInfoPtr> list;
  list.swap(endBatch_);
  list.clear();
  for (const EndingAttack& e : ending_)
    if (e.batch == batch) list.push_back(e.attack);
  std::erase_if(ending_, [batch](const EndingAttack& e) { return e.batch == batch; });
  RemoveAttacks(list);
  list.clear();
  if (endBatch_.capacity() < list.capacity()) endBatch_.swap(list);
}

// Attacks already gone, for example after ResetInstance, are skipped. If another attack was opened
// during the wait, the list is not empty and the box stays open.
void HitBox::RemoveAttacks(const std::vector<AttackInfoPtr>& endList) {
  for (const AttackInfoPtr& e : endList)
    if (auto it = std::find_if(attackInfoList.begin(), attackInfoList.end(),
                               [&](const AttackInfoPtr& a) { return *a == *e; });
        it != attackInfoList.end())
    {
      attackInfoList.erase(it);
    }
  if (attackInfoList.empty()) AttackEnd();
}

void HitBox::AttackEnd() {
  ResetDynamicHitBox();
  ResetInstance();
}

// Drops everything at once, without the wait for a physics step. Endings still waiting in ending_
// are left alone; their ids match nothing any more when their coroutine resumes.
void HitBox::ResetInstance() {
  attackInfoList.clear();
  currentSkillID_ = -1;
  stayHurtBoxList.clear();
  hitWorldPosDict.clear();
  DisableCollider();
  ResetDynamicHitBox();
}

Engine::Routine HitBox::_AttackEnd() {
  isPendingAttackEnd = true;
  co_await Engine::NextFixedStep{};
  co_await Engine::EndOfFrame{};
  ResetInstance();
  isPendingAttackEnd = false;
  // The action is moved out and the member cleared before the call, so the action can itself set a
  // new pending one.
  if (PendingAttackAction) {
    std::function<void()> action = std::move(PendingAttackAction);
    PendingAttackAction = nullptr;
    action();
  }
}

// Leaves pos untouched when it returns false. The second test on the box keeps a null argument
// from matching an entry whose hurt box was destroyed.
bool HitBox::TryGetHitWorldPos(const HurtBox* hurtBox, Engine::Vector3& pos) const {
  for (const auto& [box, p] : hitWorldPosDict)
    if (box.get() == hurtBox && box) {
      pos = p;
      return true;
    }
  return false;
}

// ------------------------------------------------------------------ volume

Engine::Collider* HitBox::AttackCollider() {
  // With a compound the answer is its last active child, so it can differ between calls; the own
  // collider is looked up once and kept.
  if (CompoundCollider::CompoundColliderTrigger* compound = compoundColliderOverride.get())
    return compound->LastActiveCollider();
  if (!attackCollider) attackCollider = GetComponent<Engine::Collider>();
  return attackCollider.get();
}

void HitBox::IterateAttackColliders(const std::function<void(Engine::Collider*)>& iterator) {
  if (CompoundCollider::CompoundColliderTrigger* compound = compoundColliderOverride.get()) {
    for (Engine::Collider* c : compound->GetColliderList())
      if (c) iterator(c);
    return;
  }
  if (Engine::Collider* c = AttackCollider()) iterator(c);
}

Engine::BoxCollider* HitBox::DynamicBoxCollider() { return dynamic_cast<Engine::BoxCollider*>(AttackCollider()); }

void HitBox::EnableCollider() {
  if (CompoundCollider::CompoundColliderTrigger* compound = compoundColliderOverride.get())
    compound->EnableCollider();
  else if (Engine::Collider* c = AttackCollider())
    c->SetEnabled(true);
  isColliderEnabled = true;
  // Restarts the direction measurement here, so the first Update does not see the indicator's
  // travel from before the attack.
  if (directionIndicator) lastIndicatorPos = directionIndicator->position();
}

void HitBox::DisableCollider() {
  if (CompoundCollider::CompoundColliderTrigger* compound = compoundColliderOverride.get()) {
    compound->DisableCollider();
    compound->Reset();
  } else if (Engine::Collider* c = AttackCollider()) {
    c->SetEnabled(false);
  }
  isColliderEnabled = false;
}

void HitBox::SetIgnoreCollision(Engine::Collider* col, bool ignore) {
  Engine::Collider* own = AttackCollider();
  if (own && col) Engine::Physics::IgnoreCollision(own, col, ignore);
}

// ------------------------------------------------------------------ contacts

void HitBox::OnTriggerEnter(Engine::Collider* other) {
  // With a compound override the compound reports the contacts of its children.
  if (!compoundColliderOverride) OnHitBoxTriggerEnter(other);
}

void HitBox::OnTriggerExit(Engine::Collider* other) {
  if (!compoundColliderOverride) OnHitBoxTriggerExit(other);
}

// A collider without a hurt box is ignored from then on, which spares further contacts with it. A
// hurt box that is not damageable on entry is not listed. The pass at the end lets a hit land on
// contact instead of in the next Update.
void HitBox::OnHitBoxTriggerEnter(Engine::Collider* other) {
  if (!other) return;
  HurtBox* hurtBox = other->GetComponent<HurtBox>();
  if (!hurtBox)
    SetIgnoreCollision(other, true);
  else if (hurtBox->damageable())
    stayHurtBoxList.emplace_back(hurtBox);
  ResolveOnTriggerEvent();
}

// Takes away one entry per exit, so a hurt box that entered twice stays listed until its second
// exit. The attacker is told even when the hurt box was not in the list.
void HitBox::OnHitBoxTriggerExit(Engine::Collider* other) {
  if (!other) return;
  HurtBox* hurtBox = other->GetComponent<HurtBox>();
  if (!hurtBox) return;
  if (auto it = std::find(stayHurtBoxList.begin(), stayHurtBoxList.end(), hurtBox); it != stayHurtBoxList.end())
    stayHurtBoxList.erase(it);
  if (IAttackerBase* a = attacker()) a->OnAttackTargetExit(this, hurtBox);
}

// Feeds a particle contact in as an ordinary entry. No exit is reported from here, so the hurt box
// stays listed until an exit arrives elsewhere or the box is reset.
void HitBox_particleCollision::OnParticleCollision(Engine::GameObject* other) {
  if (!hitBox || !other) return;
  if (auto* c = other->GetComponent<Engine::Collider>()) hitBox->OnHitBoxTriggerEnter(c);
}

// ------------------------------------------------------------------ per frame

void HitBox::Update() {
  if (!GamePlaySystem::ShouldUpdate()) return;
  if (isColliderEnabled && directionIndicator) {
    currentIndicatorPos = directionIndicator->position();
    lastIndicatorPos_Debug = lastIndicatorPos;
    currentIndicatorDirection_ = currentIndicatorPos - lastIndicatorPos;
    lastIndicatorPos = currentIndicatorPos;
  }
  if (attackInfoList.empty()) return;
  const float dt = Engine::Time::deltaTime();
  const float now = Engine::Time::time();
  endScratch_.clear();
  for (const AttackInfoPtr& a : attackInfoList) {
    // Intervals run down before the pass below, so a target whose interval expires this frame can
    // be hit in this same frame.
    for (auto& e : a->damageIntervalDict) e.remain -= dt;
    std::erase_if(a->damageIntervalDict, [](const AttackInfo::IdInterval& e) { return e.remain <= 0; });
    if (a->currentAttackEndTime > 0 && now > a->currentAttackEndTime) {
      // Zero fails the test above, so an attack waiting for its removal is not queued to end again
      // each frame.
      a->currentAttackEndTime = 0;
      endScratch_.push_back(a);
    }
  }
  if (!endScratch_.empty()) {
    // The scratch may be reused by a pass this call starts; the ended ones move aside.
    std::vector<AttackInfoPtr> ended;
    ended.swap(endHandOff_);
    ended.clear();
    ended.swap(endScratch_);
    PrepareAttackInfoEnd(ended);
    ended.clear();
    // Hands the buffer back to whichever scratch was left without storage, so steady use needs no
    // new allocation.
    if (endScratch_.capacity() < ended.capacity()) endScratch_.swap(ended);
    else if (endHandOff_.capacity() < ended.capacity()) endHandOff_.swap(ended);
  }
  ResolveOnTriggerEvent();
}

void HitBox::LateUpdate() {
  if (isDynamicHitBox) UpdateDynamicHitBox();
}

// Grows the box along one axis from a fixed face. The size follows the easing e and the centre its
// clamped value c. With size 2 around centre 0, BackToFront and e = 0.5, the start face is -1, the
// size 1 and the centre -0.5, so the box spans -1 to 0.
void HitBox::UpdateDynamicHitBox() {
  if (!IsDynamicActing()) return;
  *dynamicRemainTime -= Engine::Time::deltaTime();
  // Once the time is used up the authored shape is restored, which is also the full size.
  if (*dynamicRemainTime <= 0) {
    ResetDynamicHitBox();
    return;
  }
  Engine::BoxCollider* box = DynamicBoxCollider();
  if (!box) return;
  const float max = *dynamicMaxLastingTime;
  const float e = dynamicEasingFunc ? dynamicEasingFunc(0, 1, 1 - *dynamicRemainTime / max) : 1 - *dynamicRemainTime / max;
  const float c = std::clamp(e, 0.0f, 1.0f);
  int axis = 0;
  float sign = 1;  // the growth starts at centre + sign * half size
  switch (fillDir) {
    case FillDirection::RightToLeft: axis = 0; sign = 1; break;
    case FillDirection::LeftToRight: axis = 0; sign = -1; break;
    case FillDirection::TopToBottom: axis = 1; sign = 1; break;
    case FillDirection::BottomToTop: axis = 1; sign = -1; break;
    case FillDirection::BackToFront: axis = 2; sign = -1; break;
    case FillDirection::FrontToBack: axis = 2; sign = 1; break;
  }
  Engine::Vector3 size = hitBoxSize_Origin;
  Engine::Vector3 center = hitBoxCenter_Origin;
  auto at = [axis](Engine::Vector3& v) -> float& { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
  Engine::Vector3 designedCenter = hitBoxCenter_Origin, designedSize = hitBoxSize_Origin;
  const float start = at(designedCenter) + sign * at(designedSize) * 0.5f;
  // Uses the unclamped easing, so a curve that overshoots 1 makes the box briefly larger than
  // authored while its centre stops at the authored one.
  at(size) = at(designedSize) * e;
  at(center) = start + c * (at(designedCenter) - start);
  box->SetSize(size);
  box->SetCenter(center);
}

void HitBox::ResetDynamicHitBox() {
  // The origin values are captured only for a dynamic box; without this test other boxes would be
  // given a centre and size that were never read from them.
  if (!isDynamicHitBox) return;
  dynamicEasingFunc = nullptr;
  dynamicMaxLastingTime.reset();
  dynamicRemainTime.reset();
  if (Engine::BoxCollider* box = DynamicBoxCollider()) {
    box->SetCenter(hitBoxCenter_Origin);
    box->SetSize(hitBoxSize_Origin);
  }
}

// ------------------------------------------------------------------ resolution

void HitBox::ResolveOnTriggerEvent() {
  if (attackInfoList.empty()) return;
  const Engine::Ref<HitBox> self(this);
  // Both lists are read afresh at every step: a hit may end the attack and empty them.
  for (size_t i = 0; i < stayHurtBoxList.size() && !attackInfoList.empty(); ++i) {
    // The bound on i is tested here as well, since a hit can shrink the hurt box list in the
    // middle of the inner loop.
    for (size_t j = 0; j < attackInfoList.size() && i < stayHurtBoxList.size(); ++j) {
      HurtBox* hurtBox = stayHurtBoxList[i].get();
      if (!hurtBox || !hurtBox->IsDamageColliderEnabled()) break;
      // A copy of the pointer, not a reference into the list: the record must survive the hit even
      // if the hit removes the attack.
      const AttackInfoPtr attack = attackInfoList[j];
      ResolvePair(attack, hurtBox);
      // A callback may have destroyed this hit box, and then no member may be touched, not even
      // for the loop conditions.
      if (!self) return;
    }
  }
}

// Like the normal pass, but hurt boxes whose damage collider is disabled are resolved too. The
// argument is not read; all open attacks take part.
void HitBox::ResolveOnTriggerEvent_Force(const std::vector<AttackInfoPtr>&) {
  const Engine::Ref<HitBox> self(this);
  for (size_t i = 0; i < stayHurtBoxList.size() && !attackInfoList.empty(); ++i) {
    for (size_t j = 0; j < attackInfoList.size() && i < stayHurtBoxList.size(); ++j) {
      HurtBox* hurtBox = stayHurtBoxList[i].get();
      if (!hurtBox) break;
      const AttackInfoPtr attack = attackInfoList[j];
      ResolvePair(attack, hurtBox);
      if (!self) return;
    }
  }
}

// How many hits one target may take in one pass. A long frame makes up for missed intervals: dt
// 0.1 with interval 0.03 gives 3, while dt 0.016 with interval 0.5 gives 0, raised to 1. Without
// an interval the whole maxHitPerTarget is dealt at once, or one hit when it is below 1.
int HitBox::AttemptCount(const Data::HitBoxData& row, float dt) {
  double n = 1;
  if (!row.OneHitPerTarget()) {
    if (row.damageInterval > 0) {
      const double k = std::trunc(double(dt) / double(row.damageInterval));
      if (!(k >= 1)) {
        n = 1;
      } else {
        n = k;
        // A limit of 0 brings the count to 0 here, and the pair is then skipped altogether.
        if (row.maxHitPerTarget != -1) n = std::min(n, double(row.maxHitPerTarget));
      }
    } else {
      n = row.maxHitPerTarget >= 1 ? row.maxHitPerTarget : 1;
    }
  }
  if (n < 1) return 0;
  // Compared as a double before the conversion, so a tiny interval cannot overflow the int. The
  // warning appears once per row, not in every pass.
  if (n > kMaxAttemptsPerPass) {
    auto& warned = WarnedRows();
    std::pair<int, std::string> id{row.id, row.key};
    if (std::find(warned.begin(), warned.end(), id) == warned.end()) {
      warned.push_back(std::move(id));
      Engine::Log::Warning("[HitBox] hit-box row " + row.key + " asks for more than " +
                           std::to_string(kMaxAttemptsPerPass) + " hits in one pass; capped");
    }
    return kMaxAttemptsPerPass;
  }
  return int(n);
}

void HitBox::ResolvePair(const AttackInfoPtr& attack, HurtBox* hurtBox) {
  // Set before the callbacks, so that during them it names the skill whose hit is being resolved.
  currentSkillID_ = attack->skillID;
  const Data::HitBoxData& row = attack->hitBoxData ? *attack->hitBoxData : DefaultRow();
  const int attempts = AttemptCount(row, Engine::Time::deltaTime());
  const Engine::Ref<HitBox> self(this);
  const Engine::Ref<HurtBox> target(hurtBox);
  bool lastPassed = false;
  for (int i = 0; i < attempts; ++i) {
    // ShouldDamageDeal also records the hit, so it must be called exactly once per attempt.
    if (!self || !target || !ShouldDamageDeal(attack.get(), hurtBox)) {
      lastPassed = false;
      break;
    }
    lastPassed = true;
    // The contact point is the point of the attack collider closest to the hurt box's position, or
    // this object's position without a collider. It is stored before the attacker is told, so a
    // handler can already read it with TryGetHitWorldPos.
    const Engine::Vector3 point = [&] {
      Engine::Collider* own = AttackCollider();
      return own ? own->ClosestPoint(hurtBox->transform()->position()) : transform()->position();
    }();
    auto it = std::find_if(hitWorldPosDict.begin(), hitWorldPosDict.end(),
                           [&](const auto& e) { return e.first.get() == hurtBox; });
    if (it != hitWorldPosDict.end())
      it->second = point;
    else
      hitWorldPosDict.emplace_back(hurtBox, point);
    if (IAttackerBase* a = attacker()) {
      if (hurtBox->IsCharacter())
        a->OnAttackHit(this, hurtBox);
      else
        a->OnAttackHitNonCharacter(this, hurtBox);
    }
    // The attacker's handler may destroy either side, so both are checked before the hurt box is
    // notified.
    if (!self || !target) return;
    hurtBox->OnDamageNotice(attack, this);
  }
  if (!self || !target) return;
  const int ownerID = hurtBox->GetOwnerID();
  // The interval starts only after the loop; started inside it, it would make ShouldDamageDeal
  // refuse the remaining attempts of the same pass. If the last attempt was refused, none starts.
  if (lastPassed && ownerID != -1 && !row.OneHitPerTarget() && row.damageInterval > 0)
    attack->SetInterval(ownerID, row.damageInterval);
}

// Decides on one hit and, when it passes, counts it. The count is written last, so a refused hit
// uses up no limit.
bool HitBox::ShouldDamageDeal(AttackInfo* attack, HurtBox* hurtBox) {
  if (!attack || !hurtBox || !hurtBox->damageable()) return false;
  const int id = hurtBox->GetOwnerID();
  // Targets without an owner id pass here, ahead of the party test, the limits and the extra
  // check, and nothing is recorded for them.
  if (id == -1) return true;
  const Data::HitBoxData& row = attack->hitBoxData ? *attack->hitBoxData : DefaultRow();
  CharacterBase* owner = OwnerCharacter();
  CharacterBase* targetOwner = hurtBox->OwnerCharacter();
  if (owner && targetOwner && !owner->IsTargetParty(targetOwner->entityParty, row.willFriendlyFire)) return false;
  const int recorded = attack->HitCount(id);
  const int n = std::max(0, recorded);
  const size_t t = attack->hittedIdDict.size();
  // Only a new target adds to the count. With a limit of 2 and two targets recorded, a third gives
  // 3 > 2 and is refused, while a known one gives 2 > 2 and goes on. Zero or less means no limit.
  if (row.maxHitTargetCount > 0 && t + (recorded < 0 ? 1 : 0) > size_t(row.maxHitTargetCount)) return false;
  if (row.maxHitPerTarget != -1 && n >= row.maxHitPerTarget) return false;
  if (!row.OneHitPerTarget() && attack->HasInterval(id)) return false;
  if (ExtraShouldDamageDealChecking && !ExtraShouldDamageDealChecking(*attack, hurtBox)) return false;
  // The count stops at INT_MAX instead of overflowing.
  attack->SetHitCount(id, n == INT_MAX ? n : n + 1);
  return true;
}

void HitBox::ResolveAttackDamageDealed(HurtBox* hurtBox, DamageInfo* damageInfo) {
  IAttackerBase* a = attacker();
  if (!a || !damageInfo) return;
  // A hit that dealt nothing to a target with a positive immunity level is not counted, but the
  // attacker is still told. Without an attacker neither happens.
  if (damageInfo->attackInfo && (damageInfo->damage != 0 || damageInfo->immunityLevel <= 0))
    damageInfo->attackInfo->currentHittedCount += 1;
  a->OnAttackDamageDealed(this, hurtBox, damageInfo);
}

// Measures the distance on the ground plane, ignoring height, and divides it by the scaler before
// the lookup. Offsets of 3 and 4 give distance 5, and with a scaler of 10 the graph is read at
// 0.5. Without the graph, an owner or a victim the multiplier is 1.
float HitBox::GetHitBoxDamageMultiplier(CharacterBase* victim) const {
  CharacterBase* owner = OwnerCharacter();
  if (!useDistanceDamageGraph || !owner || !victim) return 1;
  const Engine::Vector3 a = owner->transform()->position();
  const Engine::Vector3 b = victim->transform()->position();
  const float dx = a.x - b.x, dz = a.z - b.z;
  const float distance = std::sqrt(dx * dx + dz * dz);
  return EvaluateGraph(distanceDamageGraph, distance / distanceDamageGraphScaler);
}

}  // namespace Ravik::GamePlay
