/*
 * Measures the drawing side at two levels: grouping a long UI list into draw batches, and
 * submitting a complete battle frame through OpenGL. The list benchmark needs no window and times
 * only the batch building, over a draw list made once. The battle benchmark is compiled only with
 * window support and works inside out: the headless run drives the battle and calls a front end
 * after each frame, and that front end runs the whole timing loop in one such call. A flag on the
 * front end then tells the benchmark whether that point was reached.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/CanvasBatch.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

#ifdef KORVANE_HAVE_WINDOW
#include <epoxy/gl.h>

#include "apps/korvane/HeadlessRun.h"
#include "apps/korvane/WindowFrontEnd.h"
#include "engine/core/Time.h"
#include "engine/window/DesktopWindow.h"
#include "engine/window/GlRenderer.h"
#include "tests/alloc/AllocationCounter.h"
#endif

using namespace Engine;

namespace {

// A 200-row list (an image and a label per row) on one canvas, as the GPU takes it: the
// figure is its draw calls (the batches; at most 10).
void BM_ListCanvasBatches200Rows(benchmark::State& state) {
  World w;
  RegisterUIClasses();
  Screen::SetSize(1080, 1920);
  GameObject* root = w.CreateGameObject("Root", nullptr, std::make_unique<RectTransform>());
  root->AddComponent<Canvas>();
  GameObject* list = w.CreateGameObject("List", root->transform(), std::make_unique<RectTransform>());
  auto* rt = static_cast<RectTransform*>(list->transform());
  // Anchors at opposite corners with no size delta stretch the list over its whole parent.
  rt->SetAnchorMin({0, 0});
  rt->SetAnchorMax({1, 1});
  rt->SetSizeDelta({0, 0});
  list->AddComponent<RectMask2D>();
  auto* group = list->AddComponent<VerticalLayoutGroup>();
  // Rows keep their preferred height; 200 rows of 100 make 20,000, about ten times the screen
  // height, so most lie outside the mask.
  group->childForceExpandHeight = false;
  for (int i = 0; i < 200; ++i) {
    GameObject* row = w.CreateGameObject("Row", list->transform(), std::make_unique<RectTransform>());
    row->AddComponent<Image>();
    row->AddComponent<LayoutElement>()->preferredHeightValue = 100;
    GameObject* label = w.CreateGameObject("Label", row->transform(), std::make_unique<RectTransform>());
    label->AddComponent<Text>()->SetText("Row " + std::to_string(i));
  }
  // Layout and the draw list come from this tick, so it must run before the list is read; the loop
  // then works on unchanging input.
  w.Tick(1.0f / 60);
  CanvasBatch batch;
  const DrawList& drawList = root->GetComponent<Canvas>()->drawList();
  for (auto _ : state) batch.Build(drawList);
  state.counters["drawCalls"] = static_cast<double>(batch.batches.size());
  state.counters["commands"] = static_cast<double>(drawList.commands.size());
  // The list has 400 graphics, an image and a label per row, so staying within 10 depends on
  // merging across rows. Exactly 10 still passes.
  if (batch.batches.size() > 10) state.SkipWithError("the 200-row list takes more than 10 draw calls");
}
BENCHMARK(BM_ListCanvasBatches200Rows);

#ifdef KORVANE_HAVE_WINDOW
// A battle frame with its HUD at 1280 x 720 (the shipped victory script, 20 s in): the CPU time
// of submitting it (the GPU's work is waited for outside the timing) and its draw calls.
class BenchFrontEnd final : public Korvane::App::RunFrontEnd {
 public:
  BenchFrontEnd(benchmark::State& state, std::unique_ptr<DesktopWindow> window, std::unique_ptr<GlRenderer> renderer)
      : state_(state), window_(std::move(window)), renderer_(std::move(renderer)) {}
  // Releases the renderer while the window it was created for is still open, whatever the order of
  // the members.
  ~BenchFrontEnd() override { renderer_.reset(); }
  void Attach(World& world) override {
    world_ = &world;
    window_->Install();
  }
  std::unique_ptr<InputSource> TakeInputSource() override { return nullptr; }
  // Lets the battle run on until 20 s of game time, then times everything in this one call. The
  // world isn't ticked meanwhile, so each iteration collects and submits the same moment.
  bool AfterFrame() override {
    if (Time::time() < 20.0f) return true;
    std::vector<ScenePrimitive> primitives;
    Korvane::App::BattleScene scene;
    scene.Collect(*world_, primitives);
    renderer_->RenderFrame(1280, 720, primitives);  // warm: buffers and textures uploaded
    // Taken after the warm-up frame, so first-time uploads don't count as allocations per frame.
    const long before = Korvane::Testing::AllocationCount();
    if (std::getenv("KORVANE_ALLOC_TRACE")) Korvane::Testing::SetAllocationTrace(true);
    for (auto _ : state_) {
      scene.Collect(*world_, primitives);
      renderer_->RenderFrame(1280, 720, primitives);
      state_.PauseTiming();
      // Waits for the GPU with the clock stopped; otherwise queued work could pile up and slow a
      // later iteration's submission.
      glFinish();
      state_.ResumeTiming();
    }
    Korvane::Testing::SetAllocationTrace(false);
    // The frame's submission in steady state: 0.
    state_.counters["allocationsPerFrame"] =
        static_cast<double>(Korvane::Testing::AllocationCount() - before) / static_cast<double>(state_.iterations());
    // These figures describe the last frame rendered, not a sum over the iterations.
    state_.counters["drawCalls"] = renderer_->stats().drawCalls;
    state_.counters["canvases"] = renderer_->stats().canvases;
    state_.counters["primitives"] = static_cast<double>(primitives.size());
    ran = true;
    return false;
  }
  bool ran = false;

 private:
  benchmark::State& state_;
  std::unique_ptr<DesktopWindow> window_;
  std::unique_ptr<GlRenderer> renderer_;
  World* world_ = nullptr;
};

void BM_RenderBattleFrame1280x720(benchmark::State& state) {
  std::string why;
  WindowOptions options;
  auto window = DesktopWindow::Open(options, why);
  // Tried only once a window is open, so why holds the reason of whichever step failed.
  auto renderer = window ? GlRenderer::Create(why) : nullptr;
  if (!renderer) {
    state.SkipWithError(("no window: " + why + " (run under xvfb-run)").c_str());
    return;
  }
  // Shared with the run options, so the ran flag can still be read after the run returns.
  auto front = std::make_shared<BenchFrontEnd>(state, std::move(window), std::move(renderer));
  Korvane::App::RunOptions run;
  run.frontEnd = front;
  run.screenWidth = 1280;
  run.screenHeight = 720;
  std::ifstream in(std::string(KORVANE_SOURCE_CONTENT) + "/input/victory.json");
  std::string text{std::istreambuf_iterator<char>(in), {}};
  // If the script doesn't parse, the run keeps its default one.
  if (auto script = Korvane::App::ParseInputScript(text, why)) run.script = std::move(*script);
  Korvane::App::RunHeadlessBattle(run);
  // In that case the timing loop was never entered, so there is no result to report.
  if (!front->ran) state.SkipWithError("the battle ended before 20 s");
}
// A fixed count keeps the library from searching for one, which would replay the 20 s of battle
// for each attempt.
BENCHMARK(BM_RenderBattleFrame1280x720)->Unit(benchmark::kMillisecond)->Iterations(200);
#endif

}  // namespace
