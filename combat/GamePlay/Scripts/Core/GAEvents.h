#pragma once
#include <memory>
#include <string_view>

namespace Ravik::GamePlay {

// Analytics events of the battle: design events go to the engine's analytics recorder.
class GAEvents {
 public:
  static void Design(std::string_view eventName);
  static void Design(std::string_view eventName, float value);
};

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
