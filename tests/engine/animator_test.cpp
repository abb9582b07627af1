/*
 * Exercises the animator on one game object: states, transitions, clip events, state behaviours
 * and root motion, driven by a controller written as JSON. World ticks run it in the frame order,
 * while direct Update calls give a test exact control of the step. State callbacks and the control
 * component write to one shared log, so their order can be compared, and clip events are recorded
 * both through messages and through the animator's event. Many steps are binary fractions such as
 * 0.125 and 0.25, which add up without rounding and allow exact comparisons.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Korvane::Testing::WorldTest;

namespace {

// Shared by the state behaviours and the control component, so one list shows their order relative
// to each other. It outlives a single test, and SetUp therefore empties it.
std::vector<std::string> g_log;

// Writes "<label>.<call> <state> <time>" for every state callback.
class StateRecorder : public StateMachineBehaviour {
 public:
  using Extends = Engine::Extends<StateRecorder, StateMachineBehaviour>;
  // The question mark shows up in the log when no label was read from the controller.
  std::string label = "?";
  template <class V>
  void VisitFields(V& v) {
    // The base class lists its fields first, then this class adds its own under the names used in
    // the controller's JSON.
    StateMachineBehaviour::VisitFields(v);
    v("label", label);
    v("keys", keys);
  }
  std::vector<std::string> keys;
  void OnStateEnter(Animator&, const AnimatorStateInfo& s, int layer) override { Write("Enter", s, layer); }
  void OnStateUpdate(Animator&, const AnimatorStateInfo& s, int layer) override { Write("Update", s, layer); }
  void OnStateExit(Animator&, const AnimatorStateInfo& s, int layer) override { Write("Exit", s, layer); }

 private:
  void Write(const char* call, const AnimatorStateInfo& s, int) {
    // The text has six decimals, and keeping five characters cuts it: 0.250000 becomes "0.250".
    // This is not rounding, so a time just below a step value would log as a different number.
    g_log.push_back(label + "." + call + " " + std::to_string(s.normalizedTime).substr(0, 5));
  }
};

// Answers the clip events by name.
class EventReceiver : public Component {
 public:
  using Extends = Engine::Extends<EventReceiver, Component>;
  // Filled by the handlers that SetUp registers, as name and argument, for example "Hit(7)" or
  // "End()".
  std::vector<std::string> calls;
};

// Takes the root motion instead of the animator.
class MoveTaker : public Component, public AnimatorMoveHandler {
 public:
  using Extends = Engine::Extends<MoveTaker, Component>;
  // Sum of the reported deltas, that is, how far the object would have moved had this component
  // not taken over.
  Vector3 total = Vector3::zero();
  int calls = 0;
  void OnAnimatorMove(Animator& a) override {
    total = total + a.deltaPosition();
    ++calls;
  }
};

// Idle (1 s, loops, "Footstep" at 0.25) and Attack (1 s, "Hit" at 0.5, "End" at 1, 2 m forward),
// a trigger Idle -> Attack and an exit-time return; Turn loops a 30 degree turn.
constexpr const char* kController = R"({
  "name": "Test",
  "parameters": [ {"name": "Attack", "type": "Trigger"},
                  {"name": "AttackAnimSpeed", "type": "Float", "default": 1},
                  {"name": "MovementSpeed", "type": "Float"} ],
  "clips": [
    {"name": "Idle", "length": 1, "loop": true,
     "events": [ {"function": "Footstep", "time": 0.25, "string": "left"} ]},
    {"name": "Attack", "length": 1, "loop": false,
     "events": [ {"function": "End", "time": 1.0}, {"function": "Hit", "time": 0.5, "int": 7} ],
     "rootMotion": {"z": {"keys": [[0, 0, 2, 2], [1, 2, 2, 2]]}}},
    {"name": "Turn", "length": 1, "loop": true, "rootMotion": {"rotationY": {"keys": [[0, 0, 30, 30], [1, 30, 30, 30]]}}}
  ],
  "layers": [ {"name": "Base Layer", "defaultState": "Idle",
    "states": [
      {"name": "Idle", "clip": "Idle", "tag": "Calm",
       "behaviours": [ {"type": "Test.Anim.StateRecorder", "fields": {"label": "idle"}} ]},
      {"name": "Attack", "clip": "Attack", "tag": "Fight", "speedParameter": "AttackAnimSpeed",
       "behaviours": [ {"type": "Test.Anim.StateRecorder", "fields": {"label": "atk"}},
                       {"type": "Test.Anim.NoSuchBehaviour"} ]},
      {"name": "Turn", "clip": "Turn"}
    ],
    "transitions": [
      {"from": "AnyState", "to": "Attack", "canTransitionToSelf": false,
       "conditions": [ {"parameter": "Attack", "mode": "If"} ]},
      {"from": "Attack", "to": "Idle", "hasExitTime": true, "exitTime": 1.0}
    ]} ]
})";

// Sets the attack trigger in its Update when asked; logs its Update and LateUpdate.
class AttackControl : public Component {
 public:
  using Extends = Engine::Extends<AttackControl, Component>;
  Animator* animator = nullptr;
  bool attack = false;
  void Update() override {
    g_log.push_back("control.Update");
    // The flag is cleared right after, so one request sets the trigger once and not again in later
    // frames.
    if (attack) animator->SetTrigger("Attack");
    attack = false;
  }
  void LateUpdate() override { g_log.push_back("control.LateUpdate"); }
};

class AnimatorTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    g_log.clear();
    // The controller names its behaviours by these registered names, so registration comes before
    // the controller is assigned to the animator.
    RegisterAnimClasses();
    ClassRegistry::Register<StateRecorder>("Test.Anim.StateRecorder");
    ClassRegistry::Register<EventReceiver>("Test.Anim.EventReceiver");
    ClassRegistry::Register<MoveTaker>("Test.Anim.MoveTaker");
    ClassRegistry::Register<AttackControl>("Test.Anim.AttackControl");
    for (const char* fn : {"Footstep", "Hit", "End"}) {
      // One handler body serves all three functions, so each keeps its own copy of the name.
      ClassRegistry::RegisterMethod<EventReceiver>(
          fn, [name = std::string(fn)](EventReceiver& r, std::span<const MessageArg> args) {
            // An event can carry a text, a number or nothing; each becomes text, and a missing
            // argument leaves it empty.
            std::string arg;
            if (!args.empty()) {
              if (auto* s = std::get_if<std::string>(&args[0])) arg = *s;
              if (auto* i = std::get_if<int>(&args[0])) arg = std::to_string(*i);
            }
            r.calls.push_back(name + "(" + arg + ")");
          });
    }
    controller_ = AnimatorController::Parse(kController);
    ASSERT_TRUE(controller_);
    go_ = world().CreateGameObject("Hero");
    receiver_ = go_->AddComponent<EventReceiver>();
    anim_ = go_->AddComponent<Animator>();
    anim_->SetRuntimeAnimatorController(controller_);
    anim_->onAnimationEvent += [this](Animator&, const AnimationEvent& ev, const AnimatorStateInfo& s) {
      // The time stored is the state's time after the step, not the event's own time, so it can
      // lie up to one step later.
      fired_.push_back({ev.functionName, s.normalizedTime});
    };
  }
  AnimatorStateInfo Current() const { return anim_->GetCurrentAnimatorStateInfo(0); }
  std::vector<std::string> Fired() const {
    std::vector<std::string> out;
    for (auto& f : fired_) out.push_back(f.first);
    return out;
  }

  std::shared_ptr<AnimatorController> controller_;
  GameObject* go_ = nullptr;
  EventReceiver* receiver_ = nullptr;
  Animator* anim_ = nullptr;
  std::vector<std::pair<std::string, float>> fired_;
};

TEST_F(AnimatorTest, HashIsCrc32AndStateInfoAnswersNamesAndTags) {
  // 0xCBF43926 is the standard CRC-32 check value for "123456789". The cast is needed because the
  // hash is signed and this value has its top bit set.
  EXPECT_EQ(Animator::StringToHash("123456789"), static_cast<std::int32_t>(0xCBF43926u));
  EXPECT_EQ(Animator::StringToHash(""), 0);
  // A step of zero length enters the default state, so there is something to query without moving
  // time.
  anim_->Update(0.0f);
  AnimatorStateInfo s = Current();
  EXPECT_EQ(s.shortNameHash, Animator::StringToHash("Idle"));
  EXPECT_EQ(s.fullPathHash, Animator::StringToHash("Base Layer.Idle"));
  EXPECT_TRUE(s.IsName("Idle"));
  EXPECT_TRUE(s.IsName("Base Layer.Idle"));
  EXPECT_FALSE(s.IsName("Attack"));
  EXPECT_TRUE(s.IsTag("Calm"));
  EXPECT_TRUE(s.loop);
  EXPECT_FLOAT_EQ(s.length, 1.0f);
  EXPECT_TRUE(anim_->HasState(0, Animator::StringToHash("Attack")));
  EXPECT_TRUE(anim_->HasState(0, Animator::StringToHash("Base Layer.Attack")));
  EXPECT_FALSE(anim_->HasState(0, Animator::StringToHash("Jump")));
  // A layer that does not exist gives false, just as an unknown layer name below gives -1.
  EXPECT_FALSE(anim_->HasState(3, Animator::StringToHash("Idle")));
  EXPECT_EQ(anim_->layerCount(), 1);
  EXPECT_EQ(anim_->GetLayerIndex("Base Layer"), 0);
  EXPECT_EQ(anim_->GetLayerIndex("Nope"), -1);
}

TEST_F(AnimatorTest, TriggerIsConsumedAttackPlaysItsLengthThenReturnsToIdle) {
  anim_->SetTrigger("Attack");
  EXPECT_TRUE(anim_->GetBool("Attack"));
  // The new state starts at 0 in the frame of the transition; none of this frame's 0.125 s is
  // carried into it.
  world().Tick(0.125f);
  EXPECT_TRUE(Current().IsName("Attack"));
  EXPECT_FALSE(anim_->GetBool("Attack")) << "the transition consumes its trigger";
  EXPECT_FLOAT_EQ(Current().normalizedTime, 0.0f);

  // Seven steps of 0.125 end at 0.875, one short of the exit time at 1.0.
  for (int i = 1; i <= 7; ++i) {
    world().Tick(0.125f);
    ASSERT_TRUE(Current().IsName("Attack")) << "frame " << i;
    EXPECT_FLOAT_EQ(Current().normalizedTime, 0.125f * static_cast<float>(i));
    if (i == 3) anim_->SetTrigger("Attack");  // no self transition: no restart
  }
  // The trigger set in frame 3 was never consumed and would start Attack again as soon as Idle is
  // back.
  anim_->ResetTrigger("Attack");
  world().Tick(0.125f);  // reaches 1.0: exit time
  EXPECT_TRUE(Current().IsName("Idle"));
  world().Tick(0.125f);
  EXPECT_TRUE(Current().IsName("Idle")) << "the reset trigger does not fire again";
}

TEST_F(AnimatorTest, SpeedParameterAndAnimatorSpeedScaleTheClip) {
  anim_->SetFloat("AttackAnimSpeed", 2.0f);
  anim_->speed = 0.5f;
  anim_->Play("Attack", 0, 0.0f);
  anim_->Update(0.0f);
  anim_->Update(0.5f);  // 0.5 s * 0.5 * 2 = half the clip
  EXPECT_FLOAT_EQ(Current().normalizedTime, 0.5f);
  // The multiplier reports the state's speed parameter only; the animator's own speed of 0.5 is
  // not part of it.
  EXPECT_FLOAT_EQ(Current().speedMultiplier, 2.0f);
}

TEST_F(AnimatorTest, EventsFireOnceAtTheirTimesThroughMessagesAndTheEvent) {
  anim_->SetTrigger("Attack");
  for (int i = 0; i < 80; ++i) world().Tick(0.02f);  // Attack from frame 1 to about frame 51
  // "End" stands before "Hit" in the JSON, yet "Hit" comes first, because events fire by time.
  // After Attack, Idle has a little over half a second left, enough for one "Footstep" at 0.25 but
  // not for the next at 1.25.
  EXPECT_EQ(receiver_->calls, (std::vector<std::string>{"Hit(7)", "End()", "Footstep(left)"}));
  ASSERT_EQ(fired_.size(), 3u);
  EXPECT_GE(fired_[0].second, 0.5f);
  // One step of 0.02 plus a little room for rounding: the event may be seen late by one frame but
  // no more.
  EXPECT_LT(fired_[0].second, 0.5f + 0.021f);
  EXPECT_GE(fired_[1].second, 1.0f);
  EXPECT_LT(fired_[1].second, 1.0f + 0.021f);
}

// Inclusive crossing: an event fires in the step whose range (from below to at or above) holds
// its time, and at exactly the start time on a state's first step.
TEST_F(AnimatorTest, EventCrossingIsInclusiveAndPlayStartsAtTheGivenTime) {
  struct Case {
    float start, step;
    std::vector<std::string> expected;
  } cases[] = {
      {0.5f, 0.0f, {"Hit"}},         // starting exactly on it
      {0.45f, 0.25f, {"Hit"}},       // a jump from 0.45 to 0.7
      {0.2f, 0.3f, {"Hit"}},         // landing exactly on it
      {0.2f, 0.29f, {}},             // short of it
      {0.6f, 0.3f, {}},              // started past it
      {0.0f, 2.0f, {"Hit", "End"}},  // both in one step, in time order
  };
  for (const auto& c : cases) {
    fired_.clear();
    anim_->Play("Idle", 0, 0.5f);  // away from Attack, so the next Play enters it afresh
    anim_->Update(0.0f);
    // Drops whatever was recorded on the way through Idle, so the comparison sees Attack's events
    // alone.
    fired_.clear();
    anim_->Play("Attack", 0, c.start);
    EXPECT_TRUE(Current().IsName("Idle")) << "Play waits for the next step";
    anim_->Update(c.step);
    // A step of 2 s runs past the exit time, so the state may already have left Attack; only
    // shorter steps are checked.
    EXPECT_TRUE(c.step >= 1.0f || Current().IsName("Attack"));
    if (c.step < 1.0f) EXPECT_FLOAT_EQ(Current().normalizedTime, c.start + c.step);
    anim_->Update(0.0f);  // no second firing
    EXPECT_EQ(Fired(), c.expected) << "start " << c.start << " step " << c.step;
  }
}

TEST_F(AnimatorTest, LoopingStateFiresOncePerLoopAlsoWhenAStepSpansLoops) {
  // The events lie at 0.25, 1.25 and 2.25; stopping near 3.1 stays short of the fourth at 3.25.
  for (int i = 0; i < 31; ++i) world().Tick(0.1f);  // Idle to about 3.1
  EXPECT_EQ(Fired(), (std::vector<std::string>(3, "Footstep")));
  EXPECT_GT(Current().normalizedTime, 3.0f) << "normalized time is raw, past 1 on loops";

  fired_.clear();
  anim_->Play("Idle", 0, 0.0f);
  anim_->Update(3.0f);  // 0 -> 3 in one step: 0.25, 1.25, 2.25
  EXPECT_EQ(Fired(), (std::vector<std::string>(3, "Footstep")));
}

TEST_F(AnimatorTest, FireEventsOffSuppressesEventsButNotBehaviours) {
  anim_->fireEvents = false;
  anim_->SetTrigger("Attack");
  // Three seconds cover all of Attack and more than one loop of Idle, so "Hit", "End" and
  // "Footstep" all come due.
  for (int i = 0; i < 60; ++i) world().Tick(0.05f);
  EXPECT_TRUE(receiver_->calls.empty());
  EXPECT_TRUE(fired_.empty());
  // Proves that states did run, so the empty lists above are due to the switch and not to an idle
  // animator.
  EXPECT_FALSE(g_log.empty());
}

TEST_F(AnimatorTest, BehavioursGetEnterUpdateExitInOrderWithRawTime) {
  LogCapture log;
  // The unknown behaviour type is reported when the controller is assigned, and SetUp did that
  // before this capture existed.
  anim_->SetRuntimeAnimatorController(controller_);  // again, with the capture listening
  EXPECT_TRUE(log.Contains("Test.Anim.NoSuchBehaviour"));

  world().Tick(0.25f);
  world().Tick(0.25f);
  world().Tick(0.25f);
  world().Tick(0.25f);
  world().Tick(0.25f);  // Idle at 1.25
  anim_->SetTrigger("Attack");
  world().Tick(0.25f);  // Idle updated to 1.5, then leaves for Attack
  for (int i = 0; i < 4; ++i) world().Tick(0.25f);
  // A state updates before it leaves, and without a fade the old state exits before the new one
  // enters. The entered state gets its first update in the next tick, except for the default
  // state, which enters and updates in the very first one.
  EXPECT_EQ(g_log, (std::vector<std::string>{
                       "idle.Enter 0.000", "idle.Update 0.250", "idle.Update 0.500", "idle.Update 0.750",
                       "idle.Update 1.000", "idle.Update 1.250", "idle.Update 1.500", "idle.Exit 1.500",
                       "atk.Enter 0.000", "atk.Update 0.250", "atk.Update 0.500", "atk.Update 0.750",
                       "atk.Update 1.000", "atk.Exit 1.000", "idle.Enter 0.000"}));
}

TEST_F(AnimatorTest, ParametersSetInUpdateTakeEffectInTheSameFrameBetweenUpdateAndLateUpdate) {
  // The control is made after the animator, so an animator stepping in Update would see the
  // trigger a frame late.
  auto* control = world().CreateGameObject("Control")->AddComponent<AttackControl>();
  control->animator = anim_;
  // Enters Idle and brings it to 0.25, which is why the next tick logs 0.500.
  world().Tick(0.25f);
  g_log.clear();
  control->attack = true;
  world().Tick(0.25f);
  EXPECT_TRUE(Current().IsName("Attack"));
  // The animator steps after every Update and before LateUpdate, so a trigger set in Update acts
  // in the same frame whatever the creation order.
  EXPECT_EQ(g_log, (std::vector<std::string>{"control.Update", "idle.Update 0.500", "idle.Exit 0.500",
                                              "atk.Enter 0.000", "control.LateUpdate"}));
}

TEST_F(AnimatorTest, PhysicsModeStepsInTheFixedStepOnly) {
  anim_->updateMode = AnimatorUpdateMode::AnimatePhysics;
  world().Tick(0.1f);  // five fixed steps of 0.02
  EXPECT_NEAR(Current().normalizedTime, 0.1f, 1e-5f);
  world().Tick(0.01f);  // no fixed step is due
  EXPECT_NEAR(Current().normalizedTime, 0.1f, 1e-5f);
  // Disabling already returns the state to its start; the tick that follows must then leave it
  // there.
  anim_->SetEnabled(false);
  world().Tick(0.1f);
  EXPECT_FLOAT_EQ(Current().normalizedTime, 0.0f) << "a disabled animator is rebound and not stepped";
}

TEST_F(AnimatorTest, BehaviourFieldsAreReadThroughTheirFieldListAndBadKeysAreLogged) {
  LogCapture log;
  // The first behaviour has an unknown field, "lable", and the second a number where a list is
  // expected.
  auto c = AnimatorController::Parse(R"({"layers": [{"name": "L", "states": [{"name": "A", "clip": {"length": 1},
      "behaviours": [{"type": "Test.Anim.StateRecorder", "fields": {"label": "a", "keys": ["x", "y"], "lable": "b"}},
                     {"type": "Test.Anim.StateRecorder", "fields": {"keys": 3}}]}]}]})");
  ASSERT_TRUE(c);
  anim_->SetRuntimeAnimatorController(c);
  auto recorders = anim_->GetBehaviours<StateRecorder>();
  ASSERT_EQ(recorders.size(), 2u);
  EXPECT_EQ(recorders[0]->label, "a");
  EXPECT_EQ(recorders[0]->keys, (std::vector<std::string>{"x", "y"}));
  // A field that is absent or cannot be read keeps its default, and the behaviour is still
  // created.
  EXPECT_EQ(recorders[1]->label, "?");
  EXPECT_TRUE(recorders[1]->keys.empty());
  EXPECT_TRUE(log.Contains("lable"));
  EXPECT_TRUE(log.Contains("on state \"A\""));
  // One warning for each mistake; the readable fields of the first behaviour add none.
  EXPECT_EQ(log.Count(LogLevel::Warning), 2);
}

TEST_F(AnimatorTest, RootMotionMovesTheObjectByTheCurveTotalInItsFacing) {
  // The clip moves along the object's own forward axis, so after this turn its 2 m along z must
  // show up along world x.
  go_->transform()->SetRotation(Quaternion::Euler(0, 90, 0));  // facing +x
  anim_->applyRootMotion = true;
  anim_->SetTrigger("Attack");
  // 1.4 s lets Attack run out and Idle take over, so the whole curve has been applied. The total
  // must be 2 m however the steps cut it.
  for (int i = 0; i < 70; ++i) world().Tick(0.02f);
  ASSERT_TRUE(Current().IsName("Idle"));
  Vector3 p = go_->transform()->position();
  EXPECT_NEAR(p.x, 2.0f, 1e-4f);
  EXPECT_NEAR(p.y, 0.0f, 1e-4f);
  EXPECT_NEAR(p.z, 0.0f, 1e-4f);

  // Without applyRootMotion nothing moves; the deltas are still reported.
  anim_->applyRootMotion = false;
  anim_->Play("Attack", 0, 0.0f);
  // Enters Attack at 0, so the next step covers just 0.25 of the clip: 0.25 of 2 m is 0.5 m.
  anim_->Update(0.0f);
  anim_->Update(0.25f);
  EXPECT_NEAR(anim_->deltaPosition().x, 0.5f, 1e-4f);
  EXPECT_NEAR(go_->transform()->position().x, 2.0f, 1e-4f);
}

TEST_F(AnimatorTest, LoopingRootRotationAccumulatesOverLoopWraps) {
  anim_->applyRootMotion = true;
  anim_->Play("Turn", 0, 0.0f);
  // 2.5 x 30 gives 75 degrees. At a wrap the curve falls from 30 back to 0; taking that difference
  // as it stands would turn the object back on each loop.
  for (int i = 0; i < 25; ++i) world().Tick(0.1f);  // 2.5 loops of 30 degrees
  EXPECT_NEAR(go_->transform()->eulerAngles().y, 75.0f, 1e-2f);
}

TEST_F(AnimatorTest, MoveHandlerTakesTheRootMotionInstead) {
  auto* taker = go_->AddComponent<MoveTaker>();
  anim_->applyRootMotion = true;
  anim_->Play("Attack", 0, 0.0f);
  for (int i = 0; i < 10; ++i) world().Tick(0.05f);
  // A state begun by Play advances in its first tick already, so all ten ticks count: 0.5 s at 2
  // m/s gives the 1 m checked next.
  EXPECT_EQ(taker->calls, 10);
  EXPECT_NEAR(taker->total.z, 1.0f, 1e-4f);
  EXPECT_NEAR(go_->transform()->position().z, 0.0f, 1e-6f);
}

TEST_F(AnimatorTest, MoveHandlersAddedDisabledOrRemovedLaterAreSeen) {
  anim_->applyRootMotion = true;
  anim_->Play("Attack", 0, 0.0f);
  world().Tick(0.05f);
  world().Tick(0.05f);
  const float moved = go_->transform()->position().z;
  EXPECT_GT(moved, 0.0f);
  auto* taker = go_->AddComponent<MoveTaker>();
  world().Tick(0.05f);
  EXPECT_EQ(taker->calls, 1);
  // Exact equality, because the animator must not touch the position at all while a handler is
  // active.
  EXPECT_EQ(go_->transform()->position().z, moved);
  // A disabled handler is passed over, and the animator moves the object itself again.
  taker->SetEnabled(false);
  world().Tick(0.05f);
  EXPECT_EQ(taker->calls, 1);
  const float movedAgain = go_->transform()->position().z;
  EXPECT_GT(movedAgain, moved);
  taker->SetEnabled(true);
  world().Tick(0.05f);
  EXPECT_EQ(taker->calls, 2);
  // The pointer is invalid from here on, so only the object's position is checked afterwards.
  world().DestroyImmediate(taker);
  world().Tick(0.05f);
  EXPECT_GT(go_->transform()->position().z, movedAgain);
}

TEST_F(AnimatorTest, DisableAndEnableReturnToTheDefaultStateAndValues) {
  anim_->SetFloat("MovementSpeed", 3.0f);
  anim_->SetTrigger("Attack");
  world().Tick(0.25f);
  world().Tick(0.25f);
  ASSERT_TRUE(Current().IsName("Attack"));

  anim_->SetEnabled(false);
  anim_->SetEnabled(true);
  // Asked before any tick: the default state and parameter values are back as soon as the animator
  // is enabled.
  EXPECT_TRUE(Current().IsName("Idle"));
  EXPECT_FLOAT_EQ(Current().normalizedTime, 0.0f);
  // The controller gives MovementSpeed no default, which reads as 0.
  EXPECT_FLOAT_EQ(anim_->GetFloat("MovementSpeed"), 0.0f);
  g_log.clear();
  world().Tick(0.25f);
  ASSERT_FALSE(g_log.empty());
  EXPECT_EQ(g_log.front(), "idle.Enter 0.000") << "the default state is entered again";

  // Deactivating the object does the same.
  anim_->Play("Attack", 0, 0.5f);
  world().Tick(0.1f);
  go_->SetActive(false);
  go_->SetActive(true);
  EXPECT_TRUE(Current().IsName("Idle"));
}

TEST_F(AnimatorTest, RebindAndZeroTimeUpdateApplyDefaultsAtOnce) {
  anim_->Play("Attack", 0, 0.3f);
  anim_->Update(0.0f);
  ASSERT_TRUE(Current().IsName("Attack"));
  anim_->Rebind();
  anim_->Update(0.0f);
  EXPECT_TRUE(Current().IsName("Idle"));
  EXPECT_FLOAT_EQ(Current().normalizedTime, 0.0f);
  // A step of zero length still calls the state's update, so its behaviours see the start values
  // at once.
  EXPECT_EQ(g_log.back(), "idle.Update 0.000");
}

TEST_F(AnimatorTest, CrossFadeTracksTheTransitionAndCallsEnterBeforeExit) {
  anim_->Update(0.0f);
  g_log.clear();
  anim_->CrossFadeInFixedTime("Attack", 0.25f, 0);
  // The fade is only requested above; this zero step starts it with no time used up.
  anim_->Update(0.0f);
  EXPECT_TRUE(anim_->IsInTransition(0));
  EXPECT_TRUE(Current().IsName("Idle"));
  EXPECT_TRUE(anim_->GetNextAnimatorStateInfo(0).IsName("Attack"));
  anim_->Update(0.125f);
  EXPECT_TRUE(anim_->IsInTransition(0));
  anim_->Update(0.125f);
  EXPECT_FALSE(anim_->IsInTransition(0));
  EXPECT_TRUE(Current().IsName("Attack"));
  // The target state runs during the fade, so two steps of 0.125 leave it at 0.25 when it becomes
  // the current one.
  EXPECT_FLOAT_EQ(Current().normalizedTime, 0.25f);
  // Without a fade there is no next state, and its hash reads 0.
  EXPECT_EQ(anim_->GetNextAnimatorStateInfo(0).shortNameHash, 0);
  std::vector<std::string> calls;
  // Update lines are left out, as only the order of entering and leaving matters here. The new
  // state enters when the fade starts and the old one exits when it ends, the reverse of a change
  // without a fade.
  for (auto& line : g_log)
    if (line.find("Update") == std::string::npos) calls.push_back(line);
  EXPECT_EQ(calls, (std::vector<std::string>{"atk.Enter 0.000", "idle.Exit 0.250"}));
}

// Conditions of each kind on a two-state machine: A goes to B when the condition holds.
TEST_F(AnimatorTest, TransitionConditionsByModeAndExitTimeRecursPerLoop) {
  struct Case {
    const char* type;
    const char* mode;
    float threshold;
    float value;  // set as the parameter's kind
    bool expected;
  } cases[] = {
      {"Float", "Greater", 0.5f, 0.6f, true}, {"Float", "Greater", 0.5f, 0.5f, false},
      {"Float", "Less", 0.5f, 0.4f, true},    {"Float", "Less", 0.5f, 0.5f, false},
      {"Int", "Equals", 3, 3, true},          {"Int", "Equals", 3, 2, false},
      {"Int", "NotEqual", 3, 2, true},        {"Int", "Greater", 3, 4, true},
      {"Bool", "If", 0, 1, true},             {"Bool", "IfNot", 0, 1, false},
      {"Bool", "IfNot", 0, 0, true},          {"Trigger", "If", 0, 0, false},
  };
  for (const auto& c : cases) {
    std::string json = std::string(R"({"parameters":[{"name":"P","type":")") + c.type +
                       R"("}],"layers":[{"name":"L","states":[{"name":"A"},{"name":"B"}],
        "transitions":[{"from":"A","to":"B","conditions":[{"parameter":"P","mode":")" +
                       c.mode + R"(","threshold":)" + std::to_string(c.threshold) + "}]}]}]}";
    // A new controller per case also brings fresh parameters, so no value carries over from the
    // case before.
    anim_->SetRuntimeAnimatorController(AnimatorController::Parse(json));
    // Triggers have no branch below: the one trigger case tests that an unset trigger does not
    // pass "If".
    std::string type = c.type;
    if (type == "Float") anim_->SetFloat("P", c.value);
    if (type == "Int") anim_->SetInteger("P", static_cast<int>(c.value));
    if (type == "Bool") anim_->SetBool("P", c.value != 0);
    // These transitions have no exit time, so a step of zero length is enough to check them.
    anim_->Update(0.0f);
    EXPECT_EQ(Current().IsName("B"), c.expected) << c.type << " " << c.mode << " " << c.value;
  }

  // Exit time 0.5 with a condition on a loop: checked at 0.5, 1.5, ... only.
  anim_->SetRuntimeAnimatorController(AnimatorController::Parse(R"({
    "parameters":[{"name":"Go","type":"Bool"}],
    "layers":[{"name":"L","states":[{"name":"A","clip":{"length":1,"loop":true}},{"name":"B"}],
      "transitions":[{"from":"A","to":"B","hasExitTime":true,"exitTime":0.5,
                      "conditions":[{"parameter":"Go","mode":"If"}]}]}]})"));
  anim_->Update(0.0f);
  // Passes 0.5 while "Go" is still false, so this chance is lost. The next step, from 0.7 to 1.4,
  // holds no exit point, and the condition alone must not be enough.
  anim_->Update(0.7f);
  anim_->SetBool("Go", true);
  anim_->Update(0.7f);  // 1.4
  EXPECT_TRUE(Current().IsName("A"));
  anim_->Update(0.2f);  // 1.6 crosses 1.5
  EXPECT_TRUE(Current().IsName("B"));
}

TEST_F(AnimatorTest, BadNamesAreLoggedAndChangeNothing) {
  LogCapture log;
  // Set twice, so that the count further down can tell a single report from a repeated one.
  anim_->SetFloat("Nope", 1.0f);
  anim_->SetFloat("Nope", 2.0f);
  EXPECT_FLOAT_EQ(anim_->GetFloat("Nope"), 0.0f);
  // A call of the wrong kind is ignored, and the parameter keeps its default of 1.
  anim_->SetInteger("AttackAnimSpeed", 3);  // a float parameter
  EXPECT_FLOAT_EQ(anim_->GetFloat("AttackAnimSpeed"), 1.0f);
  anim_->Play("Jump");
  anim_->Update(0.0f);
  EXPECT_TRUE(Current().IsName("Idle"));
  EXPECT_TRUE(log.Contains("Play"));
  int nopeLines = 0;
  for (auto& l : log.Lines()) nopeLines += l.text.find(std::to_string(Animator::StringToHash("Nope"))) != std::string::npos;
  EXPECT_LE(nopeLines, 1) << "a missing parameter is reported once";

  auto broken = AnimatorController::Parse(R"({"layers":[{"name":"L","defaultState":"X",
      "states":[{"name":"A","clip":{"length":0}}],
      "transitions":[{"from":"A","to":"Z"},{"from":"A","to":"A"}]}]})");
  ASSERT_TRUE(broken);
  // Mistakes inside readable JSON are repaired: the unknown default state "X" becomes the first
  // state, the length 0 becomes 1, and transitions to an unknown state or from A to itself are
  // dropped. Only text that does not parse gives null.
  EXPECT_EQ(broken->layers[0].defaultState, 0);
  EXPECT_FLOAT_EQ(broken->clips[0].length, 1.0f);
  EXPECT_TRUE(broken->layers[0].states[0].transitions.empty());
  EXPECT_FALSE(AnimatorController::Parse("{not json"));
}

TEST_F(AnimatorTest, UnscaledModeRunsWhileTimeIsStopped) {
  Time::SetTimeScale(0.0f);
  anim_->Update(0.0f);
  world().Tick(0.25f);
  // The state was entered, but with a time scale of 0 the tick brings no scaled time to play it.
  EXPECT_FLOAT_EQ(Current().normalizedTime, 0.0f);
  anim_->updateMode = AnimatorUpdateMode::UnscaledTime;
  world().Tick(0.25f);
  EXPECT_FLOAT_EQ(Current().normalizedTime, 0.25f);
}

TEST_F(AnimatorTest, AuthoredControllerAddressGoesThroughTheResolver) {
  std::vector<std::string> asked;
  // The resolver is shared by all controllers and holds references to this test's locals, so it
  // must be cleared before the test ends.
  AnimatorController::SetResolver([&](std::string_view address) -> std::shared_ptr<const AnimatorController> {
    asked.emplace_back(address);
    return address == "anim/Test" ? controller_ : nullptr;
  });
  GameObject* other = world().CreateGameObject("Other");
  auto* a = other->AddComponent<Animator>();
  a->controller = "anim/Test";  // set after Awake, as a template would
  world().Tick(0.25f);
  // The second tick checks that an address already answered is not asked for again.
  world().Tick(0.25f);
  EXPECT_EQ(a->runtimeAnimatorController(), controller_);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
  auto* missing = other->AddComponent<Animator>();
  missing->controller = "anim/Missing";
  world().Tick(0.25f);
  world().Tick(0.25f);
  // A failed lookup leaves the animator without a controller, and it too is not repeated on the
  // second tick.
  EXPECT_EQ(missing->runtimeAnimatorController(), nullptr);
  EXPECT_EQ(asked, (std::vector<std::string>{"anim/Test", "anim/Missing"})) << "each address is asked once";
  AnimatorController::SetResolver(nullptr);
}

std::filesystem::path ContentDir() {
  // The environment variable wins, so the tests can run against content outside the source tree.
  if (const char* env = std::getenv("KORVANE_CONTENT_DIR")) return env;
  return std::filesystem::path(KORVANE_SOURCE_DIR) / "content";
}

TEST_F(AnimatorTest, SampleControllerLoadsCleanAndMapsBones) {
  LogCapture log;
  auto sample = AnimatorController::LoadFile(ContentDir() / "anim" / "SampleFighter.controller.json");
  ASSERT_TRUE(sample);
  // The capture was opened before loading, so anything the parser complains about in the sample
  // counts here.
  EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0);
  anim_->SetRuntimeAnimatorController(sample);
  EXPECT_EQ(anim_->layerCount(), 2);
  EXPECT_EQ(anim_->parameterCount(), 8);

  // A rig with a head but no hands.
  Transform* t = world().CreateGameObject("Armature", go_->transform())->transform();
  // Each bone becomes the parent of the next, so the loop leaves t on "Head", which the bone
  // lookup below must return.
  for (const char* n : {"Hips", "Spine", "Chest", "Neck", "Head"})
    t = world().CreateGameObject(n, t)->transform();
  EXPECT_TRUE(anim_->isHuman());
  EXPECT_EQ(anim_->GetBoneTransform(HumanBodyBones::Head), t);
  EXPECT_EQ(anim_->GetBoneTransform(HumanBodyBones::LeftHand), nullptr);  // mapped, not there
  EXPECT_EQ(anim_->GetBoneTransform(HumanBodyBones::Jaw), nullptr);       // not mapped

  // Run moves 4 m per 0.8 s loop and steps twice per loop.
  anim_->applyRootMotion = true;
  anim_->SetFloat("MovementSpeed", 1.0f);
  anim_->Update(0.0f);  // starts the 0.1 s fade to Run
  // Two steps of 0.05 complete the 0.1 s fade, after which Run is the current state.
  anim_->Update(0.05f);
  anim_->Update(0.05f);
  ASSERT_TRUE(Current().IsName("Run"));
  fired_.clear();
  // Taken after the fade, so the distance covers plain running only: 80 steps of 0.02 are 1.6 s,
  // two loops of 4 m each.
  float z = go_->transform()->position().z;
  for (int i = 0; i < 80; ++i) anim_->Update(0.02f);  // two loops
  EXPECT_NEAR(go_->transform()->position().z - z, 8.0f, 1e-3f);
  // Two steps per loop over two loops; the events from the fade were cleared above.
  EXPECT_EQ(fired_.size(), 4u);
}

}  // namespace
