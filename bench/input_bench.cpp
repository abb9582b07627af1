// One frame of gesture recognition with ten fingers dragging, four subscribers and a listener on
// every list; allocations per frame are reported.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "combat/Input/InputController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Screen.h"
#include "tests/alloc/AllocationCounter.h"

namespace {

using namespace Ravik::InputSystem;

// Ten fingers down at the first poll, then swinging sideways every frame.
class SwingingFingers final : public Engine::InputSource {
 public:
  void Poll(std::vector<Engine::InputEvent>& events) override {
    using Kind = Engine::InputEvent::Kind;
    for (int id = 0; id < 10; ++id) {
      // The x position flips by 80 on each poll, so a finger never rests: finger 3 goes 650, 730,
      // 650. The largest x is 200 + 1350 + 80 = 1630, inside the 1920 wide screen set below.
      const Engine::Vector2 p(200.0f + 150.0f * id + (frame_ % 2 ? 80.0f : 0.0f), 500.0f);
      events.push_back(Engine::InputEvent::Touch(frame_ == 0 ? Kind::TouchDown : Kind::TouchMove, id, p));
    }
    ++frame_;
  }

 private:
  // Counts polls. Only the value 0 sends TouchDown, so a new source is needed to put the fingers
  // down again.
  int frame_ = 0;
};

// Each callback does no more than a small addition, so the measured time is recognition and
// dispatch rather than subscriber work.
class Counting : public IControllable {
 public:
  long n = 0;
  void MouseUp(Engine::Vector2) override { ++n; }
  void MouseDown() override { ++n; }
  void MouseStationary(float, bool) override { ++n; }
  void TriggerInputEvent(const InputActionConfiguration&, const Ravik::GamePlay::ObjectParams&) override { ++n; }
  void Tap() override { ++n; }
  void Drag(const DragEventData& d, bool) override { n += d.distance > 0; }
  void JoyDrag(Engine::Vector2, bool) override { ++n; }
  void HoldTrigger() override { ++n; }
  void Hold(float, bool) override { ++n; }
  void HoldRelease(float) override { ++n; }
  void Swipe(float) override { ++n; }
};

void BM_InputFrame10Fingers(benchmark::State& state) {
  Engine::Log::SetDiagnosticsEnabled(false);
  Engine::Screen::SetSize(1920, 1080);
  Engine::World world;
  auto& input = Engine::InputSystem::Install(world);
  input.SetSource(std::make_unique<SwingingFingers>());
  auto* controller = world.CreateGameObject("Input")->AddComponent<InputController>();
  // Sized once and never grown, because the controller is given the address of each element and a
  // reallocation would leave those pointers dangling.
  std::vector<Counting> subscribers(4);
  for (Counting& s : subscribers) controller->RegisterInterface(&s);
  long heard = 0;
  controller->AddListener_OnDrag([&heard](const DragEventData&, bool) { ++heard; });
  controller->AddListener_OnStationary([&heard](float, bool) { ++heard; });
  controller->AddListener_OnHold([&heard](float, bool) { ++heard; });
  for (int i = 0; i < 30; ++i) world.Tick(1.0f / 60.0f);  // every finger dragged and held

  long allocations = 0, frames = 0;
  for (auto _ : state) {
    // Made anew right before the tick and read right after it, which keeps the loop's own
    // bookkeeping out of the count.
    Korvane::Testing::CountAllocations counter;
    world.Tick(1.0f / 60.0f);
    allocations += counter.count();
    ++frames;
  }
  benchmark::DoNotOptimize(heard);
  // 90 allocations over 60 frames give 1.5; a run without frames gives 0 instead of a division by
  // zero.
  state.counters["allocs/frame"] = frames ? double(allocations) / double(frames) : 0;
  // The subscribers are destroyed before the world, being declared after it, so the controller
  // must drop their pointers first.
  for (Counting& s : subscribers) controller->UnregisterInterface(&s);
  Engine::Log::SetDiagnosticsEnabled(true);
}
BENCHMARK(BM_InputFrame10Fingers);

}  // namespace
