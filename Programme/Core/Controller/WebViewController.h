#pragma once
#include <functional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace Game {

// One in-app web page at a time, full screen. The page itself is the device's web view
// (Engine::Platform); the game has no HTML engine, so its own object shows the address and a
// close button over the screen and loads nothing.
class WebViewController {
 public:
  WebViewController() = delete;
  static constexpr const char* TemplatePath = "UI/WebView";

  // Replaces an open page without calling its onClose.
  static void Show(const std::string& url, std::function<void()> onClose = {});
  // The user closed the page (the close button, or the device's back button).
  static void Close();
  static bool IsOpen();
  static Engine::GameObject* webView();
};

}  // namespace Game
