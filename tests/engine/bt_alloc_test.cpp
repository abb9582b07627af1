/*
 * Proves that ticking behavior trees does not touch the heap once they have warmed up. The global
 * allocation operators are replaced with versions that bump a counter, and the test compares that
 * counter before and after each tree tick. Forty trees run side by side while a variable is
 * flipped to force them to switch branches, so aborts are measured along with plain waiting.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/bt/Tree.h"
#include "tests/engine/bt_tasks.h"
#include "tests/support/TestWorld.h"

// Counts heap allocations of this test binary (not in sanitizer builds, which bring their own
// allocator).
#if defined(__SANITIZE_ADDRESS__)
#define KORVANE_BT_COUNT_ALLOCS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVANE_BT_COUNT_ALLOCS 0
#endif
#endif
#ifndef KORVANE_BT_COUNT_ALLOCS
// Applies only when neither sanitizer check above has set the value.
#define KORVANE_BT_COUNT_ALLOCS 1
#endif

namespace {
std::atomic<long> g_allocations{0};
}

#if KORVANE_BT_COUNT_ALLOCS
// Replaces the operator for the whole binary, so the counter also sees allocations outside the
// trees. Size zero is raised to one because malloc(0) may return null, which would be mistaken for
// running out of memory.
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Memory now comes from malloc, so each matching delete form has to hand it to free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif

using namespace Engine;
using namespace BtTest;

namespace {

class BtAllocTest : public Korvane::Testing::WorldTest {};

TEST_F(BtAllocTest, SteadyStateTicksAllocateNothing) {
  if (!KORVANE_BT_COUNT_ALLOCS) GTEST_SKIP() << "allocations are not counted in sanitizer builds";
  RegisterTestTasks();
  const std::string flag = R"({"type": "Test.VarCond", "fields": {"flag": {"name": "alert"}}})";
  auto def = Bt::TreeDefinition::FromJson(
      JSONNode::Parse(treeJson(
          node("Engine.Bt.Repeater",
               {sel({seq({flag, node("Engine.Bt.Wait", {}, "", R"({"waitTime": 0.1})")}, "Both"),
                     seq({node("Engine.Bt.Wait", {}, "", R"({"waitTime": 0.05})"),
                          node("Engine.Bt.Inverter", {node("Engine.Bt.Wait", {}, "", R"({"waitTime": 0})")})})})},
               "", R"({"repeatForever": true})"),
          R"({"alert": {"type": "Engine.Bt.SharedBool"}})")),
      "alloc");
  ASSERT_TRUE(def);
  std::vector<std::unique_ptr<Bt::Tree>> trees;
  for (int i = 0; i < 40; ++i) {
    trees.push_back(def->Instantiate());
    trees.back()->Start();
  }
  long during = 0;
  int aborts = 0;
  for (int frame = 0; frame < 400; ++frame) {
    world().Tick(1.0f / 60.0f);
    for (int i = 0; i < 40; ++i) {
      Bt::Tree& t = *trees[static_cast<std::size_t>(i)];
      // Each tree flips its flag every seventh frame, offset by its index so they do not all
      // switch together. This happens before the counter is read, so its cost is not measured.
      if ((frame + i) % 7 == 0) t.SetVariableValue<bool>("alert", !*t.GetVariableValue<bool>("alert"));
      const long before = g_allocations.load();
      t.Tick();
      // The first 30 frames are left out so buffers may grow to their working size.
      if (frame >= 30) during += g_allocations.load() - before;
      // More than two executions in one tick serves as the sign of a branch switch. Without it the
      // zero above could come from trees that merely waited.
      aborts += t.executionsLastTick() > 2;
    }
  }
  EXPECT_EQ(during, 0);
  EXPECT_GT(aborts, 0) << "the trees did switch branches";
}

}  // namespace
