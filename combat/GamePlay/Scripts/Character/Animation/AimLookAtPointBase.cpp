/*
 * Turns a point inside a character toward its aiming target, either directly, by way of a follower
 * object that trails the target, or while also sliding the point to a height chosen by distance.
 * The caller hands the target to OnUpdate each time, and isActivated switches the whole update
 * off. The height variant needs Setup first, as it records the rest position that the later goals
 * start from.
 */
#include "combat/GamePlay/Scripts/Character/Animation/AimLookAtPointBase.h"

#include <algorithm>
#include <cmath>

#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace Ravik::GamePlay {

void AimLookAtPointBase::Setup(CharacterBase* owner) { character = owner; }

void AimLookAtPointBase::OnUpdate(EntityBase* aimingTarget) {
  if (!isActivated || !aimingTarget) return;
  transform()->LookAt(aimingTarget->transform()->position());
}

// ------------------------------------------------------------------ funnel

void AimLookAtPointFunnel::CreateFunnelPoint() {
  if (funnelPoint) Engine::Destroy(funnelPoint.get());
  Engine::GameObject* go = gameObject()->world().CreateGameObject("FunnelPoint");
  go->transform()->SetPosition(Engine::Vector3::zero());
  funnelPoint = go;
}

void AimLookAtPointFunnel::OnUpdate(EntityBase* aimingTarget) {
  if (!isActivated || !aimingTarget) return;
  // Made on first use and again if it has been destroyed. A new follower starts at the origin, so
  // the aim sweeps in from there.
  if (!funnelPoint) CreateFunnelPoint();
  Engine::Transform* follower = funnelPoint->transform();
  // A frame of 0.02 s closes 0.1 of the gap. The cap at 1 keeps a frame longer than 0.2 s from
  // carrying the follower past the target.
  const float share = std::min(1.0f, std::max(0.0f, Engine::Time::deltaTime() * FollowRate));
  const Engine::Vector3 from = follower->position();
  follower->SetPosition(from + (aimingTarget->transform()->position() - from) * share);
  transform()->LookAt(follower->position());
}

void AimLookAtPointFunnel::OnDestroy() {
  if (funnelPoint) Engine::Destroy(funnelPoint.get());
}

// ------------------------------------------------------------------ height by distance

bool AimLookAtPoint_AdjustYByDistance::RangeInfo::InRange(float sqrDistance, float& t) const {
  const float lo = minRagne * minRagne, hi = maxRange * maxRange;
  if (!(lo <= sqrDistance && sqrDistance <= hi)) return false;
  // With the default range of 0.2 to 0.8, a distance of 0.5 gives (0.25 - 0.04) / (0.64 - 0.04) =
  // 0.35, not 0.5. A range of zero width would divide by zero, so it yields 0.
  t = hi == lo ? 0.0f : std::clamp((sqrDistance - lo) / (hi - lo), 0.0f, 1.0f);
  return true;
}

float AimLookAtPoint_AdjustYByDistance::RangeInfo::HeightAt(float t) const {
  const auto& p = yPostionCurve;
  if (p.empty()) return 0;
  if (t <= p.front().x) return p.front().y;
  // The points must be in ascending order of x, since the first one at or beyond t ends the
  // search. On the default curve 0.35 gives a height of -0.35.
  for (size_t i = 1; i < p.size(); ++i)
    if (t <= p[i].x) return p[i].x > p[i - 1].x ? p[i - 1].y + (p[i].y - p[i - 1].y) * (t - p[i - 1].x) / (p[i].x - p[i - 1].x) : p[i].y;
  return p.back().y;
}

void AimLookAtPoint_AdjustYByDistance::Setup(CharacterBase* owner) {
  AimLookAtPointBase::Setup(owner);
  startLocalPosition = transform()->localPosition();
}

void AimLookAtPoint_AdjustYByDistance::OnUpdate(EntityBase* aimingTarget) {
  if (!isActivated) return;
  CharacterBase* owner = character.get();
  if (!owner || !aimingTarget) {
    // With nobody to aim at, the point slides back to its rest height and keeps its present
    // rotation.
    LerpToPoint(startLocalPosition);
    return;
  }
  const float d2 = (owner->transform()->position() - aimingTarget->transform()->position()).sqrMagnitude();
  const RangeInfo* chosen = nullptr;
  float t = 0;
  // The first range that fits wins, so the list order decides where ranges overlap.
  for (const RangeInfo& range : rangeList)
    if (range.InRange(d2, t)) {
      chosen = &range;
      break;
    }
  // A distance outside every range, near or far, uses the starting height of the last one.
  if (!chosen && !rangeList.empty()) {
    chosen = &rangeList.back();
    t = 0;
  }
  Engine::Vector3 goal = startLocalPosition;
  if (chosen) goal.y = chosen->HeightAt(t);
  // Moves before turning, so that the point aims from its new height.
  LerpToPoint(goal);
  AimLookAtPointBase::OnUpdate(aimingTarget);
}

void AimLookAtPoint_AdjustYByDistance::LerpToPoint(Engine::Vector3 targetLocalPos) {
  Engine::Vector3 local = transform()->localPosition();
  const float diff = targetLocalPos.y - local.y;
  if (diff == 0) return;
  // Capped by the remaining gap, so the point lands on the goal instead of swinging around it.
  const float step = std::min(std::fabs(diff), Engine::Time::deltaTime() * lerpSpeed);
  local.y += diff > 0 ? step : -step;
  transform()->SetLocalPosition(local);
}

}  // namespace Ravik::GamePlay
