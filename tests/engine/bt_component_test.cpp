/*
 * Tests the component that runs a behavior tree on a game object: when it ticks, restarts, pauses,
 * stops and swaps trees. Test tasks write their hooks into a shared trace, and each world tick
 * returns what was written during that frame, so expectations compare exact hook order. Trees come
 * from inline JSON, from shipped content or from an object template that names one by path.
 */
#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/assets/Resources.h"
#include "engine/bt/BehaviorTree.h"
#include "engine/core/Log.h"
#include "engine/templates/ObjectTemplate.h"
#include "engine/templates/Templates.h"
#include "tests/engine/bt_tasks.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using namespace BtTest;
using Bt::TaskStatus;

namespace {

// Kept at file scope because the gate is passed as a plain function, which cannot capture state.
// SetUp opens it again for each test.
bool g_gateOpen = true;
bool Gate() { return g_gateOpen; }

class BtComponentTest : public Korvane::Testing::WorldTest {
 protected:
  // The trace and flags outlive a single test, so both are emptied here.
  void SetUp() override {
    WorldTest::SetUp();
    RegisterTestTasks();
    Trace().clear();
    Flags().clear();
    g_gateOpen = true;
  }
  std::shared_ptr<const Bt::TreeDefinition> Def(const std::string& root, const std::string& variables = "{}") {
    auto def = Bt::TreeDefinition::FromJson(JSONNode::Parse(treeJson(root, variables)), "test");
    EXPECT_TRUE(def);
    return def;
  }
  // Giving the component a tree makes its copy at once, and the tasks note their set-up then.
  // Clearing the trace afterwards leaves only what later frames cause.
  BehaviorTree* Add(const std::shared_ptr<const Bt::TreeDefinition>& def, bool restart = false) {
    auto* bt = world().CreateGameObject("npc")->AddComponent<BehaviorTree>();
    bt->restartWhenComplete = restart;
    bt->SetExternalTree(def);
    Trace().clear();
    return bt;
  }
  // Takes the trace as well as reading it, so each call shows one frame only. All components in
  // the world tick, and their notes share the same string.
  std::string Frame() {
    world().Tick(1.0f / 60.0f);
    return TakeTrace();
  }
};

TEST_F(BtComponentTest, TicksOncePerFrameAndRestartsOnTheFrameAfterCompletion) {
  auto def = Def(seq({act("a", "RS")}));
  auto* once = Add(def);
  // Each letter of the script is the result of one update. In the trace "a>" is the start hook,
  // "a:R" an update that returned Running, and "a<" the end hook.
  EXPECT_EQ(Frame(), "a> a:R");
  EXPECT_EQ(Frame(), "a:S a<");
  EXPECT_EQ(once->status(), TaskStatus::Success);
  EXPECT_EQ(Frame(), "") << "without restart a complete tree stays complete";
  EXPECT_EQ(once->status(), TaskStatus::Success);

  // The first object is still in the world, but its finished tree adds nothing to the trace.
  auto* again = Add(Def(act("b", "S")), true);
  EXPECT_EQ(Frame(), "b> b:S b<");
  EXPECT_EQ(again->status(), TaskStatus::Success);
  EXPECT_EQ(Frame(), "b> b:S b<") << "starts again on the next tick";
  EXPECT_EQ(Frame(), "b> b:S b<");
}

TEST_F(BtComponentTest, TheGateHoldsTicksBack) {
  auto* bt = Add(Def(act("a", "RRS")), true);
  bt->SetTickGate(&Gate);
  g_gateOpen = false;
  EXPECT_EQ(Frame(), "");
  EXPECT_EQ(Frame(), "");
  g_gateOpen = true;
  EXPECT_EQ(Frame(), "a> a:R");
  g_gateOpen = false;
  // A shut gate freezes a running tree rather than ending it: no hook is called, and the script
  // later goes on from its second letter.
  EXPECT_EQ(Frame(), "");
  EXPECT_EQ(bt->status(), TaskStatus::Running);
  g_gateOpen = true;
  EXPECT_EQ(Frame(), "a:R");
  EXPECT_EQ(Frame(), "a:S a<");
  g_gateOpen = false;
  EXPECT_EQ(Frame(), "") << "no restart while the gate is shut";
  // With no gate set the tree ticks, although g_gateOpen is still false.
  bt->SetTickGate(nullptr);
  EXPECT_EQ(Frame(), "a> a:R");
}

TEST_F(BtComponentTest, DisableEndsTheRunningTasksAndEnableStartsAgain) {
  auto* bt = Add(Def(lseq("s", {act("a", "R")})));
  EXPECT_EQ(Frame(), "s> a> a:R");
  bt->DisableBehavior();
  // The end hooks run inside DisableBehavior itself, deepest task first, without waiting for a
  // frame.
  EXPECT_EQ(TakeTrace(), "a< s<");
  EXPECT_FALSE(bt->enabled());
  EXPECT_EQ(bt->status(), TaskStatus::Inactive);
  EXPECT_EQ(Frame(), "");
  bt->EnableBehavior();
  EXPECT_TRUE(bt->enabled());
  EXPECT_EQ(Frame(), "s> a> a:R");
  bt->EnableBehavior();
  EXPECT_EQ(Frame(), "a:R") << "enabling a running tree does not restart it";

  // Deactivating the object stops the tree too; with start-when-enabled it starts again.
  bt->gameObject()->SetActive(false);
  EXPECT_EQ(TakeTrace(), "a< s<");
  bt->gameObject()->SetActive(true);
  EXPECT_EQ(Frame(), "s> a> a:R");
}

TEST_F(BtComponentTest, WithoutStartWhenEnabledOnlyEnableBehaviorStartsTheTree) {
  auto* bt = world().CreateGameObject("npc")->AddComponent<BehaviorTree>();
  bt->startWhenEnabled = false;
  // The component is off while it gets its tree and is then switched on, which shows that enabling
  // alone does not start the tree when startWhenEnabled is false.
  bt->SetEnabled(false);
  bt->SetExternalTree(Def(act("a", "R")));
  bt->SetEnabled(true);
  Trace().clear();
  EXPECT_EQ(Frame(), "");
  EXPECT_EQ(bt->status(), TaskStatus::Inactive);
  bt->EnableBehavior();
  EXPECT_EQ(Frame(), "a> a:R");
}

TEST_F(BtComponentTest, EveryObjectRunsItsOwnCopyWithItsOwnVariables) {
  auto def = Def(R"({"type": "Test.VarCond", "fields": {"flag": {"name": "go"}}})",
                 R"({"go": {"type": "Engine.Bt.SharedBool", "value": false}})");
  auto* a = Add(def, true);
  auto* b = Add(def, true);
  EXPECT_NE(a->tree(), b->tree());
  EXPECT_TRUE(a->SetVariableValue<bool>("go", true));
  ASSERT_TRUE(a->GetVariable("go"));
  EXPECT_EQ(a->GetVariable("go")->name(), "go");
  // One frame ticks both copies. Only the first had "go" set, so the same definition succeeds on
  // one object and fails on the other.
  Frame();
  EXPECT_EQ(a->status(), TaskStatus::Success);
  EXPECT_EQ(b->status(), TaskStatus::Failure);
  EXPECT_FALSE(*b->GetVariableValue<bool>("go"));
  EXPECT_EQ(a->tree()->task(0)->gameObject(), a->gameObject()) << "tasks know their tree's object";
}

// Replaces its own tree from inside its update.
class SwapsTree : public Bt::Action {
 public:
  using Extends = Engine::Extends<SwapsTree, Bt::Action>;
  // Shared by both swapping tasks, because the registry creates them by name and the test has no
  // other way to hand them a tree.
  static std::shared_ptr<const Bt::TreeDefinition>& Next() {
    static std::shared_ptr<const Bt::TreeDefinition> next;
    return next;
  }
  TaskStatus OnUpdate() override {
    Note("swap");
    // The tree being replaced is the one whose update is on the call stack, so it has to stay
    // alive until that update has returned.
    GetComponent<BehaviorTree>()->SetExternalTree(Next());
    return TaskStatus::Running;
  }
  void OnEnd() override { Note("swap<"); }
};

// Replaces its own tree when it ends.
class SwapsTreeAtEnd : public Bt::Action {
 public:
  using Extends = Engine::Extends<SwapsTreeAtEnd, Bt::Action>;
  // Never finishes by itself, so its end hook runs only when something stops the tree.
  TaskStatus OnUpdate() override { return TaskStatus::Running; }
  void OnEnd() override {
    Note("end");
    GetComponent<BehaviorTree>()->SetExternalTree(SwapsTree::Next());
  }
};

TEST_F(BtComponentTest, ATreeSetFromInsideTheRunningTreeTakesOverAfterwards) {
  // The classes must be registered before Def parses a tree that names them.
  ClassRegistry::Register<SwapsTree>("Test.SwapsTree");
  ClassRegistry::Register<SwapsTreeAtEnd>("Test.SwapsTreeAtEnd");
  SwapsTree::Next() = Def(act("b", "R"));
  auto* bt = Add(Def(R"({"type": "Test.SwapsTree"})"));
  EXPECT_EQ(Frame(), "swap swap< b^") << "the old tree ends after its tick, then the new one is made";
  EXPECT_EQ(bt->externalTreeDefinition(), SwapsTree::Next().get());
  EXPECT_EQ(Frame(), "b> b:R");

  auto* other = Add(Def(R"({"type": "Test.SwapsTreeAtEnd"})"));
  Frame();
  other->DisableBehavior();
  // The swap happens in the middle of disabling. The new tree is made, as its set-up note shows,
  // but does not start while the component is off.
  EXPECT_EQ(TakeTrace(), "end b^");
  EXPECT_EQ(other->externalTreeDefinition(), SwapsTree::Next().get());
  other->EnableBehavior();
  // The first "b:R" belongs to the earlier object, whose tree is still running; the start and
  // update after it come from this one.
  EXPECT_EQ(Frame(), "b:R b> b:R");
  // The static would otherwise keep the definition alive beyond this test.
  SwapsTree::Next().reset();
}

// The sample tree from the shipped content: a sentry stands 0.5 s, looks around twice for
// 0.25 s and starts over.
TEST_F(BtComponentTest, TheSampleTreeLoadsFromContentAndRuns) {
  Assets::SetContentRoot({});
  LogCapture log;
  auto asset = Resources::Load<BehaviorTreeAsset>("GamePlay/AI/SampleSentry");
  ASSERT_TRUE(asset);
  ASSERT_TRUE(asset->tree);
  EXPECT_EQ(asset->type, AssetType::BehaviorTree);
  EXPECT_EQ(AssetTypeFromName("behaviorTree"), AssetType::BehaviorTree);
  // The component runs on the clone, so a cloned asset must carry a usable tree too.
  auto copy = std::dynamic_pointer_cast<BehaviorTreeAsset>(asset->Clone());
  ASSERT_TRUE(copy);

  auto* bt = world().CreateGameObject("sentry")->AddComponent<BehaviorTree>();
  bt->restartWhenComplete = true;
  bt->SetExternalTree(copy);
  ASSERT_TRUE(bt->GetVariableValue<bool>("alert"));
  EXPECT_FALSE(*bt->GetVariableValue<bool>("alert"));
  // The pass takes a second: running at 0.99 s, done by 1.04 s (each of its three waits ends at
  // the first tick of 0.01 s past its time).
  world().Advance(0.99f, 0.01f);
  EXPECT_EQ(bt->status(), TaskStatus::Running) << "at 0.99 s";
  bool completed = false;
  // Leaves the loop at the first Success, because the next tick starts the tree over and the
  // status would be Running again.
  for (int i = 0; i < 5 && !completed; ++i) {
    world().Tick(0.01f);
    completed = bt->status() == TaskStatus::Success;
  }
  EXPECT_TRUE(completed) << "by 1.04 s";
  world().Tick(0.01f);
  EXPECT_EQ(bt->status(), TaskStatus::Running) << "and starts over";
  EXPECT_EQ(log.Lines().size(), 0u);
}

TEST_F(BtComponentTest, ATemplateNamesItsTreeByPath) {
  Assets::SetContentRoot({});
  auto tmpl = ObjectTemplate::Parse(R"({"name": "Sentry", "components": [
      {"type": "Engine.BehaviorTree", "fields": {"externalTree": "GamePlay/AI/SampleSentry", "restartWhenComplete": true}}]})",
                                    "test/Sentry");
  ASSERT_TRUE(tmpl);
  GameObject* go = Templates::Instantiate(*tmpl);
  auto* bt = go->GetComponent<BehaviorTree>();
  ASSERT_TRUE(bt);
  ASSERT_TRUE(bt->tree());
  EXPECT_TRUE(bt->restartWhenComplete);
  world().Tick(0.01f);
  EXPECT_EQ(bt->status(), TaskStatus::Running);

  LogCapture log;
  auto missing = ObjectTemplate::Parse(
      R"({"name": "Lost", "components": [{"type": "Engine.BehaviorTree", "fields": {"externalTree": "GamePlay/AI/Nowhere"}}]})",
      "test/Lost");
  // A tree path that cannot be found does not stop the object from being built. The component is
  // there without a tree, the log names the path, and the last tick checks that such a component
  // can be updated.
  GameObject* lost = Templates::Instantiate(*missing);
  EXPECT_FALSE(lost->GetComponent<BehaviorTree>()->tree());
  EXPECT_TRUE(log.Contains("GamePlay/AI/Nowhere"));
  world().Tick(0.01f);
}

}  // namespace
