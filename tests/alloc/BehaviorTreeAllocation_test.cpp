/*
 * Ticks forty trees built from one definition for 400 frames and checks that their steady ticks
 * allocate nothing. Each tree endlessly repeats a selector: a branch guarded by the alert flag
 * with a 0.1 wait, then a fallback of a 0.05 wait and an inverted zero wait. Flipping alert while
 * the waits run makes the trees change branch.
 */
#include <gtest/gtest.h>

#include "engine/bt/Tree.h"
#include "tests/engine/bt_tasks.h"
#include "tests/alloc/AllocationCounter.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using namespace BtTest;

namespace {

class BtAllocTest : public Korvane::Testing::WorldTest {};

TEST_F(BtAllocTest, SteadyStateTicksAllocateNothing) {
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
      // Tree i flips when frame + i divides by 7: tree 0 on frames 0, 7, 14, tree 3 on 4, 11, 18.
      // The flip comes before the reading, so its own cost stays out.
      if ((frame + i) % 7 == 0) t.SetVariableValue<bool>("alert", !*t.GetVariableValue<bool>("alert"));
      const long before = Korvane::Testing::AllocationCount();
      t.Tick();
      // The first thirty frames, half a second, are warm-up.
      if (frame >= 30) during += Korvane::Testing::AllocationCount() - before;
      aborts += t.executionsLastTick() > 2;
    }
  }
  EXPECT_EQ(during, 0);
  EXPECT_GT(aborts, 0) << "the trees did switch branches";
}

}  // namespace
