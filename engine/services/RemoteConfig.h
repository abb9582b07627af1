#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"

namespace Engine {

// A stand-in for the analytics service's remote configuration: text values by key from a local
// JSON object ({"AdsSkipGroup": "B", "StageSet": "A", "RedEyeSpeedEffectTimeModifier": 1.5};
// numbers and booleans read as their text, objects and arrays as their JSON text).
//
// Initialize loads <content root>/remote_config.json (a missing file gives no values) and makes
// the configuration ready; OnReady is raised once, when it becomes ready.
// For tests, the configuration can stay not ready (it becomes not ready and ignores Initialize
// and MakeReady until the mode is set back to Normal) or fail: every read is then an error (TryGetValue gives nothing, GetValue the
// default with a warning), as when the real service throws.
// Main thread only.
class RemoteConfig {
 public:
  enum class TestMode { Normal, StayNotReady, Fail };

  static void Initialize();
  static bool InitializeWithJson(std::string_view jsonObjectText);
  static bool LoadFile(const std::filesystem::path& path);   // replaces the values; readiness unchanged
  static bool LoadJson(std::string_view jsonObjectText);      // the same from text
  static void SetValue(std::string_view key, std::string_view value);
  static void MakeReady();

  static bool IsReady();
  // The value of `key`, or `defaultValue` when the key has none or the configuration is not ready.
  static std::string GetValue(std::string_view key, std::string_view defaultValue);
  // The same, but nothing when reading fails (TestMode::Fail).
  static std::optional<std::string> TryGetValue(std::string_view key, std::string_view defaultValue);
  static std::vector<std::string> Keys();

  static Event<>& OnReady();

  static void SetTestMode(TestMode mode);
  static TestMode GetTestMode();
  static std::filesystem::path DefaultFile();

  // Forgets values, readiness, listeners and the test mode (also run by Singletons::ResetAll).
  static void Reset();
};

}  // namespace Engine
