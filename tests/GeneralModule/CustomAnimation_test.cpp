/*
 * Checks an animation component that turns progress from 0 to 1 into callbacks and into position,
 * rotation and scale read from curves. Some tests call Evaluate to set a pose at once, while
 * others call Play and move the world's clock to follow delays, loops and completion. The fixture
 * creates the animated object and steps time in small fixed steps. A pass ends on a step, not at
 * an exact moment, so the timed checks look a little before or after the expected point.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GeneralModule/CustomAnimation/CustomAnimation.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/TestWorld.h"

using Engine::AnimationCurve;
using Engine::Vector3;
using RavikCommon::CustomAnimation;

namespace {

constexpr float kDt = 0.05f;

class CustomAnimationTest : public Korvane::Testing::WorldTest {
 protected:
  // The position is set before the component is added, so it is already in place whenever the
  // component reads its origin.
  CustomAnimation* Make(Vector3 position = Vector3::zero()) {
    auto* go = world().CreateGameObject("animated");
    go->transform()->SetLocalPosition(position);
    return go->AddComponent<CustomAnimation>();
  }
  void Run(float seconds) { world().Advance(seconds, kDt); }
};

TEST_F(CustomAnimationTest, DefaultsRunOneSecondAndOnlyCallBack) {
  CustomAnimation* a = Make({1, 2, 3});
  std::vector<float> progress;
  std::vector<std::string> calls;
  a->onUpdate = [&](float p) { progress.push_back(p); };
  a->onFinsih = [&] { calls.push_back("onFinsih"); };
  a->Play([&] { calls.push_back("OnComplete"); }, 0);
  Run(0.9f);
  EXPECT_TRUE(calls.empty());
  // Takes the total to 1.1 s, one step clear of the end of the pass at 1 s.
  Run(0.2f);
  EXPECT_EQ(calls, (std::vector<std::string>{"OnComplete", "onFinsih"}));
  ASSERT_FALSE(progress.empty());
  EXPECT_FLOAT_EQ(progress.back(), 1.0f);
  // Translation, rotation and scale are off by default, so playing leaves the transform as it was.
  EXPECT_EQ(a->transform()->localPosition(), Vector3(1, 2, 3));
  EXPECT_EQ(a->transform()->localScale(), Vector3::one());
  Run(2.0f);
  EXPECT_EQ(calls.size(), 2u);  // no loop: once
}

TEST_F(CustomAnimationTest, StartOffsetWrapsAboveOne) {
  CustomAnimation* a = Make();
  a->startOffset = 0.5f;
  std::vector<float> progress;
  a->onUpdate = [&](float p) { progress.push_back(p); };
  a->Play({}, 0);
  world().Advance(1.0f, 0.25f);
  // Tween values 0.25, 0.5, 0.75, 1 give 0.75, 1 (not above 1: kept), 0.25 (1.25 wraps), 0.5.
  ASSERT_GE(progress.size(), 4u);
  // Only the last four values are compared, so an extra update at the start of the play does no
  // harm.
  const std::vector<float> tail(progress.end() - 4, progress.end());
  EXPECT_NEAR(tail[0], 0.75f, 1e-4);
  EXPECT_NEAR(tail[1], 1.0f, 1e-4);
  EXPECT_NEAR(tail[2], 0.25f, 1e-4);
  EXPECT_NEAR(tail[3], 0.5f, 1e-4);
}

TEST_F(CustomAnimationTest, LoopPausesForTheLoopDelay) {
  CustomAnimation* a = Make();
  a->loop = true;
  a->loopDelay = 2.0f;
  int passes = 0;
  int updates = 0;
  a->onFinsih = [&] { ++passes; };
  a->onUpdate = [&](float) { ++updates; };
  a->Play({}, 0);
  // The timeline is a pass from 0 to 1 s, a pause to 3 s and a second pass to 4 s. The three runs
  // stop at 1.05, 2.85 and 4.05 s.
  Run(1.05f);
  EXPECT_EQ(passes, 1);
  const int afterFirst = updates;
  Run(1.8f);  // inside the pause
  EXPECT_EQ(updates, afterFirst);
  EXPECT_EQ(passes, 1);
  Run(1.2f);  // second pass ends at 4 s
  EXPECT_EQ(passes, 2);
  a->Stop();
  Run(5.0f);
  EXPECT_EQ(passes, 2);  // stopped: no further completions
}

TEST_F(CustomAnimationTest, PingPongPlaysForwardThenBack) {
  CustomAnimation* a = Make();
  a->loop = true;
  a->pingpong = true;
  std::vector<float> progress;
  int passes = 0;
  a->onUpdate = [&](float p) { progress.push_back(p); };
  a->onFinsih = [&] { ++passes; };
  a->Play({}, 0);
  Run(1.0f);
  ASSERT_FALSE(progress.empty());
  EXPECT_NEAR(progress.back(), 1.0f, 1e-3);
  EXPECT_EQ(passes, 0);
  // At 1.95 s the way back is nearly done, so progress is about 0.05. The cycle closes at 2 s,
  // inside the next run.
  Run(0.95f);
  EXPECT_LT(progress.back(), 0.1f);
  Run(0.1f);
  EXPECT_EQ(passes, 1);  // one forward-and-back cycle is one pass
}

TEST_F(CustomAnimationTest, EvaluateAppliesPositionRotationAndScaleCurves) {
  CustomAnimation* a = Make({5, 0, 0});
  a->translation = true;
  a->translation_curveX = AnimationCurve::Linear(0, 0, 1, 2);
  a->Evaluate(1.0f);
  // Curves that were not set add nothing, so y and z stay at 0.
  EXPECT_EQ(a->transform()->localPosition(), Vector3(7, 0, 0));  // added to the origin
  a->Evaluate(1.7f);
  // Still 7 and not 9: the offset is added to the stored origin, not to where the last call left
  // the object.
  EXPECT_EQ(a->transform()->localPosition(), Vector3(7, 0, 0));  // clamped to 1
  a->addOnCurrent_Position_Rotation = false;
  a->Evaluate(0.5f);
  EXPECT_EQ(a->transform()->localPosition(), Vector3(1, 0, 0));  // the curve value itself

  // Switched off so that the rotation and scale checks below stand on their own.
  a->translation = false;
  a->rotation = true;
  a->rotation_curveY = AnimationCurve::Linear(0, 0, 1, 90);
  a->Evaluate(0.5f);
  // Halfway along the curve from 0 to 90.
  EXPECT_NEAR(a->transform()->localEulerAngles().y, 45, 1e-3);

  a->scale = true;
  a->scale_curveX = AnimationCurve::Linear(0, 1, 1, 3);
  a->Evaluate(0.5f);
  // The curve runs from 1 to 3 and gives 2 at the middle; the axes without a curve of their own
  // stay at 1.
  EXPECT_EQ(a->transform()->localScale(), Vector3(2, 1, 1));
}

TEST_F(CustomAnimationTest, LocalTranslationFollowsTheObjectsAxes) {
  auto* go = world().CreateGameObject("turned");
  go->transform()->SetLocalEulerAngles({0, 90, 0});  // right axis is world -Z
  auto* a = go->AddComponent<CustomAnimation>();
  a->translation = true;
  a->isLocal_Translation = true;
  a->translation_curveX = AnimationCurve::Linear(0, 0, 1, 3);
  a->Evaluate(1.0f);
  Vector3 p = go->transform()->localPosition();
  EXPECT_NEAR(p.x, 0, 1e-4);
  // An offset of 3 along the object's own right axis ends up as -3 on z.
  EXPECT_NEAR(p.z, -3, 1e-4);
}

TEST_F(CustomAnimationTest, RotationAddsToTheLocalOriginUnderATurnedParent) {
  auto* parent = world().CreateGameObject("parent");
  parent->transform()->SetLocalEulerAngles({0, 90, 0});
  auto* child = world().CreateGameObject("child", parent->transform());
  child->transform()->SetLocalEulerAngles({0, 10, 0});
  auto* a = child->AddComponent<CustomAnimation>();
  a->rotation = true;
  a->rotation_curveY = AnimationCurve::Linear(0, 0, 1, 20);
  a->Evaluate(0.0f);
  // The child's world yaw is 90 + 10 = 100. Taking that as the origin would make the object jump
  // here, and the end value would be 120 instead of 30.
  EXPECT_NEAR(child->transform()->localEulerAngles().y, 10, 1e-3);  // no jump at progress 0
  a->Evaluate(1.0f);
  EXPECT_NEAR(child->transform()->localEulerAngles().y, 30, 1e-3);
}

TEST_F(CustomAnimationTest, AnchoredPositionOnScreenRectangles) {
  auto* go = world().CreateGameObject("ui", nullptr, std::make_unique<Engine::RectTransform>());
  // The cast holds because the object was created with a RectTransform as its transform.
  auto* rect = static_cast<Engine::RectTransform*>(go->transform());
  auto* a = go->AddComponent<CustomAnimation>();
  a->useAnchorPosition = true;
  a->addOnCurrent_Position_Rotation = false;
  a->translation = true;
  a->translation_curveY = AnimationCurve::Linear(0, 0, 1, 40);
  a->Evaluate(0.5f);
  EXPECT_NEAR(rect->anchoredPosition3D().y, 20, 1e-3);
}

// Collects the values that arrive through a callback found by name.
class ProgressListener : public Engine::Component {
 public:
  using Extends = Engine::Extends<ProgressListener, Engine::Component>;
  std::vector<float> values;
};

TEST_F(CustomAnimationTest, CallbackByNameReachesComponentsThatAnswer) {
  // The class registry outlives a single test, so the flag keeps a repeated run from registering
  // the class and its method twice.
  static bool registered = false;
  if (!registered) {
    Engine::ClassRegistry::Register<ProgressListener>("Tests.ProgressListener");
    Engine::ClassRegistry::RegisterMethod<ProgressListener>(
        "OnProgress", [](ProgressListener& l, std::span<const Engine::MessageArg> args) {
          // std::get throws if the argument holds another type, so the message must carry a float.
          if (!args.empty()) l.values.push_back(std::get<float>(args[0]));
        });
    registered = true;
  }
  CustomAnimation* a = Make();
  auto* listener = static_cast<ProgressListener*>(a->gameObject()->AddComponent("Tests.ProgressListener"));
  ASSERT_NE(listener, nullptr);
  a->callbackFunctionName = "OnProgress";
  a->Evaluate(0.25f);
  a->callbackFunctionName = "NobodyAnswers";
  a->Evaluate(0.5f);
  // The second name has no handler: the call passes quietly and 0.5 is not delivered.
  EXPECT_EQ(listener->values, (std::vector<float>{0.25f}));
}

TEST_F(CustomAnimationTest, AutoPlayAfterItsStartDelay) {
  auto* go = world().CreateGameObject("auto");
  // The object sleeps while its fields are filled in, so that waking it starts the automatic play
  // with the final settings.
  go->SetActive(false);
  auto* a = go->AddComponent<CustomAnimation>();
  a->autoPlay = true;
  a->autoStartDelay = 0.5f;
  a->scale = true;
  a->scale_curveX = AnimationCurve::Linear(0, 2, 1, 4);
  int passes = 0;
  a->onFinsih = [&] { ++passes; };
  go->SetActive(true);
  Run(0.4f);
  EXPECT_EQ(go->transform()->localScale(), Vector3::one());  // not started yet
  // Now at 0.6 s, 0.1 s into the pass, so the curve from 2 to 4 gives about 2.2. The run after it
  // reaches 1.6 s, past the end at 1.5 s.
  Run(0.2f);
  EXPECT_GE(go->transform()->localScale().x, 2.0f);
  Run(1.0f);
  EXPECT_EQ(passes, 1);
}

TEST_F(CustomAnimationTest, SynchronizedLoopsShareThePhaseOfTheClock) {
  CustomAnimation* first = Make();
  CustomAnimation* second = Make();
  float p1 = -1, p2 = -1;
  for (CustomAnimation* a : {first, second}) {
    a->loop = true;
    a->synchronize = true;
  }
  first->onUpdate = [&](float p) { p1 = p; };
  second->onUpdate = [&](float p) { p2 = p; };
  Run(0.3f);
  first->Play({}, 0);
  Run(0.4f);
  second->Play({}, 0);
  Run(0.2f);
  // The reading is taken at 0.9 s on the clock. Without synchronizing, the loops started at 0.3
  // and 0.7 s would stand at 0.6 and 0.2. The tolerance is a little over one step of 0.05.
  EXPECT_NEAR(p1, p2, 0.06f);
  EXPECT_NEAR(p1, 0.9f, 0.06f);
}

TEST_F(CustomAnimationTest, DestructionKillsTheSequence) {
  CustomAnimation* a = Make();
  int calls = 0;
  a->onFinsih = [&] { ++calls; };
  a->onUpdate = [&](float) { ++calls; };
  a->Play({}, 0.5f);
  // Destroyed during the start delay, so neither callback may run although both were set.
  world().Destroy(a->gameObject());
  Run(2.0f);
  EXPECT_EQ(calls, 0);

  CustomAnimation* b = Make();
  b->onFinsih = [&] { ++calls; };
  // Clears the callback set just before, so the full pass that follows reports nothing.
  b->CleanAction();
  b->Play({}, 0);
  Run(1.5f);
  EXPECT_EQ(calls, 0);
}

TEST_F(CustomAnimationTest, RunAfterSwallowsExceptions) {
  CustomAnimation* a = Make();
  bool ran = false;
  // The exception is caught around this one action, so the action due 0.1 s later still runs.
  a->RunAfter(0.2f, [] { throw std::runtime_error("boom"); });
  a->RunAfter(0.3f, [&] { ran = true; });
  Run(0.5f);
  EXPECT_TRUE(ran);
}

}  // namespace
