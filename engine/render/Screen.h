#pragma once
#include "engine/math/Rect.h"

namespace Engine {

// The display the cameras render to. Headless, so its size is whatever the program (or a
// test) sets; 1920 x 1080 until then. The safe area follows the full screen until it is set.
class Screen {
 public:
  static int width();
  static int height();
  static void SetSize(int width, int height);

  static Rect safeArea();
  static void SetSafeArea(const Rect& area);
  static void ResetSafeArea();  // back to the full screen

  static float dpi();
  static void SetDpi(float dpi);
};

}  // namespace Engine
