#include <gtest/gtest.h>

#include <cmath>

#include "combat/GamePlay/Scripts/Movement/MovementModuleBase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "tests/support/TestWorld.h"

using namespace Ravik::GamePlay;
using Engine::Vector3;

namespace {

class MovementTest : public Korvane::Testing::WorldTest {
 protected:
  template <class T>
  T* Make(Vector3 at = Vector3::zero()) {
    Engine::GameObject* go = world().CreateGameObject("Mover");
    go->transform()->SetPosition(at);
    return go->AddComponent<T>();
  }
  static void Steps(MovementModuleBase* m, int n, float dt) {
    for (int i = 0; i < n; ++i) m->Step(dt);
  }
  static void Near(Vector3 a, Vector3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-3f) << what;
  }
};

// Positions over time of each kind, stepped by hand.
TEST_F(MovementTest, PositionsOverTime) {
  // Parabola 2 high, 4 forward, 1 s: 2 above the start at half time, the displacement adds up
  // to (0, 0, 4).
  auto* arc = Make<ParabolaMovement>();
  arc->height = 2;
  arc->forwardDistance = 4;
  arc->lifeTime = 1;
  int arcDone = 0;
  arc->Activate([&] { ++arcDone; });
  Vector3 sum;
  arc->AddListener_Add([&](Vector3 d, Engine::Quaternion) { sum += d; });
  Steps(arc, 5, 0.1f);
  Near(arc->transform()->position(), {0, 2, 2}, "parabola at half time");
  Steps(arc, 6, 0.1f);
  Near(arc->transform()->position(), {0, 0, 4}, "parabola at the end");
  Near(sum, {0, 0, 4}, "reported displacement");
  EXPECT_EQ(arcDone, 1);
  EXPECT_FALSE(arc->isRunning);

  // A curve or parabola with no life time goes to its end at once instead of turning NaN.
  auto* instant = Make<CurveMovement>();
  instant->Activate();
  instant->Step(0);
  EXPECT_TRUE(std::isfinite(instant->transform()->position().z));
  Near(instant->transform()->position(), {0, 0, 1}, "zero life curve");
  auto* flat = Make<ParabolaMovement>();
  flat->forwardDistance = 3;
  flat->Activate();
  flat->Step(0);
  Near(flat->transform()->position(), {0, 0, 3}, "zero life parabola");

  // Curve cycles: the z curve 0..1 replays every 0.5 s cycle from where the cycle began.
  auto* cycle = Make<CurveMovement>();
  cycle->cycleTime = 0.5f;
  cycle->lifeTime = 1.0f;
  cycle->Activate();
  Steps(cycle, 4, 0.1f);
  Near(cycle->transform()->position(), {0, 0, 0.8f}, "first cycle");
  Steps(cycle, 5, 0.1f);
  EXPECT_NEAR(cycle->transform()->position().z, 1.6f, 1e-3f) << "second cycle restarts from the cycle's start";
  EXPECT_EQ(cycle->currentCycle, 1);

  // Orbit: the start point is the centre; -1 never completes, 2 completes past 2 s.
  auto* orbit = Make<OrbitMovement>();
  orbit->axis = OrbitAxis::Y;
  orbit->anglePerSecond = 90;
  orbit->Activate();
  orbit->Step(1);
  Near(orbit->transform()->position(), {1, 0, 0}, "quarter turn");
  Steps(orbit, 10, 1);
  EXPECT_TRUE(orbit->isRunning) << "endless";
  auto* timed = Make<OrbitMovement>();
  timed->lifeTime = 2;
  int orbitDone = 0;
  timed->Activate([&] { ++orbitDone; });
  Steps(timed, 4, 0.5f);
  EXPECT_EQ(orbitDone, 0) << "at 2 s exactly";
  timed->Step(0.5f);
  EXPECT_EQ(orbitDone, 1);

  // Target points: two points with forceNewPointIndex alternate.
  auto* anchor = world().CreateGameObject("Anchor")->transform();
  auto* dash = Make<TargetRelativePositionMovement>();
  dash->targetPointList = {{0, 0, 2}, {2, 0, 0}};
  dash->forceNewPointIndex = true;
  dash->SetTarget(anchor);
  dash->Activate();
  const Vector3 first = dash->targetPos;
  dash->Activate();
  EXPECT_GT((dash->targetPos - first).sqrMagnitude(), 1.0f) << "a new point";
  dash->moveSpeed = 10;
  Steps(dash, 30, 0.05f);
  EXPECT_FALSE(dash->isRunning) << "arrived";
  EXPECT_LE((dash->transform()->position() - dash->targetPos).magnitude(), 0.5f + 1e-3f);
  auto* lost = Make<TargetRelativePositionMovement>();
  lost->Activate();
  EXPECT_FALSE(lost->isRunning) << "no target: does not run";

  // Trace: homes on the target, then flies straight on after losing homing.
  auto* goal = world().CreateGameObject("Goal")->transform();
  goal->SetPosition({10, 0, 0});
  auto* trace = Make<TraceTargetMovement>();
  trace->traceTarget = goal;
  trace->angularSpeed = 90;
  trace->moveSpeed = 1;
  trace->lostHomingTime = 0.5f;
  trace->lifeTime = 10;
  trace->Activate();
  Steps(trace, 5, 0.1f);
  const float yaw = trace->transform()->rotation().eulerAngles().y;
  EXPECT_NEAR(yaw, 36, 1.0f) << "four turning steps of 9 degrees; the fifth reaches the lost-homing time";
  Steps(trace, 5, 0.1f);
  EXPECT_NEAR(trace->transform()->rotation().eulerAngles().y, yaw, 1e-3f) << "straight on";

  // Trace with stop distance: holds inside it and still ends by its life time.
  goal->SetPosition({0, 0, 1});
  auto* stop = Make<TraceTargetMovement>();
  stop->traceTarget = goal;
  stop->moveSpeed = 4;
  stop->lifeTime = 1;
  stop->stopAtTargetEndDistance = true;
  int stopDone = 0;
  stop->Activate([&] { ++stopDone; });
  Steps(stop, 10, 0.1f);
  EXPECT_LE(stop->transform()->position().z, 1.0f) << "held at the end distance";
  EXPECT_GE(stop->transform()->position().z, 0.4f);
  Steps(stop, 2, 0.1f);
  EXPECT_EQ(stopDone, 1);

  // Sequence of two curves: the second plays when the first completes, then the sequence stops
  // without a completion of its own.
  auto* a = Make<CurveMovement>();
  auto* b = Make<CurveMovement>();
  a->lifeTime = b->lifeTime = 0.2f;
  auto* seq = Make<MovementModuleSequence>();
  seq->movementModuleList = {a, b};
  int seqDone = 0;
  seq->AddListener_OnComplete([&] { ++seqDone; });
  seq->Activate();
  Steps(a, 3, 0.1f);
  EXPECT_EQ(seq->currentIndex, 1);
  EXPECT_TRUE(b->isRunning);
  Steps(b, 3, 0.1f);
  EXPECT_FALSE(seq->isRunning);
  EXPECT_EQ(seqDone, 0);
}

}  // namespace
