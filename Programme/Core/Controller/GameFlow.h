#pragma once
#include <functional>
#include <memory>
#include <string>

#include "Programme/Data/GamePlayResultData.h"
#include "Programme/Data/TeamSetData.h"
#include "Programme/Data/TheaterData.h"
#include "engine/core/Event.h"

namespace Data {
class RuntimeAbilityData;
}
namespace Ravik::GamePlay {
class BattleRecord;
class RuntimeAbilitySystem;
}  // namespace Ravik::GamePlay

namespace Game {

// The passages between the landing, the home menus and a battle, each behind the scene root's
// loading cover; the restart after server errors and its dialogs, the shop shortcut, pause and
// resume, and the battle's ability-pick and victory pop-ups.
class GameFlow {
 public:
  GameFlow() = delete;

  enum class Place { Landing = 0, Home = 1, TutorialBattle = 2, Battle = 3 };

  static constexpr const char* LandingScene = "LandingViewScene";
  static constexpr const char* InitialLandmarkScene = "Landmark_0";
  static constexpr const char* kStoreLink = "market://details?id=com.korvane.game";
  // Cover waits of the passages (seconds after the cover's own fade-in).
  static constexpr float EnterMenuCoverWait = 0.5f;
  static constexpr float BackMenuCoverWait = 0.0f;
  static constexpr float EnterBattleCoverWait = 0.1f;
  static constexpr float TutorialBattleCoverWait = 1.0f;
  static constexpr float RestartCoverWait = 0.5f;
  static constexpr float ForceRestartCoverWait = 1.0f;

  // The loaded landmark scene: "Landmark_0" at start, empty after leaving the menus or a restart.
  static std::string& LandmarkScene();

  // Where the last passage led; Landing at start and after a restart.
  static Place CurrentPlace();
  static int RestartCount();
  static int StoreOpenCount();
  // Raised at the end of every Restart (the landing signs in again from there).
  static Engine::Event<>& OnRestarted();

  static void EnterGameMenu();
  static void EnterGameMenu_Tutorial();
  static void OnEnterHomeView();
  static void SendBattleReport(const Ravik::GamePlay::BattleRecord* battleRecord,
                               std::function<void(std::shared_ptr<Data::GamePlayResultData>)> onComplete);
  static void LoadLandingScene(const std::string& sceneName, std::function<void()> cb);
  static void LeaveGameMenu();
  static void LeaveLanding_Tutorial();
  static void BackGameMenu();

  // Back to the landing: the player's records and the tutorial state are dropped, time runs again.
  static void Restart();
  static void Restart_ClearPP();
  static void ForceKill_ClearPP();
  // One "UI/OK" button (theme 2), no close button: restarts the game behind the cover.
  static void ShowForceRestartDialog(const std::string& message);
  // The same, but the button opens the game's store page and nothing else.
  static void ShowGoStoreDialog(const std::string& message);
  static void Maintain();
  static void GoShop(int defaultMainTabIndex);

  static void EnterGamePlay(const ::TeamSetData& teamSetData, const Data::TheaterDataPtr& theaterData);
  static void EnterGamePlay_Core(const ::TeamSetData& teamSetData, const Data::TheaterDataPtr& theaterData,
                                 const std::string& battleID);
  static void EnterGamePlay_Tutorial();
  static void OnGamePlaySystemSetupComplete();

  static void PauseGame();
  static void ResumePauseGame();
  // Both answer whether the pop-up was made (it is shown the frame after).
  static bool ShowRollRuntimeAbility(Ravik::GamePlay::RuntimeAbilitySystem& abSys,
                                     std::function<void(const Data::RuntimeAbilityData*)> onAbilityDataPicked);
  static bool ShowGameVictoryResult(std::shared_ptr<Data::GamePlayResultData> result, const std::string& theaterID,
                                    const Ravik::GamePlay::BattleRecord* battleRecord, std::function<void()> onComplete);
  static void SetTimeScale(float) {}
  static void ShowViewName(int) {}
};

}  // namespace Game
