/*
 * Opens a desktop window with a GL renderer and draws a run's frames into it. Attach hands over
 * the world and starts the wall clock; after that each AfterFrame pumps events, decides whether
 * this frame is drawn, and returns false to end the run. Drawing collects the battle into a list
 * reused between frames, renders it, then puts the ImGui layer on top where that is built in.
 * Without KORVANE_HAVE_WINDOW only the opening function remains, and it returns null with the
 * reason.
 */
#include "apps/korvane/WindowFrontEnd.h"

#ifdef KORVANE_HAVE_WINDOW
#include <chrono>
#include <vector>

#include "Programme/GamePlay/Scripts/OpaqueDither/OpaqueDither.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/window/DesktopWindow.h"
#include "engine/window/GlRenderer.h"
#include "engine/window/ImGuiLayer.h"
#endif

namespace Korvane::App {

#ifdef KORVANE_HAVE_WINDOW
namespace {

using namespace Engine;
using Clock = std::chrono::steady_clock;

constexpr double kFrame = 1.0 / 60.0;

class WindowFrontEnd final : public RunFrontEnd {
 public:
  WindowFrontEnd(std::unique_ptr<DesktopWindow> window, std::unique_ptr<GlRenderer> renderer, WindowRunOptions options)
      : window_(std::move(window)), renderer_(std::move(renderer)), options_(std::move(options)) {}
  ~WindowFrontEnd() override {
#if KORVANE_HAVE_IMGUI
    // The layer goes first, while the renderer and window still stand. The window's onEvent keeps
    // a raw pointer to it, so no events may be pumped from here on.
    gui_.reset();
#endif
    renderer_.reset();  // its GL objects go while the context lives
    window_.reset();
  }

  void Attach(World& world) override {
    world_ = &world;
    window_->Install();
    // Restarted here so that time spent between opening the window and attaching the world does
    // not count as lag in AfterFrame.
    start_ = Clock::now();
#if KORVANE_HAVE_IMGUI
    gui_ = ImGuiLayer::Create();
    if (gui_) window_->onEvent = [gui = gui_.get()](const SDL_Event& e) { gui->ProcessEvent(e); };
#endif
  }
  std::unique_ptr<InputSource> TakeInputSource() override { return window_->MakeInputSource(); }
  // Draws afresh without a swap, so the picture shows the current world even when AfterFrame left
  // this frame out.
  bool WriteScreenshot(const std::string& file) override {
    Draw();
    return window_->SaveScreenshot(file);
  }

  bool AfterFrame() override {
    window_->PumpEvents();
    if (window_->closeRequested()) return false;
    ++frames_;
    if (!options_.screenshot.empty()) {
      // The slack absorbs rounding in the summed game time: with `at` = 1, a clock reading
      // 0.9999995 already counts as reached instead of costing another frame.
      if (Time::time() + 1e-6 < options_.at) return true;
      Draw();
      if (!window_->SaveScreenshot(options_.screenshot)) Log::Error("korvane: the screenshot was not written");
      return false;
    }
    // Drawn when on time; when the drawing falls behind the clock, frames are left out (one
    // in six is always drawn) and the game keeps its fixed step.
    const double behind = std::chrono::duration<double>(Clock::now() - start_).count() - frames_ * kFrame;
    // frames_ counts skipped frames too, so frames_ * kFrame is the game time run. Example: at
    // frame 61 (1.017 s) with 1.06 s elapsed, the lag of 0.043 s exceeds 0.033 s and 61 % 6 is 1,
    // so nothing is drawn; frame 66 would be.
    if (behind > 2 * kFrame && frames_ % 6 != 0) return true;
    Draw();
    window_->Swap();
    return true;
  }

 private:
  void Draw() {
    if (world_) scene_.Collect(*world_, primitives_);
    renderer_->RenderFrame(window_->drawableWidth(), window_->drawableHeight(), primitives_);
#if KORVANE_HAVE_IMGUI
    if (gui_) gui_->Frame(window_->drawableWidth(), window_->drawableHeight(), static_cast<float>(kFrame));
#endif
  }

