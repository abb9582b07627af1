/*
 * Drives the engine's global time scale and keeps a static pause flag beside it, which the setter
 * checks before it writes.
 */
#include "combat/GamePlay/Scripts/Core/TimeScaleController.h"

#include "engine/core/Singletons.h"
#include "engine/core/Time.h"

namespace Ravik::GamePlay {

bool TimeScaleController::IsGamePaused = false;

namespace {
// Runs during static initialisation; the bool only gives the registration of the reset callback a
// place to run.
const bool g_registered = [] {
  Engine::Singletons::Register([] { TimeScaleController::IsGamePaused = false; });
  return true;
}();
}  // namespace

void TimeScaleController::PauseGame() {
  Engine::Time::SetTimeScale(0.0f);
  IsGamePaused = true;
}

void TimeScaleController::ResumeGame() {
  Engine::Time::SetTimeScale(1.0f);
  IsGamePaused = false;
}

void TimeScaleController::SetTimeScale(float timeScale, bool ignoreUniversalControl) {
  if (ignoreUniversalControl || !IsGamePaused) Engine::Time::SetTimeScale(timeScale);
}

}  // namespace Ravik::GamePlay
