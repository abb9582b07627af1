/*
 * Measures tracked transforms against one centre and calls the callbacks registered for each.
 * Outside a pass, adding and removing take effect at once; during a pass they queue in
 * pendingChanges_, because callbacks run while the list is being walked, and Refresh applies them
 * afterwards. Records point to callback sets owned by trackingActionDict: ApplyAdd looks the set
 * up when tracking begins, and AddTrackAction links it for a transform already tracked. The sets
 * outlive their records, so tracking can stop and resume without registering again.
 */
#include "combat/GamePlay/Scripts/Positioning/PositioningSystem.h"

#include <algorithm>

#include "combat/GamePlay/Scripts/Core/GamePlayCommon.h"

namespace Ravik::GamePlay {

void PositioningSystem::TrackInfo::Refresh(const Engine::Transform* center, const Engine::Transform* trackTarget) {
  if (!center || !trackTarget) return;
  const Engine::Vector3 a = center->position();
  const Engine::Vector3 b = trackTarget->position();
  // Height counts and no root is taken: an offset of (3, 12, 4) gives 9 + 144 + 16 = 169, to be
  // compared with a squared range.
  distanceSqr = (b - a).sqrMagnitude();
  angle = GamePlayCommon::GetPositionAngle_WithSign(a, b);
}

PositioningSystem* PositioningSystem::CreateInstance() {
  return CreateInstance<PositioningSystem>("PositioningSystem");
}

void PositioningSystem::AddTrackTarget(Engine::Transform* transform) {
  if (!transform) return;
  if (refreshing_) {
    pendingChanges_.emplace_back(transform, true);
    return;
  }
  ApplyAdd(transform);
}

void PositioningSystem::RemoveTrackTarget(Engine::Transform* transform) {
  if (!transform) return;
  // The record stays until the pass ends, so a target removed by an earlier target's callback is
  // still refreshed and called once more.
  if (refreshing_) {
    pendingChanges_.emplace_back(transform, false);
    return;
  }
  ApplyRemove(transform);
}

void PositioningSystem::ApplyAdd(Engine::Transform* transform) {
  if (IsTracking(transform)) return;
  trackTargetDict.push_back({Engine::Ref<Engine::Transform>(transform), CreateTrackInfo(), ActionOf(transform)});
}

void PositioningSystem::ApplyRemove(Engine::Transform* transform) {
  std::erase_if(trackTargetDict, [transform](const TrackTarget& t) { return t.target == transform; });
}

PositioningSystem::Token PositioningSystem::AddTrackAction(Engine::Transform* transform,
                                                           std::function<void(const TrackInfo&)> callback) {
  if (!transform) return 0;
  // Outside a pass this creates the record that the loop below links. During a pass it is only
  // queued, and ApplyAdd links it later.
  AddTrackTarget(transform);
  TrackAction* action = ActionOf(transform);
  if (!action) {
    // The set is allocated separately, so the raw pointers in the records stay valid when this
    // vector grows.
    trackingActionDict.push_back({Engine::Ref<Engine::Transform>(transform), std::make_unique<TrackAction>()});
    action = trackingActionDict.back().action.get();
    for (TrackTarget& t : trackTargetDict)
      if (t.target == transform) t.action = action;
  }
  return action->Subscribe(std::move(callback));
}

void PositioningSystem::RemoveTrackAction(Engine::Transform* transform, Token token) {
  if (TrackAction* action = ActionOf(transform)) action->Unsubscribe(token);
}

PositioningSystem::TrackAction* PositioningSystem::ActionOf(const Engine::Transform* transform) const {
  if (!transform) return nullptr;
  for (const TrackingAction& a : trackingActionDict)
    if (a.target == transform) return a.action.get();
  return nullptr;
}

const PositioningSystem::TrackInfo* PositioningSystem::GetTrackInfo(const Engine::Transform* transform) const {
  if (!transform) return nullptr;
  for (const TrackTarget& t : trackTargetDict)
    if (t.target == transform) return t.info.get();
  return nullptr;
}

void PositioningSystem::Refresh() {
  if (refreshing_) return;  // a callback asking for a pass inside the pass
  refreshing_ = true;
  bool anyDestroyed = false;
  const Engine::Transform* c = center.get();
  // Structural changes wait for the end of the pass, so indices stay valid.
  for (size_t i = 0; i < trackTargetDict.size(); ++i) {
    Engine::Transform* target = trackTargetDict[i].target.get();
    // This test must come before any use of action: the callback set of a destroyed target may
    // already be gone while its record is still listed.
    if (!target) {
      anyDestroyed = true;
      continue;
    }
    if (!c) continue;
    TrackInfo& info = *trackTargetDict[i].info;
    info.Refresh(c, target);
    if (TrackAction* action = trackTargetDict[i].action) action->Invoke(info);
  }
  refreshing_ = false;

  if (anyDestroyed) std::erase_if(trackTargetDict, [](const TrackTarget& t) { return !t.target; });
  // Callbacks of destroyed transforms can never fire again.
  std::erase_if(trackingActionDict, [](const TrackingAction& a) { return !a.target; });
  if (pendingChanges_.empty()) return;
  // Applied in call order, so an add followed by a remove leaves the transform untracked.
  for (auto& [transform, add] : pendingChanges_) {
    Engine::Transform* t = transform.get();
    if (!t) continue;
    if (add) ApplyAdd(t);
    else ApplyRemove(t);
  }
  pendingChanges_.clear();
}

void PositioningSystem::Kill() {
  if (gameObject() && !gameObject()->IsDestroyPending()) Engine::Destroy(gameObject());
}

}  // namespace Ravik::GamePlay
