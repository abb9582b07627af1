#pragma once
#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <cstdint>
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

}  // namespace Korvane::Testing
