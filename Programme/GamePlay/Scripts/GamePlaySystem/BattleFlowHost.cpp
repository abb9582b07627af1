/*
 * Supplies the fallback host that lets a battle run without the game's own screens, plus the
 * lookup that chooses between it and an installed one. Most methods append a text line to the call
 * log and then run the caller's callback before returning, so a flow that waits for covers or
 * views advances on the same call stack. Logging comes first: if a callback makes further
 * requests, their lines follow the line of the request that led to them. Pausing, reports, the
 * ability pick and wave progress also do some real work.
 */
#include "Programme/GamePlay/Scripts/GamePlaySystem/BattleFlowHost.h"

#include <chrono>

#include "Programme/Data/GamePlayResultData.h"
#include "Programme/Data/RuntimeAbilityData.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/BattleRecord.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/RuntimeAbilitySystem.h"
#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Scripts/Character/Control/CharacterControl.h"
#include "combat/GamePlay/Scripts/Core/TimeScaleController.h"
#include "engine/core/Singletons.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"

namespace Ravik::GamePlay {

namespace {
// The reset callback finds the static by calling this function again, so it must run only after
// the initialiser has finished; re-entering a static's initialisation is undefined behaviour. The
// pointer starts null, meaning that no host is installed.
std::shared_ptr<BattleFlowHost>& Installed() {
  static std::shared_ptr<BattleFlowHost> host = [] {
    Engine::Singletons::Register([] { Installed().reset(); });
    return std::shared_ptr<BattleFlowHost>();
  }();
  return host;
}
// Resetting puts a new object here rather than null, because Get dereferences this pointer
// unchecked. The new host starts with an empty call log and zeroed wave progress.
std::shared_ptr<BattleFlowHost>& Default() {
  static std::shared_ptr<BattleFlowHost> host = [] {
    Engine::Singletons::Register([] { Default() = std::make_shared<BattleFlowHost>(); });
    return std::make_shared<BattleFlowHost>();
  }();
  return host;
}
}  // namespace

void BattleFlowHost::Set(std::shared_ptr<BattleFlowHost> host) { Installed() = std::move(host); }

// The reference does not keep the host alive. Set or a singleton reset can destroy the object
// behind it, so call Get again instead of storing the result.
BattleFlowHost& BattleFlowHost::Get() {
  const auto& host = Installed();
  return host ? *host : *Default();
}

void BattleFlowHost::FadeInLoadingCover(float, Action onFadedIn) {
  Record("FadeInLoadingCover");
  Run(onFadedIn);
}
void BattleFlowHost::FadeOutLoadingCover(float, Action onFadedOut) {
  Record("FadeOutLoadingCover");
  Run(onFadedOut);
}
// Both callbacks run back to back, fade-in first, so work done under the cover is finished before
// the fade-out callback starts.
void BattleFlowHost::FadeInOutLoadingCover(float, Action onFadedIn, Action onFadedOut) {
  Record("FadeInOutLoadingCover");
  Run(onFadedIn);
  Run(onFadedOut);
}
void BattleFlowHost::FadeInOutCover(float, Action onFadedIn, Action onFadedOut) {
  Record("FadeInOutCover");
  Run(onFadedIn);
  Run(onFadedOut);
}
void BattleFlowHost::FadeInLandmarkCover(float, Action onFadedIn) {
  Record("FadeInLandmarkCover");
  Run(onFadedIn);
}

// The texture takes the screen size at the time of the call and does not follow later changes. The
// host keeps no reference to it, so ReleaseRenderTexture has only the call to log.
std::shared_ptr<Engine::RenderTexture> BattleFlowHost::CreateRuntimeRenderTexture() {
  Record("CreateRuntimeRenderTexture");
  return std::make_shared<Engine::RenderTexture>(Engine::Screen::width(), Engine::Screen::height());
}
void BattleFlowHost::ReleaseRenderTexture() { Record("ReleaseRenderTexture"); }

void BattleFlowHost::PauseGame() {
  Record("PauseGame");
  TimeScaleController::PauseGame();
}
void BattleFlowHost::ResumePauseGame() {
  Record("ResumePauseGame");
  TimeScaleController::ResumeGame();
}
void BattleFlowHost::BackGameMenu() { Record("BackGameMenu"); }

// The record is encoded into the log before the stored copy is deleted, and the deletion comes
// before onComplete, so a callback that looks for a local record no longer finds this one.
void BattleFlowHost::SendBattleReport(const BattleRecord& record, std::function<void(ResultPtr)> onComplete) {
  Record("SendBattleReport:" + BattleRecord::EncodeToJson(record).ToString());
  BattleRecord::DeleteLocalRecord();
  if (onComplete) onComplete(std::make_shared<Data::GamePlayResultData>());
}

void BattleFlowHost::ShowGameVictoryResult(ResultPtr, const std::string& theaterID, const BattleRecord*,
                                           Action onComplete) {
  Record("ShowGameVictoryResult:" + theaterID);
  Run(onComplete);
}

// Rolls for three abilities and picks the first: an offer of 7, 2, 9 yields 7. The local offer
// stays in scope until the callback returns, so what it holds outlives the call; an empty offer
// passes null.
void BattleFlowHost::ShowRollRuntimeAbility(RuntimeAbilitySystem& system, AbilityPicked onPicked) {
  Record("ShowRollRuntimeAbility");
  const auto offer = system.Roll(3);
  if (onPicked) onPicked(offer.empty() ? nullptr : offer.front().get());
}

void BattleFlowHost::ShowDefeatView(DefeatParam param) {
  Record("ShowDefeatView");
  Run(param.onConfirmDefeat);
}
// Only the confirm callback runs; onRevive is left uncalled, so a flow on this host takes the
// defeat path.
void BattleFlowHost::ShowDefeatReviveView(DefeatReviveParam param) {
  Record("ShowDefeatReviveView");
  Run(param.onConfirmDefeat);
}
void BattleFlowHost::ShowTestBuildGameEnd() { Record("ShowTestBuildGameEnd"); }
void BattleFlowHost::ShowTutorialVideo(const std::shared_ptr<Data::CharacterData>&, Action onClose) {
  Record("ShowTutorialVideo");
  Run(onClose);
}
// The timing is logged as its enum number, so reordering the enum changes the logged text.
void BattleFlowHost::CheckDisplayDialogue(Data::CharacterTheaterDialogueData::TriggerTiming timing, Action onComplete) {
  Record("CheckDisplayDialogue:" + std::to_string(static_cast<int>(timing)));
  Run(onComplete);
}
void BattleFlowHost::SetLastBattleWin(bool won) { Record(won ? "SetLastBattleWin:true" : "SetLastBattleWin:false"); }
void BattleFlowHost::SetTutorialStep(int step) { Record("SetTutorialStep:" + std::to_string(step)); }
void BattleFlowHost::PlayBattleBGM() { Record("PlayBattleBGM"); }
void BattleFlowHost::PlayBossBGM() { Record("PlayBossBGM"); }

// The cast drops the fraction, so 12.9 seconds reads as 12. This is the system clock, which can be
// set back, so a later call may return a smaller number.
long long BattleFlowHost::NowSeconds() const {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

void BattleFlowHost::DisableControlArea() { Record("DisableControlArea"); }
void BattleFlowHost::StartLoadScene() { Record("StartLoadScene"); }
void BattleFlowHost::EndLoadScene() { Record("EndLoadScene"); }
void BattleFlowHost::ShowStageProgress(int currentStage, int maxStage) {
  Record("ShowStageProgress:" + std::to_string(currentStage) + "/" + std::to_string(maxStage));
}
void BattleFlowHost::AdvanceStageProgress(int clearedStageIndex) {
  Record("AdvanceStageProgress:" + std::to_string(clearedStageIndex));
}
void BattleFlowHost::UpdateCollectedCoinText() { Record("UpdateCollectedCoinText"); }
void BattleFlowHost::DisablePauseButton() { Record("DisablePauseButton"); }
void BattleFlowHost::EnablePauseButton() { Record("EnablePauseButton"); }
void BattleFlowHost::ShowChangeCharacterTutorial() { Record("ShowChangeCharacterTutorial"); }
void BattleFlowHost::ShowVictoryCover(float, Action onComplete) {
  Record("ShowVictoryCover");
  Run(onComplete);
}
// Waves and counts are two halves of the same struct: this call leaves the counts alone and
// UpdateWaveProgress leaves the waves alone. Both overwrite the last values instead of adding to
// the call log.
void BattleFlowHost::UpdateWaveText(int wave, int waves) {
  waveProgress.currentWave = wave;
  waveProgress.maxWave = waves;
}
void BattleFlowHost::UpdateWaveProgress(int count, int total) {
  waveProgress.currentCount = count;
  waveProgress.maxCount = total;
}
void BattleFlowHost::UpdateWaveStackedCoinText(int coins) { Record("UpdateWaveStackedCoinText:" + std::to_string(coins)); }
void BattleFlowHost::UpdateTotalStackedCoin() { Record("UpdateTotalStackedCoin"); }
// A null character or one without data is logged with id -1. Id 12 with animation reads
// "SetupSkillButtons:12:animated".
void BattleFlowHost::SetupSkillButtons(CharacterControl* character, bool withAnimation) {
  const int id = character && character->characterData ? character->characterData->id : -1;
  Record("SetupSkillButtons:" + std::to_string(id) + (withAnimation ? ":animated" : ""));
}
void BattleFlowHost::OnSkillChanged(int fromSkillID, int toSkillID) {
  Record("OnSkillChanged:" + std::to_string(fromSkillID) + ">" + std::to_string(toSkillID));
}

}  // namespace Ravik::GamePlay