  std::unique_ptr<DesktopWindow> window_;
  std::unique_ptr<GlRenderer> renderer_;
#if KORVANE_HAVE_IMGUI
  std::unique_ptr<ImGuiLayer> gui_;
#endif
  WindowRunOptions options_;
  World* world_ = nullptr;
  Clock::time_point start_ = Clock::now();
  long long frames_ = 0;
  BattleScene scene_;
  std::vector<ScenePrimitive> primitives_;
};

}  // namespace

void BattleScene::Collect(World& world, std::vector<ScenePrimitive>& out) {
  out.clear();
  ++frames_;
  if (auto* system = Ravik::GamePlay::GamePlaySystem::GetInstance()) {
    auto add = [&out](const auto& dict, Color alive) {
      for (const auto& [id, ref] : dict) {
        const Ravik::GamePlay::CharacterBase* c = ref.get();
        if (!c || !c->gameObject()->activeInHierarchy()) continue;
        // A dead player's blue (0.25, 0.55, 1) becomes (0.0875, 0.1925, 0.35).
        const Color color = c->IsDead() ? Color(alive.r * 0.35f, alive.g * 0.35f, alive.b * 0.35f, 1) : alive;
        const Transform* t = c->transform();
        out.push_back({ScenePrimitive::Shape::Capsule, Matrix4x4::TRS(t->position(), t->rotation(), {0.9f, 0.9f, 0.9f}),
                       color, c->gameObject()->layer()});
      }
    };
    add(system->playerDict, Color(0.25f, 0.55f, 1.0f, 1));
    add(system->allyDict, Color(0.3f, 0.85f, 0.4f, 1));
    add(system->enemyDict, Color(0.95f, 0.3f, 0.25f, 1));
  }
  // Counted in calls, not time: the first call scans, the next scan is at call 61. A box added in
  // between, or one whose trigger flag changes, is picked up only then.
  if (frames_ >= nextScan_) {
    colliders_.clear();
    world.FindObjectsOfType<BoxCollider>(found_);
    for (BoxCollider* b : found_)
      if (!b->isTrigger()) colliders_.emplace_back(b);
    nextScan_ = frames_ + 60;
  }
  for (const Ref<BoxCollider>& ref : colliders_) {
    const BoxCollider* b = ref.get();
    if (!b || !b->enabled() || !b->gameObject()->activeInHierarchy()) continue;
    // A wall the camera sees through (faded between it and the player) is left out.
    const auto* dither = b->gameObject()->GetComponent<Ravik::GamePlay::OpaqueDitherObject>();
    if (dither && dither->alpha < 0.5f) continue;
    // The matrices apply right to left: scale to the collider's size, shift to its centre in local
    // space, then place by the transform, whose own scale thus affects both.
    out.push_back({ScenePrimitive::Shape::Box,
                   b->transform()->localToWorldMatrix() * Matrix4x4::Translate(b->center()) * Matrix4x4::Scale(b->size()),
                   Color(0.55f, 0.55f, 0.5f, 1), b->gameObject()->layer()});
  }
}
#endif

std::shared_ptr<RunFrontEnd> OpenWindowFrontEnd(const WindowRunOptions& options, std::string& why) {
#ifdef KORVANE_HAVE_WINDOW
  Engine::WindowOptions w;
  w.width = options.width;
  w.height = options.height;
  auto window = Engine::DesktopWindow::Open(w, why);
  if (!window) return nullptr;
  // Comes after the window is open; if it fails, the window is released on return.
  auto renderer = Engine::GlRenderer::Create(why);
  if (!renderer) return nullptr;
  return std::make_shared<WindowFrontEnd>(std::move(window), std::move(renderer), options);
#else
  (void)options;
  why = "this build has no window (SDL2 or libepoxy was missing)";
  return nullptr;
#endif
}

}  // namespace Korvane::App
