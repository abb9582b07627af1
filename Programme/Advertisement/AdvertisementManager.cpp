/*
 * Connects the rewarded-video service to the one action that a watched video pays. Init installs
 * the handlers, and ShowRewardVideo stores the action and starts the video. The reward and close
 * events may come in either order, and the shared state decides which of them runs the action.
 * Listeners of OnVideoShowing hear true on opening and false on the matching end.
 */
#include "Programme/Advertisement/AdvertisementManager.h"

#include "GeneralModule/View/DialogSystem/Dialog.h"
#include "Programme/Core/Scripts/Translate.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/services/Analytics.h"
#include "engine/services/RewardedAds.h"

namespace Game {

std::string AdvertisementManager::AppKey = "korvane-local";

namespace {

struct State {
  // Set while a reward has been earned but its video is still open; the close event then pays it.
  bool isReward = false;
  bool showing = false;
  std::function<void()> rewardAction;  // of the video showing or last closed
  std::function<void()> onInitComplete;
  Engine::Event<bool> onVideoShowing;
};

State& S() {
  static State state = [] {
    // The callback calls S() itself, so it must run only after this initialiser has finished. It
    // assigns into the same object, so references to the state stay valid.
    Engine::Singletons::Register([] { S() = State(); });
    return State();
  }();
  return state;
}

void Pay() {
  // The action is taken out and cleared before it runs, so a second event finds nothing to pay,
  // and an action that requests another video does not have its new state wiped afterwards.
  auto action = std::move(S().rewardAction);
  S().rewardAction = nullptr;
  S().isReward = false;
  if (action) action();
}

}  // namespace

void AdvertisementManager::Init(std::function<void()> onComplete) {
  S().onInitComplete = std::move(onComplete);
  Engine::RewardedAds::SetConsent(true);
  Engine::RewardedAds::Handlers handlers;
  handlers.initialized = SdkInitializationCompletedEvent;
  handlers.opened = RewardedVideoOnAdOpenedEvent;
  handlers.closed = RewardedVideoOnAdClosedEvent;
  handlers.rewarded = RewardedVideoOnAdRewardedEvent;
  handlers.showFailed = RewardedVideoOnAdShowFailedEvent;
  // The handlers are filled in first, because this call takes them over.
  Engine::RewardedAds::Initialize(AppKey, std::move(handlers));
  // Start-up goes on without waiting for the service.
  if (auto next = S().onInitComplete) next();
}

bool AdvertisementManager::IsRewardedVideoAvailable() { return Engine::RewardedAds::IsRewardedVideoAvailable(); }

void AdvertisementManager::ShowRewardVideo(std::function<void()> rewardAction, std::string_view adPlacementKey) {
  if (!IsRewardedVideoAvailable()) {
    DialogSystem::DialogController::Show(Translate::T("ServerErrorMessage/NoAvailableAds"));
    Engine::Log::Error("Reward Video not available");
    return;
  }
  Engine::Analytics::NewAdEvent(Engine::AdAction::Show, Engine::AdType::RewardedVideo, "admob", "");
  // A new video: an old video's reward, paid or not, is forgotten.
  S().isReward = false;
  S().rewardAction = std::move(rewardAction);
  Engine::Log::Info("Reward Video is available");
  // Comes after the new action is stored, so a handler called from within Show would already see
  // this video's state.
  Engine::RewardedAds::Show(adPlacementKey);
}

void AdvertisementManager::TrackingAdsEvent(std::string_view) {}

// Only logs; Init runs the start-up callback itself.
void AdvertisementManager::SdkInitializationCompletedEvent() { Engine::Log::Info("CompletedEvent"); }

void AdvertisementManager::RewardedVideoOnAdOpenedEvent() {
  S().showing = true;
  S().onVideoShowing.Invoke(true);
}

void AdvertisementManager::RewardedVideoOnAdClosedEvent() {
  // Read before the flag is cleared, so listeners get false only if they were told true.
  const bool wasShowing = S().showing;
  S().showing = false;
  if (wasShowing) S().onVideoShowing.Invoke(false);
  // Reward then close: the flag is set and the action is paid here. Close then reward: the flag is
  // still false, the action stays stored, and the reward event pays it.
  if (S().isReward) Pay();
}

// A reward after its video closed pays that video's own action; it never waits for a later close.
void AdvertisementManager::RewardedVideoOnAdRewardedEvent(std::string_view) {
  if (S().showing)
    S().isReward = true;
  else
    Pay();
}

void AdvertisementManager::RewardedVideoOnAdShowFailedEvent(std::string_view error) {
  const bool wasShowing = S().showing;
  S().showing = false;
  if (wasShowing) S().onVideoShowing.Invoke(false);
  // A failed video drops its action, so a later event has nothing to run.
  S().rewardAction = nullptr;
  Engine::Log::Info(std::string("Reward Video failed: ") + std::string(error));
  // A video that cannot be shown is no video: the same answer as when none is available.
  DialogSystem::DialogController::Show(Translate::T("ServerErrorMessage/NoAvailableAds"));
}

bool AdvertisementManager::isReward() { return S().isReward; }

Engine::Event<bool>& AdvertisementManager::OnVideoShowing() { return S().onVideoShowing; }

}  // namespace Game
