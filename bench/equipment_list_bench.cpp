#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/ObservableList.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/Widgets.h"
#include "tests/alloc/AllocationCounter.h"

using namespace Engine;

namespace {

GameObject* Rect(World& w, const char* name, Transform* parent, Vector2 aMin, Vector2 aMax, Vector2 size) {
  GameObject* go = w.CreateGameObject(name, parent, std::make_unique<RectTransform>());
  auto* rt = static_cast<RectTransform*>(go->transform());
  rt->SetAnchorMin(aMin);
  rt->SetAnchorMax(aMax);
  rt->SetSizeDelta(size);
  return go;
}

// The equipment screen's list: 1,000 pieces on a five-column grid of 190-pixel lines over an
// observable source. Each frame scrolls one line: only the five cells that came into view are
// filled (the wrap back to the top refills a screen), and the list allocates nothing.
// With labels (argument 1) each filled cell's text is laid out again.
void BM_EquipmentListScrollFrame(benchmark::State& state) {
  const bool withLabels = state.range(0) != 0;
  World w;
  RegisterUIClasses();
  Screen::SetSize(1080, 1920);
  GameObject* root = Rect(w, "Root", nullptr, {0, 0}, {1, 1}, {0, 0});
  root->AddComponent<Canvas>();
  GameObject* view = Rect(w, "List", root->transform(), {0, 0}, {1, 1}, {-40, -760});
  view->AddComponent<Image>();
  view->AddComponent<RectMask2D>();
  GameObject* content = Rect(w, "Content", view->transform(), {0, 1}, {1, 1}, {0, 0});
  static_cast<RectTransform*>(content->transform())->SetPivot({0.5f, 1});
  auto* sr = view->AddComponent<ScrollRect>();
  sr->content = static_cast<RectTransform*>(content->transform());
  sr->inertia = false;
  GameObject* cell = Rect(w, "Cell", content->transform(), {0, 1}, {0, 1}, {180, 180});
  cell->AddComponent<Image>();
  Rect(w, "Lv", cell->transform(), {0, 0}, {1, 1}, {0, 0})->AddComponent<Text>();
  auto* list = view->AddComponent<VirtualList>();
  list->scrollRect = sr;
  list->itemTemplate = cell;
  list->itemHeight = 190;
  list->spacing = 12;
  list->columns = 5;

  ObservableList<std::pair<std::string, int>> source;
  source.OnCollectionChanged += [&] { list->SetCount(static_cast<int>(source.size())); };
  std::vector<std::string> levels;
  source.BeginUpdate();
  for (int i = 0; i < 1000; ++i) {
    source.Add({"10_" + std::to_string(100000 + i), 1 + i % 60});
    levels.push_back(std::to_string(1 + i % 60));
  }
  source.EndUpdate();
  list->onFill = [&](GameObject* go, int index) {
    if (!withLabels) return;
    if (auto* label = go->GetComponentInChildren<Text>()) label->SetText(levels[static_cast<size_t>(index)]);
  };
  w.Tick(1.0f / 60);
  const float step = 190 + 12;
  const int lines = 200 - 10;
  int line = 0;
  // One pass over the list first, so every cell's label holds the longest text once.
  for (int i = 0; i < lines; ++i) {
    sr->content->SetAnchoredPosition({0, step * static_cast<float>(i)});
    w.Tick(1.0f / 60);
  }
  const int fills = list->fills();
  long frames = 0;
  const long allocations = Korvane::Testing::AllocationCount();
  for (auto _ : state) {
    line = (line + 1) % lines;
    sr->content->SetAnchoredPosition({0, step * static_cast<float>(line)});
    w.Tick(1.0f / 60);
    ++frames;
  }
  state.counters["cellsFilledPerFrame"] =
      benchmark::Counter(static_cast<double>(list->fills() - fills), benchmark::Counter::kAvgIterations);  // 5, a line
  state.counters["allocsPerFrame"] = benchmark::Counter(
      static_cast<double>(Korvane::Testing::AllocationCount() - allocations), benchmark::Counter::kAvgIterations);  // 0
}
BENCHMARK(BM_EquipmentListScrollFrame)->Arg(0)->Arg(1);

}  // namespace
