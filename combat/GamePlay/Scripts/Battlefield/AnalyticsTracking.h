#pragma once

namespace Ravik::GamePlay {

// First-time battle progress, tracked once per device and step.
class AnalyticsTracking {
 public:
  enum class FirstBattleEvent { StartStageBattle = 1, FinishStageBattle = 2, EnterDoor = 3 };

  static void FirstTimeBattleTracking(FirstBattleEvent kind, int index);
};

}  // namespace Ravik::GamePlay
