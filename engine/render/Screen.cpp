/*
 * Keeps one process-wide record of the display: size, dpi and an optional safe area. The static
 * methods read and write it through State(), which builds it with its defaults on first use.
 */
#include "engine/render/Screen.h"

#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Singletons.h"

namespace Engine {
namespace {
struct ScreenState {
  int width = 1920;
  int height = 1080;
  float dpi = 160.0f;
  std::optional<Rect> safeArea;
};

ScreenState& State() {
  static ScreenState state;
  // Runs once, on the first use; the callback handed to Singletons puts the defaults back,
  // including an unset safe area.
  static bool registered = [] {
    Singletons::Register([] { state = ScreenState{}; });
    return true;
  }();
  (void)registered;
  return state;
}
}  // namespace

int Screen::width() { return State().width; }
int Screen::height() { return State().height; }

void Screen::SetSize(int width, int height) {
  if (width <= 0 || height <= 0) {
    Log::Error("Screen::SetSize: size must be positive, got " + std::to_string(width) + "x" +
               std::to_string(height));
    return;
  }
  State().width = width;
  State().height = height;
}

Rect Screen::safeArea() {
  const ScreenState& s = State();
  // The fallback is worked out at the call, so it follows a later SetSize, while an area that was
  // set stays as given.
  return s.safeArea ? *s.safeArea : Rect(0.0f, 0.0f, static_cast<float>(s.width), static_cast<float>(s.height));
}
void Screen::SetSafeArea(const Rect& area) { State().safeArea = area; }
void Screen::ResetSafeArea() { State().safeArea.reset(); }

float Screen::dpi() { return State().dpi; }
void Screen::SetDpi(float dpi) { State().dpi = dpi; }

}  // namespace Engine
