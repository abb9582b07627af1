/*
 * Checks delayed one-shot actions, the silencing of the editor log and the lookup of the audio
 * controller. Register puts a receiver on a game object of its own, which runs its action on a
 * later frame and then disappears. The tests therefore follow it through a Ref or the world's
 * object count. Time moves only when a test calls Frames or Advance.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "GeneralModule/Scripts/Core/AudioService.h"
#include "GeneralModule/Scripts/CoroutineReceiver.h"
#include "GeneralModule/Scripts/EditorDebug.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "tests/support/TestWorld.h"

using namespace RavikCommon;
using Engine::LogCapture;
using Engine::Ref;
using Engine::Time;

namespace {

class CoroutineReceiverTest : public Korvane::Testing::WorldTest {};

TEST_F(CoroutineReceiverTest, NumbersFromOneAndEmptyActionMakesNothing) {
  EXPECT_EQ(CoroutineReceiver::Register(nullptr, 1.0f), nullptr);
  auto* a = CoroutineReceiver::Register([] {}, 0);
  auto* b = CoroutineReceiver::Register([] {}, 0);
  // The refused call above used up no number, so the first real receiver is still 1.
  EXPECT_EQ(a->myID, 1);
  EXPECT_EQ(b->myID, 2);
  EXPECT_EQ(a->gameObject()->name(), "CoroutineReceiver_1");
  EXPECT_EQ(a->gameObject()->scene(), world().dontDestroyOnLoadScene());
  // Both receivers finish and vanish here, so a and b must not be read afterwards.
  Frames(2);
  // Numbers are never reused after a receiver is gone.
  EXPECT_EQ(CoroutineReceiver::Register([] {}, 0)->myID, 3);
}

TEST_F(CoroutineReceiverTest, ZeroDelayRunsNextFrameThenReceiverIsGone) {
  int runs = 0;
  // A Ref turns false once its object is destroyed, where a plain pointer would be left dangling.
  Ref<CoroutineReceiver> r(CoroutineReceiver::Register([&] { ++runs; }, 0));
  EXPECT_EQ(runs, 0);  // never in the same call
  Frames(1);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(r);
  Frames(3);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(world().objectCount(), 0);
}

TEST_F(CoroutineReceiverTest, GameTimeWaitsForTimeToRunRealTimeDoesNot) {
  bool game = false, real = false;
  CoroutineReceiver::Register([&] { game = true; }, 0.5f, false);
  CoroutineReceiver::Register([&] { real = true; }, 0.5f, true);
  Time::SetTimeScale(0);
  // The last argument of Register picks the clock: at time scale 0 the real clock passes 0.5 s
  // while the game clock stands still.
  world().Advance(1.0f, 0.1f);
  EXPECT_FALSE(game);
  EXPECT_TRUE(real);
  Time::SetTimeScale(1);
  world().Advance(0.6f, 0.1f);
  EXPECT_TRUE(game);
}

TEST_F(CoroutineReceiverTest, KilledReceiverRunsNothingAndLogsNothing) {
  LogCapture capture;
  bool ran = false;
  auto* r = CoroutineReceiver::Register([&] { ran = true; }, 0.2f);
  r->Kill();
  world().Advance(1.0f, 0.1f);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(CoroutineReceiverTest, ThrowingActionIsLoggedAndLeavesNoReceiver) {
  LogCapture capture;
  CoroutineReceiver::Register([] { throw std::runtime_error("bad call"); }, 0);
  Frames(2);
  // The exception is caught inside the receiver, and the log line carries its number and the
  // exception's text.
  ASSERT_TRUE(capture.Contains("[CoroutineReceiver] Error Catched on 1\nbad call"));
  EXPECT_EQ(world().objectCount(), 0);
}

TEST_F(CoroutineReceiverTest, RunAfterIsCutShortWhenFirstFires) {
  int first = 0, second = 0;
  auto* r = CoroutineReceiver::Register([&] { ++first; }, 0.1f);
  // The second action hangs on the receiver itself. The receiver is gone after about 0.1 s, so the
  // action due at 1.0 s never runs.
  r->RunAfter([&] { ++second; }, 1.0f);
  world().Advance(2.0f, 0.05f);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
}

TEST_F(CoroutineReceiverTest, EditorDebugLeavesNoTraceWhenSilenced) {
  LogCapture capture;
  Engine::Log::SetDiagnosticsEnabled(false);
  EditorDebug::Log("a");
  EditorDebug::LogWarning(std::string("b"), world().CreateGameObject("ctx"));
  EditorDebug::LogError(42);
  // The switch is global, so it is turned back on before the check to keep later tests logging.
  Engine::Log::SetDiagnosticsEnabled(true);
  EXPECT_TRUE(capture.Lines().empty());
}

struct FakeAudio : Engine::Component, IAudioController {
  int played = 0;
  void PlaySFX(const std::any&) override { ++played; }
  void PlaySFX_Simple(const std::any&) override {}
  void PlayLoopSFX(int, const std::any&) override {}
  void StopLoopSFX(int, bool) override {}
  void PlayBGM(int, const std::any&) override {}
  void StopBGM(int, bool) override {}
};
struct OtherAudio : FakeAudio {};

TEST_F(CoroutineReceiverTest, AudioServiceLocatesLiveControllerOfTheAskedType) {
  EXPECT_EQ(AudioService::GetInstance<FakeAudio>(), nullptr);
  auto* first = world().CreateGameObject("a")->AddComponent<FakeAudio>();
  // The same object is passed twice, once as the interface to call and once as the engine object
  // whose life is tracked.
  AudioService::SetController(first, first);
  EXPECT_EQ(AudioService::GetInstance<FakeAudio>(), first);
  EXPECT_EQ(AudioService::GetInstance<OtherAudio>(), nullptr);
  auto* second = world().CreateGameObject("b")->AddComponent<OtherAudio>();
  AudioService::SetController(second, second);
  // OtherAudio derives from FakeAudio, so asking for the base type finds it; the reverse lookup
  // above gave null.
  EXPECT_EQ(AudioService::GetInstance<FakeAudio>(), second);
  Engine::Destroy(second->gameObject());
  Frames(1);
  EXPECT_EQ(AudioService::GetInstance<FakeAudio>(), nullptr);
}

}  // namespace
