/*
 * Compares a transform with its starting point on each update and sends one tracking event when it
 * has moved far enough.
 */
#include "Programme/Core/Controller/TutorialStartMoveTracker.h"

#include "combat/GamePlay/Scripts/Battlefield/AnalyticsTracking.h"
#include "engine/core/World.h"

namespace Game {

void TutorialStartMoveTracker::Setup(Engine::Transform* trans) {
  trans_ = trans;
  if (trans) startPosition_ = trans->position();
}

void TutorialStartMoveTracker::Update() {
  Engine::Transform* trans = trans_.get();
  // Destruction may take effect later, so the pending check stops a second event.
  if (!trans || IsDestroyPending()) return;
  // Squared lengths avoid a square root: the limit is 0.25, and exactly 0.25 does not count.
  if (Engine::Vector3::SqrDistance(trans->position(), startPosition_) <= MoveDistance * MoveDistance) return;
  Ravik::GamePlay::AnalyticsTracking::TutorialTracking("StartDrag");
  Engine::Destroy(this);
}

}  // namespace Game
