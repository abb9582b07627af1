#pragma once
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace Engine {

// A stand-in for a rewarded-video ad service: availability and the outcome of each shown
// video are scripted. Events are delivered on the main thread, in the order a real service
// sends them, from inside Show. Main thread only.
class RewardedAds {
 public:
  enum class Outcome {
    Watched,     // opened, rewarded, closed
    Skipped,     // opened, closed before the reward
    Failed,      // the show failed
    LateReward,  // opened, closed, then rewarded
  };
  struct Handlers {
    std::function<void()> initialized;
    std::function<void()> opened;
    std::function<void()> closed;
    std::function<void(std::string_view placement)> rewarded;
    std::function<void(std::string_view error)> showFailed;
  };

  // Empty key: not initialised (the handlers still stay).
  static void Initialize(std::string_view appKey, Handlers handlers);
  static bool IsInitialized();
  static void SetConsent(bool granted);
  // True while a video is scripted and the service is initialised.
  static bool IsRewardedVideoAvailable();
  static void Show(std::string_view placement);

  // The script: each Show takes the next outcome; without one the video is unavailable.
  static void Script(Outcome outcome, int times = 1);
  static void SetAvailable(bool available);  // on by default while outcomes are scripted
  static const std::deque<std::string>& ShownPlacements();
  static void Reset();
};

}  // namespace Engine
