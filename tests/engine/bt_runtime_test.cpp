/*
 * Drives behavior trees directly, without a component: JSON is parsed into a definition, a copy is
 * instantiated, started and ticked by hand. After a tick the test compares the returned status and
 * the trace of hooks the tasks wrote. A table covers composites, decorators and conditional
 * aborts; separate tests cover set-up, stopping, the limit on work per tick, waiting, variables
 * and faulty content. The trace and the flags read by conditionals are shared by all trees, so
 * they are cleared between cases.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "engine/bt/Tree.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "tests/engine/bt_tasks.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using namespace BtTest;
using Bt::TaskStatus;

namespace {

class BtRuntimeTest : public Korvane::Testing::WorldTest {
 protected:
  // Tasks have to be registered before a tree is parsed, since nodes name their classes as
  // strings.
  void SetUp() override {
    WorldTest::SetUp();
    RegisterTestTasks();
    Trace().clear();
    Flags().clear();
  }
  // The local definition handle goes away on return, so the tree must keep hold of whatever it
  // needs from it. A value-returning helper cannot use ASSERT, so a failed parse is reported here
  // and returned as null for the caller to check.
  std::unique_ptr<Bt::Tree> Make(const std::string& json, const std::string& name = "test") {
    auto def = Bt::TreeDefinition::FromJson(JSONNode::Parse(json), name);
    EXPECT_TRUE(def) << json;
    return def ? def->Instantiate() : nullptr;
  }
};

// Reads items such as "c=1 d=0", taking the name before the equals sign and true if the last
// character is 1. Flags not mentioned keep their value, so an empty string means nothing changes
// since the last tick.
void SetFlags(const std::string& spec) {
  std::istringstream in(spec);
  std::string item;
  while (in >> item) Flags()[item.substr(0, item.find('='))] = item.back() == '1';
}

// One tick: flags set before it, the hooks it must call, the tree's status after it.
struct Step {
  std::string flags;
  // Written in order: "s^" set-up, "a>" start, "a:R" an update and its result, "a<" end, "c?S" a
  // conditional check, "s#0S" the composite told that child 0 succeeded, "s!0" the composite told
  // of an abort at child 0. Plain composites and decorators write nothing.
  std::string trace;
  TaskStatus status;
};
// The steps run one after another on the same tree, so each depends on the state and flags left by
// the one before.
struct TreeCase {
  std::string name;
  std::string root;
  std::vector<Step> steps;
};

// Single letters keep the table rows readable and match the result letters used in task scripts
// and traces.
constexpr auto R = TaskStatus::Running;
constexpr auto S = TaskStatus::Success;
constexpr auto F = TaskStatus::Failure;

// In the nested self-abort case, "c?F a< t< s!0 c?F s#0F s<" reads as follows: the re-check sees c
// change, a and then t are ended, s is told of the abort at child 0, the conditional runs again as
// an ordinary child, and its failure ends s. The conditional therefore appears twice in that tick,
// once as the watch and once as the real run.
TEST_F(BtRuntimeTest, TreesCallTheirHooksInOrderAndEndWithTheRightStatus) {
  // In the lower-priority case b is running when c turns true. The trace "c?S b< c?S a> a:S a<"
  // shows the watch noticing the change, b being ended, and the selector going back to the earlier
  // sequence, where c is checked again and a runs. With c unchanged, "c?F b:R" shows that the
  // watch costs one check per tick and leaves b alone.
  const std::vector<TreeCase> cases = {
      {"leaf success", act("a", "S"), {{"", "a> a:S a<", S}}},
      {"leaf runs, then fails", act("a", "RRF"), {{"", "a> a:R", R}, {"", "a:R", R}, {"", "a:F a<", F}}},
      {"sequence runs its children in one tick", seq({act("a", "S"), act("b", "S")}), {{"", "a> a:S a< b> b:S b<", S}}},
      {"sequence stops at a failure", seq({act("a", "F"), act("b", "S")}), {{"", "a> a:F a<", F}}},
      {"selector stops at a success", sel({act("a", "F"), act("b", "S"), act("c", "S")}),
       {{"", "a> a:F a< b> b:S b<", S}}},
      {"selector fails when every child fails", sel({act("a", "F"), act("b", "F")}), {{"", "a> a:F a< b> b:F b<", F}}},
      {"inverter swaps success and failure",
       seq({node("Engine.Bt.Inverter", {act("a", "F")}), node("Engine.Bt.Inverter", {act("b", "S")})}),
       {{"", "a> a:F a< b> b:S b<", F}}},
      {"repeater runs its child count times",
       node("Engine.Bt.Repeater", {act("a", "S")}, "", R"({"count": 3})"),
       {{"", "a> a:S a< a> a:S a< a> a:S a<", S}}},
      {"repeater ends on a failure", node("Engine.Bt.Repeater", {act("a", "F")}, "", R"({"count": 5, "endOnFailure": true})"),
       {{"", "a> a:F a<", F}}},
      {"a composite that runs no child fails", seq({}), {{"", "", F}}},
      {"a running child goes on next tick", seq({act("a", "RS"), act("b", "S")}),
       {{"", "a> a:R", R}, {"", "a:S a< b> b:S b<", S}}},
      {"composite hooks: start, child executed, end", lseq("s", {act("a", "S"), act("b", "RF")}),
       {{"", "s> a> a:S a< s#0S b> b:R", R}, {"", "b:F b< s#1F s<", F}}},
      // A composite with its own child stack (the shape of a weighted selector).
      {"own pick: only the picked child runs",
       node("Test.PickOne", {act("a", "S"), act("b", "S"), act("c", "F")}, "", R"({"picks": [2]})"),
       {{"", "c> c:F c<", F}}},
      {"own pick: nothing to pick fails",
       node("Test.PickOne", {act("a", "S")}, "", R"({"picks": [-1]})"), {{"", "", F}}},

      // Conditional aborts.
      {"abort none: the conditional is not checked again", seq({cond("c"), act("a", "R")}),
       {{"c=1", "c?S a> a:R", R}, {"c=0", "a:R", R}}},
      {"abort self: re-checked every tick while the composite runs", seq({cond("c"), act("a", "R")}, "Self"),
       {{"c=1", "c?S a> a:R", R}, {"", "c?S a:R", R}, {"", "c?S a:R", R}}},
      {"abort self: a change ends the branch deepest first and resumes at the conditional",
       lseq("s", {cond("c"), lseq("t", {act("a", "R")})}, "Self"),
       {{"c=1", "s> c?S s#0S t> a> a:R", R}, {"c=0", "c?F a< t< s!0 c?F s#0F s<", F}}},
      {"abort self: the composite goes on with the new result",
       sel({cond("c"), act("a", "R")}, "Self"), {{"c=0", "c?F a> a:R", R}, {"c=1", "c?S a< c?S", S}}},
      {"abort lower priority: watched while a later sibling runs",
       sel({seq({cond("c"), act("a", "S")}, "LowerPriority"), act("b", "R")}),
       {{"c=0", "c?F b> b:R", R}, {"", "c?F b:R", R}, {"c=1", "c?S b< c?S a> a:S a<", S}}},
      {"abort lower priority: not watched inside its own branch",
       sel({seq({cond("c"), act("a", "R")}, "LowerPriority"), act("b", "R")}),
       {{"c=1", "c?S a> a:R", R}, {"c=0", "a:R", R}}},
      {"abort both: self while inside, lower priority after",
       sel({seq({cond("c"), act("a", "R")}, "Both"), act("b", "R")}),
       {{"c=1", "c?S a> a:R", R}, {"c=0", "c?F a< c?F b> b:R", R}, {"c=1", "c?S b< c?S a> a:R", R}}},
      {"abort lower priority under a sequence parent",
       lseq("p", {seq({cond("c")}, "LowerPriority"), act("b", "R")}),
       {{"c=1", "p> c?S p#0S b> b:R", R}, {"c=0", "c?F b< p!0 c?F p#0F p<", F}}},
  };
  for (const TreeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Many rows use the same flag name, so a value left from one row would change the next.
    Flags().clear();
    auto tree = Make(treeJson(c.root));
    ASSERT_TRUE(tree);
    // Drops the set-up notes written while the copy was made; the table lists only what ticks
    // cause.
    Trace().clear();
    tree->Start();
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE("tick " + std::to_string(i + 1));
      // Flags change before the tick, so the tree meets the new value during this tick and not the
      // next.
      SetFlags(c.steps[i].flags);
      EXPECT_EQ(tree->Tick(), c.steps[i].status);
      EXPECT_EQ(TakeTrace(), c.steps[i].trace);
    }
  }
}

// Set-up goes from parent to children, left to right. The note "p^2" comes before "b^", which
// shows that a composite already has its children attached when its own set-up runs.
TEST_F(BtRuntimeTest, SetUpRunsOnceInTreeOrderWhenACopyIsMadeAndSeesTheChildren) {
  auto def = Bt::TreeDefinition::FromJson(
      JSONNode::Parse(treeJson(lseq("s", {act("a", "S"), node("Test.PickOne", {act("b", "S"), act("c", "S")}, "",
                                                               R"({"label": "p", "picks": [0]})")}))),
      "test");
  ASSERT_TRUE(def);
  // Also empties the trace, so the next check sees only what the first Instantiate wrote.
  EXPECT_EQ(TakeTrace(), "") << "parsing makes no tasks that live on";
  auto one = def->Instantiate();
  EXPECT_EQ(TakeTrace(), "s^ a^ p^2 b^ c^");
  auto two = def->Instantiate();
  EXPECT_EQ(TakeTrace(), "s^ a^ p^2 b^ c^");
  EXPECT_NE(one->root(), two->root());
  one->Start();
  one->Tick();
  // Only b appears under the picking composite because its list names child 0; c is set up but
  // never started.
  EXPECT_EQ(TakeTrace(), "s> a> a:S a< s#0S b> b:S b< s#1S s<");
  EXPECT_EQ(two->root()->status(), TaskStatus::Inactive) << "copies run on their own";
}

// Stop calls the end hooks itself, deepest first, and resets the status to Inactive. Starting
// again enters from the root, with a fresh start hook for each task on the branch.
TEST_F(BtRuntimeTest, StopEndsTheRunningBranchDeepestFirstAndStartBeginsAgain) {
  auto tree = Make(treeJson(lseq("s", {lseq("t", {act("a", "R")})})));
  tree->Start();
  tree->Tick();
  Trace().clear();
  tree->Stop();
  EXPECT_EQ(TakeTrace(), "a< t< s<");
  EXPECT_EQ(tree->status(), TaskStatus::Inactive);
  EXPECT_EQ(tree->task(2)->status(), TaskStatus::Inactive);
  EXPECT_EQ(tree->Tick(), TaskStatus::Inactive) << "a stopped tree does not tick";
  EXPECT_EQ(TakeTrace(), "");
  tree->Start();
  tree->Tick();
  EXPECT_EQ(TakeTrace(), "s> t> a> a:R");
}

// A task that stops its own tree from inside its update (an NPC dying in a task).
class StopsTree : public Bt::Action {
 public:
  using Extends = Engine::Extends<StopsTree, Bt::Action>;
  void OnStart() override { Note("x>"); }
  TaskStatus OnUpdate() override {
    Note("x:stop");
    // Stop is called while Tick is still on the stack, so the tree ends this task and its parents
    // before the update has returned.
    tree()->Stop();
    // This result is discarded: the tree reports Inactive, and the sequence is not told that its
    // child succeeded.
    return TaskStatus::Success;
  }
  void OnEnd() override { Note("x<"); }
};

TEST_F(BtRuntimeTest, ATaskMayStopItsTreeDuringTheTick) {
  // Make parses the class name, so the registration has to come first.
  ClassRegistry::Register<StopsTree>("Test.StopsTree");
  auto tree = Make(treeJson(lseq("s", {R"({"type": "Test.StopsTree"})", act("b", "S")})));
  Trace().clear();
  tree->Start();
  EXPECT_EQ(tree->Tick(), TaskStatus::Inactive);
  EXPECT_EQ(TakeTrace(), "s> x> x:stop x< s<") << "nothing runs after the stop";
}

// A child that succeeds at once under an endless repeater would never let a tick return. The tree
// stops at its execution limit, reports Running and carries on from there in the next tick.
TEST_F(BtRuntimeTest, ATickStartsABoundedNumberOfTasksWarnsOnceAndGoesOnNextTick) {
  LogCapture log;
  auto forever =
      Make(treeJson(node("Engine.Bt.Repeater", {act("a", "S")}, "", R"({"repeatForever": true})")), "Spinner");
  forever->Start();
  EXPECT_EQ(forever->Tick(), TaskStatus::Running);
  EXPECT_EQ(forever->executionsLastTick(), Bt::Tree::kDefaultMaxExecutionsPerTick);
  forever->Tick();
  forever->Tick();
  // Three ticks reached the limit, yet the tree warns a single time, which keeps a spinning tree
  // from filling the log.
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains("\"Spinner\"")) << "the warning names the tree";

  // A finite run that does not fit into one tick ends on the next one, where it stopped.
  auto finite = Make(treeJson(node("Engine.Bt.Repeater", {act("a", "S")}, "", R"({"count": 300})")));
  Trace().clear();
  finite->Start();
  EXPECT_EQ(finite->Tick(), TaskStatus::Running);
  EXPECT_EQ(finite->Tick(), TaskStatus::Success);
  int runs = 0;
  // Counting end hooks shows that no run is lost or repeated where the first tick broke off.
  for (const auto& t : Trace()) runs += t == "a<";
  EXPECT_EQ(runs, 300);
}

TEST_F(BtRuntimeTest, WaitCountsGameTime) {
  auto tree = Make(treeJson(node("Engine.Bt.Wait", {}, "", R"({"waitTime": 0.5})")));
  tree->Start();
  // The first tick starts the wait, so time is counted from here.
  tree->Tick();
  Frames(20, 0.02f);  // 0.4 s
  EXPECT_EQ(tree->Tick(), TaskStatus::Running);
  // Twenty paused frames would bring the total to 0.8 s if they counted, and the next tick would
  // succeed.
  Time::SetTimeScale(0.0f);
  Frames(20, 0.02f);
  EXPECT_EQ(tree->Tick(), TaskStatus::Running) << "paused game time does not count";
  Time::SetTimeScale(1.0f);
  // 0.12 s more makes 0.52 s of game time, just past the 0.5 s asked for.
  Frames(6, 0.02f);
  EXPECT_EQ(tree->Tick(), TaskStatus::Success);

  // A negative time is treated like zero: the task succeeds in the tick that starts it.
  auto zero = Make(treeJson(node("Engine.Bt.Wait", {}, "", R"({"waitTime": -1})")));
  zero->Start();
  EXPECT_EQ(zero->Tick(), TaskStatus::Success) << "no time to wait succeeds at once";
}

// Covers one variable of each of five value types. The object variable has no value in the JSON,
// and that alone must not cause a log line.
TEST_F(BtRuntimeTest, VariablesAreTypedByNameAndEachCopyHasItsOwn) {
  LogCapture log;
  auto def = Bt::TreeDefinition::FromJson(
      JSONNode::Parse(treeJson(R"({"type": "Test.VarCond", "fields": {"flag": {"name": "alert"}}})",
                               R"({"alert": {"type": "Engine.Bt.SharedBool", "value": true},
                                   "speed": {"type": "Engine.Bt.SharedFloat", "value": 2.5},
                                   "who": {"type": "Engine.Bt.SharedString", "value": "husk"},
                                   "spot": {"type": "Engine.Bt.SharedVector3", "value": [1, 2, 3]},
                                   "target": {"type": "Engine.Bt.SharedGameObject"}})")),
      "vars");
  ASSERT_TRUE(def);
  EXPECT_EQ(log.Lines().size(), 0u);
  auto a = def->Instantiate();
  auto b = def->Instantiate();
  EXPECT_EQ(a->variableCount(), 5);
  ASSERT_TRUE(a->GetVariableValue<float>("speed"));
  EXPECT_FLOAT_EQ(*a->GetVariableValue<float>("speed"), 2.5f);
  EXPECT_EQ(*a->GetVariableValue<std::string>("who"), "husk");
  EXPECT_EQ(a->GetVariableValue<Vector3>("spot")->y, 2.0f);
  // Asking with the wrong type gives null, just as for a missing name, and the matching setter
  // returns false. Callers therefore have to check before they dereference.
  EXPECT_EQ(a->GetVariableValue<int>("speed"), nullptr) << "the value type must match";
  EXPECT_FALSE(a->SetVariableValue<int>("speed", 3));
  EXPECT_FALSE(a->SetVariableValue<bool>("missing", true));
  EXPECT_EQ(a->GetVariable("missing"), nullptr);

  GameObject* go = world().CreateGameObject("target");
  EXPECT_TRUE(a->SetVariableValue<Ref<GameObject>>("target", Ref<GameObject>(go)));
  EXPECT_EQ(a->GetVariableValue<Ref<GameObject>>("target")->get(), go);

  // Set on the copy before it starts. The task finds the variable by name in its own tree, so the
  // two ticks below differ although both trees come from one definition.
  EXPECT_TRUE(a->SetVariableValue<bool>("alert", false));
  a->Start();
  b->Start();
  EXPECT_EQ(a->Tick(), TaskStatus::Failure) << "the task reads its own tree's variable by name";
  EXPECT_EQ(b->Tick(), TaskStatus::Success) << "the other copy kept its value";
}

// Faulty content costs one warning and, at worst, the node it belongs to. A node with an unknown
// class or an unreadable field stays in place and fails, so a selector moves on to its next child
// while a sequence ends.
TEST_F(BtRuntimeTest, BadTreeContentLogsOneLineAndTheRestLoads) {
  struct BadCase {
    std::string name;
    std::string tree;
    std::vector<std::string> logged;  // fragments of the one warning line
    std::string trace;
    TaskStatus status;
  };
  // Some faults leave the node working: children or an abort type on a leaf are ignored, an
  // unknown abort type still lets the sequence run, and a bad variable does not stop the tasks. A
  // wait whose time cannot be read fails instead of running with a default time.
  const std::vector<BadCase> cases = {
      {"unknown class", treeJson(sel({R"({"type": "Ravik.GamePlay.AI_Nope"})", act("b", "S")})),
       {"\"bad\"", "\"Ravik.GamePlay.AI_Nope\""}, "b> b:S b<", TaskStatus::Success},
      {"unknown class with children",
       treeJson(sel({R"({"type": "Nope", "children": [{"type": "Engine.Bt.Wait"}]})", act("b", "S")})),
       {"\"Nope\"", "1 children"}, "b> b:S b<", TaskStatus::Success},
      {"unknown field", treeJson(sel({R"({"type": "Test.Act", "fields": {"label": "a", "bogus": 1}})", act("b", "S")})),
       {"\"bad\"", "\"Test.Act\"", "bogus"}, "b> b:S b<", TaskStatus::Success},
      {"unreadable field", treeJson(seq({R"({"type": "Engine.Bt.Wait", "fields": {"waitTime": [1]}})", act("b", "S")})),
       {"\"Engine.Bt.Wait\"", "waitTime"}, "", TaskStatus::Failure},
      {"fields not an object", treeJson(R"({"type": "Engine.Bt.Wait", "fields": 3})"), {"\"Engine.Bt.Wait\"", "fields"},
       "", TaskStatus::Failure},
      {"no type", treeJson(R"({"fields": {}})"), {"\"\""}, "", TaskStatus::Failure},
      {"unknown abort type", treeJson(seq({cond("c"), act("a", "R")}, "Sometimes")), {"\"Sometimes\""},
       "c?F", TaskStatus::Failure},
      {"children of a leaf", treeJson(R"({"type": "Test.Act", "fields": {"label": "a"}, "children": [{"type": "Test.Act"}]})"),
       {"\"Test.Act\"", "no composite"}, "a> a:S a<", TaskStatus::Success},
      {"abort type on a leaf", treeJson(R"({"type": "Test.Act", "abortType": "Self", "fields": {"label": "a"}})"),
       {"\"Test.Act\"", "abort type"}, "a> a:S a<", TaskStatus::Success},
      {"unknown variable type", treeJson(act("a", "S"), R"({"v": {"type": "Engine.Bt.SharedNothing"}})"),
       {"\"v\"", "Engine.Bt.SharedNothing"}, "a> a:S a<", TaskStatus::Success},
      {"unreadable variable value", treeJson(act("a", "S"), R"({"v": {"type": "Engine.Bt.SharedFloat", "value": "fast"}})"),
       {"\"v\"", "value"}, "a> a:S a<", TaskStatus::Success},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each row so the line count starts at zero, and before Make so that parsing is
    // captured.
    LogCapture log;
    auto tree = Make(c.tree, "bad");
    ASSERT_TRUE(tree);
    // Fatal on purpose, because the failure message below reads the first line.
    ASSERT_EQ(log.Lines().size(), 1u);
    for (const auto& fragment : c.logged) EXPECT_TRUE(log.Contains(fragment)) << log.Lines()[0].text;
    // Set-up notes from Make would otherwise stand in front of the expected trace.
    Trace().clear();
    tree->Start();
    EXPECT_EQ(tree->Tick(), c.status);
    EXPECT_EQ(TakeTrace(), c.trace);
  }

  // Without an object as root there is nothing to run, so these give no definition at all, unlike
  // the faults above. The reason goes into the error string, which names the tree so a caller can
  // report it.
  for (const char* notATree : {"[]", "{}", R"({"root": 5})", R"({"variables": {}})"}) {
    std::string error;
    EXPECT_FALSE(Bt::TreeDefinition::FromJson(JSONNode::Parse(notATree), "broken", &error)) << notATree;
    EXPECT_NE(error.find("\"broken\""), std::string::npos) << error;
  }
}

}  // namespace
