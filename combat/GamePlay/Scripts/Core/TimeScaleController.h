#pragma once

namespace Ravik::GamePlay {

// The one way the game pauses, resumes and changes the global time scale, so that a slow
// motion cannot undo a pause.
class TimeScaleController {
 public:
  static bool IsGamePaused;

  // Time scale 0; later SetTimeScale calls without ignoreUniversalControl do nothing.
  static void PauseGame();
  // Time scale 1 (a slow motion running before the pause is not restored).
  static void ResumeGame();
  // Applies the scale unless the game is paused; ignoreUniversalControl applies it anyway.
  static void SetTimeScale(float timeScale, bool ignoreUniversalControl = false);
};

}  // namespace Ravik::GamePlay
