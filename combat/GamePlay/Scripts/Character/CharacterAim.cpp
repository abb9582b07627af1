// Aim targeting of CharacterBase: candidates, nearest and next target, in-sight search, the
// target change, the periodic tick and turning toward the target.
#include <algorithm>

#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Scripts/Character/Animation/AimLookAtPointBase.h"
#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimationControl.h"
#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimatorKey.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Core/GamePlayCommon.h"
#include "combat/GamePlay/Scripts/Core/GamePlayOption.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "combat/GamePlay/Scripts/Entity/ITargetable.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace Ravik::GamePlay {


// Checks the full 3D distance first and the height difference second, both inclusive. With a
// radius of 5, an offset of (3, 0, 4) gives 25 against 25 and passes. Dead and off-stage
// characters are refused at any distance; other entities have no such state to test.
bool CharacterBase::IsEntityAimable(EntityBase* entity) {
  if (!entity || !characterData) return false;
  if (auto* c = dynamic_cast<CharacterBase*>(entity))
    if (c->runtimeState && (c->runtimeState->isDied || c->runtimeState->isOffStage)) return false;
  const Engine::Vector3 own = transform()->position();
  const Engine::Vector3 other = entity->transform()->position();
  const float radius = characterData->aimRadius;
  if (!characterData->IsInfiniteAimRadius() && (own - other).sqrMagnitude() > radius * radius) return false;
  if (characterData->IsInfiniteAimHeight()) return true;
  return std::fabs(own.y - other.y) <= characterData->aimHeight;
}

// Fills the shared aimCandidates_ buffer, so each call discards the previous result. Without a
// system the buffer is left empty, which callers see as no target.
void CharacterBase::CollectAimCandidates(const std::vector<EntityParty>& targetIFF, bool ordered, bool) {
  aimCandidates_.clear();
  GamePlaySystem* s = gpSystem.get();
  if (!s) return;
  auto consider = [&](EntityBase* e, bool testActive) {
    if (!e || !dynamic_cast<ITargetable*>(e)) return;
    if (testActive && !e->isActiveAndEnabled()) return;
    if (IsEntityAimable(e)) aimCandidates_.emplace_back(e);
  };
  // Stepping from target to target needs one sequence across all parties, so this branch follows
  // the system's list rather than the order of targetIFF. It does not test whether the entity is
  // active, unlike the branch below.
  if (ordered) {
    for (const auto& e : s->orderedAllEntityList)
      if (e && std::find(targetIFF.begin(), targetIFF.end(), e->entityParty) != targetIFF.end())
        consider(e.get(), false);
    return;
  }
  for (EntityParty party : targetIFF) {
    const GamePlaySystem::CharacterMap* map = nullptr;
    switch (party) {
      case EntityParty::Player: map = &s->playerDict; break;
      case EntityParty::Ally: map = &s->allyDict; break;
      case EntityParty::Enemy: map = &s->enemyDict; break;
      case EntityParty::Neutral: map = &s->neutralCharacterDict; break;
      case EntityParty::SceneObject:
        if (s->sceneObjectList)
          for (const auto& e : *s->sceneObjectList) consider(e.get(), true);
        // Scene objects come from a list that may be null, not from a character map, so they are
        // handled here and the map loop is skipped.
        continue;
      default: continue;
    }
    for (const auto& [id, c] : *map) consider(c.get(), true);
  }
}

EntityBase* CharacterBase::NearestCandidate(const std::vector<Engine::Ref<EntityBase>>& candidates) const {
  EntityBase* best = nullptr;
  float bestSqr = 0;
  const Engine::Vector3 own = transform()->position();
  for (const auto& e : candidates) {
    if (!e) continue;
    const float sqr = (e->transform()->position() - own).sqrMagnitude();
    // The test on best is needed because bestSqr starts at 0, which no distance could beat. The
    // strict comparison keeps the earlier of two equals: squared distances 9, 4, 4 pick the second
    // entry.
    if (!best || sqr < bestSqr) {
      best = e.get();
      bestSqr = sqr;
    }
  }
  return best;
}

