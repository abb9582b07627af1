/*
 * Sends design events and answers whether the battle is running inside the tutorial. Each Design
 * overload writes a diagnostic line first and calls the analytics service only once that is
 * initialized, so early events show up in the log alone. The tutorial state comes from one
 * process-wide source that can be swapped, with a fixed default behind it.
 */
#include "combat/GamePlay/Scripts/Core/GAEvents.h"

#include <cstdio>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "engine/core/Singletons.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/services/Analytics.h"

namespace Ravik {

void GAEvents::Design(std::string_view eventKey) {
  RavikCommon::EditorDebug::Log("[GA Design] " + std::string(eventKey));
  if (Engine::Analytics::IsInitialized()) Engine::Analytics::NewDesignEvent(eventKey);
}

void GAEvents::Design(std::string_view eventKey, float value) {
  char number[32];
  // %g keeps six significant digits, so 1234567 is logged as 1.23457e+06; analytics receives the
  // unformatted value.
  std::snprintf(number, sizeof number, "%g", value);
  RavikCommon::EditorDebug::Log("[GA Design] " + std::string(eventKey) + " : " + number);
  if (Engine::Analytics::IsInitialized()) Engine::Analytics::NewDesignEvent(eventKey, value);
}

void GAEvents::Design(std::string_view eventKey, const std::map<std::string, std::optional<std::string>>& fields) {
  if (!fields.empty()) {
    std::string line = "[GA Design Fields] " + std::string(eventKey) + " | ";
    bool first = true;
    for (const auto& [k, v] : fields) {
      if (!first) line += ", ";
      first = false;
      line += k + "=" + (v ? *v : "null");
    }
    RavikCommon::EditorDebug::Log(line);
  }
  // The event itself goes out without the fields, and adds its own plain log line after theirs.
  Design(eventKey);
}

}  // namespace Ravik

namespace Ravik::GamePlay {

namespace {
std::shared_ptr<const TutorialStateSource>& Installed() {
  static std::shared_ptr<const TutorialStateSource> source = [] {
    // Runs once, on first use. The registered callback empties the slot, after which Get answers
    // with the default source again.
    Engine::Singletons::Register([] { Installed().reset(); });
    return std::shared_ptr<const TutorialStateSource>();
  }();
  return source;
}
}  // namespace

void TutorialStateSource::Set(std::shared_ptr<const TutorialStateSource> source) { Installed() = std::move(source); }

const TutorialStateSource& TutorialStateSource::Get() {
  static const TutorialStateSource none;
  const auto& source = Installed();
  // The reference stays good only while that source is installed; don't keep it across a call to
  // Set.
  return source ? *source : none;
}

bool TutorialStateSource::IsInTutorialBattle() {
  const TutorialStateSource& s = Get();
  return s.IsInTutorial() && s.CurrentStep() == EnterBattleStep;
}

void SendOnceOnDevice(std::string_view prefsKey, std::string_view eventName) {
  // Any stored value from 0 up counts as already sent, not just the 1 written below.
  if (Engine::PlayerPrefs::GetInt(prefsKey, -1) >= 0) return;
  Engine::PlayerPrefs::SetInt(prefsKey, 1);
  GAEvents::Design(eventName);
}

}  // namespace Ravik::GamePlay
