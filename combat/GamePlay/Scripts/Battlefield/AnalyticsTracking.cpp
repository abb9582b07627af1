#include "combat/GamePlay/Scripts/Battlefield/AnalyticsTracking.h"

#include <string>
#include <string_view>

#include "combat/GamePlay/Scripts/Core/GAEvents.h"

namespace Ravik::GamePlay {

namespace {
std::string_view Name(AnalyticsTracking::FirstBattleEvent kind) {
  switch (kind) {
    case AnalyticsTracking::FirstBattleEvent::StartStageBattle: return "StartStageBattle";
    case AnalyticsTracking::FirstBattleEvent::FinishStageBattle: return "FinishStageBattle";
    case AnalyticsTracking::FirstBattleEvent::EnterDoor: return "EnterDoor";
  }
  return "Unknown";
}
}  // namespace

void AnalyticsTracking::FirstTimeBattleTracking(FirstBattleEvent kind, int index) {
  const std::string name = "FirstTimeBattle_" + std::string(Name(kind)) + "_" + std::to_string(index);
  SendOnceOnDevice("GA_" + name, name);
}

}  // namespace Ravik::GamePlay
