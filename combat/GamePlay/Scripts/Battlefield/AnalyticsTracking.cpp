/*
 * Keeps a progress mark per theater in the player prefs and sends tutorial events to the
 * analytics. The two methods are static and independent, and the saved mark only ever rises.
 */
#include "combat/GamePlay/Scripts/Battlefield/AnalyticsTracking.h"

#include <string>

#include "Programme/Core/Scripts/TutorialRecord.h"
#include "engine/core/Log.h"

#include "combat/GamePlay/Scripts/Core/GAEvents.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "engine/io/PlayerPrefs.h"

namespace Ravik::GamePlay {

void AnalyticsTracking::FirstTimeBattleTracking(FirstBattleEvent eventState, int) {
  GamePlaySystem* system = GamePlaySystem::GetInstance();
  if (!system || TutorialStateSource::IsInTutorialBattle()) return;
  const std::string theater = system->TheaterID();
  if (theater.empty()) return;
  // Example: finishing stage 2 gives 2 + 10 x 2 = 22. A portal taken at index 3 counts for stage 2
  // and gives 3 + 20 = 23, just above it.
  const int stage = system->currentStageIndex - (eventState == FirstBattleEvent::EnterDoor ? 1 : 0);
  const long long value = static_cast<long long>(eventState) + 10LL * stage;
  const int clamped = static_cast<int>(value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : value);
  const std::string key = "FirstTimeBattle_" + theater;
  // The default of -1 lets a first mark of 0 or more be stored.
  if (Engine::PlayerPrefs::GetInt(key, -1) < clamped) Engine::PlayerPrefs::SetInt(key, clamped);
}

void AnalyticsTracking::TutorialTracking(std::string_view eventName) {
  const TutorialStateSource& tutorial = TutorialStateSource::Get();
  if (!tutorial.IsInTutorial()) return;
  const auto step = static_cast<Game::TutorialRecord::TutorialStep>(tutorial.CurrentStep());
  const std::string name = "Tutorial:" + std::string(Engine::EnumName(step)) + ":" + std::string(eventName);
  Engine::Log::Info(" GA Log :" + name);
  GAEvents::Design(name);
}

}  // namespace Ravik::GamePlay
