#pragma once
#include <memory>
#include <string_view>

#include "engine/ui/DebugGui.h"

union SDL_Event;

namespace Engine {

// The debug GUI drawn by Dear ImGui over the window's frame (development builds): each frame
// runs the DebugGui passes and draws their buttons with the window's GL context.
class ImGuiLayer : public DebugGui::Backend {
 public:
  // Null when the GUI cannot start on the current GL context.
  static std::unique_ptr<ImGuiLayer> Create();
  ~ImGuiLayer() override;
  // The window's mouse events (positions in pixels from the top-left).
  void ProcessEvent(const SDL_Event& e);
  // Runs the passes and draws them over what the renderer drew.
  void Frame(int width, int height, float deltaTime);
  bool Button(const DebugGui::Rect& rect, std::string_view label) override;

 private:
  ImGuiLayer() = default;
  int buttons_ = 0;
};

}  // namespace Engine
