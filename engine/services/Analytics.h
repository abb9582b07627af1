#pragma once
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class AnalyticsCategory { Design, Business, Ad, Progression };
enum class AdAction { Clicked, Show, FailedShow, RewardReceived, Request, Loaded };
enum class AdType { Video, RewardedVideo, Playable, Interstitial, OfferWall, Banner };
enum class ProgressionStatus { Start, Complete, Fail };

// One recorded event. Which fields are used depends on the category.
struct AnalyticsEvent {
  std::int64_t sequence = 0;  // 1, 2, ... in the order recorded since start-up
  std::int64_t unixTime = 0;  // seconds, by the world's clock
  AnalyticsCategory category = AnalyticsCategory::Design;
  // Design: the id ("Battle:Victory:1001"); progression: status and levels joined by ":";
  // business: item type and item id joined by ":"; ad: empty.
  std::string eventId;
  std::optional<float> value;  // design value, progression score
  // Business.
  std::string currency;  // ISO 4217, "USD"
  int amount = 0;        // in the currency's cents
  std::string itemType, itemId, cartType;
  // Ad.
  AdAction adAction = AdAction::Show;
  AdType adType = AdType::RewardedVideo;
  std::string adSdkName, adPlacement;

  // One JSON object without a line break:
  // {"seq":1,"time":1700000000,"category":"design","event_id":"Battle:Victory:1001","value":2.5}
  std::string ToJsonLine() const;
  static std::optional<AnalyticsEvent> FromJsonLine(std::string_view line);
};

struct AnalyticsOptions {
  std::filesystem::path logFile;  // empty: analytics.jsonl in the persistent data folder
  bool writeFile = true;
};

// A stand-in for the analytics service: events are validated as the service would, appended as
// JSON lines to a file and kept in memory (the newest kMaxKept). Nothing but the event's own
// fields is written: no device or player identity, no keys or tokens.
// Events before Initialize, while disabled, or with invalid fields are dropped with a warning.
// Main thread only.
class Analytics {
 public:
  static constexpr size_t kMaxKept = 1000;

  static void Initialize(AnalyticsOptions options = {});
  static bool IsInitialized();
  static void SetEnabled(bool enabled);  // on by default
  static bool IsEnabled();

  // Design id: one to five ":"-separated parts, none empty, each at most 64 bytes.
  static bool NewDesignEvent(std::string_view eventId);
  static bool NewDesignEvent(std::string_view eventId, float value);
  static bool NewBusinessEvent(std::string_view currency, int amount, std::string_view itemType,
                               std::string_view itemId, std::string_view cartType);
  static bool NewAdEvent(AdAction action, AdType type, std::string_view sdkName, std::string_view placement);
  static bool NewProgressionEvent(ProgressionStatus status, std::string_view progression01,
                                  std::string_view progression02 = {}, std::string_view progression03 = {},
                                  std::optional<int> score = std::nullopt);

  static const std::deque<AnalyticsEvent>& RecordedEvents();
  static std::filesystem::path LogFilePath();  // "" before Initialize or without a file
  // The events of a JSON-lines file; malformed lines are skipped with a warning.
  static std::vector<AnalyticsEvent> ReadLog(const std::filesystem::path& path);

  // Closes the file and forgets everything (also run by Singletons::ResetAll).
  static void Reset();
};

const char* ToString(AnalyticsCategory category);
const char* ToString(AdAction action);
const char* ToString(AdType type);
const char* ToString(ProgressionStatus status);

}  // namespace Engine
