/*
 * Checks how a PositioningSystem measures tracked transforms around a centre and calls back the
 * code listening on them. Targets and callbacks are registered per transform; a frame, or a direct
 * Refresh, then makes one pass that updates each record and runs its callbacks. The tests pin down
 * the bearing and distance values, the order of calls, and what happens when targets are added,
 * removed or destroyed between passes or inside one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/GamePlay/Scripts/Core/GamePlayCommon.h"
#include "combat/GamePlay/Scripts/Positioning/PositioningSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "tests/support/TestWorld.h"

namespace {

using namespace Ravik::GamePlay;
using Engine::Transform;
using Engine::Vector3;
using TrackInfo = PositioningSystem::TrackInfo;

class PositioningTest : public Korvane::Testing::WorldTest {
 protected:
  // Makes a new object on each call, even for a repeated name, so targets are told apart by their
  // transform and not by name.
  Transform* At(const char* name, Vector3 p) {
    Transform* t = world().CreateGameObject(name)->transform();
    t->SetPosition(p);
    return t;
  }
};

TEST_F(PositioningTest, BearingsAreSignedFromWorldPlusZWhateverTheCentreFaces) {
  struct Case {
    Vector3 target;
    float angle;
  };
  // Height has no part in the bearing but counts in the distance: {-2, 7, 0} gives -90 degrees and
  // 4 + 49 = 53 squared. The -0.0f matters because atan2 of negative zero and a negative z yields
  // -180, which has to come out as 180.
  const std::vector<Case> cases = {
      {{0, 0, 5}, 0}, {{3, 0, 0}, 90}, {{0, 0, -4}, 180}, {{-0.0f, 0, -4}, 180},  // never -180
      {{-2, 7, 0}, -90}, {{2, -3, 2}, 45}, {{0, 0, 0}, 0}};
  Transform* centre = At("Centre", {0, 0, 0});
  centre->SetEulerAngles({0, 135, 0});  // its own heading plays no part
  PositioningSystem* ps = PositioningSystem::CreateInstance();
  EXPECT_EQ(ps->gameObject()->name(), "PositioningSystemInstance");
  ps->SetCenter(centre);
  std::vector<Transform*> targets;
  for (const Case& c : cases) {
    targets.push_back(At("T", c.target));
    ps->AddTrackTarget(targets.back());
  }
  Frames(1);
  for (size_t i = 0; i < cases.size(); ++i) {
    const TrackInfo* info = ps->GetTrackInfo(targets[i]);
    ASSERT_TRUE(info);
    EXPECT_NEAR(info->angle, cases[i].angle, 1e-4f) << "case " << i;
    EXPECT_FLOAT_EQ(info->distanceSqr, cases[i].target.sqrMagnitude()) << "3D distance, heights included";
    EXPECT_FLOAT_EQ(GamePlayCommon::GetPositionAngle_WithSign(centre, targets[i]), info->angle);
  }
}

TEST_F(PositioningTest, CallbacksRunInOrderAndOneRemovedLeavesTheOther) {
  PositioningSystem* ps = PositioningSystem::CreateInstance();
  ps->SetCenter(At("Centre", {1, 0, 1}));
  Transform* target = At("Target", {1, 0, 3});
  std::vector<std::string> calls;
  // The handle is kept because RemoveTrackAction needs it to tell this callback from the other one
  // on the same target. The target is 2 units from the centre, so the squared distance logged is
  // 4.
  const auto a = ps->AddTrackAction(target, [&](const TrackInfo& i) { calls.push_back("a" + std::to_string(int(i.distanceSqr))); });
  ps->AddTrackAction(target, [&](const TrackInfo&) { calls.push_back("b"); });
  // AddTrackAction has already started the tracking, so this is a second request for the same
  // target and must not make a second record.
  ps->AddTrackTarget(target);
  const TrackInfo* record = ps->GetTrackInfo(target);
  EXPECT_EQ(ps->trackTargetDict.size(), 1u) << "tracked once, one record";
  Frames(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"a4", "b"}));

  ps->RemoveTrackAction(target, a);
  calls.clear();
  Frames(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"b"}));
  EXPECT_EQ(ps->GetTrackInfo(target), record) << "updated in place";

  // Untracked, the callbacks stay and fire again once tracked again.
  ps->RemoveTrackTarget(target);
  calls.clear();
  Frames(1);
  EXPECT_TRUE(calls.empty());
  ps->AddTrackTarget(target);
  Frames(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"b"}));
}

TEST_F(PositioningTest, CallbacksGivenToTargetsTrackedBeforeOrInsideAPassFire) {
  PositioningSystem* ps = PositioningSystem::CreateInstance();
  ps->SetCenter(At("Centre", {0, 0, 0}));
  Transform* first = At("First", {0, 0, 1});
  Transform* second = At("Second", {0, 0, 2});
  ps->AddTrackTarget(first);
  ps->AddTrackTarget(second);
  Frames(1);
  std::vector<std::string> calls;
  bool added = false;
  // Second gets its callback before First does, yet First is expected to run earlier: calls follow
  // the order in which targets were tracked.
  ps->AddTrackAction(second, [&](const TrackInfo&) { calls.push_back("second"); });
  ps->AddTrackAction(first, [&](const TrackInfo&) {
    calls.push_back("first");
    // Inside the pass, to a target already tracked: it runs from this pass on.
    if (!added) ps->AddTrackAction(second, [&](const TrackInfo&) { calls.push_back("second again"); });
    // Without this flag the next pass would add one more callback, and "second again" would be
    // logged twice.
    added = true;
  });
  Frames(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "second again"}));
  calls.clear();
  Frames(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "second again"}));
}

TEST_F(PositioningTest, DestroyedTargetsLeaveUncalledAndChangesInsideAPassWaitForItsEnd) {
  PositioningSystem* ps = PositioningSystem::CreateInstance();
  Transform* doomed = At("Doomed", {0, 0, 1});
  Transform* keeper = At("Keeper", {1, 0, 0});
  Transform* late = At("Late", {-1, 0, 0});
  int doomedCalls = 0, keeperCalls = 0, lateCalls = 0;
  ps->AddTrackAction(doomed, [&](const TrackInfo&) { ++doomedCalls; });
  ps->AddTrackAction(late, [&](const TrackInfo&) { ++lateCalls; });
  // AddTrackAction also tracks its target. Untracking leaves the callback in place, so the
  // AddTrackTarget inside the pass is enough to bring it back.
  ps->RemoveTrackTarget(late);
  ps->AddTrackAction(keeper, [&](const TrackInfo&) {
    // Inside the pass: the removal of the first target and the new one wait for its end.
    if (++keeperCalls != 1) return;
    ps->RemoveTrackTarget(doomed);
    ps->AddTrackTarget(late);
  });

  // No centre yet: nothing is refreshed or called, but destroyed targets still go.
  Transform* ghost = At("Ghost", {0, 0, 2});
  ps->AddTrackTarget(ghost);
  Engine::Destroy(ghost->gameObject());
  // Destroy takes effect at the end of the first frame, so the second is the one that finds the
  // target gone.
  Frames(2);
  EXPECT_EQ(doomedCalls + keeperCalls + lateCalls, 0);
  // Doomed and Keeper are left; Late was untracked above and Ghost was destroyed.
  EXPECT_EQ(ps->trackTargetDict.size(), 2u);

  ps->SetCenter(At("Centre", {0, 0, 0}));
  // Runs a single pass without a frame, so the counters below show exactly what one pass did.
  ps->Refresh();
  EXPECT_EQ(doomedCalls, 1) << "called before the keeper removed it";
  EXPECT_EQ(keeperCalls, 1);
  EXPECT_EQ(lateCalls, 0) << "added during the pass: tracked from the next one";
  EXPECT_FALSE(ps->IsTracking(doomed));
  EXPECT_TRUE(ps->IsTracking(late));

  ps->AddTrackTarget(doomed);
  Engine::Destroy(doomed->gameObject());
  Frames(1);  // the object is gone at the end of this frame
  // The target may still have been called in the frame that destroyed it, so counting starts
  // afresh here.
  doomedCalls = 0;
  Frames(1);
  EXPECT_EQ(doomedCalls, 0);
  EXPECT_EQ(ps->trackTargetDict.size(), 2u) << "the destroyed target left the map";
  // One call in each of the two frames since the pass that added it.
  EXPECT_EQ(lateCalls, 2);

  // Taken while the system is alive, since the raw pointer can't be tested once Kill has run its
  // course.
  const Engine::Ref<PositioningSystem> ref(ps);
  ps->Kill();
  Frames(1);
  EXPECT_FALSE(ref);
}

}  // namespace
