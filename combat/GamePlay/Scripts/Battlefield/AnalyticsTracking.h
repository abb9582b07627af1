#pragma once

namespace Ravik::GamePlay {

// The furthest first-battle progress per theater, kept on the device; nothing is sent.
class AnalyticsTracking {
 public:
  enum class FirstBattleEvent { NONE = 0, StartStageBattle = 1, FinishStageBattle = 2, EnterDoor = 3 };

  // "FirstTimeBattle_" + theater id keeps the highest eventState + 10 x stage index (the stage
  // index less one at a portal) reached. Nothing without a running game battle, or in the
  // tutorial's battle step. `wave` is not used.
  static void FirstTimeBattleTracking(FirstBattleEvent eventState, int wave);
};

}  // namespace Ravik::GamePlay
