#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"

namespace Engine {

// What a device does for the game, behind one face. A front end (the desktop window) installs a
// backend; without one every request is recorded and answered as a device without those
// services would answer (empty clipboard, no link opened).
class PlatformBackend {
 public:
  virtual ~PlatformBackend() = default;
  virtual std::string GetClipboard() = 0;
  virtual void SetClipboard(std::string_view text) = 0;
  // The device's text entry (an on-screen keyboard, an input method) for a focused field.
  virtual void StartTextInput() = 0;
  virtual void StopTextInput() = 0;
  // An external link or store page; false when nothing could open it.
  virtual bool OpenLink(std::string_view url) = 0;
  virtual void Quit() = 0;
  // Installed memory in bytes; 0 when unknown.
  virtual std::uint64_t SystemMemoryBytes() = 0;
};

class Platform {
 public:
  Platform() = delete;

  // One request made of the platform, in order (tests read them; the backend still runs).
  struct Call {
    std::string what;  // "SetClipboard", "OpenLink", "OpenWebView", "CloseWebView", "StartTextInput", ...
    std::string argument;
  };

  // Null puts back the recording stand-in.
  static void SetBackend(PlatformBackend* backend);
  static bool hasBackend();

  static std::string GetClipboard();
  static void SetClipboard(std::string_view text);
  static void StartTextInput();
  static void StopTextInput();
  static bool textInputActive();
  static bool OpenLink(std::string_view url);
  // The in-app page: the game shows its own page view; the platform only hears of it.
  static void OpenWebView(std::string_view url);
  static void CloseWebView();
  static const std::string& webViewUrl();  // empty when none is open
  static void Quit();
  static bool quitRequested();
  static std::uint64_t SystemMemoryBytes();
  static std::size_t PageSize();

  // What the device reports back; the front end calls these.
  static void ReportFocus(bool hasFocus);
  static void ReportTextInput(std::string_view utf8);
  // Text being composed by an input method, not yet committed; empty ends the composition.
  static void ReportComposition(std::string_view utf8, int cursor);
  static bool hasFocus();

  static Event<bool>& OnFocusChanged();
  static Event<std::string_view>& OnTextInput();
  static Event<std::string_view, int>& OnComposition();

  static const std::vector<Call>& Calls();
  static void ClearCalls();
  // Back to start-up state: no backend, focus, nothing recorded (tests).
  static void Reset();
};

}  // namespace Engine
