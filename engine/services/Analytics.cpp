/*
 * Records gameplay events in one process-wide state: the event calls check their fields, build an
 * AnalyticsEvent and pass it to Append, which numbers and stamps it, writes it as a JSON line when
 * file output is on, and keeps it in a bounded queue. Initialize must come first, since events are
 * refused until then; Reset returns the state to its start-up values and allows another
 * Initialize. The JSON writer and parser share the name tables and key names, so ReadLog can
 * rebuild events from a file that Append wrote.
 */
#include "engine/services/Analytics.h"

#include <chrono>
#include <cmath>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/io/DataPaths.h"
#include "engine/json/JSONNode.h"
#include "engine/services/LocalContent.h"

namespace fs = std::filesystem;

namespace Engine {
namespace {

// Counted in bytes, not characters, so non-ASCII text reaches the limit sooner.
constexpr size_t kMaxPartLength = 64;
constexpr int kMaxParts = 5;

struct State {
  bool initialized = false;
  bool enabled = true;
  bool writeFile = false;
  fs::path path;
  std::ofstream file;
  // Set at the first failed open or write and kept until Reset, so a bad path costs one warning
  // instead of one per event.
  bool fileFailed = false;
  std::int64_t nextSequence = 1;
  std::deque<AnalyticsEvent> events;
};

// Created on first use and never deleted, so it stays usable while other statics are destroyed.
// The same first use registers Reset with Singletons, exactly once.
State& S() {
  static State* state = [] {
    Singletons::Register([] { Analytics::Reset(); });
    return new State();
  }();
  return *state;
}

template <class E, size_t N>
const char* NameOf(E value, const char* const (&names)[N]) {
  // A negative enum value turns into a huge size_t, so the single upper bound check covers both
  // ends and yields "".
  auto i = static_cast<size_t>(value);
  return i < N ? names[i] : "";
}
template <class E, size_t N>
std::optional<E> ValueOf(std::string_view name, const char* const (&names)[N]) {
  for (size_t i = 0; i < N; ++i) {
    if (name == names[i]) return static_cast<E>(i);
  }
  return std::nullopt;
}

// The tables are indexed by enum value, so their order must match the enums in the header. The
// category and ad strings are also what FromJsonLine looks up: renaming a category makes lines
// already logged under the old name unreadable.
constexpr const char* kCategories[] = {"design", "business", "ad", "progression"};
constexpr const char* kAdActions[] = {"clicked", "show", "failed_show", "reward_received", "request", "loaded"};
constexpr const char* kAdTypes[] = {"video", "rewarded_video", "playable", "interstitial", "offer_wall", "banner"};
constexpr const char* kStatuses[] = {"Start", "Complete", "Fail"};

// Without a current world the system clock stands in, so events can still be stamped.
std::int64_t NowUnix() {
  if (World::Current()) return Time::UnixTime();
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

bool ValidPart(std::string_view part) { return !part.empty() && part.size() <= kMaxPartLength; }

// Takes one part per pass: "Battle:Victory:1001" passes with three, while "Battle:" fails because
// an empty part remains after the colon. The npos return must precede remove_prefix, as npos + 1
// wraps to 0 and the loop would see the same part again.
bool ValidDesignId(std::string_view id) {
  int parts = 0;
  for (;;) {
    size_t colon = id.find(':');
    if (!ValidPart(id.substr(0, colon)) || ++parts > kMaxParts) return false;
    if (colon == std::string_view::npos) return true;
    id.remove_prefix(colon + 1);
  }
}

// Returns false so that a caller can log and refuse in one return statement.
bool Reject(std::string_view what, std::string_view detail) {
  Log::Warning("Analytics: " + std::string(what) + " dropped: " + std::string(detail));
  return false;
}

bool Ready(std::string_view what) {
  State& s = S();
  // Tested before initialisation, so disabled analytics drop events silently, with no warning even
  // when Initialize was never called.
  if (!s.enabled) return false;
  if (!s.initialized) return Reject(what, "not initialised");
  return true;
}

void Append(AnalyticsEvent e) {
  State& s = S();
  // Taken only after validation, so rejected events leave no gaps in the numbering.
  e.sequence = s.nextSequence++;
  e.unixTime = NowUnix();
  if (s.writeFile && !s.fileFailed) {
    // The file is opened by the first event, not by Initialize, so a session without events
    // creates none. Append mode keeps the lines of earlier sessions, whose sequence numbers also
    // began at 1.
    if (!s.file.is_open()) {
      std::error_code ec;
      if (s.path.has_parent_path()) CreateFolders(s.path.parent_path(), 0700, ec);
      s.file.open(s.path, std::ios::app | std::ios::binary);
    }
    if (s.file.is_open()) {
      s.file << e.ToJsonLine() << '\n';
      // Flushing each line hands it to the system at once, so a later crash of the game does not
      // lose it, and lets the check below see a write error now.
      s.file.flush();
    }
    if (!s.file.is_open() || !s.file) {
      s.fileFailed = true;
      Log::Warning("Analytics: cannot write " + s.path.string() + "; events are kept in memory only");
    }
  }
  // Moved only after the file write has used it. The queue then drops from the front: with 1000
  // kept, event 1001 pushes out event 1.
  s.events.push_back(std::move(e));
  while (s.events.size() > Analytics::kMaxKept) s.events.pop_front();
}

}  // namespace

const char* ToString(AnalyticsCategory category) { return NameOf(category, kCategories); }
const char* ToString(AdAction action) { return NameOf(action, kAdActions); }
const char* ToString(AdType type) { return NameOf(type, kAdTypes); }
const char* ToString(ProgressionStatus status) { return NameOf(status, kStatuses); }

std::string AnalyticsEvent::ToJsonLine() const {
  JSONNode o = JSONNode::Object();
  o["seq"] = sequence;
  o["time"] = unixTime;
  o["category"] = ToString(category);
  switch (category) {
    case AnalyticsCategory::Design:
    case AnalyticsCategory::Progression:
      o["event_id"] = eventId;
      // An unset value leaves the key out, which FromJsonLine reads back as no value.
      if (value) o[category == AnalyticsCategory::Design ? "value" : "score"] = *value;
      break;
    case AnalyticsCategory::Business:
      o["event_id"] = eventId;
      o["currency"] = currency;
      o["amount"] = amount;
      o["cart_type"] = cartType;
      break;
    case AnalyticsCategory::Ad:
      o["ad_action"] = ToString(adAction);
      o["ad_type"] = ToString(adType);
      o["ad_sdk_name"] = adSdkName;
      o["ad_placement"] = adPlacement;
      break;
  }
  return o.ToString();
}

std::optional<AnalyticsEvent> AnalyticsEvent::FromJsonLine(std::string_view line) {
  JSONNode o;
  if (!JSONNode::TryParse(line, o) || !o.IsObject()) return std::nullopt;
  // The category is the one required field, since it decides how the others are read; an unknown
  // one rejects the line.
  auto category = ValueOf<AnalyticsCategory>(o["category"].Value(), kCategories);
  if (!category) return std::nullopt;
  AnalyticsEvent e;
  e.category = *category;
  e.sequence = o["seq"].AsLong();
  e.unixTime = o["time"].AsLong();
  e.eventId = o["event_id"].Value();
  const char* valueKey = e.category == AnalyticsCategory::Progression ? "score" : "value";
  if (o[valueKey].IsNumber()) e.value = o[valueKey].AsFloat();
  if (e.category == AnalyticsCategory::Business) {
    e.currency = o["currency"].Value();
    e.amount = o["amount"].AsInt();
    e.cartType = o["cart_type"].Value();
    // Item type and id are not logged separately, so they are split from the event id at its first
    // colon: "pack:gems" gives "pack" and "gems". Without a colon the whole text is the type and
    // the id stays empty.
    size_t colon = e.eventId.find(':');
    e.itemType = e.eventId.substr(0, colon);
    if (colon != std::string::npos) e.itemId = e.eventId.substr(colon + 1);
  }
  if (e.category == AnalyticsCategory::Ad) {
    // An unknown ad action or type does not reject the line; it falls back to the struct's
    // defaults.
    e.adAction = ValueOf<AdAction>(o["ad_action"].Value(), kAdActions).value_or(AdAction::Show);
    e.adType = ValueOf<AdType>(o["ad_type"].Value(), kAdTypes).value_or(AdType::RewardedVideo);
    e.adSdkName = o["ad_sdk_name"].Value();
    e.adPlacement = o["ad_placement"].Value();
  }
  return e;
}

void Analytics::Initialize(AnalyticsOptions options) {
  State& s = S();
  // A second call changes nothing: the first options hold until Reset.
  if (s.initialized) {
    Log::Warning("Analytics: already initialised");
    return;
  }
  s.initialized = true;
  s.writeFile = options.writeFile;
  // The path is settled here but nothing is opened yet; without file output it stays empty, and so
  // does LogFilePath.
  s.path = options.writeFile
               ? (options.logFile.empty() ? DataPaths::PersistentDataPath() / "analytics.jsonl" : options.logFile)
               : fs::path();
}

bool Analytics::IsInitialized() { return S().initialized; }
// Independent of Initialize, which leaves the flag alone, so events can be switched off
// beforehand.
void Analytics::SetEnabled(bool enabled) { S().enabled = enabled; }
bool Analytics::IsEnabled() { return S().enabled; }

bool Analytics::NewDesignEvent(std::string_view eventId) {
  if (!Ready("design event")) return false;
  if (!ValidDesignId(eventId)) return Reject("design event", "invalid id \"" + std::string(eventId) + "\"");
  AnalyticsEvent e;
  e.category = AnalyticsCategory::Design;
  e.eventId = eventId;
  Append(std::move(e));
  return true;
}

bool Analytics::NewDesignEvent(std::string_view eventId, float value) {
  if (!Ready("design event")) return false;
  if (!ValidDesignId(eventId)) return Reject("design event", "invalid id \"" + std::string(eventId) + "\"");
  // JSON has no form for NaN or infinity, so such a value could not be logged as a number.
  if (!std::isfinite(value)) return Reject("design event", std::string(eventId) + " has no finite value");
  AnalyticsEvent e;
  e.category = AnalyticsCategory::Design;
  e.eventId = eventId;
  e.value = value;
  Append(std::move(e));
  return true;
}

bool Analytics::NewBusinessEvent(std::string_view currency, int amount, std::string_view itemType,
                                 std::string_view itemId, std::string_view cartType) {
  if (!Ready("business event")) return false;
  // Only the form is checked, three capital letters: "USD" passes, "usd" and "US" do not.
  bool iso = currency.size() == 3;
  for (char c : currency) iso = iso && c >= 'A' && c <= 'Z';
  if (!iso) return Reject("business event", "currency \"" + std::string(currency) + "\" is not an ISO 4217 code");
  if (amount < 0) return Reject("business event", "negative amount");
  if (!ValidPart(itemType) || !ValidPart(itemId))
    return Reject("business event", "invalid item \"" + std::string(itemType) + ":" + std::string(itemId) + "\"");
  AnalyticsEvent e;
  e.category = AnalyticsCategory::Business;
  e.currency = currency;
  e.amount = amount;
  e.itemType = itemType;
  e.itemId = itemId;
  e.eventId = e.itemType + ":" + e.itemId;
  e.cartType = cartType;
  Append(std::move(e));
  return true;
}

bool Analytics::NewAdEvent(AdAction action, AdType type, std::string_view sdkName, std::string_view placement) {
  if (!Ready("ad event")) return false;
  if (sdkName.empty()) return Reject("ad event", "no ad SDK name");
  AnalyticsEvent e;
  e.category = AnalyticsCategory::Ad;
  e.adAction = action;
  e.adType = type;
  e.adSdkName = sdkName;
  e.adPlacement = placement;
  Append(std::move(e));
  return true;
}

bool Analytics::NewProgressionEvent(ProgressionStatus status, std::string_view progression01,
                                    std::string_view progression02, std::string_view progression03,
                                    std::optional<int> score) {
  if (!Ready("progression event")) return false;
  // Levels fill from the left: the first is required, and a third without a second is refused
  // because the joined id would hide which level was missing.
  if (!ValidPart(progression01) || (!progression03.empty() && progression02.empty()) ||
      progression02.size() > kMaxPartLength || progression03.size() > kMaxPartLength)
    return Reject("progression event", "invalid levels \"" + std::string(progression01) + ":" +
                                           std::string(progression02) + ":" + std::string(progression03) + "\"");
  AnalyticsEvent e;
  e.category = AnalyticsCategory::Progression;
  // Start with "World1" and "Level2" gives "Start:World1:Level2"; empty levels add no colon.
  e.eventId = std::string(ToString(status)) + ":" + std::string(progression01);
  if (!progression02.empty()) e.eventId += ":" + std::string(progression02);
  if (!progression03.empty()) e.eventId += ":" + std::string(progression03);
  if (score) e.value = static_cast<float>(*score);
  Append(std::move(e));
  return true;
}

// Refers to the live queue, so later events and Reset change what the caller sees; copy it to keep
// a snapshot.
const std::deque<AnalyticsEvent>& Analytics::RecordedEvents() { return S().events; }

fs::path Analytics::LogFilePath() { return S().path; }

std::vector<AnalyticsEvent> Analytics::ReadLog(const fs::path& path) {
  std::vector<AnalyticsEvent> out;
  std::string error;
  std::optional<std::string> text = ReadTextFile(path, &error);
  if (!text) {
    Log::Warning("Analytics: cannot read " + path.string() + ": " + error);
    return out;
  }
  // Views into text, which must outlive the loop. A last line without a line break is still read,
  // since its end is npos and rest then becomes empty.
  std::string_view rest = *text;
  int lineNumber = 0;
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    // Counted before blank lines are skipped, so the number in the warning matches the file.
    ++lineNumber;
    if (line.empty()) continue;
    if (auto e = AnalyticsEvent::FromJsonLine(line)) {
      out.push_back(std::move(*e));
    } else {
      Log::Warning("Analytics: " + path.string() + " line " + std::to_string(lineNumber) + " is not an event");
    }
  }
  return out;
}

void Analytics::Reset() {
  State& s = S();
  if (s.file.is_open()) s.file.close();
  // Drops error flags left by a failed open or write, so the stream starts clean for the next
  // session.
  s.file.clear();
  s.initialized = false;
  s.enabled = true;
  s.writeFile = false;
  s.fileFailed = false;
  s.path.clear();
  s.nextSequence = 1;
  s.events.clear();
}

}  // namespace Engine
