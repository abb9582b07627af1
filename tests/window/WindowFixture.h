#pragma once
#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/window/DesktopWindow.h"
#include "engine/window/GlRenderer.h"
#include "tests/support/TestWorld.h"

namespace Korvane::Testing {

// Where no display is set, the first test starts its own Xvfb (with Mesa's software GL) and
// points DISPLAY at it for the whole process. Empty when one runs; else why not.
const std::string& EnsureDisplay();

// A world with a 320 x 240 window and its renderer.
class WindowTest : public WorldTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Draws the frame and reads it back; Pixel reads from the bottom left, as the screen does.
  void Render();
  std::array<int, 3> Pixel(int x, int y) const;
  // Feeds one SDL event through the window's pump, as the device would.
  void Push(SDL_Event e);

  std::unique_ptr<Engine::DesktopWindow> window_;
  std::unique_ptr<Engine::GlRenderer> renderer_;
  std::vector<std::uint8_t> pixels_;
  int width_ = 0, height_ = 0;
};

// The game's screens on the sample account in a 540 x 960 window (the game stands upright): the
// shipped content and English terms, the screen root and the sample sign-in. The pictures go to
// KORVANE_SCREENSHOT_DIR when it is set.
class SampleAccountWindowTest : public WindowTest {
 protected:
  // A shipped content file's text.
  static std::string Read(const std::string& relative);
  // Called by a fixture's SetUp after WindowTest's; `userFromPayload` starts the user from the
  // payload's "user", else from an empty one.
  void SetUpSampleAccount(bool userFromPayload);
  // Frames with the window's events pumped; `eachFrame` runs after each.
  void Run(int frames, const std::function<void()>& eachFrame = {});
  // Runs `frames` frames, draws and writes "<name>.png".
  void Shoot(const std::string& name, int frames = 90, const std::function<void()>& eachFrame = {});
  // A light panel, or the dimmed backdrop, at a screen point (from the bottom left).
  bool Panel(int x, int y) const;
  bool Dimmed(int x, int y) const;
};

}  // namespace Korvane::Testing
