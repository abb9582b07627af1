#pragma once
#include <vector>

#include "Programme/GamePlay/Scripts/BattleObjectControl/BattlePortal.h"
#include "engine/templates/EventList.h"

namespace Ravik::GamePlay {

class StageWayPoint;

// A stage's fixed exit. With way points it stays hidden until the player has walked through
// all of them in order; entering it clears the stage and runs abilityPickCount picks before
// the next battlefield.
class StageEndPortal : public BattlePortal {
 public:
  using Extends = Engine::Extends<StageEndPortal, BattlePortal>;
  bool isHidingEndSpot = false;
  std::vector<Engine::Ref<StageWayPoint>> wayPointList;
  int abilityPickCount = 1;

  void Start() override;
  void Setup(GamePlaySystem* system, EnterCallback onPlayerEnter) override;
  void PlayerEnter(CharacterBase* player) override;
  void OnWayPointReached(BattlePortal* wayPoint, CharacterBase* character);

  template <class V>
  void VisitFields(V& v) {
    BattlePortal::VisitFields(v);
    v("wayPointList", wayPointList);
    v("abilityPickCount", abilityPickCount);
  }

 protected:
  bool ReceivesUpdates() const override { return true; }
};

// One stop on the way to a stage end portal: only the current one is shown and accepts the
// player; reaching it makes the next one current.
class StageWayPoint : public BattlePortal {
 public:
  using Extends = Engine::Extends<StageWayPoint, BattlePortal>;
  // Fired with the way point (a StageWayPoint argument).
  Engine::EventList OnWayPointStart;
  Engine::EventList OnWayPointEnd;
  bool isCurrentWayPoint = false;

  void Setup(GamePlaySystem* system, EnterCallback onPlayerEnter) override;
  void SetCurrentWayPoint();
  void PlayerEnter(CharacterBase* player) override;

  template <class V>
  void VisitFields(V& v) {
    BattlePortal::VisitFields(v);
    v("OnWayPointStart", OnWayPointStart);
    v("OnWayPointEnd", OnWayPointEnd);
  }
};

void RegisterStagePortalClasses();

}  // namespace Ravik::GamePlay
