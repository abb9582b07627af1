#include "combat/GamePlay/Scripts/Core/GAEvents.h"

#include "engine/core/Singletons.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/services/Analytics.h"

namespace Ravik::GamePlay {

void GAEvents::Design(std::string_view eventName) {
  if (Engine::Analytics::IsInitialized()) Engine::Analytics::NewDesignEvent(eventName);
}

void GAEvents::Design(std::string_view eventName, float value) {
  if (Engine::Analytics::IsInitialized()) Engine::Analytics::NewDesignEvent(eventName, value);
}

namespace {
std::shared_ptr<const TutorialStateSource>& Installed() {
  static std::shared_ptr<const TutorialStateSource> source = [] {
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
  return source ? *source : none;
}

bool TutorialStateSource::IsInTutorialBattle() {
  const TutorialStateSource& s = Get();
  return s.IsInTutorial() && s.CurrentStep() == EnterBattleStep;
}

void SendOnceOnDevice(std::string_view prefsKey, std::string_view eventName) {
  if (Engine::PlayerPrefs::GetInt(prefsKey, -1) >= 0) return;
  Engine::PlayerPrefs::SetInt(prefsKey, 1);
  GAEvents::Design(eventName);
}

}  // namespace Ravik::GamePlay
