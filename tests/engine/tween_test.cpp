/*
 * Drives tweens and sequences through simulated frames and checks the values they write, the
 * callbacks they fire and the state their handles report. A tween is bound to a local variable or
 * a transform through a getter and a setter, the world is advanced with Frames(count, seconds),
 * and the result is compared with a point on the ease worked out by hand. Tweens play on their own
 * once made, so several can be set up side by side and moved by the same frames. The closures hold
 * references to locals, so those locals have to outlive every frame that may still write to them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/tween/Tween.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Korvane::Testing::WorldTest;

namespace {

// Frames of a quarter and an eighth of a second add up exactly.
constexpr float kQuarter = 0.25f;
constexpr float kEighth = 0.125f;

// Gives a tween a component to be bound to, so that the component can be destroyed while the tween
// is still running.
class Holder : public Component {
 public:
  float value = 0.0f;
};

// Runs a closure from inside the Update phase, which lets a test see what tweens have written by
// that moment instead of after the whole frame.
class Probe : public Component {
 public:
  std::function<void()> onUpdate;
  void Update() override {
    // The hook is assigned only after AddComponent has returned, and calling an empty
    // std::function throws, so an unset hook is skipped.
    if (onUpdate) onUpdate();
  }
};

// Makes a linear tween, so an expected value is start + (to - start) * elapsed / duration: from 0
// to 10 over 1 second, a quarter second gives 2.5. The closures keep a reference to x, which must
// stay alive as long as the tween can run.
Tweener FloatTween(float& x, float to, float duration) {
  Tweener t = Tween::To([&x] { return x; }, [&x](float v) { x = v; }, to, duration);
  t.SetEase(Ease::Linear);
  return t;
}

class TweenTest : public WorldTest {};

}  // namespace

TEST_F(TweenTest, ReachesItsEndValueOverItsDurationAlongItsEase) {
  float x = 0.0f;
  int updates = 0, completes = 0;
  Tweener t = Tween::To([&] { return x; }, [&](float v) { x = v; }, 10.0f, 1.0f)
                  .SetEase(Ease::EaseInQuad)
                  .OnUpdate([&] { ++updates; })
                  .OnComplete([&] { ++completes; });
  // A new tween is active at once but not started; starting waits for the frames, which leaves
  // time to chain further settings.
  EXPECT_TRUE(t.IsActive());
  EXPECT_FALSE(t.IsStarted());
  EXPECT_FLOAT_EQ(t.Duration(), 1.0f);

  Frames(2, kQuarter);
  EXPECT_FLOAT_EQ(x, 2.5f);  // 10 * 0.5^2
  EXPECT_FLOAT_EQ(t.Elapsed(), 0.5f);
  EXPECT_FLOAT_EQ(t.ElapsedPercentage(), 0.5f);
  Frames(2, kQuarter);
  EXPECT_FLOAT_EQ(x, 10.0f);
  // One update per frame, the completing frame included: four quarters make the full second.
  EXPECT_EQ(updates, 4);
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(t.IsActive());  // killed once complete
  // Frames after the end must neither complete the tween a second time nor leave it in the active
  // list.
  Frames(2, kQuarter);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, TweensEveryValueKind) {
  int i = 0;
  Vector3 v{0, 0, 0};
  Color c = Color::black();
  Quaternion q = Quaternion::identity();
  // Starts as opaque red, so that a fade which touched more than alpha would show in the red
  // channel.
  Color fade{1, 0, 0, 1};
  float byDefault = 0.0f;
  float byCurve = 0.0f;
  Tween::To([&] { return i; }, [&](int n) { i = n; }, 10, 1.0f).SetEase(Ease::Linear);
  Tween::To([&] { return v; }, [&](Vector3 n) { v = n; }, Vector3{2, 4, 6}, 1.0f).SetEase(Ease::Linear);
  Tween::To([&] { return c; }, [&](Color n) { c = n; }, Color::white(), 1.0f).SetEase(Ease::Linear);
  Tween::To([&] { return q; }, [&](Quaternion n) { q = n; }, Quaternion::Euler(0, 90, 0), 1.0f)
      .SetEase(Ease::Linear);
  Tween::ToAlpha([&] { return fade; }, [&](Color n) { fade = n; }, 0.0f, 1.0f).SetEase(Ease::Linear);
  Tween::To([&] { return byDefault; }, [&](float n) { byDefault = n; }, 10.0f, 1.0f);
  Tween::To([&] { return byCurve; }, [&](float n) { byCurve = n; }, 10.0f, 1.0f)
      .SetEase(AnimationCurve::EaseInOut(0, 0, 1, 1));

  Frames(1, kQuarter);
  EXPECT_EQ(i, 3);  // 2.5 rounds away from zero
  // The curve eases in and out as 3t^2 - 2t^3; at 0.25 that is 0.1875 - 0.03125 = 0.15625, times
  // 10.
  EXPECT_FLOAT_EQ(byCurve, 1.5625f);
  Frames(1, kQuarter);
  // Gives 5 because each frame interpolates from the original start value. Adding 2.5 to the
  // already rounded 3 would end at 6.
  EXPECT_EQ(i, 5);
  EXPECT_EQ(v, (Vector3{1, 2, 3}));
  EXPECT_FLOAT_EQ(c.r, 0.5f);
  EXPECT_FLOAT_EQ(c.a, 1.0f);
  // Half of a 90 degree turn; the angle comes out of quaternion arithmetic, hence the tolerance.
  EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), q), 45.0f, 1e-3f);
  EXPECT_FLOAT_EQ(fade.a, 0.5f);
  EXPECT_FLOAT_EQ(fade.r, 1.0f);
  EXPECT_FLOAT_EQ(byDefault, 7.5f);  // the default ease is out-quadratic
}

TEST_F(TweenTest, DefaultEaseIsASettingResetWithTheSingletons) {
  // Set before the tween is made. Half way, a linear ease gives 5 where the out-quadratic one
  // would give 7.5, so the value tells which ease was picked up.
  Tween::SetDefaultEase(Ease::Linear);
  float x = 0.0f;
  Tween::To([&] { return x; }, [&](float n) { x = n; }, 10.0f, 1.0f);
  Frames(2, kQuarter);
  EXPECT_FLOAT_EQ(x, 5.0f);
  // Puts the shared setting back to the out-quadratic ease along with the other singletons.
  Singletons::ResetAll();
  EXPECT_EQ(Tween::DefaultEase(), Ease::EaseOutQuad);
}

TEST_F(TweenTest, DelayRunsFirstAndTheStartValueIsTakenWhenItEnds) {
  float x = 0.0f;
  bool started = false;
  Tweener t = FloatTween(x, 10.0f, 1.0f).SetDelay(0.5f).OnStart([&] { started = true; });
  Frames(1, kQuarter);
  EXPECT_FALSE(t.IsStarted());
  x = 4.0f;  // changed while the delay runs
  // This frame uses up the last of the half second delay. The tween starts in it and reads 4 as
  // its start value, but no time is left over to move x.
  Frames(1, kQuarter);
  EXPECT_TRUE(started);
  EXPECT_FLOAT_EQ(x, 4.0f);
  Frames(2, kQuarter);
  EXPECT_FLOAT_EQ(x, 7.0f);  // half way from 4 to 10
  // Elapsed leaves the delay out: a full second has passed since the tween was made, half of it
  // waiting.
  EXPECT_FLOAT_EQ(t.Elapsed(), 0.5f);
}

TEST_F(TweenTest, LoopsRestartYoyoAndIncrement) {
  struct Case {
    LoopType type;
    float at1_25, at2_25, atEnd;
  };
  // At 1.25 the second pass is a quarter done: Restart is at 2.5 again, Yoyo has come back from 10
  // to 7.5, and Incremental has added 2.5 to the 10 of the first pass. At 2.25 the yoyo runs
  // forward again, and since three is odd it ends at 10 and not at 0.
  const Case cases[] = {
      {LoopType::Restart, 2.5f, 2.5f, 10.0f},
      {LoopType::Yoyo, 7.5f, 2.5f, 10.0f},
      {LoopType::Incremental, 12.5f, 22.5f, 30.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    float x = 0.0f;
    int steps = 0;
    Tweener t = FloatTween(x, 10.0f, 1.0f).SetLoops(3, c.type).OnStepComplete([&] { ++steps; });
    // The duration covers all the loops, not a single pass.
    EXPECT_FLOAT_EQ(t.Duration(), 3.0f);
    Frames(5, kQuarter);
    EXPECT_FLOAT_EQ(x, c.at1_25);
    EXPECT_EQ(t.CompletedLoops(), 1);
    Frames(4, kQuarter);
    EXPECT_FLOAT_EQ(x, c.at2_25);
    Frames(3, kQuarter);
    EXPECT_FLOAT_EQ(x, c.atEnd);
    // The step callback fires at the end of each pass, the last one included, so three loops give
    // three steps.
    EXPECT_EQ(steps, 3);
    EXPECT_FALSE(t.IsActive());
  }

  // Back passes of a yoyo run the ease backwards; endless loops never complete.
  float eased = 0.0f, endless = 0.0f;
  Tween::To([&] { return eased; }, [&](float v) { eased = v; }, 10.0f, 1.0f)
      .SetEase(Ease::EaseInQuad)
      .SetLoops(2, LoopType::Yoyo);
  // A loop count of -1 means endless.
  Tweener forever = FloatTween(endless, 10.0f, 1.0f).SetLoops(-1);
  Frames(5, kQuarter);
  EXPECT_FLOAT_EQ(eased, 5.625f);  // 10 * 0.75^2
  // Together with the five frames before, 42 quarters make 10.5 seconds: ten finished passes and
  // half of the next.
  Frames(37, kQuarter);
  EXPECT_FLOAT_EQ(endless, 5.0f);
  EXPECT_TRUE(forever.IsActive());
  EXPECT_EQ(forever.CompletedLoops(), 10);
  EXPECT_TRUE(std::isinf(forever.Duration()));
}

TEST_F(TweenTest, UnscaledTweensRunWhileTheTimeScaleIsZero) {
  Time::SetTimeScale(0.0f);
  float scaled = 0.0f, unscaled = 0.0f;
  bool realCall = false, gameCall = false;
  FloatTween(scaled, 10.0f, 1.0f);
  FloatTween(unscaled, 10.0f, 1.0f).SetUpdate(true);
  // A delayed call ignores the time scale unless its last argument is false, as in the call below.
  Tween::DelayedCall(0.5f, [&] { realCall = true; });
  Tween::DelayedCall(0.5f, [&] { gameCall = true; }, false);
  Frames(2, kQuarter);
  EXPECT_FLOAT_EQ(unscaled, 5.0f);
  EXPECT_FLOAT_EQ(scaled, 0.0f);
  EXPECT_TRUE(realCall);
  EXPECT_FALSE(gameCall);
  // The scaled tween has not moved while time stood still, so from here it needs the same two
  // frames to reach its half way point.
  Time::SetTimeScale(1.0f);
  Frames(2, kQuarter);
  EXPECT_FLOAT_EQ(scaled, 5.0f);
  EXPECT_TRUE(gameCall);
}

TEST_F(TweenTest, UpdatePhasesRunBeforeUpdateAfterLateUpdateAndInFixedSteps) {
  float normal = 0.0f, late = 0.0f, fixed = 0.0f;
  float normalSeen = -1.0f, lateSeen = -1.0f;
  FloatTween(normal, 1.0f, 1.0f);
  FloatTween(late, 1.0f, 1.0f).SetUpdate(UpdateType::Late);
  FloatTween(fixed, 1.0f, 1.0f).SetUpdate(UpdateType::Fixed);
  auto* probe = world().CreateGameObject("Probe")->AddComponent<Probe>();
  // Update sits between the two phases: the normal tween has already written 0.25 for this frame,
  // while the late one still shows its old 0 and moves only afterwards.
  probe->onUpdate = [&] {
    normalSeen = normal;
    lateSeen = late;
  };
  Frames(1, kQuarter);
  EXPECT_FLOAT_EQ(normalSeen, 0.25f);
  EXPECT_FLOAT_EQ(lateSeen, 0.0f);
  EXPECT_FLOAT_EQ(late, 0.25f);
  // 0.25 / 0.02 is 12.5, so twelve whole steps fit into the frame and the half step waits. The
  // tolerance covers the rounding of adding up 0.02.
  EXPECT_NEAR(fixed, 0.24f, 1e-5f);  // twelve fixed steps of 0.02
}

TEST_F(TweenTest, KillsByTargetAndById) {
  GameObject* a = world().CreateGameObject("A");
  GameObject* b = world().CreateGameObject("B");
  float byInt = 0.0f, byText = 0.0f;
  // The transform shortcuts take the transform as their target by themselves, which is what lets
  // Kill find them without a SetTarget call.
  Tweener moveA = Tween::LocalMove(a->transform(), {1, 0, 0}, 1.0f).SetEase(Ease::Linear);
  Tweener scaleA = Tween::Scale(a->transform(), 2.0f, 1.0f);
  Tweener moveB = Tween::LocalMove(b->transform(), {0, 1, 0}, 1.0f);
  Tweener idInt = FloatTween(byInt, 1.0f, 1.0f).SetId(7);
  Tweener idText = FloatTween(byText, 1.0f, 1.0f).SetId("hp");
  Frames(1, kQuarter);

  EXPECT_TRUE(Tween::IsTweening(a->transform()));
  // The result counts the tweens that were killed: the move and the scale of A, but not the move
  // of B.
  EXPECT_EQ(Tween::Kill(a->transform()), 2);
  EXPECT_FALSE(moveA.IsActive());
  EXPECT_FALSE(scaleA.IsActive());
  EXPECT_FALSE(Tween::IsTweening(a->transform()));
  EXPECT_EQ(Tween::KillById(7), 1);
  EXPECT_EQ(Tween::KillById("hp"), 1);
  // A killed tween no longer answers to its id, so a second kill finds nothing.
  EXPECT_EQ(Tween::KillById(7), 0);
  EXPECT_FALSE(idInt.IsActive());
  EXPECT_FALSE(idText.IsActive());

  Frames(3, kQuarter);
  EXPECT_FLOAT_EQ(a->transform()->localPosition().x, 0.25f);  // left where it was
  EXPECT_FLOAT_EQ(byInt, 0.25f);
  // B was left alone and has had its four quarters, so it ends exactly on its goal.
  EXPECT_EQ(b->transform()->localPosition(), (Vector3{0, 1, 0}));
  EXPECT_FALSE(moveB.IsActive());
}

TEST_F(TweenTest, CompletingJumpsToTheEndAndFiresTheCallbacks) {
  struct Counts {
    int steps = 0, completes = 0, kills = 0;
  };
  // Takes the handle by value, since a copy still refers to the same tween. The counts are
  // captured by reference and have to outlive it.
  auto watch = [](Tweener t, Counts& c) {
    t.OnStepComplete([&c] { ++c.steps; }).OnComplete([&c] { ++c.completes; }).OnKill([&c] { ++c.kills; });
  };
  float byId = 0.0f, completeKill = 0.0f, plainKill = 0.0f, endless = 0.0f;
  Counts idCounts, completeKillCounts, plainKillCounts, endlessCounts;
  Tweener tId = FloatTween(byId, 10.0f, 1.0f).SetId(3);
  Tweener tCompleteKill = FloatTween(completeKill, 10.0f, 1.0f);
  Tweener tPlainKill = FloatTween(plainKill, 10.0f, 1.0f);
  Tweener tEndless = FloatTween(endless, 10.0f, 1.0f).SetLoops(-1);
  watch(tId, idCounts);
  watch(tCompleteKill, completeKillCounts);
  watch(tPlainKill, plainKillCounts);
  watch(tEndless, endlessCounts);
  Frames(1, kQuarter);

  // Completing jumps to the end value and fires step, complete and, as the tween is killed
  // automatically on completion, kill: one of each.
  EXPECT_EQ(Tween::CompleteById(3), 1);
  EXPECT_FLOAT_EQ(byId, 10.0f);
  EXPECT_EQ(idCounts.steps, 1);
  EXPECT_EQ(idCounts.completes, 1);
  EXPECT_EQ(idCounts.kills, 1);
  EXPECT_FALSE(tId.IsActive());

  // Kill(true) completes first and kills afterwards, so both callbacks fire.
  tCompleteKill.Kill(true);
  EXPECT_FLOAT_EQ(completeKill, 10.0f);
  EXPECT_EQ(completeKillCounts.completes, 1);
  EXPECT_EQ(completeKillCounts.kills, 1);

  // A plain kill leaves the value at the 2.5 of the first frame and reports only the kill.
  tPlainKill.Kill();
  Frames(1, kQuarter);
  EXPECT_FLOAT_EQ(plainKill, 2.5f);
  EXPECT_EQ(plainKillCounts.completes, 0);
  EXPECT_EQ(plainKillCounts.kills, 1);

  tEndless.Complete();  // endless loops do not complete
  EXPECT_TRUE(tEndless.IsActive());
  // With no end to jump to, Kill(true) skips the completion here and still kills.
  tEndless.Kill(true);
  EXPECT_FALSE(tEndless.IsActive());
  EXPECT_EQ(endlessCounts.completes, 0);
  EXPECT_EQ(endlessCounts.kills, 1);

  // A completion step that kills its own tween and starts the next one on the same value.
  float chained = 0.0f;
  // Declared ahead of the lambda, which captures them by reference and reads first only when it
  // runs, after the assignment has happened.
  Tweener first, next;
  first = FloatTween(chained, 1.0f, 0.5f).OnComplete([&] {
    // Asks for a completion from within the completion callback; it must not run the callback a
    // second time, or it would recurse.
    first.Kill(true);
    next = FloatTween(chained, 3.0f, 0.5f);
  });
  Frames(2, kQuarter);
  // The follow-up does not move in the frame that made it, so the value rests on 1 before going on
  // to 3.
  EXPECT_FLOAT_EQ(chained, 1.0f);
  EXPECT_FALSE(first.IsActive());
  EXPECT_TRUE(next.IsActive());
  Frames(2, kQuarter);
  EXPECT_FLOAT_EQ(chained, 3.0f);
}

TEST_F(TweenTest, PausePlayGotoRestartAndFromAndRelative) {
  float x = 0.0f;
  // Without automatic killing, the tween survives its completion and can still be queried and
  // restarted through the same handle.
  Tweener t = FloatTween(x, 10.0f, 1.0f).SetAutoKill(false).SetId(9);
  Frames(1, kQuarter);
  EXPECT_FLOAT_EQ(x, 2.5f);
  EXPECT_EQ(Tween::PauseById(9), 1);
  EXPECT_FALSE(t.IsPlaying());
  // Time that passes during a pause is not caught up later: the next playing frame goes from 2.5
  // to 5, not further.
  Frames(2, kQuarter);
  EXPECT_FLOAT_EQ(x, 2.5f);
  EXPECT_EQ(Tween::PlayById(9), 1);
  Frames(1, kQuarter);
  EXPECT_FLOAT_EQ(x, 5.0f);
  t.Goto(0.9f);
  EXPECT_FLOAT_EQ(x, 9.0f);
  Frames(1, kQuarter);
  EXPECT_FLOAT_EQ(x, 9.0f);  // Goto without andPlay pauses
  // Restart goes back to the start value at once and also ends the pause that Goto had left.
  t.Restart();
  EXPECT_FLOAT_EQ(x, 0.0f);
  Frames(1, kQuarter);
  EXPECT_FLOAT_EQ(x, 2.5f);
  t.Complete();
  EXPECT_FLOAT_EQ(x, 10.0f);
  EXPECT_TRUE(t.IsActive());  // no auto-kill
  EXPECT_TRUE(t.IsComplete());

  float from = 3.0f, relative = 3.0f, relativeFrom = 3.0f;
  // From swaps the ends: the given 10 becomes the start and the current 3 the goal, so half way is
  // 6.5.
  FloatTween(from, 10.0f, 1.0f).From();
  // A relative goal is added to the start value, so this one runs from 3 to 5.
  FloatTween(relative, 2.0f, 1.0f).SetRelative();
  // Both together: the start is 3 + 2 = 5 and the tween runs back to 3.
  FloatTween(relativeFrom, 2.0f, 1.0f).From(true);
  EXPECT_FLOAT_EQ(from, 10.0f);  // jumps to its new start at once
  EXPECT_FLOAT_EQ(relativeFrom, 5.0f);
  Frames(2, kQuarter);
  EXPECT_FLOAT_EQ(from, 6.5f);
  Frames(2, kQuarter);
  EXPECT_FLOAT_EQ(from, 3.0f);
  EXPECT_FLOAT_EQ(relative, 5.0f);
  EXPECT_FLOAT_EQ(relativeFrom, 3.0f);
}

TEST_F(TweenTest, ADestroyedTargetKillsItsTweensWithoutCallbacks) {
  GameObject* go = world().CreateGameObject("Target");
  auto* holder = go->AddComponent<Holder>();
  int updates = 0;
  bool completed = false, killed = false;
  Tweener move = Tween::LocalMove(go->transform(), {5, 0, 0}, 1.0f)
                     .OnUpdate([&] { ++updates; })
                     .OnComplete([&] { completed = true; })
                     .OnKill([&] { killed = true; });
  // Tween::To sees nothing but closures, so SetTarget is what ties this tween to the component.
  // The closures hold a raw pointer, which must not be used once the component is gone.
  Tweener value = Tween::To([holder] { return holder->value; }, [holder](float v) { holder->value = v; },
                            1.0f, 1.0f)
                      .SetTarget(holder);
  float other = 0.0f;
  Sequence seq = Sequence::Create();
  // One part moves the object that is about to be destroyed, the other writes to a local and has
  // to finish regardless.
  seq.Append(Tween::LocalMove(go->transform(), {1, 1, 1}, 1.0f)).Join(FloatTween(other, 1.0f, 1.0f));
  Frames(1, kQuarter);
  EXPECT_EQ(updates, 1);

  Destroy(go);
  Frames(5, kQuarter);
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(value.IsActive());
  // The bound leaves room for one more update in the frame that carries out the destruction.
  EXPECT_LE(updates, 2);
  EXPECT_FALSE(completed);
  EXPECT_FALSE(killed);
  EXPECT_FLOAT_EQ(other, 1.0f);  // the sequence plays on without its dead part
  EXPECT_FALSE(seq.IsActive());
  // The cast selects the overload that takes a target pointer; a null target matches no tween.
  EXPECT_EQ(Tween::Kill(static_cast<const void*>(nullptr)), 0);
}

TEST_F(TweenTest, SequencePlacesAppendJoinInsertIntervalsAndCallbacks) {
  float a = 0, b = 0, c = 0, d = 0;
  std::vector<std::string> log;
  float now = 0.0f;
  auto mark = [&](const char* what) { return [&, what] { log.push_back(std::string(what) + "@" + std::to_string(now)); }; };
  Sequence s = Sequence::Create();
  s.Append(FloatTween(a, 1.0f, 1.0f))          // 0 .. 1
      .Join(FloatTween(b, 1.0f, 0.5f))         // 0 .. 0.5
      .AppendInterval(0.5f)                    // to 1.5
      .AppendCallback(mark("append"))          // 1.5
      .Append(FloatTween(c, 1.0f, 1.0f))       // 1.5 .. 2.5
      .Insert(0.25f, FloatTween(d, 1.0f, 0.5f))  // 0.25 .. 0.75
      .InsertCallback(2.0f, mark("insert"))
      .PrependCallback(mark("first"));
  s.OnComplete(mark("complete"));
  // Callbacks take no time and the inserted tween lies inside the others, so only 1 + 0.5 + 1
  // counts.
  EXPECT_FLOAT_EQ(s.Duration(), 2.5f);

  // Moves the clock before the tick, so that callbacks fired in the frame log the time at its end.
  auto frame = [&] {
    now += kQuarter;
    Frames(1, kQuarter);
  };
  frame();  // 0.25
  EXPECT_FLOAT_EQ(a, 0.25f);
  EXPECT_FLOAT_EQ(b, 0.5f);
  // The timeline has just reached the insertion point at 0.25, so this child is at its start.
  EXPECT_FLOAT_EQ(d, 0.0f);
  frame();  // 0.5
  EXPECT_FLOAT_EQ(b, 1.0f);
  EXPECT_FLOAT_EQ(d, 0.5f);
  frame();  // 0.75
  EXPECT_FLOAT_EQ(d, 1.0f);
  frame();  // 1.0
  EXPECT_FLOAT_EQ(a, 1.0f);
  frame();  // 1.25
  c = 0.2f;  // the appended tween takes its start value when the timeline reaches it
  frame();  // 1.5
  EXPECT_FLOAT_EQ(c, 0.2f);
  frame();  // 1.75
  frame();  // 2.0
  // Half way from the changed start of 0.2 to 1.
  EXPECT_FLOAT_EQ(c, 0.6f);
  frame();  // 2.25
  frame();  // 2.5
  EXPECT_FLOAT_EQ(c, 1.0f);
  EXPECT_FALSE(s.IsActive());
  // The prepended callback sits at time 0 but is logged at 0.25, because the first frame is the
  // first chance to play it.
  const std::vector<std::string> expected = {"first@0.250000", "append@1.500000", "insert@2.000000",
                                             "complete@2.500000"};
  EXPECT_EQ(log, expected);
}

TEST_F(TweenTest, SequenceLoopsEaseDelayAndNesting) {
  // Restart loops rewind the children and fire the callbacks of each pass.
  float x = 0.0f;
  int starts = 0, ends = 0;
  Sequence restart = Sequence::Create();
  restart.AppendCallback([&] { ++starts; })
      .Append(FloatTween(x, 10.0f, 1.0f))
      .AppendCallback([&] { ++ends; })
      .SetLoops(2, LoopType::Restart)
      .SetDelay(0.5f);
  Frames(2, kQuarter);  // the delay
  // The callback at time 0 waits for the delay as well and fires in the frame that ends it.
  EXPECT_EQ(starts, 1);
  EXPECT_FLOAT_EQ(x, 0.0f);
  Frames(2, kQuarter);
  EXPECT_FLOAT_EQ(x, 5.0f);
  Frames(2, kQuarter);  // end of the first pass
  // The frame lands exactly on the boundary, so it finishes one pass and opens the next: the end
  // callback fires, the child is rewound to 0 and the start callback fires again.
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(starts, 2);
  EXPECT_FLOAT_EQ(x, 0.0f);
  Frames(4, kQuarter);
  EXPECT_FLOAT_EQ(x, 10.0f);
  EXPECT_EQ(ends, 2);
  EXPECT_FALSE(restart.IsActive());

  // Yoyo loops turn back at the end; the callbacks at the turns fire once per turn.
  float y = 0.0f;
  int yStarts = 0, yEnds = 0;
  Sequence yoyo = Sequence::Create();
  yoyo.AppendCallback([&] { ++yStarts; })
      .Append(FloatTween(y, 10.0f, 1.0f))
      .AppendCallback([&] { ++yEnds; })
      .SetLoops(3, LoopType::Yoyo);
  // 1.25 seconds: a quarter into the way back from 10, after a single turn at the end.
  Frames(5, kQuarter);
  EXPECT_FLOAT_EQ(y, 7.5f);
  EXPECT_EQ(yEnds, 1);
  Frames(3, kQuarter);  // back at the start: 2.0
  EXPECT_FLOAT_EQ(y, 0.0f);
  EXPECT_EQ(yStarts, 2);
  Frames(4, kQuarter);
  EXPECT_FLOAT_EQ(y, 10.0f);
  // The third pass runs forward and stops at the end, so the start is not met again and the end
  // gets its second call.
  EXPECT_EQ(yStarts, 2);
  EXPECT_EQ(yEnds, 2);

  // An ease on the whole sequence; a sequence nested in another.
  float eased = 0.0f, inner = 0.0f;
  Sequence easedSeq = Sequence::Create();
  easedSeq.Append(FloatTween(eased, 10.0f, 1.0f)).SetEase(Ease::EaseInQuad);
  Sequence innerSeq = Sequence::Create();
  innerSeq.Append(FloatTween(inner, 1.0f, 0.5f));
  Sequence outer = Sequence::Create();
  outer.AppendInterval(0.5f).Append(innerSeq);
  Frames(2, kQuarter);
  // The ease bends the time of the whole sequence: half way it stands at 0.25, and the linear
  // child reads 2.5 there.
  EXPECT_FLOAT_EQ(eased, 2.5f);
  EXPECT_FLOAT_EQ(inner, 0.0f);
  Frames(1, kQuarter);
  // At 0.75 the nested sequence is 0.25 into its half second, behind the interval of the outer
  // one.
  EXPECT_FLOAT_EQ(inner, 0.5f);
  Frames(1, kQuarter);
  EXPECT_FLOAT_EQ(inner, 1.0f);
}

TEST_F(TweenTest, SequenceGotoAndCompleteSkipInternalCallbacksUnlessAsked) {
  float x = 0.0f, y = 0.0f;
  int calls = 0;
  bool done = false;
  Sequence s = Sequence::Create();
  s.Append(FloatTween(x, 10.0f, 1.0f))
      .InsertCallback(0.5f, [&] { ++calls; })
      .Append(FloatTween(y, 10.0f, 1.0f))
      .OnComplete([&] { done = true; });
  // Jumps over the callback at 0.5 without calling it, and goes on playing because of the second
  // argument.
  s.Goto(0.75f, true);
  EXPECT_FLOAT_EQ(x, 7.5f);
  EXPECT_TRUE(s.IsPlaying());
  Frames(1, kQuarter);
  EXPECT_FLOAT_EQ(x, 10.0f);
  // Brings even a child that has not begun to its end value. The completion callback of the
  // sequence itself still fires, while inserted callbacks are skipped.
  s.Complete();
  EXPECT_FLOAT_EQ(y, 10.0f);
  EXPECT_TRUE(done);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(s.IsActive());

  float z = 0.0f;
  Sequence withCallbacks = Sequence::Create();
  withCallbacks.Append(FloatTween(z, 1.0f, 1.0f)).InsertCallback(0.5f, [&] { ++calls; });
  withCallbacks.Complete(true);
  EXPECT_EQ(calls, 1);
  EXPECT_FLOAT_EQ(z, 1.0f);

  float w = 0.0f;
  Sequence killed = Sequence::Create();
  killed.Append(FloatTween(w, 1.0f, 1.0f));
  Frames(1, kQuarter);
  // Killing the sequence stops its children too, so w keeps what the first frame gave it.
  killed.Kill();
  Frames(2, kQuarter);
  EXPECT_FLOAT_EQ(w, 0.25f);
}

TEST_F(TweenTest, SequenceRefusesChildrenItCannotPlay) {
  LogCapture log;
  float x = 0.0f, y = 0.0f;
  Tweener running = FloatTween(x, 1.0f, 1.0f);
  Frames(1, kQuarter);
  Sequence s = Sequence::Create();
  // A tween that has already started is refused with a warning, and the sequence stays empty.
  s.Append(running);
  EXPECT_FLOAT_EQ(s.Duration(), 0.0f);
  EXPECT_TRUE(running.IsActive());  // still on its own
  s.Append(FloatTween(y, 1.0f, 1.0f).SetLoops(-1));
  EXPECT_FLOAT_EQ(s.Duration(), 1.0f);  // an endless child plays once
  // Refused too, as the third warning; a sequence inside itself could never end.
  s.Append(s);
  EXPECT_EQ(log.Count(LogLevel::Warning), 3);
  Frames(1, kQuarter);
  // The sequence has started playing, so its timeline can no longer grow.
  s.AppendInterval(1.0f);
  EXPECT_FLOAT_EQ(s.Duration(), 1.0f);
  EXPECT_EQ(log.Count(LogLevel::Warning), 4);
  Frames(3, kQuarter);
  EXPECT_FLOAT_EQ(y, 1.0f);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, ShakesAndPunchesReturnToTheOrigin) {
  Transform* t = world().CreateGameObject("Shaken")->transform();
  const Vector3 origin{1, 2, 3};
  const Vector3 strength{2, 1, 0.5f};
  // Both runs start from the same place with the same random state, set before the shake is made.
  // Eight eighths cover the whole second, giving one sample per frame.
  auto record = [&](std::vector<Vector3>& path) {
    t->SetLocalPosition(origin);
    Random::InitState(42);
    Tween::ShakePosition(t, 1.0f, strength).OnUpdate([&] { path.push_back(t->localPosition()); });
    Frames(8, kEighth);
  };
  std::vector<Vector3> first, second;
  record(first);
  record(second);
  ASSERT_EQ(first.size(), 8u);
  EXPECT_EQ(first, second);  // the same seed shakes the same way
  bool moved = false;
  for (const Vector3& p : first) {
    Vector3 off = p - origin;
    // Each axis keeps within its own strength. The moved flag guards against a shake that passes
    // by staying still.
    EXPECT_LE(std::fabs(off.x), strength.x + 1e-4f);
    EXPECT_LE(std::fabs(off.y), strength.y + 1e-4f);
    EXPECT_LE(std::fabs(off.z), strength.z + 1e-4f);
    moved = moved || off.magnitude() > 0.05f;
  }
  EXPECT_TRUE(moved);
  EXPECT_EQ(first.back(), origin);

  // A rotation shake as a hurt shake plays it; completing it ends it on the origin at once.
  const Quaternion rest = Quaternion::Euler(0, 30, 0);
  t->SetLocalRotation(rest);
  bool firstDone = false;
  Tween::ShakeRotation(t, 0.5f, Vector3{25, 10, 25}, 10, 90.0f, false)
      .SetUpdate(UpdateType::Late)
      .OnComplete([&] { firstDone = true; });
  Frames(1, kEighth);
  EXPECT_GT(Quaternion::Angle(rest, t->localRotation()), 1.0f);
  // Finds the shake by its target and completes it before the kill, which puts the rotation back
  // exactly.
  EXPECT_EQ(Tween::Kill(t, true), 1);
  EXPECT_TRUE(firstDone);
  EXPECT_EQ(t->localRotation(), rest);
  Tweener second2 = Tween::ShakeRotation(t, 0.5f, Vector3{25, 10, 25}, 10, 90.0f, false);
  float largest = 0.0f;
  second2.OnUpdate([&] { largest = std::max(largest, Quaternion::Angle(rest, t->localRotation())); });
  Frames(4, kEighth);
  EXPECT_GT(largest, 5.0f);
  EXPECT_LT(Quaternion::Angle(rest, t->localRotation()), 1e-3f);

  // A punch overshoots and settles.
  t->SetLocalScale(Vector3::one());
  float peak = 0.0f;
  Tween::PunchScale(t, Vector3{0.3f, 0.3f, 0.3f}, 0.25f, 10, 1.0f).OnUpdate([&] {
    peak = std::max(peak, t->localScale().x);
  });
  // Four sixteenths of a second are the full duration, so the last frame has to leave the scale at
  // exactly one.
  Frames(4, 0.0625f);
  EXPECT_GT(peak, 1.2f);
  EXPECT_EQ(t->localScale(), Vector3::one());

  float punched = 0.0f;
  Vector3 offset{0, 0, 0};
  Tween::Punch([&] { return offset; }, [&](Vector3 v) { offset = v; punched = std::max(punched, v.y); },
               Vector3{0, 2, 0}, 1.0f);
  Frames(8, kEighth);
  EXPECT_GT(punched, 0.5f);
  EXPECT_EQ(offset, Vector3::zero());
}

TEST_F(TweenTest, AKeptShakeRenewedPlaysAsANewOneWould) {
  Transform* t = world().CreateGameObject("Shaken")->transform();
  // Each run starts from a different rest and seed; the kept tween is renewed from the second on.
  Tweener kept;
  std::vector<Quaternion> fresh, renewed;
  // Takes a handle by value and samples the rotation after each update. Five eighths run past the
  // half second, so the tween is complete on return.
  auto run = [&](Tweener tween, std::vector<Quaternion>& path) {
    tween.OnUpdate([&] { path.push_back(t->localRotation()); });
    Frames(5, kEighth);
  };
  for (int i = 0; i < 3; ++i) {
    const Quaternion rest = Quaternion::Euler(0, 30.0f * static_cast<float>(i), 0);
    const Vector3 strength{25, 10, 25.0f + static_cast<float>(i)};
    fresh.clear();
    renewed.clear();
    t->SetLocalRotation(rest);
    Random::InitState(7 + i);
    run(Tween::ShakeRotation(t, 0.5f, strength, 10, 90.0f, false), fresh);
    // Same rest and same seed as for the fresh shake; otherwise the two paths could not be
    // compared exactly.
    t->SetLocalRotation(rest);
    Random::InitState(7 + i);
    // A default-made handle tests false, so only the first round creates the kept tween.
    if (!kept) {
      kept = Tween::ShakeRotation(t, 0.5f, strength, 10, 90.0f, false).SetAutoKill(false);
    } else {
      EXPECT_TRUE(kept.IsComplete());
      // Renew takes the finished tween back to the state before its start, and it has to come
      // first: new shake values are accepted only by a tween that has not started.
      kept.Renew();
      EXPECT_FALSE(kept.IsStarted());
      kept.ChangeShake(0.5f, strength, 10, 90.0f, false);
    }
    run(kept, renewed);
    EXPECT_EQ(renewed, fresh) << "run " << i;
    EXPECT_EQ(t->localRotation(), rest);
  }
  // A punch takes new values; a started tween or a value tween keeps its own.
  t->SetLocalScale(Vector3::one());
  Tweener punch = Tween::PunchScale(t, Vector3{0.3f, 0.3f, 0.3f}, 0.25f).SetAutoKill(false);
  Frames(1, 0.0625f);
  // One frame has started the punch, so the change is ignored and the old duration stands.
  punch.ChangePunch(Vector3{1, 1, 1}, 1.0f);
  EXPECT_FLOAT_EQ(punch.Duration(), 0.25f);
  Frames(4, 0.0625f);
  punch.Renew();
  punch.ChangePunch(Vector3{1, 1, 1}, 1.0f);
  EXPECT_FLOAT_EQ(punch.Duration(), 1.0f);
  float peak = 0.0f;
  punch.OnUpdate([&] { peak = std::max(peak, t->localScale().x); });
  Frames(8, kEighth);
  // A peak above 1.5 comes from the new punch of 1, not from the old one of 0.3.
  EXPECT_GT(peak, 1.5f);
  EXPECT_EQ(t->localScale(), Vector3::one());
  float x = 0.0f;
  Tweener value = FloatTween(x, 1.0f, 1.0f);
  value.ChangeShake(1.0f, Vector3{1, 1, 1});
  EXPECT_FLOAT_EQ(value.Duration(), 1.0f);
}

TEST_F(TweenTest, TransformShortcutsReachTheirTargets) {
  Transform* t = world().CreateGameObject("Moved")->transform();
  // These three run on one transform together, each writing a different part of it: position,
  // rotation and scale.
  Tween::Move(t, {1, 2, 3}, 0.5f);
  Tween::LocalRotate(t, {0, 90, 0}, 0.5f);
  Tween::ScaleY(t, 3.0f, 0.5f);
  Frames(2, kQuarter);
  EXPECT_EQ(t->position(), (Vector3{1, 2, 3}));
  EXPECT_EQ(t->localRotation(), Quaternion::Euler(0, 90, 0));
  EXPECT_EQ(t->localScale(), (Vector3{1, 3, 1}));

  // The object slides from x 1 to -1 while turning, yet ends facing straight along -z, so the turn
  // aims from where it stood at the start.
  Tween::LookAt(t, t->position() + Vector3{0, 0, -1}, 0.5f);
  Tween::MoveX(t, -1.0f, 0.5f).SetEase(Ease::Linear);
  Frames(1, kQuarter);
  EXPECT_FLOAT_EQ(t->position().x, 0.0f);
  EXPECT_FLOAT_EQ(t->position().y, 2.0f);
  Frames(1, kQuarter);
  EXPECT_NEAR(Vector3::Angle(t->forward(), Vector3{0, 0, -1}), 0.0f, 1e-2f);
}

TEST_F(TweenTest, AFailingCallbackKillsOnlyItsTween) {
  LogCapture log;
  float x = 0.0f, y = 0.0f;
  // The exception is caught and logged, and ends this tween alone. The other one reaches 0.5
  // without losing a frame.
  Tweener bad = FloatTween(x, 1.0f, 1.0f).OnUpdate([] { throw std::runtime_error("boom"); });
  Tweener good = FloatTween(y, 1.0f, 1.0f);
  Frames(2, kQuarter);
  EXPECT_TRUE(log.Contains("boom"));
  EXPECT_FALSE(bad.IsActive());
  EXPECT_TRUE(good.IsActive());
  EXPECT_FLOAT_EQ(y, 0.5f);
}

TEST_F(TweenTest, TweensEndWithTheirWorld) {
  float x = 0.0f;
  int kills = 0;
  Tweener t = FloatTween(x, 1.0f, 1.0f).OnKill([&] { ++kills; });
  Frames(1, kQuarter);
  // Destroying the world ends its tweens without their kill callbacks. The handle may still be
  // used afterwards, and calls through it do nothing.
  world_.reset();
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(kills, 0);
  t.Kill();
  t.Complete();
  EXPECT_EQ(Tween::KillAll(), 0);

  LogCapture log;
  float y = 0.0f;
  // With no world to run in, a tween is returned already inactive and one error is logged.
  Tweener orphan = FloatTween(y, 1.0f, 1.0f);
  EXPECT_FALSE(orphan.IsActive());
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
}
