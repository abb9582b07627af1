/*
 * Builds one JSON object per event or purchase and passes it to Record, which appends it to the
 * log file, if set, and to a bounded queue. Initialize must come first, and again after Reset, as
 * events are otherwise dropped with a warning.
 */
#include "engine/services/Social.h"

#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Singletons.h"

namespace Engine {

namespace {

struct State {
  bool initialized = false;
  std::filesystem::path file;
  std::deque<nlohmann::json> events;
};

State& S() {
  static State state = [] {
    Singletons::Register([] { Social::Reset(); });
    return State();
  }();
  return state;
}

void Record(nlohmann::json line) {
  State& s = S();
  if (!s.initialized) {
    Log::Warning("Social: not initialised; event dropped");
    return;
  }
  if (!s.file.empty()) {
    std::ofstream out(s.file, std::ios::app);
    // Without an indent, dump() gives a single line and escapes newlines inside strings. A failed
    // write only warns; the event is still kept in memory.
    out << line.dump() << '\n';
    if (!out) Log::Warning("Social: cannot write " + s.file.string());
  }
  s.events.push_back(std::move(line));
  while (s.events.size() > Social::kMaxKept) s.events.pop_front();
}

}  // namespace

void Social::Initialize(std::filesystem::path logFile) {
  S().file = std::move(logFile);
  S().initialized = true;
}

bool Social::IsInitialized() { return S().initialized; }

void Social::LogAppEvent(std::string_view name, const nlohmann::json& parameters) {
  // Pairs that start with a string make nlohmann build an object; one element of another shape
  // would turn the whole into an array.
  Record({{"event", name}, {"parameters", parameters}});
}

void Social::LogPurchase(float amount, std::string_view currency, const nlohmann::json& parameters) {
  Record({{"purchase", amount}, {"currency", currency}, {"parameters", parameters}});
}

const std::deque<nlohmann::json>& Social::RecordedEvents() { return S().events; }

void Social::Reset() { S() = State(); }

}  // namespace Engine
