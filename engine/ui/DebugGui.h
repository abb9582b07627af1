#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// The immediate-mode debug GUI of development builds: components add a pass, and each frame
// the window's GUI layer runs the passes between its frame's begin and end. Buttons are drawn
// in screen rectangles (pixels from the top-left). Without a drawing layer (headless) a button
// answers a press queued with Press.
class DebugGui {
 public:
  struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
  };
  // What draws the buttons (the window's GUI layer).
  struct Backend {
    virtual ~Backend() = default;
    virtual bool Button(const Rect& rect, std::string_view label) = 0;
  };

  static void AddPass(const void* owner, std::function<void()> pass);
  static void RemovePass(const void* owner);
  static std::size_t PassCount();
  // Runs every pass once (the GUI layer between its begin and end; tests directly).
  static void RunPasses();
  static bool Button(const Rect& rect, std::string_view label);
  // The next Button with this label reports a press (once).
  static void Press(std::string label);
  // The buttons of the last pass, as drawn: label and rectangle.
  static const std::vector<std::pair<std::string, Rect>>& LastButtons();
  static void SetBackend(Backend* backend);
  static void Reset();
};

}  // namespace Engine
