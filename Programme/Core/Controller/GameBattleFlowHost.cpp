/*
 * Carries the battle's requests out to the rest of the game and brings the answers back through
 * callbacks. Covers and the render texture go to the scene root, while pausing, reports and
 * results go to GameFlow, and videos and dialogue go to their views. Most requests are first noted
 * through Record. When the scene root is absent or a pop-up can't be made, the callback runs here
 * or the base host takes over, so a battle waiting on it still moves on. Install and Uninstall
 * share a weak reference to the host in place.
 */
#include "Programme/Core/Controller/GameBattleFlowHost.h"

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/GameBase_Project.h"
#include "Programme/Core/Controller/GameController.h"
#include "Programme/Core/Controller/GameFlow.h"
#include "Programme/Core/Controller/TutorialManager.h"
#include "Programme/ViewController/Battle/GamePlay_View.h"
#include "engine/core/Time.h"
#include "Programme/ViewController/Home/AskForRating_View.h"
#include "Programme/ViewController/Tutorial/Narrative_View.h"
#include "Programme/ViewController/Tutorial/TutorialVideo_View.h"

namespace Game {

namespace {
// Looked up again on every call, so no pointer is held across the root's destruction; callers must
// handle null.
GameBase_Project* Root() { return GameBase_Project::Instance(); }
}  // namespace

// With a root, the callback waits for the fade; without one it runs before this returns and `wait`
// is ignored, so callers must cope with both timings.
void GameBattleFlowHost::FadeInLoadingCover(float wait, Action onFadedIn) {
  Record("FadeInLoadingCover");
  if (auto* root = Root()) root->FadeInLoadingCover(std::move(onFadedIn), wait);
  else Run(onFadedIn);
}

void GameBattleFlowHost::FadeOutLoadingCover(float wait, Action onFadedOut) {
  Record("FadeOutLoadingCover");
  if (auto* root = Root()) root->FadeOutLoadingCover(std::move(onFadedOut), wait);
  else Run(onFadedOut);
}

void GameBattleFlowHost::FadeInOutLoadingCover(float wait, Action onFadedIn, Action onFadedOut) {
  Record("FadeInOutLoadingCover");
  if (auto* root = Root()) {
    root->FadeInOutLoadingCover(wait, std::move(onFadedIn), std::move(onFadedOut));
    return;
  }
  // With no cover to animate, both callbacks run back to back, fade-in first, keeping the order
  // the root would give.
  Run(onFadedIn);
  Run(onFadedOut);
}

void GameBattleFlowHost::FadeInOutCover(float wait, Action onFadedIn, Action onFadedOut) {
  Record("FadeInOutCover");
  if (auto* root = Root()) {
    root->FadeInOutCover(wait, std::move(onFadedIn), std::move(onFadedOut));
    return;
  }
  Run(onFadedIn);
  Run(onFadedOut);
}

void GameBattleFlowHost::FadeInLandmarkCover(float wait, Action onFadedIn) {
  Record("FadeInLandmarkCover");
  if (auto* root = Root()) root->FadeinLandmarkCover(std::move(onFadedIn), wait);
  else Run(onFadedIn);
}

// Creation and release choose by the same test, so a texture made by the root goes back to the
// root as long as it outlives the battle.
std::shared_ptr<Engine::RenderTexture> GameBattleFlowHost::CreateRuntimeRenderTexture() {
  if (auto* root = Root()) return root->CreateRuntimeRenderTexture();
  return BattleFlowHost::CreateRuntimeRenderTexture();
}

void GameBattleFlowHost::ReleaseRenderTexture() {
  if (auto* root = Root()) root->ReleaseRenderTexture();
  else BattleFlowHost::ReleaseRenderTexture();
}

void GameBattleFlowHost::PauseGame() {
  Record("PauseGame");
  GameFlow::PauseGame();
}

void GameBattleFlowHost::ResumePauseGame() {
  Record("ResumePauseGame");
  GameFlow::ResumePauseGame();
}

void GameBattleFlowHost::BackGameMenu() {
  Record("BackGameMenu");
  GameFlow::BackGameMenu();
}

void GameBattleFlowHost::SendBattleReport(const Ravik::GamePlay::BattleRecord& record,
                                          std::function<void(ResultPtr)> onComplete) {
  Record("SendBattleReport");
  // Only the address of the record is handed on; no copy is made here.
  GameFlow::SendBattleReport(&record, std::move(onComplete));
}

void GameBattleFlowHost::ShowGameVictoryResult(ResultPtr result, const std::string& theaterID,
                                               const Ravik::GamePlay::BattleRecord* record, Action onComplete) {
  // `onComplete` is passed on without a move because it is needed again below if the flow returns
  // false.
  Record("ShowGameVictoryResult");
  // The battle's victory banner sorts above the pop-ups: it goes once the result is up.
  if (auto* view = GamePlay_View::Instance()) view->HideVictoryCover();
  // The pop-up shows the frame after: whether it was made, not whether it is listed yet.
  if (!GameFlow::ShowGameVictoryResult(std::move(result), theaterID, record, onComplete)) Run(onComplete);
}

void GameBattleFlowHost::ShowRollRuntimeAbility(Ravik::GamePlay::RuntimeAbilitySystem& system, AbilityPicked onPicked) {
  // `onPicked` is copied into the first attempt so that the fallback still has it to move. The
  // request is recorded here only when the flow accepts it.
  if (!GameFlow::ShowRollRuntimeAbility(system, onPicked))
    BattleFlowHost::ShowRollRuntimeAbility(system, std::move(onPicked));
  else
    Record("ShowRollRuntimeAbility");
}

void GameBattleFlowHost::ShowTutorialVideo(const std::shared_ptr<Data::CharacterData>& data, Action onClose) {
  Record("ShowTutorialVideo");
  // The std::any holds a shared_ptr to CharacterData, so the view must cast to exactly that type.
  RavikCommon::View* view =
      RavikCommon::ViewController::ShowPopupView(RavikCommon::ViewIdentifier(TutorialVideo_View::kViewId), std::any(data));
  // Without a view there is no close event to wait for, so the callback runs now.
  if (!view) return Run(onClose);
  if (onClose) view->OnClose.Subscribe(std::move(onClose));
}

void GameBattleFlowHost::CheckDisplayDialogue(Data::CharacterTheaterDialogueData::TriggerTiming timing, Action onComplete) {
  // The timing is appended as its number: a value of 2 is recorded as "CheckDisplayDialogue:2".
  Record("CheckDisplayDialogue:" + std::to_string(static_cast<int>(timing)));
  Narrative_View::CheckDisplayDialogue(timing, std::move(onComplete));
}

void GameBattleFlowHost::PlayBattleBGM() {
  Record("PlayBattleBGM");
  GameController::PlayBattleBGM();
}

void GameBattleFlowHost::PlayBossBGM() {
  Record("PlayBossBGM");
  GameController::PlayBossBGM();
}

namespace {
// Weak, so this reference doesn't keep the host alive once BattleFlowHost lets go of it.
std::weak_ptr<GameBattleFlowHost>& Installed() {
  static std::weak_ptr<GameBattleFlowHost> host;
  return host;
}
}  // namespace

void GameBattleFlowHost::Install() {
  auto host = std::make_shared<GameBattleFlowHost>();
  Installed() = host;
  BattleFlowHost::Set(host);
}

void GameBattleFlowHost::Uninstall() {
  auto mine = Installed().lock();
  // Compared by address, so a host set by someone else after Install stays in place. `mine` keeps
  // the object alive until the end of this function, even after Set drops it.
  if (mine && &BattleFlowHost::Get() == mine.get()) BattleFlowHost::Set(nullptr);
  Installed().reset();
}

// Written to a static, so the value outlasts this host and stays until the next call.
void GameBattleFlowHost::SetLastBattleWin(bool won) { AskForRating_View::isLastBattleWin = won; }

long long GameBattleFlowHost::NowSeconds() const { return Engine::Time::UnixTime(); }

// The base host gets the step before TutorialManager does. The cast checks nothing, so `step` must
// be a value of TutorialStep.
void GameBattleFlowHost::SetTutorialStep(int step) {
  GamePlayViewHost<>::SetTutorialStep(step);
  TutorialManager::SetCurrentStep(static_cast<TutorialManager::TutorialStep>(step));
}

}  // namespace Game