void CharacterBase::RecordAimableTargetListCache(const std::vector<Engine::Ref<EntityBase>>& origin) {
  // Assigning a vector from its own range is not allowed, so a call with the cache itself does
  // nothing.
  if (&origin == &aimableTargetListCache) return;
  aimableTargetListCache.assign(origin.begin(), origin.end());
}

EntityBase* CharacterBase::FindAimTarget(const std::vector<EntityParty>& targetIFF) {
  if (!characterData || !characterData->CanAim()) return nullptr;
  CollectAimCandidates(targetIFF, false, true);
  RecordAimableTargetListCache(aimCandidates_);
  return NearestCandidate(aimCandidates_);
}

// Here the buff filter runs before the cache is recorded, so the cache holds just the holders of
// the buff. Entities that are not characters, or have no buff control, drop out as well.
EntityBase* CharacterBase::FindAimTargetWithBuff(const std::vector<EntityParty>& targetIFF, std::string_view buffName) {
  if (!characterData || !characterData->CanAim()) return nullptr;
  CollectAimCandidates(targetIFF, false, true);
  std::erase_if(aimCandidates_, [buffName](const Engine::Ref<EntityBase>& e) {
    auto* c = dynamic_cast<CharacterBase*>(e.get());
    BuffSystem::BuffControlBase* buffs = c ? c->BuffControl() : nullptr;
    return !buffs || !buffs->GetBuffEntry(buffName);
  });
  RecordAimableTargetListCache(aimCandidates_);
  return NearestCandidate(aimCandidates_);
}

EntityBase* CharacterBase::FindTargetInSight(Engine::Vector3 forward, const std::vector<EntityParty>& targetIFF,
                                             std::vector<Engine::Ref<EntityBase>>* aimableList) {
  if (!characterData || !characterData->CanAim()) return nullptr;
  CollectAimCandidates(targetIFF, false, true);
  // The caller's list and the cache are both taken before the sight filter, so they also hold
  // targets outside the view angle; only the returned one must be inside it.
  if (aimableList) aimableList->assign(aimCandidates_.begin(), aimCandidates_.end());
  RecordAimableTargetListCache(aimCandidates_);
  const GamePlayOption* option = gpSystem ? gpSystem->option() : nullptr;
  const float sight = option ? option->aimingInSightAngle : 30.0f;
  const Engine::Vector3 own = transform()->position();
  std::erase_if(aimCandidates_, [&](const Engine::Ref<EntityBase>& e) {
    // An angle equal to the limit stays: at the default of 30, a target at 30 is kept and one at
    // 31 is removed.
    return !e || GamePlayCommon::GetTargetAngle_NoSign(forward, own, e->transform()->position()) > sight;
  });
  return NearestCandidate(aimCandidates_);
}

EntityBase* CharacterBase::FindNextAimTarget(const std::vector<EntityParty>& targetIFF) {
  CollectAimCandidates(targetIFF, true, false);
  RecordAimableTargetListCache(aimCandidates_);
  if (aimCandidates_.empty()) return nullptr;
  for (size_t i = 0; i < aimCandidates_.size(); ++i)
    if (aimCandidates_[i] && aimCandidates_[i]->GetInstanceID() == lastAimingTargetObjectID)
      return aimCandidates_[(i + 1) % aimCandidates_.size()].get();
  return aimCandidates_.front().get();
}

// A search that finds nothing passes null on, which clears the current target.
void CharacterBase::AimClosestTarget() { _OnAimTargetChanged(FindAimTarget(TargetIFFCached(false))); }

void CharacterBase::AimSpecifyTarget(EntityBase* entity) { _OnAimTargetChanged(entity); }

void CharacterBase::AimNextTarget() {
  // Unlike AimClosestTarget, finding nothing here keeps the current target.
  if (EntityBase* next = FindNextAimTarget(TargetIFFCached(false))) _OnAimTargetChanged(next);
}

void CharacterBase::UpdateAimableTargetListCache() {
  CollectAimCandidates(TargetIFFCached(false), false, false);
  RecordAimableTargetListCache(aimCandidates_);
}

