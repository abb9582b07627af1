#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Event.h"

namespace Game {

// The one gateway to rewarded videos. A reward runs only for a video the player watched to
// its reward: at the video's close, or when the reward comes after the close, then. Each video
// pays its own reward once; a new request forgets an old video's reward. Main thread only.
class AdvertisementManager {
 public:
  AdvertisementManager() = delete;

  // The ad service's app key; empty leaves the service uninitialised (start-up goes on).
  static std::string AppKey;

  static void Init(std::function<void()> onComplete);
  static bool IsRewardedVideoAvailable();
  // Without a video: the no-ads dialog, and the reward is dropped.
  static void ShowRewardVideo(std::function<void()> rewardAction, std::string_view adPlacementKey);
  // An ad-tracking hook that sends nothing.
  static void TrackingAdsEvent(std::string_view eventKey);

  // The service's events.
  static void SdkInitializationCompletedEvent();
  static void RewardedVideoOnAdOpenedEvent();
  static void RewardedVideoOnAdClosedEvent();
  static void RewardedVideoOnAdRewardedEvent(std::string_view placement);
  static void RewardedVideoOnAdShowFailedEvent(std::string_view error);

  static bool isReward();
  // True when a video opens, false when it closes or fails after opening: what a screen with a
  // countdown pauses on.
  static Engine::Event<bool>& OnVideoShowing();
};

}  // namespace Game
