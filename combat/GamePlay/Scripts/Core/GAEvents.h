#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Ravik {

// The one way design events are sent: a diagnostic line, then the analytics recorder.
class GAEvents {
 public:
  static void Design(std::string_view eventKey);
  static void Design(std::string_view eventKey, float value);
  // The fields go to the diagnostic line only.
  static void Design(std::string_view eventKey, const std::map<std::string, std::optional<std::string>>& fields);
};

}  // namespace Ravik

namespace Ravik::GamePlay {

using Ravik::GAEvents;

// The tutorial's state as the battle reads it. The default source answers "no tutorial"; the
// game's tutorial installs its own. Reset with the process-wide singletons.
class TutorialStateSource {
 public:
  static constexpr int EnterBattleStep = 1;

  virtual ~TutorialStateSource() = default;
  virtual bool IsInTutorial() const { return false; }
  virtual int CurrentStep() const { return 0; }

  // Null goes back to the default source.
  static void Set(std::shared_ptr<const TutorialStateSource> source);
  static const TutorialStateSource& Get();
  // In the tutorial's battle step.
  static bool IsInTutorialBattle();
};

// A one-time analytics mark kept on the device: the first call with a key whose stored value
// (default -1) is below 0 stores 1 and sends the design event; later calls do nothing.
void SendOnceOnDevice(std::string_view prefsKey, std::string_view eventName);

}  // namespace Ravik::GamePlay