// Every target change passes through here. The old target is told first, then the new one, then
// this character; the stored ID changes last, so during those calls it still names the old target.
// An ID of -1 stands for no target. Any of the calls may destroy this character, so self is tested
// before members are touched again.
void CharacterBase::_OnAimTargetChanged(EntityBase* newTarget) {
  if (!newTarget && lastAimingTargetObjectID == -1) return;
  if (newTarget && newTarget->GetInstanceID() == lastAimingTargetObjectID) return;
  const Engine::Ref<CharacterBase> self(this);
  const Engine::Ref<EntityBase> previous = aimingTarget;
  const Engine::Ref<EntityBase> next(newTarget);
  if (auto* old = dynamic_cast<ITargetable*>(previous.get())) old->OnTargeted_Off();
  if (!self) return;
  if (auto* target = dynamic_cast<ITargetable*>(next.get())) target->OnTargeted_On(entityParty);
  if (!self) return;
  aimingTarget = next;
  OnAimTargetChanged(next.get(), previous.get());
  if (!self) return;
  // The new target may have gone during the calls above, so it is tested again and then counts as
  // none.
  lastAimingTargetObjectID = next ? next->GetInstanceID() : -1;
}

// A living character that already has a target does not search, so a nearer entity does not take
// over by itself.
bool CharacterBase::ShouldFindAimTarget() { return lastAimingTargetObjectID == -1 && !IsDead(); }

void CharacterBase::OnAimTargetTick() {
  // A target whose object is gone (a cleared battlefield sends no report) is lost here.
  if (lastAimingTargetObjectID != -1 && !aimingTarget) _OnAimTargetChanged(nullptr);
  // Comes after the loss check, so a target lost in this tick can be replaced in the same tick.
  if (ShouldFindAimTarget()) AimClosestTarget();
}

// Scene objects do not count as battle, whether targeted or merely in range. The cache is read as
// the last search left it; nothing is collected here.
void CharacterBase::UpdateIsInBattleState() {
  bool inBattle = aimingTarget && aimingTarget->entityParty != EntityParty::SceneObject;
  if (!inBattle)
    inBattle = std::any_of(aimableTargetListCache.begin(), aimableTargetListCache.end(),
                           [](const Engine::Ref<EntityBase>& e) { return e && e->entityParty != EntityParty::SceneObject; });
  runtimeState->isInBattle = inBattle;
  if (CharacterAnimationControl* anim = AnimControl()) anim->Play(CharacterAnimatorKey::Animator_IsInBattle, AnimatorValue(inBattle));
}

void CharacterBase::OnDieReport(EntityBase* victim, DamageInfo*) {
  // Clearing the target sets the stored ID to -1, which lets the next aim tick search for another.
  if (victim && victim->GetInstanceID() == lastAimingTargetObjectID) _OnAimTargetChanged(nullptr);
}

void CharacterBase::OnEntityOffStageReport(EntityBase* entity) {
  if (entity && entity->GetInstanceID() == lastAimingTargetObjectID) _OnAimTargetChanged(nullptr);
}

void CharacterBase::LerpToLookAtTarget() {
  const float perSecond = characterData ? characterData->aimMaxAngleDeltaPerSec : 360.0f;
  // Scaling by frame time keeps the turn rate independent of frame rate: 360 per second over a
  // 0.02 s frame gives 7.2.
  LerpToLookAtTarget(perSecond * Engine::Time::deltaTime());
}

void CharacterBase::ForceLookAtTarget() {
  if (!aimingTarget) return;
  // Passes a fixed 360 with no frame time in it, unlike LerpToLookAtTarget.
  LookAtLerp(aimingTarget->transform()->position() - transform()->position(), 360);
}

void CharacterBase::UpdateAimLookAtRoot() {
  if (AimLookAtPointBase* aim = AimLookAtPoint(); aim && aimingTarget) aim->OnUpdate(aimingTarget.get());
}

}  // namespace Ravik::GamePlay
