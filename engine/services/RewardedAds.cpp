/*
 * Plays back a scripted queue of ad outcomes as handler calls. Script fills the queue, Initialize
 * with a non-empty key opens the service, and Show takes one outcome and fires its events before
 * returning. All of it lives in one state that Reset replaces with defaults.
 */
#include "engine/services/RewardedAds.h"

#include "engine/core/Singletons.h"

namespace Engine {

namespace {

struct State {
  bool initialized = false;
  bool consent = false;
  bool available = true;
  RewardedAds::Handlers handlers;
  std::deque<RewardedAds::Outcome> script;
  std::deque<std::string> shown;
};

State& S() {
  static State state = [] {
    Singletons::Register([] { S() = State(); });
    return State();
  }();
  return state;
}

template <class F, class... A>
void Fire(const F& f, A&&... args) {
  // Calling an empty std::function would throw, so unset handlers are skipped.
  if (f) f(std::forward<A>(args)...);
}

}  // namespace

void RewardedAds::Initialize(std::string_view appKey, Handlers handlers) {
  S().handlers = std::move(handlers);
  if (appKey.empty()) return;
  S().initialized = true;
  Fire(S().handlers.initialized);
}

bool RewardedAds::IsInitialized() { return S().initialized; }
void RewardedAds::SetConsent(bool granted) { S().consent = granted; }
bool RewardedAds::IsRewardedVideoAvailable() { return S().initialized && S().available && !S().script.empty(); }

void RewardedAds::Show(std::string_view placement) {
  State& s = S();
  if (!IsRewardedVideoAvailable()) {
    Fire(s.handlers.showFailed, "no video available");
    return;
  }
  const Outcome outcome = s.script.front();
  // Taken off before the handlers run, so a Show made inside one gets the next outcome, and
  // availability already reflects the shorter queue.
  s.script.pop_front();
  // Failed videos are listed too; requests refused above are not.
  s.shown.emplace_back(placement);
  const Handlers h = s.handlers;  // a handler may replace them
  switch (outcome) {
    case Outcome::Watched:
      Fire(h.opened);
      Fire(h.rewarded, placement);
      Fire(h.closed);
      break;
    case Outcome::Skipped:
      Fire(h.opened);
      Fire(h.closed);
      break;
    case Outcome::Failed:
      Fire(h.showFailed, "the video failed to play");
      break;
    case Outcome::LateReward:
      Fire(h.opened);
      Fire(h.closed);
      Fire(h.rewarded, placement);
      break;
  }
}

void RewardedAds::Script(Outcome outcome, int times) {
  // Appends to what is waiting: 3 adds three, 5000 adds 1000, zero or less adds none.
  for (int i = 0; i < times && i < 1000; ++i) S().script.push_back(outcome);
}

void RewardedAds::SetAvailable(bool available) { S().available = available; }
const std::deque<std::string>& RewardedAds::ShownPlacements() { return S().shown; }
void RewardedAds::Reset() { S() = State(); }

}  // namespace Engine
