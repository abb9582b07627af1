#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace Game {

// The first scene's start-up: brings the game from process start to the landing screen and the
// first content download. The scene root, the screen manager, the background controller, the
// audio controller and the download manager are in the same scene.
class BootLoader : public Engine::Component {
 public:
  using Extends = Engine::Extends<BootLoader, Engine::Component>;
  static constexpr int kDefaultDialogButtonTheme = 2;  // Brown

  // The address the address request goes to (a build setting; tests and the app point it at
  // their server).
  static std::string DefaultServerAddress;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void GetServerURL(std::function<void()> onComplete);
  void SetupFont();
  void SetupCultureInfo();
  void EnterLanding();
  static void LogPageSize(std::string_view tag);

  // The steps run so far, in order (tests read it).
  const std::vector<std::string>& steps() const { return steps_; }

 private:
  void ActivateSocial();
  void Step(const char* name) { steps_.emplace_back(name); }
  std::vector<std::string> steps_;
  Engine::Event<bool>::Token focusToken_ = 0;
};

void RegisterBootLoaderClasses();

}  // namespace Game
