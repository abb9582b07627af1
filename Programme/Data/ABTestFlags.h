#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"

namespace Data {

// The player's group in the advertising experiment: in group "B" rewarded-ad offers give their
// reward without an ad. The group comes from the remote configuration ("AdsSkipGroup") when it
// answers; until then, or when it never does, a hash of the player's id (or the device's id)
// picks it, so the same account or device keeps its group.
class ABTestFlags {
 public:
  ABTestFlags() = delete;

  static constexpr std::string_view kRemoteKey = "AdsSkipGroup";

  // Waits on real time for the remote configuration after start-up, then removes itself.
  class ABTestFlagsRunner : public Engine::Component {
   public:
    static constexpr const char* kObjectName = "~ABTestFlagsRunner";

    float _timeout = 8.0f;
    float _start = 0.0f;

    // A new object kept across scene loads, with the runner on it.
    static ABTestFlagsRunner* Create();

    void Awake() override;
    void Update() override;
  };

  // Initializes first when that has not run.
  static bool ForceSkipAds();
  static void SetForceSkipAds(bool value);
  static const std::string& GroupLabel();
  static void SetGroupLabel(std::string value);

  // Runs once: the remote group when the configuration is ready and answers, else the fallback.
  static void Initialize();
  // Takes the remote group when none was taken yet and the configuration is ready; the current
  // group is the default for a missing value.
  static void TryRefreshFromRemoteConfig();
  static void LogAssign(std::string_view source) {}

  // Start-up hooks: before the first scene, and once after it has loaded.
  static void RuntimeEarlyInit();
  static void RuntimeLateRemoteRefresh();

  static bool IsInitialized();
  static bool IsRemoteApplied();

  // The 32-bit hash of the text's UTF-16 code units that the fallback uses.
  static std::int32_t StableHash(std::string_view text);

  // Where the fallback finds the signed-in player's id ("" when there is no player record) and
  // the device's identifier. Null goes back to the default (the signed-in RuntimeData player; the machine id).
  static void SetPlayerIDSource(std::function<std::string()> source);
  static void SetDeviceIDSource(std::function<std::string()> source);
};

}  // namespace Data
