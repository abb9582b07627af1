#pragma once
#include <nlohmann/json.hpp>

#include <deque>
#include <filesystem>
#include <string>
#include <string_view>

namespace Engine {

// A stand-in for the social SDK's event log: app events and purchases, appended as JSON lines
// to a file (when given) and kept in memory (the newest kMaxKept). Nothing is sent anywhere.
// Main thread only.
class Social {
 public:
  static constexpr size_t kMaxKept = 1000;

  // Empty file: in memory only.
  static void Initialize(std::filesystem::path logFile = {});
  static bool IsInitialized();
  static void LogAppEvent(std::string_view name, const nlohmann::json& parameters);
  static void LogPurchase(float amount, std::string_view currency, const nlohmann::json& parameters);

  // Each line: {"event":..., "parameters":{...}} or {"purchase":amount, "currency":..., "parameters":{...}}.
  static const std::deque<nlohmann::json>& RecordedEvents();
  static void Reset();
};

}  // namespace Engine
