#pragma once
#include <functional>
#include <string_view>

namespace Ravik::GamePlay {

// Analytics design events of the battle.
class GAEvents {
 public:
  static void Design(std::string_view eventName);
};

// First-time battle progress, tracked once per device and step.
class AnalyticsTracking {
 public:
  enum class FirstBattleEvent { StartStageBattle = 1 };

  static void FirstTimeBattleTracking(FirstBattleEvent kind, int index);

  // Whether the tutorial's battle step is current; the tutorial installs its source (none:
  // never).
  static void InstallTutorialBattleStep(std::function<bool()> source);
  static bool IsTutorialBattleStep();
};

}  // namespace Ravik::GamePlay
