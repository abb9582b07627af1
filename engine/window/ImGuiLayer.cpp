/*
 * Runs the debug GUI's passes through Dear ImGui and draws the result over the current
 * framebuffer. Create makes the ImGui context and registers the layer as DebugGui's backend, so
 * buttons asked for by the passes that Frame runs arrive in Button, which gives each a window.
 * ProcessEvent only stores mouse state, which the next Frame reads.
 */
#include "engine/window/ImGuiLayer.h"

#if KORVANE_HAVE_IMGUI

#include <SDL.h>
#include <imgui.h>

#include <string>

#include "engine/core/Log.h"
#include "imgui_impl_opengl3.h"

namespace Engine {

std::unique_ptr<ImGuiLayer> ImGuiLayer::Create() {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing written next to the game
  ImGui::StyleColorsDark();
  if (!ImGui_ImplOpenGL3_Init("#version 130")) {
    Log::Warning("Debug GUI: no OpenGL 3 backend; the debug buttons are not drawn");
    // The context already exists here, and no layer was made whose destructor would release it.
    ImGui::DestroyContext();
    return nullptr;
  }
  std::unique_ptr<ImGuiLayer> layer(new ImGuiLayer());
  DebugGui::SetBackend(layer.get());
  return layer;
}

ImGuiLayer::~ImGuiLayer() {
  // Unregistered first, so DebugGui keeps no pointer to a dying layer; the GL backend shuts down
  // before its context goes.
  DebugGui::SetBackend(nullptr);
  ImGui_ImplOpenGL3_Shutdown();
  ImGui::DestroyContext();
}

void ImGuiLayer::ProcessEvent(const SDL_Event& e) {
  ImGuiIO& io = ImGui::GetIO();
  switch (e.type) {
    case SDL_MOUSEMOTION:
      io.MousePos = ImVec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT) {
        io.MousePos = ImVec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        io.MouseDown[0] = e.type == SDL_MOUSEBUTTONDOWN;
      }
      break;
    default:
      break;
  }
}

void ImGuiLayer::Frame(int width, int height, float deltaTime) {
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
  // ImGui needs a positive time step, so a zero or negative delta counts as 1/60 s.
  io.DeltaTime = deltaTime > 0 ? deltaTime : 1.0f / 60.0f;
  ImGui_ImplOpenGL3_NewFrame();
  ImGui::NewFrame();
  // Restarting the count gives the nth button the same window id each frame, which ImGui needs to
  // match press and release.
  buttons_ = 0;
  DebugGui::RunPasses();
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

bool ImGuiLayer::Button(const DebugGui::Rect& rect, std::string_view label) {
  // Each button is a window of its own, placed and sized by the rectangle.
  const std::string id = "##debuggui" + std::to_string(buttons_++);
  ImGui::SetNextWindowPos(ImVec2(rect.x, rect.y));
  ImGui::SetNextWindowSize(ImVec2(rect.width, rect.height));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::Begin(id.c_str(), nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBackground);
  const bool pressed = ImGui::Button(std::string(label).c_str(), ImVec2(rect.width, rect.height));
  ImGui::End();
  ImGui::PopStyleVar();
  return pressed;
}

}  // namespace Engine

#endif  // KORVANE_HAVE_IMGUI
