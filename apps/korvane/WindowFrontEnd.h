#pragma once
#include <memory>
#include <string>

#include "apps/korvane/HeadlessRun.h"

namespace Korvane::App {

struct WindowRunOptions {
  int width = 1280, height = 720;
  std::string screenshot;  // a PNG written at `at` seconds of game time, then the run ends
  double at = 0;
};

// The desktop window as the run's front end: the battle drawn from its cameras (characters as
// capsules in their team's colour, the battlefield's solid boxes), the canvases over it, the
// mouse, keys and controllers as input. Null with one line in `why` when no window or GL
// context can be had (or the build has no window).
std::shared_ptr<RunFrontEnd> OpenWindowFrontEnd(const WindowRunOptions& options, std::string& why);

}  // namespace Korvane::App
