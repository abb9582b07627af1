#include "combat/GamePlay/Scripts/Battlefield/AnalyticsTracking.h"

#include <string>

#include "engine/core/Singletons.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/services/Analytics.h"

namespace Ravik::GamePlay {

namespace {
std::function<bool()>& TutorialSource() {
  static std::function<bool()> source;
  return source;
}
const bool g_registered = [] {
  Engine::Singletons::Register([] { TutorialSource() = nullptr; });
  return true;
}();

std::string_view Name(AnalyticsTracking::FirstBattleEvent kind) {
  switch (kind) {
    case AnalyticsTracking::FirstBattleEvent::StartStageBattle: return "StartStageBattle";
  }
  return "Unknown";
}
}  // namespace

void GAEvents::Design(std::string_view eventName) {
  if (Engine::Analytics::IsInitialized()) Engine::Analytics::NewDesignEvent(eventName);
}

void AnalyticsTracking::FirstTimeBattleTracking(FirstBattleEvent kind, int index) {
  const std::string name = "FirstTimeBattle_" + std::string(Name(kind)) + "_" + std::to_string(index);
  const std::string key = "GA_" + name;
  if (Engine::PlayerPrefs::GetInt(key, -1) >= 0) return;
  GAEvents::Design(name);
  Engine::PlayerPrefs::SetInt(key, 1);
}

void AnalyticsTracking::InstallTutorialBattleStep(std::function<bool()> source) { TutorialSource() = std::move(source); }

bool AnalyticsTracking::IsTutorialBattleStep() {
  const auto& source = TutorialSource();
  return source && source();
}

}  // namespace Ravik::GamePlay
