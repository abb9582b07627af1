#pragma once
#include <string_view>

namespace Ravik::GamePlay {

// The game's own analytics marks: the tutorial's events and the furthest first-battle progress.
class AnalyticsTracking {
 public:
  enum class FirstBattleEvent { NONE = 0, StartStageBattle = 1, FinishStageBattle = 2, EnterDoor = 3 };

  // "FirstTimeBattle_" + theater id keeps the highest eventState + 10 x stage index (the stage
  // index less one at a portal) reached. Nothing without a running game battle, or in the
  // tutorial's battle step. `wave` is not used.
  static void FirstTimeBattleTracking(FirstBattleEvent eventState, int wave);
  // While the tutorial runs: the design event "Tutorial:" + the main step's name + ":" +
  // eventName, with a line in the engine log first. Nothing outside the tutorial.
  static void TutorialTracking(std::string_view eventName);
};

}  // namespace Ravik::GamePlay
