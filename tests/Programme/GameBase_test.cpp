/*
 * Tests the game root: the loading cover's delayed fade-out, the per-second tick, overlays, touch
 * block, off-screen positions, render texture and black cover. Time moves in steps of 1/16 s, so
 * delays turn into exact frame counts. The cover tests are table-driven: a row scripts requests by
 * frame, Run plays them while noting when the cover stops blocking, and the named callbacks log
 * themselves and may ask for further fades. The other tests call the root directly and read its
 * state after a set number of steps.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "GeneralModule/Scripts/Core/GameBase.h"
#include "Programme/UI/ScreenCovers.h"
#include "engine/core/Time.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "tests/Programme/GameRootFixture.h"

using namespace Game;
using Korvane::Testing::GameRootTest;

namespace {

// ---- the loading cover's safe fade-out

// One request of a cover script, at a frame counted from the fade-in at frame 0 (frames of 1/16 s).
struct CoverAction {
  int frame;
  // Only Out uses callback and wait; In and LandmarkIn ignore them.
  enum Kind { In, Out, LandmarkIn } kind;
  std::string callback = {};  // Out: the name its callback records
  // Out: seconds to wait after the request. 0.3 s takes 5 frames, since 4 frames are only 0.25 s.
  float wait = 0;
};

// A script with its expected outcome. Only the test reads the two expectation lists; Run uses just
// the script.
struct CoverRow {
  const char* name;
  std::vector<CoverAction> script;
  // An entry of -1 means that a fade-out is expected but its frame is not checked.
  std::vector<int> fadeOutStarts;      // frames on which the cover's fade-out began
  std::vector<std::string> callbacks;  // in the order they ran
};

class CoverFadeTest : public GameRootTest {
 protected:
  // Named callbacks; "in+out:X" fades in and asks for a fade-out with callback X, "out:X" asks for
  // one, "throw" throws.
  std::function<void()> Callback(const std::string& name) {
    // The name is captured by value because the callback runs frames later. A nested callback is
    // built only when its parent runs, so names can be chained.
    return [this, name] {
      // Logged before anything else, so a callback that throws still appears in ran_.
      ran_.push_back(name);
      if (name == "throw") throw std::runtime_error("callback failed");
      // This form must be tested first: "in+out:c" also contains "out:" and would otherwise lose
      // its fade-in. The prefix has 7 characters, so substr(p + 7) leaves "c".
      if (auto p = name.find("in+out:"); p != std::string::npos) {
        root_->FadeInLoadingCover();
        root_->FadeOutLoadingCover(Callback(name.substr(p + 7)));
      } else if (auto q = name.find("out:"); q != std::string::npos) {
        root_->FadeOutLoadingCover(Callback(name.substr(q + 4)));
      }
    };
  }
  // Each round steps one frame, looks for the start of a fade-out, and then makes the requests due
  // on that frame. Frame 0 takes no step, so its requests are made before any time has passed.
  void Run(const CoverRow& row, int frames) {
    KorvaneLoadingCover* cover = root_->korvaneLoadingCover.get();
    ASSERT_TRUE(cover);
    bool wasBlocking = false;
    for (int f = 0; f <= frames; ++f) {
      if (f > 0) Step(1);
      // A cover that blocked at the end of the last round and no longer does began its fade-out
      // during this step. A fade-out over a cover that is already hidden changes nothing here and
      // is not counted.
      if (wasBlocking && !cover->blocking()) starts_.push_back(f);
      for (const CoverAction& a : row.script) {
        if (a.frame != f) continue;
        if (a.kind == CoverAction::In) root_->FadeInLoadingCover();
        if (a.kind == CoverAction::LandmarkIn) root_->FadeinLandmarkCover();
        if (a.kind == CoverAction::Out) root_->FadeOutLoadingCover(Callback(a.callback), a.wait);
      }
      // Sampled after the requests, so a fade-in made in this round already counts as blocking
      // when the next one compares.
      wasBlocking = cover->blocking();
    }
  }
  std::vector<int> starts_;
  std::vector<std::string> ran_;
};

// The restart row traced: the second fade-in at frame 5 needs 9 frames to reach 0.55 s, which is
// frame 14, and the settling ends at 15. In the landmark row the minimum has long passed at frame
// 16, so only two frames follow, giving 18; had that fade-in restarted the time, the result would
// be about 26.
TEST_F(CoverFadeTest, FadeOutWaitsTheMinimumTimeThenTwoFramesAndRunsEveryCallbackOnceInOrder) {
  using A = CoverAction;
  // Fade-in at frame 0; the minimum of 0.55 s is first reached at frame 9 (0.5625 s). A request
  // made inside a frame's routines settles at the end of that frame and the next; one made
  // between frames at the ends of the next two.
  const std::vector<CoverRow> rows = {
      {"asked 0.1 s after the fade-in: not before 0.55 s, then two frames",
       {{0, A::In}, {2, A::Out, "a"}}, {10}, {"a"}},
      {"asked 2 s after: only the two frames", {{0, A::In}, {32, A::Out, "a"}}, {34}, {"a"}},
      {"asked at 1 s with a wait of 0.3 s: 0.3 s more (5 frames), then two",
       {{0, A::In}, {16, A::Out, "a", 0.3f}}, {22}, {"a"}},
      {"two requests 0.1 s apart: one fade-out, both callbacks in request order",
       {{0, A::In}, {2, A::Out, "a"}, {4, A::Out, "b", 0.3f}}, {10}, {"a", "b"}},
      {"a fade-in while one is pending restarts the wait and keeps the callbacks",
       {{0, A::In}, {2, A::Out, "a"}, {5, A::In}, {7, A::Out, "b"}}, {15}, {"a", "b"}},
      {"a request after a finished fade-out runs its own fade-out (over the hidden cover)",
       {{0, A::In}, {2, A::Out, "a"}, {30, A::Out, "b"}}, {10}, {"a", "b"}},
      {"a callback asking for a fade-out is run in the same walk",
       {{0, A::In}, {2, A::Out, "out:c"}, {3, A::Out, "b"}}, {10}, {"out:c", "b", "c"}},
      {"a callback fading in mid-walk: the rest of the walk still runs; what it asks next waits",
       {{0, A::In}, {2, A::Out, "in+out:c"}, {3, A::Out, "b"}}, {10, -1}, {"in+out:c", "b", "c"}},
      {"the landmark fade-in keeps the shown time of the last fade-in",
       {{0, A::In}, {16, A::LandmarkIn}, {16, A::Out, "a"}}, {18}, {"a"}},
      {"a throwing callback is logged and the next still runs",
       {{0, A::In}, {2, A::Out, "throw"}, {3, A::Out, "b"}}, {10}, {"throw", "b"}},
  };
  for (const CoverRow& row : rows) {
    SCOPED_TRACE(row.name);
    // The framework calls SetUp once for the whole test, so each row swaps the used root for a
    // fresh one. Tearing down first keeps the calls paired: the last row's root is left for the
    // framework's own TearDown.
    TearDown();
    SetUp();
    // These lists are cleared here because they gather results across rows.
    starts_.clear();
    ran_.clear();
    Run(row, 60);
    std::string seen;
    for (int f : starts_) seen += std::to_string(f) + " ";
    EXPECT_EQ(starts_.size(), row.fadeOutStarts.size()) << "fade-outs at " << seen;
    // The shorter length keeps both indexes in range; a difference in count has already been
    // reported above.
    for (size_t i = 0; i < std::min(starts_.size(), row.fadeOutStarts.size()); ++i)
      if (row.fadeOutStarts[i] >= 0) {
        EXPECT_EQ(starts_[i], row.fadeOutStarts[i]) << "fade-out " << i;
      }
    EXPECT_EQ(ran_, row.callbacks);
    // Nothing may stay queued, not even after a callback that threw or one that asked for another
    // fade-out.
    EXPECT_EQ(root_->PendingFadeOutCallbacks(), 0u);
    if (!ran_.empty() && ran_.front() == "throw") {
      EXPECT_TRUE(Logged("Loading cover fade-out callback failed: callback failed"));
    }
  }
}

TEST_F(CoverFadeTest, SecondFadeOutOfTheMidWalkFadeInWaitsItsOwnMinimumTime) {
  // The fade-in made inside the walk starts a new shown time: its fade-out is 9 frames plus
  // the settle after the frame of that walk, not at once.
  CoverRow row{"", {{0, CoverAction::In}, {2, CoverAction::Out, "in+out:c"}}, {}, {}};
  Run(row, 60);
  // An ASSERT, because the lines below index both entries.
  ASSERT_EQ(starts_.size(), 2u);
  ASSERT_EQ(ran_, (std::vector<std::string>{"in+out:c", "c"}));
  // 9 frames are 0.5625 s, the first count that reaches the 0.55 s minimum; 8 would be 0.5 s.
  EXPECT_GE(starts_[1] - starts_[0], 9);
  // The 0.2 s animation takes 4 frames, and two more to settle make the 6 allowed on top.
  EXPECT_LE(starts_[1] - starts_[0], 9 + 6);  // the first fade-out's animation (0.2 s) ends the walk
}

// ---- the per-second tick

TEST_F(GameRootTest, PerSecondTickRunsOnScaledTimeAndDropsTheOvershoot) {
  int calls = 0;
  root_->RegisterPerSecondEvent([&] { ++calls; });
  // Sets a full second to go, so the frame counts below start from a known point.
  root_->secondCD = 1.0f;
  // 1/16 is exact in binary, so 16 steps add up to exactly 1 and the tick can be pinned to a
  // single frame.
  Step(15);  // 0.9375 s
  EXPECT_EQ(calls, 0);
  Step(1);  // 1.0 s
  EXPECT_EQ(calls, 1);

  Engine::Time::SetTimeScale(0);
  Step(48);  // 3 s of real time, none of game time
  EXPECT_EQ(calls, 1);
  // At half speed a step is worth 1/32 s of game time, so 32 steps make the next second.
  Engine::Time::SetTimeScale(0.5f);
  Step(31);  // 0.96875 s of game time
  EXPECT_EQ(calls, 1);
  Step(1);
  EXPECT_EQ(calls, 2);
  Engine::Time::SetTimeScale(1);

  // One long frame gives one call, not two; the next second counts from its end.
  Frames(1, 1.7f);
  EXPECT_EQ(calls, 3);
  // Had the extra 0.7 s been carried over, the next call would come after 0.3 s, within 5 steps.
  // None within 15 shows that it was dropped.
  Step(15);
  EXPECT_EQ(calls, 3);
  Step(1);
  EXPECT_EQ(calls, 4);
}

// A listener that throws ends the round for those registered after it, so "after" is missing from
// the first tick. The countdown itself goes on, and once the thrower is removed the next tick
// reaches "after".
TEST_F(GameRootTest, ThrowingPerSecondListenerIsWarnedAndTheTickGoesOn) {
  std::vector<std::string> calls;
  root_->RegisterPerSecondEvent([&] { calls.push_back("first"); });
  auto thrower = root_->RegisterPerSecondEvent([&] {
    calls.push_back("throws");
    throw std::runtime_error("countdown broke");
  });
  root_->RegisterPerSecondEvent([&] { calls.push_back("after"); });
  root_->secondCD = 1.0f;
  Step(16);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "throws"}));
  EXPECT_TRUE(Logged("countdown broke"));
  root_->UnregisterPerSecondEvent(thrower);
  Step(16);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "throws", "first", "after"}));
  // With no listener left, another full second must leave the count at 4.
  root_->ClearAllPerSecondEvent();
  Step(16);
  EXPECT_EQ(calls.size(), 4u);
}

// ---- screen furniture

TEST_F(GameRootTest, StartHidesOverlaysAndCoversAndTheLayersAreTheScreenManagers) {
  EXPECT_FALSE(root_->touchBlock->gameObject()->activeSelf());
  EXPECT_FALSE(root_->loadingRoot->activeSelf());
  EXPECT_FALSE(root_->ApiLoadingRoot->activeSelf());
  EXPECT_FALSE(root_->cover->gameObject()->activeSelf());
  EXPECT_FALSE(root_->venetianBlind->gameObject()->activeSelf());
  EXPECT_FALSE(root_->gridCover->gameObject()->activeSelf());
  EXPECT_EQ(root_->ViewLayer(), rootObject_->transform()->Find("ViewLayer"));
  EXPECT_EQ(root_->DialogLayer(), rootObject_->transform()->Find("DialogLayer"));
  EXPECT_EQ(GameBase::ScreenSize().x, 1080.0f);
  EXPECT_EQ(GameBase::ScreenSize().y, 1920.0f);

  // Both overlays are opened first so that the purchase cover has something to close.
  root_->ShowApiLoading();
  root_->ShowLoading();
  root_->ShowPurchaseCover();  // closes the other two
  EXPECT_TRUE(root_->purchaseLoadingRoot->activeSelf());
  EXPECT_FALSE(root_->loadingRoot->activeSelf());
  EXPECT_FALSE(root_->ApiLoadingRoot->activeSelf());
  EXPECT_FALSE(GameBase_Project::IsApiLoadingShown());
}

TEST_F(GameRootTest, TouchBlockListenersAccumulateUntilDisabled) {
  std::vector<char> taps;
  GameBase::EnableTouchBlock([&] { taps.push_back('a'); });
  GameBase::EnableTouchBlock([&] { taps.push_back('b'); });
  EXPECT_TRUE(root_->touchBlock->gameObject()->activeSelf());
  root_->touchBlock->onClick.Invoke();
  EXPECT_EQ(taps, (std::vector<char>{'a', 'b'}));
  GameBase::DisableTouchBlock();
  EXPECT_FALSE(root_->touchBlock->gameObject()->activeSelf());
  // Invoking the hidden button directly shows that disabling dropped the listeners and did not
  // just hide the object.
  root_->touchBlock->onClick.Invoke();
  EXPECT_EQ(taps.size(), 2u);
}

TEST_F(GameRootTest, AnimPositionsAreOffTheScreenAndDiagonalMatchesTheRoot) {
  using RavikCommon::Direction;
  // Expected positions are relative to the root, wherever it stands. The offset is 1.5 screen
  // sizes, or one with the half flag: Left gives at.x - 1620 and Right with half gives at.x +
  // 1080. A diagonal or None gives plain 0, without the root's position.
  const Engine::Vector3 at = rootObject_->transform()->position();
  struct Row {
    Direction dir;
    bool half;
    float expected;
  } rows[] = {
      {Direction::Left, false, at.x - 1.5f * 1080}, {Direction::Right, true, at.x + 1080},
      {Direction::Up, false, at.y + 1.5f * 1920},   {Direction::Down, true, at.y - 1920},
      {Direction::Up_Left, true, 0},                {Direction::None, false, 0},
  };
  for (const Row& r : rows) EXPECT_FLOAT_EQ(GameBase::GetAnimWorldPosition(r.dir, r.half), r.expected);
  EXPECT_NEAR(GameBase::GetDiagonalSize(), 2202.9071f, 1e-3f);  // sqrt(1080^2 + 1920^2)
  EXPECT_NEAR(GameBase::GetDiagonalAngle(), 60.642246f, 1e-4f);  // atan(1920 / 1080)
}

// The base class alone answers both calls with logic_error, so a scene that uses it can't ask for
// a loading overlay unnoticed.
TEST_F(GameRootTest, PlainSceneRootHasNoLoadingOverlay) {
  auto* go = world().CreateGameObject("Plain");
  auto* plain = go->AddComponent<GameBase>();
  EXPECT_THROW(plain->ShowLoading(), std::logic_error);
  EXPECT_THROW(plain->CloseLoading(), std::logic_error);
}

TEST_F(GameRootTest, RenderTextureIsMadeOnceAndRenderScaleFollowsTallScreens) {
  auto first = root_->CreateRuntimeRenderTexture();
  ASSERT_TRUE(first);
  // While the texture lives, a second call returns the same one.
  EXPECT_EQ(first, root_->CreateRuntimeRenderTexture());
  EXPECT_EQ(first->width, 1080);
  EXPECT_EQ(first->height, 1920);
  EXPECT_EQ(first->depth, 32);
  EXPECT_TRUE(root_->rawImage->gameObject()->activeSelf());
  // The battle's picture lies behind the screens (their layers draw with the root canvas).
  const Engine::Canvas* picture = root_->rawImage->canvas();
  ASSERT_TRUE(picture && root_->rootCanvas);
  EXPECT_LT(picture->effectiveSortingOrder(), root_->rootCanvas->effectiveSortingOrder());
  // Release frees the texture and hides the picture; the next call then makes a new object and
  // does not revive the old one.
  root_->ReleaseRenderTexture();
  EXPECT_FALSE(first->IsCreated());
  EXPECT_FALSE(root_->rawImage->gameObject()->activeSelf());
  auto second = root_->CreateRuntimeRenderTexture();
  EXPECT_NE(first, second);

  Engine::Screen::SetSize(1080, 2400);
  root_->DownScaleRenderScale(1080);
  // 0.45 is 1080 / 2400. On the 1920 x 1080 screen below, 1080 / 1080 gives 1.
  EXPECT_FLOAT_EQ(GameBase_Project::RenderScale(), 0.45f);
  root_->RestoreRenderScale();
  Engine::Screen::SetSize(1920, 1080);
  root_->DownScaleRenderScale(1080);
  EXPECT_FLOAT_EQ(GameBase_Project::RenderScale(), 1.0f);
}

TEST_F(GameRootTest, BlackCoverWipesInFromTheRightAndOutToTheLeftOnUnscaledTime) {
  // Game time stands still, so the wipes can only advance on unscaled time.
  Engine::Time::SetTimeScale(0);
  bool in = false, out = false;
  root_->FadeInOutBlackCover(0.5f, [&] { in = true; }, [&] { out = true; });
  Engine::Image* cover = root_->cover.get();
  EXPECT_TRUE(cover->gameObject()->activeSelf());
  Step(1);
  EXPECT_EQ(cover->fillOrigin(), 1);
  // In: 0.25 s wipe + 0.25 s hold; then 0.25 s pause, 0.25 s wipe out.
  Step(6);  // 0.4375 s
  EXPECT_FALSE(in);
  EXPECT_FLOAT_EQ(cover->fillAmount(), 1.0f);
  Step(2);
  EXPECT_TRUE(in);
  // Now 15 steps, 0.9375 s, have run: the wipe out is under way from the other origin but ends
  // only at 1 s. Six more steps reach 1.3125 s, well past it.
  Step(6);
  EXPECT_EQ(cover->fillOrigin(), 0);
  EXPECT_FALSE(out);
  Step(6);
  EXPECT_TRUE(out);
  EXPECT_FALSE(cover->gameObject()->activeSelf());
}

}  // namespace
