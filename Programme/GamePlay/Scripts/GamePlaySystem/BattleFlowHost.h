#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Programme/Data/CharacterTheaterDialogueData.h"

namespace Data {
class CharacterData;
class GamePlayResultData;
class RuntimeAbilityData;
class StageData;
}  // namespace Data

namespace Engine {
class RenderTexture;
}

namespace Ravik::GamePlay {

class BattleRecord;
class CharacterControl;
class RuntimeAbilitySystem;

// What the run needs of the game around the battle: the game flow (reports, menus, pause),
// the covers, the battle screens and the tutorial. The game installs its own; the default host
// completes every request at once (covers fade at once, the pick takes the first offer, the
// defeat views confirm the defeat, a report succeeds with an empty result and deletes the stored
// record, pausing sets the time scale) and writes each call to `calls`. Reset with the process-wide singletons.
class BattleFlowHost {
 public:
  using Action = std::function<void()>;
  using ResultPtr = std::shared_ptr<Data::GamePlayResultData>;
  // Null: nothing was on offer.
  using AbilityPicked = std::function<void(const Data::RuntimeAbilityData*)>;

  struct DefeatParam {
    Action onConfirmDefeat;
    ResultPtr resultData;
    bool isDevelopment = false;
  };
  struct DefeatReviveParam {
    int currEnemyKilled = 0;
    int maxEnemy = 0;
    int currWave = 0;
    int maxWave = 0;
    int currStage = 0;
    int stages = 0;
    Action onConfirmDefeat;
    Action onRevive;
    bool isDevelopment = false;
  };
  // The battle view's wave progress as last shown.
  struct WaveProgress {
    int currentCount = 0;
    int maxCount = 0;
    int currentWave = 0;
    int maxWave = 0;
  };

  virtual ~BattleFlowHost() = default;

  std::vector<std::string> calls;
  WaveProgress waveProgress;

  // ---- covers (wait: seconds before the fade)
  virtual void FadeInLoadingCover(float wait, Action onFadedIn);
  virtual void FadeOutLoadingCover(float wait, Action onFadedOut);
  virtual void FadeInOutLoadingCover(float wait, Action onFadedIn, Action onFadedOut);
  virtual void FadeInOutCover(float wait, Action onFadedIn, Action onFadedOut);
  virtual void FadeInLandmarkCover(float wait, Action onFadedIn);
  virtual std::shared_ptr<Engine::RenderTexture> CreateRuntimeRenderTexture();
  virtual void ReleaseRenderTexture();

  // ---- game flow
  virtual void PauseGame();
  virtual void ResumePauseGame();
  virtual void BackGameMenu();
  // Sends the record's report; onComplete runs with the result, or with none when the report
  // failed (the stored record then stays).
  virtual void SendBattleReport(const BattleRecord& record, std::function<void(ResultPtr)> onComplete);
  virtual void ShowGameVictoryResult(ResultPtr result, const std::string& theaterID, const BattleRecord* record,
                                     Action onComplete);
  virtual void ShowRollRuntimeAbility(RuntimeAbilitySystem& system, AbilityPicked onPicked);
  virtual void ShowDefeatView(DefeatParam param);
  virtual void ShowDefeatReviveView(DefeatReviveParam param);
  virtual void ShowTestBuildGameEnd();
  virtual void ShowTutorialVideo(const std::shared_ptr<Data::CharacterData>& data, Action onClose);
  virtual void CheckDisplayDialogue(Data::CharacterTheaterDialogueData::TriggerTiming timing, Action onComplete);
  virtual void SetLastBattleWin(bool won);
  virtual void SetTutorialStep(int step);
  virtual bool VisualEffectOn() const { return true; }
  virtual void PlayBattleBGM();
  virtual void PlayBossBGM();
  // Whole seconds of the clock the report times are taken from.
  virtual long long NowSeconds() const;

  // ---- the battle view
  virtual bool IsBattleViewCurrent() const { return true; }
  virtual void DisableControlArea();
  virtual void StartLoadScene();
  virtual void EndLoadScene();
  virtual void ShowStageProgress(int currentStage, int maxStage);
  virtual void AdvanceStageProgress(int clearedStageIndex);
  virtual void UpdateCollectedCoinText();
  virtual void DisablePauseButton();
  virtual void EnablePauseButton();
  virtual void ShowChangeCharacterTutorial();
  virtual void ShowVictoryCover(float waitTime, Action onComplete);
  virtual void UpdateWaveText(int wave, int waves);
  virtual void UpdateWaveProgress(int count, int total);
  virtual void UpdateWaveStackedCoinText(int coins);
  virtual void UpdateTotalStackedCoin();
  // The skill buttons: rebuilt for the player character (while the view exists), or one moved
  // from a skill to another.
  virtual void SetupSkillButtons(CharacterControl* character, bool withAnimation);
  virtual void OnSkillChanged(int fromSkillID, int toSkillID);

  // Null goes back to the default host.
  static void Set(std::shared_ptr<BattleFlowHost> host);
  static BattleFlowHost& Get();

 protected:
  void Record(std::string call) { calls.push_back(std::move(call)); }
  static void Run(const Action& action) {
    if (action) action();
  }
};

}  // namespace Ravik::GamePlay
