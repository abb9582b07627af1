#pragma once
#include "Programme/ViewController/Battle/GamePlayViewHost.h"

namespace Game {

// The battle's way to the game around it: covers through the scene root, passages, reports,
// pause and the battle pop-ups through the game flow. Where a battle screen has no template yet,
// its request is completed as the default host does, so that the run goes on. The battle
// view's requests reach view 1001.
class GameBattleFlowHost : public GamePlayViewHost<> {
 public:
  void FadeInLoadingCover(float wait, Action onFadedIn) override;
  void FadeOutLoadingCover(float wait, Action onFadedOut) override;
  void FadeInOutLoadingCover(float wait, Action onFadedIn, Action onFadedOut) override;
  void FadeInOutCover(float wait, Action onFadedIn, Action onFadedOut) override;
  void FadeInLandmarkCover(float wait, Action onFadedIn) override;
  std::shared_ptr<Engine::RenderTexture> CreateRuntimeRenderTexture() override;
  void ReleaseRenderTexture() override;

  void PauseGame() override;
  void ResumePauseGame() override;
  void BackGameMenu() override;
  void SendBattleReport(const Ravik::GamePlay::BattleRecord& record, std::function<void(ResultPtr)> onComplete) override;
  void ShowGameVictoryResult(ResultPtr result, const std::string& theaterID, const Ravik::GamePlay::BattleRecord* record,
                             Action onComplete) override;
  void ShowRollRuntimeAbility(Ravik::GamePlay::RuntimeAbilitySystem& system, AbilityPicked onPicked) override;
  void ShowTutorialVideo(const std::shared_ptr<Data::CharacterData>& data, Action onClose) override;
  void CheckDisplayDialogue(Data::CharacterTheaterDialogueData::TriggerTiming timing, Action onComplete) override;
  void PlayBattleBGM() override;
  void SetLastBattleWin(bool won) override;
  // The tutorial's main step, kept and sent as the tutorial state keeps it.
  void SetTutorialStep(int step) override;
  // The game's clock, as the rest of the game tells time.
  long long NowSeconds() const override;
  void PlayBossBGM() override;

  // Installs this host (GameBase_Project does at its creation) / puts the default back if it is
  // still the one installed.
  static void Install();
  static void Uninstall();
};

}  // namespace Game
