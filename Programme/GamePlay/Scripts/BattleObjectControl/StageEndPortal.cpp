/*
 * Runs the walk to a stage's exit: a portal with way points hides itself, shows them one at a time
 * and appears once the last is reached. Start hands the portal to the project's game play system,
 * while Setup arms each way point with a callback into OnWayPointReached, which picks the next
 * stop. isCurrentWayPoint is the gate that makes a stop ignore a player who arrives out of turn.
 */
#include "Programme/GamePlay/Scripts/BattleObjectControl/StageEndPortal.h"

#include <algorithm>

#include "Programme/GamePlay/Scripts/GamePlaySystem/GamePlaySystem_Project.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"

namespace Ravik::GamePlay {

namespace {
GamePlaySystem_Project* ProjectOf(GamePlaySystem* system) { return dynamic_cast<GamePlaySystem_Project*>(system); }
}  // namespace

// ---------------------------------------------------------------- StageEndPortal

void StageEndPortal::Start() {
  isHidingEndSpot = !wayPointList.empty();
  if (GamePlaySystem_Project* sys = GamePlaySystem_Project::GetProjectInstance()) sys->SetupStageEndSpot(this);
}

void StageEndPortal::Setup(GamePlaySystem* system, EnterCallback onPlayerEnter) {
  BattlePortal::Setup(system, std::move(onPlayerEnter));
  // A portal without way points is left as it is and can be entered directly.
  if (wayPointList.empty()) return;
  gameObject()->SetActive(false);
  // The callbacks live in the way points, so each holds a checked reference instead of a bare
  // this.
  const Engine::Ref<StageEndPortal> self(this);
  bool first = true;
  for (const auto& wayPoint : wayPointList) {
    if (!wayPoint) continue;
    wayPoint->Setup(system, [self](BattlePortal* p, CharacterBase* c) {
      if (self) self->OnWayPointReached(p, c);
    });
    // Null entries were skipped above, so this is the first usable way point, not necessarily
    // index 0.
    if (first) {
      wayPoint->gameObject()->SetActive(true);
      // Has to follow the way point's Setup, which clears isCurrentWayPoint again.
      wayPoint->SetCurrentWayPoint();
      first = false;
    } else {
      wayPoint->gameObject()->SetActive(false);
    }
  }
}

void StageEndPortal::OnWayPointReached(BattlePortal* wayPoint, CharacterBase*) {
  const auto it = std::find_if(wayPointList.begin(), wayPointList.end(),
                               [wayPoint](const Engine::Ref<StageWayPoint>& w) { return w.get() == wayPoint; });
  // The one after it; one that is not in the list starts the walk again from the first.
  const size_t next = it == wayPointList.end() ? 0 : static_cast<size_t>(it - wayPointList.begin()) + 1;
  // With three way points, reaching index 1 gives next = 2, which is shown; reaching index 2 gives
  // 3, past the end, so the exit opens.
  if (next < wayPointList.size() && wayPointList[next]) {
    wayPointList[next]->gameObject()->SetActive(true);
    wayPointList[next]->SetCurrentWayPoint();
    return;
  }
  isHidingEndSpot = false;
  gameObject()->SetActive(true);
  if (GamePlaySystem_Project* sys = ProjectOf(gpSystem.get())) sys->CreateMapNavigation(transform());
}

void StageEndPortal::PlayerEnter(CharacterBase* player) { BattlePortal::PlayerEnter(player); }

// ---------------------------------------------------------------- StageWayPoint

void StageWayPoint::Setup(GamePlaySystem* system, EnterCallback onPlayerEnter) {
  BattlePortal::Setup(system, std::move(onPlayerEnter));
  isCurrentWayPoint = false;
}

void StageWayPoint::SetCurrentWayPoint() {
  isCurrentWayPoint = true;
  if (GamePlaySystem_Project* sys = ProjectOf(gpSystem.get())) {
    sys->CreateMapNavigation(transform());
    sys->OrbitLookAt(transform(), 1, 1, true);
  }
  OnWayPointStart.Invoke(this);
}

void StageWayPoint::PlayerEnter(CharacterBase* player) {
  // An entry out of turn is dropped before the base class sees it, and isTriggered is cleared so
  // that it leaves no mark.
  if (!isCurrentWayPoint) {
    isTriggered = false;
    return;
  }
  // Lowered before the base call, so another entry during or after it is turned away above.
  isCurrentWayPoint = false;
  BattlePortal::PlayerEnter(player);
  if (GamePlaySystem_Project* sys = ProjectOf(gpSystem.get())) sys->RemoveMapNavigation(transform());
  OnWayPointEnd.Invoke(this);
}

void RegisterStagePortalClasses() {
  using Engine::ClassRegistry;
  ClassRegistry::Register<StageEndPortal>("Ravik.GamePlay.StageEndPortal");
  ClassRegistry::Register<StageWayPoint>("Ravik.GamePlay.StageWayPoint");
}

}  // namespace Ravik::GamePlay
