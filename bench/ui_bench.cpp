#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/World.h"
#include "tests/alloc/AllocationCounter.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

using namespace Engine;

namespace {

GameObject* Rect(World& w, const char* name, Transform* parent) {
  return w.CreateGameObject(name, parent, std::make_unique<RectTransform>());
}

// A canvas with a 200-row vertical list, each row an image and a label.
GameObject* ListCanvas(World& w, VerticalLayoutGroup*& group) {
  RegisterUIClasses();
  Screen::SetSize(1080, 1920);
  GameObject* root = Rect(w, "Root", nullptr);
  root->AddComponent<Canvas>();
  GameObject* list = Rect(w, "List", root->transform());
  auto* rt = static_cast<RectTransform*>(list->transform());
  rt->SetAnchorMin({0, 0});
  rt->SetAnchorMax({1, 1});
  rt->SetSizeDelta({0, 0});
  group = list->AddComponent<VerticalLayoutGroup>();
  group->childForceExpandHeight = false;
  for (int i = 0; i < 200; ++i) {
    GameObject* row = Rect(w, "Row", list->transform());
    row->AddComponent<Image>();
    row->AddComponent<LayoutElement>()->preferredHeightValue = 100;
    GameObject* label = Rect(w, "Label", row->transform());
    label->AddComponent<Text>()->SetText("Row " + std::to_string(i));
  }
  w.Tick(1.0f / 60);
  return root;
}

// A frame of a canvas where nothing changed: the layout's inputs are hashed, nothing is laid
// out or built.
void BM_UnchangedCanvasFrame(benchmark::State& state) {
  World w;
  VerticalLayoutGroup* group = nullptr;
  Canvas* canvas = ListCanvas(w, group)->GetComponent<Canvas>();
  int builds = canvas->meshBuilds(), layouts = canvas->layoutRebuilds();
  long allocations = Korvane::Testing::AllocationCount();
  for (auto _ : state) w.Tick(1.0f / 60);
  state.counters["meshBuilds"] = canvas->meshBuilds() - builds;    // stays 0
  state.counters["layouts"] = canvas->layoutRebuilds() - layouts;  // stays 0
  state.counters["allocsPerFrame"] = benchmark::Counter(
      static_cast<double>(Korvane::Testing::AllocationCount() - allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_UnchangedCanvasFrame);

// The same frame when the layout runs anyway (what every frame cost before the inputs were
// hashed): the reference for the figure above.
void BM_UnchangedCanvasFrameForcedLayout(benchmark::State& state) {
  World w;
  VerticalLayoutGroup* group = nullptr;
  Canvas* canvas = ListCanvas(w, group)->GetComponent<Canvas>();
  int builds = canvas->meshBuilds();
  for (auto _ : state) {
    canvas->MarkLayoutDirty();
    w.Tick(1.0f / 60);
  }
  state.counters["meshBuilds"] = canvas->meshBuilds() - builds;  // stays 0
}
BENCHMARK(BM_UnchangedCanvasFrameForcedLayout);

void BM_ListRebuild200Rows(benchmark::State& state) {
  World w;
  VerticalLayoutGroup* group = nullptr;
  ListCanvas(w, group);
  float spacing = 0;
  for (auto _ : state) {
    group->spacing = spacing = spacing == 0 ? 2 : 0;  // every row moves
    w.Tick(1.0f / 60);
  }
}
BENCHMARK(BM_ListRebuild200Rows);

}  // namespace
