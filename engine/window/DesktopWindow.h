#pragma once
#include <functional>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Platform.h"
#include "engine/input/InputSource.h"

union SDL_Event;
struct SDL_Window;

namespace Engine {

struct WindowOptions {
  int width = 1280, height = 720;
  std::string title = "Korvane";
  bool hidden = false;  // tests: a window that is never shown
};

// The desktop front end: an SDL2 window with an OpenGL 3.3 core context. Its event pump feeds
// the input layer (mouse as the primary touch, touch devices as touches, keys, game
// controllers), the platform (focus, typed and composed text) and the screen (size); while it
// is open it is the platform's backend (clipboard, text entry, links, quit, memory).
class DesktopWindow {
 public:
  // Null with one line in `why` when there is no display or no GL 3.3 context.
  static std::unique_ptr<DesktopWindow> Open(const WindowOptions& options, std::string& why);
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  // Makes the window the platform's backend again and the screen its size (after a reset of
  // the engine's singletons).
  void Install();
  // A source for the input system that reads what the pump queued (oldest first). It keeps
  // working (empty) after the window closes.
  std::unique_ptr<InputSource> MakeInputSource();
  // Reads SDL's events now.
  void PumpEvents();
  // The user closed the window or the game asked to quit.
  bool closeRequested() const { return closeRequested_; }

  int drawableWidth() const { return width_; }
  int drawableHeight() const { return height_; }
  // Sets the window's size (the screen follows at the next pump).
  void SetSize(int width, int height);
  void Swap();
  // The back buffer's pixels, RGBA rows from the top.
  std::vector<std::uint8_t> ReadPixels() const;
  // Writes the back buffer as a PNG; false with a log line when it cannot.
  bool SaveScreenshot(const std::string& path) const;

  // One SDL event as the input layer's events (appended); tests and the pump.
  void Translate(const SDL_Event& e, std::vector<InputEvent>& out);
  // Sees every SDL event the pump reads (the debug GUI); empty for none.
  std::function<void(const SDL_Event&)> onEvent;

 private:
  struct Queue {
    std::vector<InputEvent> events;
  };
  DesktopWindow() = default;
  void ApplySize();
  int TouchSlot(std::int64_t fingerId, bool create);

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  std::unique_ptr<PlatformBackend> backend_;
  std::shared_ptr<Queue> queue_ = std::make_shared<Queue>();
  std::vector<std::int64_t> fingers_;  // touch slots: the SDL finger in each, -1 when free
  std::vector<void*> controllers_;
  bool closeRequested_ = false;
  int width_ = 0, height_ = 0;
  float pointScaleX_ = 1, pointScaleY_ = 1;  // window points to drawable pixels
  friend class SdlPlatform;
};

// Writes RGBA rows from the top as a PNG; false with a log line when it cannot.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace Engine
