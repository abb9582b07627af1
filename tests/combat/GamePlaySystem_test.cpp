/*
 * Runs battles from `Setup` to `Kill` and checks the order of events, the battle clock, the change
 * of stages and the teardown. Much depends on whether a battlefield has a scene: with a new one
 * the ready step comes some frames later, without one it runs inside the call that builds the
 * battlefield. Phases are told apart by clearing the trace before each and comparing it whole
 * afterwards. The current instance and `battleFieldReady` are static, so what a finished battle
 * leaves in them would reach the next.
 */
#include <gtest/gtest.h>

#include "combat/GamePlay/Scripts/Core/TimeScaleController.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "tests/combat/GamePlaySystemFixture.h"

using namespace BattleTesting;
using Trace_ = std::vector<std::string>;

namespace {

TEST_F(BattleTest, TwoStagesFromTheTablesSetUpInOrderWithAndWithoutAScene) {
  GamePlaySystem* system = CreateSystem();
  ASSERT_TRUE(system);
  EXPECT_EQ(GamePlaySystem::GetInstance(), system);
  // A system that exists but is not ready holds updates back.
  EXPECT_FALSE(GamePlaySystem::ShouldUpdate());
  int winEvents = 0;
  // Both handlers are attached ahead of `Setup`, which can already run the ready step when the
  // first battlefield has no scene.
  system->eventHandler()->OnBattleWinEvent += [&] { ++winEvents; };
  system->OnGamePlaySystemReadyExtra += [] { Trace().push_back("extra"); };

  // Stage 101 is fought in the Courtyard (with a scene), 102 in the Gatehouse (without).
  system->Setup(Party({1001, 1002}), {Stage(101), Stage(102)}, [] {
    // Writes down the state of the gate at the moment of the callback. The "ready:off" expected
    // below means that the callback runs before updates are let through.
    Trace().push_back(std::string("ready:") + (GamePlaySystem::ShouldUpdate() ? "on" : "off"));
  });
  EXPECT_EQ(Trace(), Trace_({"bf.Setup:101"})) << "the ready step waits for the scene";
  EXPECT_EQ(system->StageID_WhenSetup(), 101);
  EXPECT_EQ(system->StageKey_WhenSetup(), "Stage_1_1");

  ASSERT_TRUE(FramesUntil([&] { return system->IsGamePlaySystemReady(); }));
  // The order is fixed: the callback given to `Setup`, the extra event, the players by instance
  // id, and the battle spots last.
  EXPECT_EQ(Trace(), Trace_({"bf.Setup:101", "ready:off", "extra", "player.Ready:1", "player.Ready:2",
                             "bf.RunOnLoadBattleSpots"}));
  EXPECT_TRUE(GamePlaySystem::ShouldUpdate());
  EXPECT_TRUE(GamePlaySystem::battleFieldReady);
  ASSERT_TRUE(system->loadedScene());
  EXPECT_EQ(system->loadedScene()->name(), "SampleField");
  EXPECT_EQ(system->loadedScenePath, "Samples/SampleField");
  EXPECT_TRUE(system->battleTimeCountRecording);
  EXPECT_TRUE(Player(system, 1)->gameObject()->activeSelf());
  EXPECT_FALSE(Player(system, 2)->gameObject()->activeSelf()) << "the reserve member hides after its first frame";

  // The battlefield ends: the scene is unloaded first, then the next battlefield is built.
  Trace().clear();
  system->BattleFieldEndReport(system->battleField());
  EXPECT_FALSE(system->battleTimeCountRecording);
  EXPECT_FALSE(GamePlaySystem::battleFieldReady);
  EXPECT_EQ(Trace(), Trace_({"bf.Kill"}));
  // The old battlefield is gone as soon as the report returns, but the next waits for the scene to
  // unload. During the frames between, `battleField()` is null.
  EXPECT_FALSE(system->battleField());
  ASSERT_TRUE(FramesUntil([&] { return system->battleField() != nullptr; }));
  EXPECT_EQ(Trace(), Trace_({"bf.Kill", "bf.Setup:102", "player.Ready:1", "player.Ready:2", "bf.RunOnLoadBattleSpots"}))
      << "a battlefield without a scene is ready at once; the ready callbacks do not run again";
  EXPECT_FALSE(system->loadedScene());
  // The index counts from 0, so 1 is the second stage, 102.
  EXPECT_EQ(system->currentStageIndex, 1);

  // With two stages, index 1 is the last, so this report leads to the win event instead of another
  // battlefield.
  system->BattleFieldEndReport(system->battleField());
  EXPECT_EQ(winEvents, 1) << "past the last stage the battle is won";
  EXPECT_FALSE(system->battleTimeCountRecording);
}

TEST_F(BattleTest, SameSceneIsReusedAndAFailedSceneLoadDoesNotStallTheBattle) {
  GamePlaySystem* system = CreateSystem();
  ASSERT_TRUE(system);
  Engine::LogCapture log;
  int ready = 0;
  // 101 and 103 share the Courtyard's scene; row 3 names a scene that does not exist.
  system->Setup(Party({1001}), {Stage(101), Stage(103), StageWithoutSpots(3)}, [&] { ++ready; });
  ASSERT_TRUE(FramesUntil([&] { return system->IsGamePlaySystemReady(); }));
  Engine::Scene* first = system->loadedScene();
  ASSERT_TRUE(first);

  Trace().clear();
  system->BattleFieldEndReport(system->battleField());
  // No frame runs between the report and this check: the change from one battlefield to the next,
  // down to the battle spots, takes place inside the call.
  EXPECT_EQ(Trace(), Trace_({"bf.Kill", "bf.Setup:103", "player.Ready:1", "bf.RunOnLoadBattleSpots"}))
      << "the loaded scene is reused, so the battlefield is ready at once";
  EXPECT_EQ(system->loadedScene(), first);

  Trace().clear();
  system->BattleFieldEndReport(system->battleField());
  // Waits on the flag of the battlefield, which drops when one ends and rises again for the next,
  // even when the scene could not be loaded.
  ASSERT_TRUE(FramesUntil([&] { return GamePlaySystem::battleFieldReady; }));
  EXPECT_TRUE(log.Contains("Samples/NoSuchField")) << "the error names the scene";
  EXPECT_GE(log.Count(Engine::LogLevel::Error), 1);
  // The Courtyard's path and scene were set a moment ago; the failed load must leave neither
  // behind.
  EXPECT_EQ(system->loadedScenePath, "");
  EXPECT_FALSE(system->loadedScene());
  EXPECT_EQ(Trace().back(), "bf.RunOnLoadBattleSpots");
  EXPECT_FALSE(system->battleTimeCountRecording) << "a stage without spots runs no timer";
  // Three battlefields became ready, but the callback belongs to the battle and runs once.
  EXPECT_EQ(ready, 1);
}

TEST_F(BattleTest, TimerRecordsOnlyWhileRunningStopsWhenPausedAndTimeAttackEndsInDefeat) {
  struct Case {
    float timeAttack;
    bool spots;
    bool records;
  };
  // The rows are a clock counting up from 0, one counting down from 2, and a time limit of 90 that
  // never starts because the stage has no spots.
  for (const Case& c : {Case{0, true, true}, Case{2, true, true}, Case{90, false, false}}) {
    GamePlaySystem* system = CreateSystem();
    ASSERT_TRUE(system);
    int defeats = 0;
    system->eventHandler()->OnBattleDefeatedEvent += [&] { ++defeats; };
    // The Gatehouse has no scene: the ready step runs inside Setup.
    system->Setup(Party({1001}, c.timeAttack), {c.spots ? Stage(102) : StageWithoutSpots(2)}, nullptr);
    EXPECT_EQ(system->isTimeAttackBattle, c.timeAttack > 0);
    EXPECT_EQ(system->battleTimeCountRecording, c.records);
    Frames(60);  // one second
    // After one second the clock reads 1 in the first row, 2 - 1 = 1 in the second and still 90 in
    // the third. The tolerance of 0.05 is three frames.
    const float expected = c.records ? (c.timeAttack > 0 ? c.timeAttack - 1 : 1) : c.timeAttack;
    EXPECT_NEAR(system->battleTimeCount, expected, 0.05f) << c.timeAttack;

    TimeScaleController::PauseGame();
    // Two seconds are more than the one left on the countdown, so a clock that ignored the pause
    // would run out here.
    Frames(120);
    EXPECT_NEAR(system->battleTimeCount, expected, 0.05f) << "paused: " << c.timeAttack;
    TimeScaleController::ResumeGame();

    if (c.timeAttack > 0 && c.records) {
      // One second, or 60 frames, is left. After 40 frames there is still about a third of a
      // second; 30 more make 70 and pass zero.
      Frames(40);
      EXPECT_EQ(defeats, 0);
      Frames(30);
      EXPECT_EQ(defeats, 1) << "time is up";
      EXPECT_FALSE(system->battleTimeCountRecording);
      // The last frame can carry the count slightly below zero, so the check is not for exactly 0.
      EXPECT_LE(system->battleTimeCount, 0.0f);
      // Ten more frames with the time used up must not report the defeat again.
      Frames(10);
      EXPECT_EQ(defeats, 1);
      system->ReviveAll();
      EXPECT_TRUE(system->battleTimeCountRecording) << "revival restarts the timer";
    }
    // Ends this round's battle, so the next round does not start beside a live one.
    system->Kill();
    Frames(1);
  }
}

TEST_F(BattleTest, BattleSystemOverrideFallsBackWithTheErrorLine) {
  GamePlaySystem* system = CreateSystem();
  ASSERT_TRUE(system);
  Engine::LogCapture log;
  // Called directly, without `Setup`: choosing the battle system needs no stage or party. The
  // fallback must still be linked to its owner.
  system->SetupBattleSystem("Tests.NoSuchBattleSystem");
  ASSERT_TRUE(system->battleSystem);
  EXPECT_EQ(system->battleSystem->gpSystem, system);
  // The whole line is matched, so a change to its wording has to be made here too.
  EXPECT_TRUE(log.Contains(
      "[GamePlaySystem] BattleSystem Override: Tests.NoSuchBattleSystem is not found! Fallback to base implementation"));
}

TEST_F(BattleTest, KillReleasesTheProfileAndThePoolsAndASecondBattleStartsClean) {
  using RavikCommon::ResourcesController;
  GamePlaySystem* system = CreateSystem();
  ASSERT_TRUE(system);
  system->Setup(Party({1001, 1002}), {Stage(101)}, nullptr);
  ASSERT_TRUE(FramesUntil([&] { return system->IsGamePlaySystemReady(); }));
  auto& manager = ResourcesController::AddressableManager::GetInstance();
  ASSERT_FALSE(manager.GetProfile("GamePlay").addressableTCacheDict.empty()) << "templates load under GamePlay";
  ASSERT_TRUE(ObjectPool::ObjectInstancePool::instance);
  // The bare index expression is used for its side effect of adding an entry under -1, so the pool
  // is not empty when the battle ends.
  ObjectPool::ObjectInstancePool::instance->poolItemDict[-1];  // the pool has seen a template

  system->Kill();
  // The instance and the profile's cache are checked with no frame in between, so `Kill` has to
  // clear them itself. The pool and the scene are looked at after three frames, which leaves room
  // for a delayed removal.
  EXPECT_FALSE(GamePlaySystem::GetInstance());
  EXPECT_TRUE(GamePlaySystem::ShouldUpdate()) << "no battle system: nothing is gated";
  EXPECT_TRUE(manager.GetProfile("GamePlay").addressableTCacheDict.empty());
  Frames(3);
  EXPECT_FALSE(ObjectPool::ObjectInstancePool::instance);
  EXPECT_EQ(world().sceneCount(), 1) << "the battlefield scene is unloaded";
  EXPECT_FALSE(GamePlaySystem::battleFieldReady);

  Trace().clear();
  GamePlaySystem* second = CreateSystem();
  ASSERT_TRUE(second);
  // Completes the three states of the gate: open without a system, closed while one is being set
  // up, open again once it is ready.
  EXPECT_FALSE(GamePlaySystem::ShouldUpdate());
  // Stage 102 has no scene, so the checks below need no frames. Character 1002 was instance 2 in
  // the first battle and is instance 1 here, which shows that the counter started over.
  second->Setup(Party({1002}), {Stage(102)}, nullptr);
  EXPECT_EQ(second->playerDict.size(), 1u);
  EXPECT_EQ(second->playerDict.begin()->first, 1) << "ids start at 1 again";
  EXPECT_TRUE(GamePlaySystem::ShouldUpdate());
  EXPECT_EQ(Trace(), Trace_({"bf.Setup:102", "player.Ready:1", "bf.RunOnLoadBattleSpots"}));
}

}  // namespace
