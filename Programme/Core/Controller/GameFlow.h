#pragma once
#include <string>

#include "engine/core/Event.h"

namespace Game {

// The passages between landing, home and battle. Only what sign-in and the request error
// policy need is here yet: the restart, both server-error dialogs and where the flow went.
class GameFlow {
 public:
  GameFlow() = delete;

  enum class Place { Landing = 0, Home = 1, TutorialBattle = 2 };

  // Where the last passage led; Landing at start and after a restart.
  static Place CurrentPlace();
  static int RestartCount();
  static int StoreOpenCount();
  // Raised at the end of every Restart (the landing signs in again from there).
  static Engine::Event<>& OnRestarted();

  static void EnterGameMenu();
  static void EnterGamePlay_Tutorial();

  // Back to the landing: the player's records and the tutorial state are dropped, dialogs closed.
  static void Restart();
  // One "UI/OK" button (theme 2), no close button: restarts the game.
  static void ShowForceRestartDialog(const std::string& message);
  // The same, but the button opens the game's store page and nothing else.
  static void ShowGoStoreDialog(const std::string& message);
  static void Maintain();

  static constexpr const char* kStoreLink = "market://details?id=com.korvane.game";
};

}  // namespace Game
