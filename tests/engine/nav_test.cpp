/*
 * Runs navigation end to end in small worlds: box colliders under a surface are baked into a mesh,
 * then static queries, agents and carving obstacles are tried on it. Queries name neither a
 * surface nor a world and answer from the meshes added at the moment, so removing or disabling one
 * shows up in them at once. Agents and obstacles act when the world ticks, which is why most tests
 * change something, tick, and then measure. Helpers create the objects and measure paths, and the
 * Arena is the level most tests share. Positions are compared with slack because the baked mesh
 * follows the geometry only roughly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Korvane::Testing::WorldTest;

namespace {

// Footprint of an obstacle on the ground plane.
struct Footprint {
  // Bounds on x and z; height plays no part.
  float minX, maxX, minZ, maxZ;
  // The margin widens the box on all four sides. Callers pass about half the agent radius of 0.5:
  // a centre that close to the box has cut the corner, while one that keeps its distance passes
  // despite the coarse mesh edge.
  bool Contains(Vector3 p, float margin) const {
    return p.x > minX - margin && p.x < maxX + margin && p.z > minZ - margin && p.z < maxZ + margin;
  }
};

// The centre is given in world space and set after parenting, so the parent's position does not
// shift it. The size is the full size: the floor, 1 high and centred at y -0.5, has its top at 0.
GameObject* MakeBox(World& w, Transform* parent, const std::string& name, Vector3 center, Vector3 size) {
  GameObject* go = w.CreateGameObject(name, parent);
  go->transform()->SetPosition(center);
  go->AddComponent<BoxCollider>()->SetSize(size);
  return go;
}

// A 20 x 20 floor with its top at y 0, a wall across the middle (x -5..5, z -0.5..0.5, 2 high)
// and a platform too high to climb onto (x 4..8, z 3..7, 1.5 high).
// Built with its origin at `at` (figures above are from there).
struct Arena {
  // Plain pointers to objects the world created. They outlive the Arena itself, which the test
  // with several arenas depends on when its loop variable ends.
  NavMeshSurface* surface = nullptr;
  Transform* root = nullptr;
  // Measured from the arena's origin and not moved with it, so compare world positions against
  // these only when the arena stands at zero.
  std::vector<Footprint> obstacles{{-5, 5, -0.5f, 0.5f}, {4, 8, 3, 7}};

  // Only puts the geometry together. No mesh exists until the test calls BuildNavMesh, which
  // leaves room to change the surface or add obstacles first.
  explicit Arena(World& w, Vector3 at = {}) {
    root = w.CreateGameObject("Arena")->transform();
    root->SetPosition(at);
    surface = root->gameObject()->AddComponent<NavMeshSurface>();
    MakeBox(w, root, "Floor", at + Vector3(0, -0.5f, 0), {20, 1, 20});
    MakeBox(w, root, "Wall", at + Vector3(0, 1, 0), {10, 2, 1});
    MakeBox(w, root, "Platform", at + Vector3(6, 0.75f, 5), {4, 1.5f, 4});
  }
};

// The position is set before the component is added, so the agent already stands in its place when
// it is created. Tests ask isOnNavMesh straight afterwards, without a tick.
NavMeshAgent* MakeAgent(World& w, Vector3 at, const std::string& name = "Agent") {
  GameObject* go = w.CreateGameObject(name);
  go->transform()->SetPosition(at);
  return go->AddComponent<NavMeshAgent>();
}

// Leaves out y, since the height of the mesh may differ from the floor by up to the 0.15 these
// tests allow.
float FlatDistance(Vector3 a, Vector3 b) { return Vector2::Distance({a.x, a.z}, {b.x, b.z}); }

class NavTest : public WorldTest {};

TEST_F(NavTest, ArenaBakesAndAnAgentWalksAroundTheObstaclesToItsGoal) {
  Arena arena(world());
  ASSERT_TRUE(arena.surface->BuildNavMesh());
  EXPECT_GT(arena.surface->navMeshData()->polygonCount(), 0);
  EXPECT_TRUE(arena.surface->hasInstance());

  NavMeshAgent* agent = MakeAgent(world(), {0, 0, -6});
  agent->stoppingDistance = 0.5f;
  ASSERT_TRUE(agent->isOnNavMesh());
  const Vector3 goal(0, 0, 6);
  ASSERT_TRUE(agent->SetDestination(goal));
  // The destination is accepted at once, but the path is worked out later, during a tick.
  EXPECT_TRUE(agent->pathPending());

  float travelled = 0;
  Vector3 last = agent->transform()->position();
  int arrivedFrame = -1;
  // 600 frames of 0.02 are 12 seconds, a cap that turns an agent that never arrives into a failure
  // instead of an endless loop.
  for (int frame = 0; frame < 600 && arrivedFrame < 0; ++frame) {
    world().Tick(0.02f);
    const Vector3 p = agent->transform()->position();
    travelled += FlatDistance(p, last);
    last = p;
    // Checked on each frame, because the end position alone would not show a walk through the
    // wall.
    for (const Footprint& f : arena.obstacles) ASSERT_FALSE(f.Contains(p, 0.25f)) << "frame " << frame << " at " << p.ToString();
    EXPECT_NEAR(p.y, 0.0f, 0.15f);
    // The pending check has to come first: without a path the remaining distance is 0, as the end
    // of this test shows, and would pass for an arrival.
    if (!agent->pathPending() && agent->remainingDistance() <= agent->stoppingDistance) arrivedFrame = frame;
  }
  ASSERT_GE(arrivedFrame, 0) << "did not arrive; at " << last.ToString();
  world().Tick(0.02f);
  EXPECT_LE(FlatDistance(agent->transform()->position(), goal), agent->stoppingDistance + 0.05f);
  // Even a route that hugs the wall's corners is about 15.9 units long, or 15.4 after stopping
  // half a unit short, so 13 separates the detour from a shortcut.
  EXPECT_GT(travelled, 13.0f);  // the straight line (11.5) is blocked by the wall
  // Arriving does not drop the path; that takes ResetPath or, as another test shows, a warp.
  EXPECT_TRUE(agent->hasPath());
  EXPECT_LT(agent->velocity().magnitude(), 0.01f);

  // It stays put once there, and a reset drops the path.
  const Vector3 stop = agent->transform()->position();
  for (int i = 0; i < 20; ++i) world().Tick(0.02f);
  EXPECT_LT(FlatDistance(agent->transform()->position(), stop), 1e-3f);
  agent->ResetPath();
  EXPECT_FALSE(agent->hasPath());
  EXPECT_EQ(agent->remainingDistance(), 0.0f);
}

TEST_F(NavTest, SamplingSnapsNearbyPointsOntoTheMeshWithinTheDistance) {
  Arena arena(world());
  ASSERT_TRUE(arena.surface->BuildNavMesh());
  struct Case {
    const char* what;
    Vector3 source;
    float maxDistance;
    // One bit per area index, so several areas can be combined. A point on an area left out of the
    // mask is not found, however near it is.
    int areaMask;
    bool found;
    Vector3 expected;  // checked on x and z, and y 0
  };
  // The mesh keeps an agent's radius away from edges: the floor ends at 10 but the mesh at about
  // 9.4, and beside the wall, whose face is at 0.5, it starts near 1.0. From x 12 that is a
  // distance of 2.6, found with a reach of 3 and missed with 1.
  const Case cases[] = {
      {"above the floor", {2, 1.5f, -3}, 2, NavMesh::AllAreas, true, {2, 0, -3}},
      {"beyond the floor's edge", {12, 0, -3}, 3, NavMesh::AllAreas, true, {9.4f, 0, -3}},
      {"beyond the floor's edge, out of reach", {12, 0, -3}, 1, NavMesh::AllAreas, false, {}},
      {"inside the wall", {-2, 0, 0.3f}, 2, NavMesh::AllAreas, true, {-2, 0, 1.0f}},
      {"only other areas", {2, 0, -3}, 2, 1 << NavMeshAreas::Jump, false, {}},
      {"far below", {2, -10, -3}, 2, NavMesh::AllAreas, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NavMeshHit hit;
    ASSERT_EQ(NavMesh::SamplePosition(c.source, hit, c.maxDistance, c.areaMask), c.found);
    // The flag in the result has to agree with the return value, also when nothing is found.
    EXPECT_EQ(hit.hit, c.found);
    if (!c.found) continue;
    EXPECT_NEAR(hit.position.x, c.expected.x, 0.2f);
    EXPECT_NEAR(hit.position.z, c.expected.z, 0.2f);
    EXPECT_NEAR(hit.position.y, 0.0f, 0.15f);
    EXPECT_NEAR(hit.distance, Vector3::Distance(c.source, hit.position), 1e-4f);
    EXPECT_LE(hit.distance, c.maxDistance);
    // The mask is the bit of the area that was hit, not its index.
    EXPECT_EQ(hit.mask, 1 << NavMeshAreas::Walkable);
  }
}

TEST_F(NavTest, PathsGoAroundObstaclesAndStopShortOfUnreachableGoals) {
  Arena arena(world());
  ASSERT_TRUE(arena.surface->BuildNavMesh());

  NavMeshPath path;
  ASSERT_TRUE(NavMesh::CalculatePath({0, 0, -6}, {0, 0, 6}, NavMesh::AllAreas, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
  // A straight path has just its two ends, so a third corner shows that it bends round the wall.
  ASSERT_GE(path.corners.size(), 3u);
  EXPECT_LT(FlatDistance(path.corners.front(), {0, 0, -6}), 0.01f);
  EXPECT_LT(FlatDistance(path.corners.back(), {0, 0, 6}), 0.01f);
  // No leg passes through an obstacle (sampled every 5 cm).
  for (size_t i = 1; i < path.corners.size(); ++i)
    for (float t = 0; t <= 1.0f; t += 0.01f) {
      // Points between the corners are tested as well, since a leg can cut through a box while
      // both of its ends lie outside.
      const Vector3 p = Vector3::Lerp(path.corners[i - 1], path.corners[i], t);
      for (const Footprint& f : arena.obstacles) ASSERT_FALSE(f.Contains(p, 0.25f)) << p.ToString();
    }

  // The platform top is too high to climb: a path there ends beside it.
  NavMeshPath partial;
  // A partial path still returns true, so a caller that needs to reach the goal must look at the
  // status too.
  ASSERT_TRUE(NavMesh::CalculatePath({0, 0, -6}, {6, 1.5f, 5}, NavMesh::AllAreas, partial));
  EXPECT_EQ(partial.status, NavMeshPathStatus::PathPartial);
  EXPECT_FALSE(arena.obstacles[1].Contains(partial.corners.back(), 0.25f));

  NavMeshPath none;
  // The start is 20 units off the floor, so there is no polygon to begin from. The call fails and
  // the path is left without corners.
  EXPECT_FALSE(NavMesh::CalculatePath({0, 0, -30}, {0, 0, 6}, NavMesh::AllAreas, none));
  EXPECT_EQ(none.status, NavMeshPathStatus::PathInvalid);
  EXPECT_TRUE(none.corners.empty());

  NavMeshHit hit;
  // True means the way is blocked. The hit lies at z -1.0, the wall's face at -0.5 less the radius
  // of 0.5, and the normal points back towards the start.
  EXPECT_TRUE(NavMesh::Raycast({0, 0, -3}, {0, 0, 3}, hit, NavMesh::AllAreas));
  EXPECT_NEAR(hit.position.z, -1.0f, 0.2f);
  EXPECT_LT(hit.normal.z, -0.9f);
  // At x -8 the line passes the wall's west end at -5, so nothing is hit.
  EXPECT_FALSE(NavMesh::Raycast({-8, 0, -3}, {-8, 0, 3}, hit, NavMesh::AllAreas));
}

TEST_F(NavTest, RemovingAllDataEmptiesTheNavigationUntilTheNextBake) {
  Arena arena(world());
  ASSERT_TRUE(arena.surface->BuildNavMesh());
  NavMeshAgent* agent = MakeAgent(world(), {-3, 0, -4});
  ASSERT_TRUE(agent->isOnNavMesh());
  ASSERT_TRUE(agent->SetDestination({3, 0, -4}));

  // Works across the board: the surface loses its instance and the agent its place and path,
  // though neither was told directly.
  NavMesh::RemoveAllNavMeshData();
  NavMeshHit hit;
  EXPECT_FALSE(NavMesh::SamplePosition({2, 0, -3}, hit, 5, NavMesh::AllAreas));
  EXPECT_EQ(NavMesh::dataInstanceCount(), 0);
  EXPECT_FALSE(arena.surface->hasInstance());
  EXPECT_FALSE(agent->isOnNavMesh());
  EXPECT_FALSE(agent->hasPath());
  {
    LogCapture log;
    agent->Move({1, 0, 0});
    // The second call stays silent. A script that moves an agent every frame would otherwise flood
    // the log.
    agent->Move({1, 0, 0});
    EXPECT_FALSE(agent->SetDestination({3, 0, -4}));
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);  // one for Move (once), one for SetDestination
  }
  const Vector3 offMesh = agent->transform()->position();
  EXPECT_LT(FlatDistance(offMesh, {-3, 0, -4}), 0.01f);
  world().Tick(0.02f);
  // Compared for equality, within Vector3's own small slack: without a mesh a tick must leave the
  // agent where it is.
  EXPECT_EQ(agent->transform()->position(), offMesh);

  // Baking again brings the mesh back, and the agent onto it where it stands.
  ASSERT_TRUE(arena.surface->BuildNavMesh());
  // One and not two: the new bake takes the place of what was removed.
  EXPECT_EQ(NavMesh::dataInstanceCount(), 1);
  EXPECT_TRUE(NavMesh::SamplePosition({2, 0, -3}, hit, 5, NavMesh::AllAreas));
  // The agent was not re-created or warped; it found its way back on when the mesh was added.
  EXPECT_TRUE(agent->isOnNavMesh());
  EXPECT_LT(FlatDistance(agent->transform()->position(), {-3, 0, -4}), 0.01f);
}

TEST_F(NavTest, MoveSlidesAlongTheMeshAndWarpTeleports) {
  Arena arena(world());
  ASSERT_TRUE(arena.surface->BuildNavMesh());
  NavMeshAgent* agent = MakeAgent(world(), {-4, 0, -3});
  ASSERT_TRUE(agent->isOnNavMesh());

  // Straight moves; the vertical part is ignored (the mesh gives the height).
  for (int i = 0; i < 4; ++i) agent->Move({0.5f, 1.0f, 0});
  Vector3 p = agent->transform()->position();
  // Four moves of 0.5 bring x from -4 to -2. Move takes effect at once, with no tick in between.
  EXPECT_NEAR(p.x, -2.0f, 1e-3f);
  EXPECT_NEAR(p.z, -3.0f, 1e-3f);
  EXPECT_NEAR(p.y, 0.0f, 0.15f);
  EXPECT_EQ(agent->nextPosition(), p);

  // Pushing diagonally into the wall slides along it.
  for (int i = 0; i < 20; ++i) agent->Move({0.1f, 0, 0.3f});
  p = agent->transform()->position();
  // The pushes add up to 6 units towards the wall, but z stops at its border near -1.0.
  EXPECT_NEAR(p.z, -1.0f, 0.15f);
  // The sideways part is kept: 20 * 0.1 takes x from -2 to about 0, and -0.5 allows for some loss
  // while sliding.
  EXPECT_GT(p.x, -0.5f);

  // Out over the floor's edge: held at the border.
  for (int i = 0; i < 40; ++i) agent->Move({0, 0, -0.5f});
  EXPECT_NEAR(agent->transform()->position().z, -9.4f, 0.2f);

  // Warp lands on the mesh point nearest and drops the path.
  ASSERT_TRUE(agent->SetDestination({-6, 0, 6}));
  // The point is 0.6 above the floor, close enough to be snapped down to the mesh.
  EXPECT_TRUE(agent->Warp({5, 0.6f, -5}));
  p = agent->transform()->position();
  EXPECT_LT(FlatDistance(p, {5, 0, -5}), 0.01f);
  EXPECT_NEAR(p.y, 0.0f, 0.15f);
  EXPECT_FALSE(agent->hasPath());
  world().Tick(0.02f);
  // Shows that the old destination is really gone: otherwise this tick would start the agent
  // walking again.
  EXPECT_EQ(agent->transform()->position(), p);

  // Nowhere near a mesh: refused, the agent stays.
  LogCapture log;
  // 40 units outside the floor there is no mesh point near enough, so the warp is refused and
  // changes nothing.
  EXPECT_FALSE(agent->Warp({50, 0, 50}));
  EXPECT_TRUE(log.Contains("warp"));
  EXPECT_EQ(agent->transform()->position(), p);
  EXPECT_TRUE(agent->isOnNavMesh());
}

TEST_F(NavTest, StoppedAgentHaltsOnItsPathAndResumes) {
  Arena arena(world());
  ASSERT_TRUE(arena.surface->BuildNavMesh());
  NavMeshAgent* agent = MakeAgent(world(), {-8, 0, -6});
  agent->speed = 2.0f;
  ASSERT_TRUE(agent->SetDestination({8, 0, -6}));
  for (int i = 0; i < 50; ++i) world().Tick(0.02f);
  // After one second the agent has reached its set speed of 2 and holds it.
  EXPECT_NEAR(agent->velocity().magnitude(), 2.0f, 0.05f);

  agent->isStopped = true;
  // Leaves a second for braking, so that the position taken next is one of standstill.
  for (int i = 0; i < 50; ++i) world().Tick(0.02f);
  const Vector3 held = agent->transform()->position();
  world().Tick(0.02f);
  EXPECT_EQ(agent->transform()->position(), held);
  // Stopping differs from resetting: the path is kept, and clearing the flag is enough to go on.
  EXPECT_TRUE(agent->hasPath());

  agent->isStopped = false;
  agent->speed = 4.0f;
  for (int i = 0; i < 100; ++i) world().Tick(0.02f);
  // Two seconds at up to 4 units a second could cover nearly 8; asking for 4 leaves time to speed
  // up.
  EXPECT_GT(agent->transform()->position().x, held.x + 4.0f);
}

// Moves and navigation steps are exact in the arena's own space wherever it stands: at z 50000
// world floats step by 1/256, which would round each frame's 0.025 move to 6/256 and a 3.5/s
// walk's 0.0583 step to 15/256.
TEST_F(NavTest, AnAgentUnderAFarArenaMovesByExactSteps) {
  // The first place is the plain case; the other two put large numbers into z alone and then into
  // x as well, the axis of the movement.
  const Vector3 places[] = {{0, 0, 0}, {0, 0, 50000}, {-30000, 0, 50000}};
  std::vector<NavMeshAgent*> agents;
  for (const Vector3& at : places) {
    Arena arena(world(), at);
    ASSERT_TRUE(arena.surface->BuildNavMesh());
    // The agent is a child of the arena, so its local position is measured from the arena's origin
    // and stays small however far away that is.
    GameObject* go = world().CreateGameObject("Agent", arena.root);
    go->transform()->SetLocalPosition({-8, 0, -6});
    agents.push_back(go->AddComponent<NavMeshAgent>());
    ASSERT_TRUE(agents.back()->isOnNavMesh());
  }
  // Local positions are compared throughout, because differences of the world positions would
  // already carry the rounding this test is about.
  auto local = [&](size_t i) { return agents[i]->transform()->localPosition(); };
  std::vector<Vector3> from;
  for (size_t i = 0; i < agents.size(); ++i) from.push_back(local(i));

  // 60 moves of 0.025: 1.5 along x.
  for (NavMeshAgent* agent : agents)
    for (int i = 0; i < 60; ++i) agent->Move({0.025f, 0, 0});
  for (size_t i = 0; i < agents.size(); ++i) {
    SCOPED_TRACE(places[i].ToString());
    // At x -30000 floats step by 1/512. A move of 0.025 made in world space would become 13/512,
    // and 60 of them 1.523 instead of 1.5, well outside this tolerance.
    EXPECT_NEAR(local(i).x - from[i].x, 1.5f, 1e-3f);
    EXPECT_NEAR(local(i).z - from[i].z, 0.0f, 1e-3f);
  }

  // Walking at full speed: half a second covers 1.75.
  for (size_t i = 0; i < agents.size(); ++i) ASSERT_TRUE(agents[i]->SetDestination(places[i] + Vector3(8, 0, -6)));
  // These frames bring the agents up to speed, so that the 30 measured afterwards are walked at a
  // constant 3.5: half a second, 1.75 units.
  Frames(60);
  for (size_t i = 0; i < agents.size(); ++i) {
    ASSERT_NEAR(agents[i]->velocity().magnitude(), 3.5f, 1e-4f) << "at full speed";
    from[i] = local(i);
  }
  Frames(30);
  for (size_t i = 0; i < agents.size(); ++i) {
    SCOPED_TRACE(places[i].ToString());
    EXPECT_NEAR(local(i).x - from[i].x, 1.75f, 1e-3f);
    EXPECT_NEAR(local(i).z - from[i].z, 0.0f, 1e-3f);
    // Its world position stays the arena's plus its own.
    EXPECT_LT(Vector3::Distance(agents[i]->transform()->position(), places[i] + local(i)), 0.01f);
  }
}

// Two agents swap places head on; returns their end positions and the closest they came.
struct Crossing {
  Vector3 a, b;
  // Starts far above any real distance, so the first frame replaces it.
  float closest = 1e9f;
  bool arrived = false;
};
Crossing RunCrossing(ObstacleAvoidanceType avoidance) {
  // A world of its own for each run, so that two runs begin in the same state and can be compared
  // number for number.
  World w;
  Arena arena(w);
  arena.surface->BuildNavMesh();
  NavMeshAgent* a = MakeAgent(w, {-7, 0, -5}, "A");
  NavMeshAgent* b = MakeAgent(w, {7, 0, -5}, "B");
  a->obstacleAvoidanceType = b->obstacleAvoidanceType = avoidance;
  a->SetDestination({7, 0, -5});
  b->SetDestination({-7, 0, -5});
  Crossing out;
  // Eight seconds, while 14 units at a speed of 3.5 take four, which leaves time for stepping
  // aside.
  for (int i = 0; i < 400; ++i) {
    w.Tick(0.02f);
    // The smallest distance over all frames, since the end positions say nothing about how near
    // the two came in passing.
    out.closest = std::min(out.closest, FlatDistance(a->transform()->position(), b->transform()->position()));
  }
  out.a = a->transform()->position();
  out.b = b->transform()->position();
  out.arrived = FlatDistance(out.a, {7, 0, -5}) < 0.1f && FlatDistance(out.b, {-7, 0, -5}) < 0.1f;
  return out;
}

TEST_F(NavTest, AgentsAvoidEachOtherTheSameWayEveryRun) {
  const Crossing first = RunCrossing(ObstacleAvoidanceType::HighQualityObstacleAvoidance);
  const Crossing second = RunCrossing(ObstacleAvoidanceType::HighQualityObstacleAvoidance);
  EXPECT_TRUE(first.arrived);
  EXPECT_GT(first.closest, 0.8f);  // two radii of 0.5, with a little give
  // Plain float equality on purpose: a repeated run has to give the same numbers, not merely close
  // ones.
  EXPECT_EQ(first.a.x, second.a.x);
  EXPECT_EQ(first.a.z, second.a.z);
  EXPECT_EQ(first.b.x, second.b.x);
  EXPECT_EQ(first.closest, second.closest);

  // Without avoidance they walk through each other.
  const Crossing blind = RunCrossing(ObstacleAvoidanceType::NoObstacleAvoidance);
  EXPECT_TRUE(blind.arrived);
  // Both walk on the same line and close in by about 0.14 per frame, so one of the sampled frames
  // must catch them almost on top of each other.
  EXPECT_LT(blind.closest, 0.2f);
}

TEST_F(NavTest, ManyAgentsShareOneMesh) {
  Arena arena(world());
  ASSERT_TRUE(arena.surface->BuildNavMesh());
  std::vector<NavMeshAgent*> agents;
  // Rows of ten, 1.6 apart along x from -9 to 5.4, and seven rows from z -9 to -3, which keeps
  // them south of the wall.
  for (int i = 0; i < 70; ++i)
    agents.push_back(MakeAgent(world(), {-9.0f + static_cast<float>(i % 10) * 1.6f, 0, -9.0f + static_cast<float>(i / 10)}));
  for (NavMeshAgent* a : agents) ASSERT_TRUE(a->isOnNavMesh());
  // The crowd grew past its first size; a walker still finds its way out of it.
  NavMeshAgent* walker = agents.back();
  ASSERT_TRUE(walker->SetDestination({-8, 0, -1.8f}));
  for (int i = 0; i < 400; ++i) world().Tick(0.02f);
  // The limit is loose because other agents stand around and may keep the walker from the exact
  // spot.
  EXPECT_LT(FlatDistance(walker->transform()->position(), {-8, 0, -1.8f}), 0.6f);
  // Deactivating the object takes the agent off the mesh, and activating it puts the agent back
  // on.
  agents[1]->gameObject()->SetActive(false);
  EXPECT_FALSE(agents[1]->isOnNavMesh());
  agents[1]->gameObject()->SetActive(true);
  EXPECT_TRUE(agents[1]->isOnNavMesh());
}

TEST_F(NavTest, BadInputIsRefusedWithALogLine) {
  Arena arena(world());
  ASSERT_TRUE(arena.surface->BuildNavMesh());
  NavMeshAgent* agent = MakeAgent(world(), {0, 0, -5});
  const Vector3 start = agent->transform()->position();
  const float nan = std::nanf("");
  LogCapture log;
  agent->Move({nan, 0, 0});
  EXPECT_FALSE(agent->SetDestination({0, nan, 0}));
  EXPECT_EQ(log.Count(LogLevel::Warning), 2);
  world().Tick(0.02f);
  // A NaN that got into the position would fail this comparison, since NaN equals nothing.
  EXPECT_EQ(agent->transform()->position(), start);

  NavMeshHit hit;
  EXPECT_FALSE(NavMesh::SamplePosition({nan, 0, 0}, hit, 1, NavMesh::AllAreas));
  EXPECT_FALSE(NavMesh::SamplePosition({0, 0, -5}, hit, nan, NavMesh::AllAreas));
  // An infinite reach is valid, unlike NaN, and finds the floor 30 units below.
  EXPECT_TRUE(NavMesh::SamplePosition({0, 30, -5}, hit, Mathf::Infinity, NavMesh::AllAreas));

  // A negative radius makes the settings unusable, so the bake is refused with a single error.
  arena.surface->agentRadius = -1;
  log.Clear();
  EXPECT_FALSE(arena.surface->BuildNavMesh());
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  NavMeshBuildSource broken;
  broken.vertices = {{0, 0, 0}, {1, 0, 0}};
  // Index 2 points past the two vertices, so the source has to be rejected before the vertices are
  // read.
  broken.indices = {0, 1, 2};
  EXPECT_EQ(NavMeshBuilder::BuildNavMeshData({}, {broken}), nullptr);
  EXPECT_TRUE(log.Contains("bad indices"));

  // Nothing to bake, or nothing to stand on: no data, one line, and adding none is refused.
  log.Clear();
  EXPECT_EQ(NavMeshBuilder::BuildNavMeshData({}, {}), nullptr);
  EXPECT_TRUE(log.Contains("no geometry to bake"));
  NavMeshBuildSource wall;
  // A vertical quad in the x-y plane: valid triangles, but far too steep to stand on.
  wall.vertices = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}};
  wall.indices = {0, 1, 2, 0, 2, 3};
  EXPECT_EQ(NavMeshBuilder::BuildNavMeshData({}, {wall}), nullptr);
  EXPECT_TRUE(log.Contains("nothing walkable"));
  const int meshes = NavMesh::dataInstanceCount();
  // An id of 0 marks a handle to nothing, and the unchanged count below confirms that no instance
  // was added.
  EXPECT_EQ(NavMesh::AddNavMeshData(nullptr).id, 0);
  EXPECT_EQ(NavMesh::dataInstanceCount(), meshes);
}

TEST_F(NavTest, SurfaceBakesSolidCollidersOnItsLayersAndExtraSources) {
  GameObject* root = world().CreateGameObject("Level");
  auto* surface = root->AddComponent<NavMeshSurface>();
  // All layers but the third, which the OtherLayer box is put on below.
  surface->layerMask = ~(1 << 3);
  MakeBox(world(), root->transform(), "Floor", {0, -0.5f, 0}, {20, 1, 20});
  // Triggers let bodies through, so they must not cut a hole into the mesh.
  MakeBox(world(), root->transform(), "Trigger", {-5, 1, -5}, {3, 2, 3})->GetComponent<BoxCollider>()->SetIsTrigger(true);
  MakeBox(world(), root->transform(), "OtherLayer", {5, 1, -5}, {3, 2, 3})->SetLayer(3);
  GameObject* pillar = world().CreateGameObject("Pillar", root->transform());
  pillar->transform()->SetPosition({5, 1, 5});
  // Centred at y 1 with a radius of 1.5, the sphere reaches below the floor's top, so the point
  // under its centre is inside it.
  pillar->AddComponent<SphereCollider>()->SetRadius(1.5f);
  GameObject* walker = world().CreateGameObject("Walker", root->transform());
  walker->transform()->SetPosition({-5, 1, 5});
  walker->AddComponent<CapsuleCollider>()->SetRadius(1.5f);
  // The agent on the same object is what keeps this capsule out of the bake; otherwise a character
  // would carve away the ground it stands on.
  walker->AddComponent<NavMeshAgent>();
  // A ramp-free deck off to the side, given as triangles.
  NavMeshBuildSource deck;
  // The deck begins 2 units beyond the floor's edge at 10, so a mesh point found on it can come
  // only from the extra source.
  deck.vertices = {{12, 0, -2}, {16, 0, -2}, {16, 0, 2}, {12, 0, 2}};
  deck.indices = {0, 1, 2, 0, 2, 3};
  surface->additionalSources.push_back(deck);

  ASSERT_TRUE(surface->BuildNavMesh());
  struct Case {
    const char* what;
    Vector3 at;
    bool onMesh;  // a mesh point right there
  };
  const Case cases[] = {
      {"under a trigger", {-5, 0, -5}, true},
      {"under a box on an excluded layer", {5, 0, -5}, true},
      {"where an agent's own collider stands", {-5, 0, 5}, true},
      {"inside a sphere", {5, 0, 5}, false},
      {"on the extra deck", {14, 0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NavMeshHit hit;
    // The short reach matters: with a longer one the point inside the sphere would find the mesh
    // beside it and look walkable.
    const bool found = NavMesh::SamplePosition(c.at, hit, 0.3f, NavMesh::AllAreas);
    EXPECT_EQ(found, c.onMesh) << hit.position.ToString();
  }

  // No geometry at all: nothing baked, logged.
  GameObject* empty = world().CreateGameObject("Empty");
  auto* bare = empty->AddComponent<NavMeshSurface>();
  LogCapture log;
  EXPECT_FALSE(bare->BuildNavMesh());
  EXPECT_FALSE(bare->hasInstance());
  EXPECT_GE(log.Count(LogLevel::Warning), 1);
}

TEST_F(NavTest, DisabledSurfaceLeavesTheNavigationAndComesBack) {
  Arena arena(world());
  ASSERT_TRUE(arena.surface->BuildNavMesh());
  NavMeshHit hit;
  // Disabling withdraws the mesh but keeps the data, so enabling brings it back without another
  // bake. RemoveData below drops the data as well.
  arena.surface->SetEnabled(false);
  EXPECT_FALSE(NavMesh::SamplePosition({2, 0, -3}, hit, 1, NavMesh::AllAreas));
  arena.surface->SetEnabled(true);
  EXPECT_TRUE(NavMesh::SamplePosition({2, 0, -3}, hit, 1, NavMesh::AllAreas));
  arena.surface->RemoveData();
  EXPECT_FALSE(NavMesh::SamplePosition({2, 0, -3}, hit, 1, NavMesh::AllAreas));
  EXPECT_EQ(arena.surface->navMeshData(), nullptr);
}

TEST_F(NavTest, ComponentsAreMadeByName) {
  RegisterNavClasses();
  // Registered a second time on purpose: a repeated call must do no harm.
  RegisterNavClasses();
  GameObject* go = world().CreateGameObject("ByName");
  // The cast checks that the name produced this very type, not just some component.
  EXPECT_NE(dynamic_cast<NavMeshAgent*>(go->AddComponent("Engine.NavMeshAgent")), nullptr);
  EXPECT_NE(dynamic_cast<NavMeshSurface*>(go->AddComponent("Engine.NavMeshSurface")), nullptr);
  EXPECT_EQ(EnumFromName<ObstacleAvoidanceType>("NoObstacleAvoidance"), ObstacleAvoidanceType::NoObstacleAvoidance);
}

}  // namespace

namespace {

// Returns -1 when there is no path at all, and then leaves status as it was. A partial path gives
// its own length, so callers who must tell it from a complete one need the status.
float PathLength(Vector3 from, Vector3 to, NavMeshPathStatus* status = nullptr) {
  NavMeshPath path;
  if (!NavMesh::CalculatePath(from, to, NavMesh::AllAreas, path)) return -1;
  if (status) *status = path.status;
  float length = 0;
  for (size_t i = 1; i < path.corners.size(); ++i) length += Vector3::Distance(path.corners[i - 1], path.corners[i]);
  return length;
}

// The reach of 0.1 also applies to height, and a point up to 0.1 outside the mesh still counts as
// walkable. Choose test points further than that from an expected edge.
bool Walkable(Vector3 at) {
  NavMeshHit hit;
  return NavMesh::SamplePosition(at, hit, 0.1f, NavMesh::AllAreas);
}

// Leaves the carving flag at its default, which the tests rely on being on. Nothing is cut until
// the world ticks or a mesh is baked afterwards.
NavMeshObstacle* MakeObstacle(World& w, Vector3 at, Vector3 size, float yawDegrees = 0) {
  GameObject* go = w.CreateGameObject("Gate");
  go->transform()->SetPosition(at);
  go->transform()->SetRotation(Quaternion::Euler(0, yawDegrees, 0));
  auto* o = go->AddComponent<NavMeshObstacle>();
  o->size = size;
  return o;
}

// The gap between the wall's east end and the floor's edge (x 5..10 at z 0), gated.
TEST_F(NavTest, ObstaclesSwitchedOnBlockAPathAndOffRestoreIt) {
  Arena arena(world());
  // Carving before the bake too: a mesh added later comes in carved.
  NavMeshObstacle* gate = MakeObstacle(world(), {7.5f, 1, 0}, {5, 2, 1});
  ASSERT_TRUE(arena.surface->BuildNavMesh());
  // Carving rebuilds single tiles, so the mesh has to consist of more than one.
  EXPECT_GT(arena.surface->navMeshData()->tileCount(), 1);
  const Vector3 from{7.5f, 0, -4}, to{7.5f, 0, 2};
  NavMeshPathStatus status;
  const float closed = PathLength(from, to, &status);
  // The way round the wall's west end is at least 26 units and the straight one 6, so 20 tells
  // them apart clearly. No path at all is accepted too.
  EXPECT_TRUE(closed < 0 || closed > 20) << "round the wall's west end, or no way: " << closed;
  EXPECT_FALSE(Walkable({7.5f, 0, 0})) << "nothing to stand on";
  // The gate's face is at z 0.5 and the radius adds another 0.5, so the mesh begins near 1.0: 0.8
  // is still closed, and 1.3 is open.
  EXPECT_FALSE(Walkable({7.5f, 0, 0.8f})) << "nor within an agent's radius of it";
  EXPECT_TRUE(Walkable({7.5f, 0, 1.3f}));

  // Switched off: open from the next step on.
  gate->SetEnabled(false);
  // Queries between the change and the tick must still see the old mesh.
  EXPECT_NEAR(PathLength(from, to), closed, 1e-3f) << "not before the step";
  world().Tick(0.02f);
  const float open = PathLength(from, to, &status);
  EXPECT_EQ(status, NavMeshPathStatus::PathComplete);
  EXPECT_LT(open, 7.0f) << "straight through the gap";

  struct Case {
    const char* what;
    std::function<void()> change;
    bool blocked;
  };
  // The rows build on each other: each starts from the state the one before it left. The
  // destroying row has to stay last, as the gate is gone after it.
  const Case cases[] = {
      {"enabled again", [&] { gate->SetEnabled(true); }, true},
      {"carving off", [&] { gate->carving = false; }, false},
      {"carving on", [&] { gate->carving = true; }, true},
      {"its object inactive", [&] { gate->gameObject()->SetActive(false); }, false},
      {"its object active", [&] { gate->gameObject()->SetActive(true); }, true},
      {"destroyed", [&] { world().DestroyImmediate(gate->gameObject()); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    world().Tick(0.02f);
    // On unblocked rows the length is compared with the earlier open path, which shows that the
    // carve left no trace behind.
    const float length = PathLength(from, to, &status);
    if (c.blocked)
      EXPECT_TRUE(length < 0 || length > 20) << length;
    else
      EXPECT_NEAR(length, open, 1e-3f);
  }
}

TEST_F(NavTest, AMovingObstacleCarvesWhereItIsAndAWalkerGoesRound) {
  Arena arena(world());
  ASSERT_TRUE(arena.surface->BuildNavMesh());
  NavMeshObstacle* gate = MakeObstacle(world(), {7.5f, 1, -6}, {5, 2, 1});
  world().Tick(0.02f);
  EXPECT_FALSE(Walkable({7.5f, 0, -6}));
  EXPECT_TRUE(Walkable({7.5f, 0, 0}));

  // Moves below the threshold leave the carve; a move past it carves anew and opens the old place.
  gate->transform()->SetPosition({7.55f, 1, -6});
  // A shift of 0.05 is too small to trigger a new carve, so the old hole is still in place.
  world().Tick(0.02f);
  EXPECT_FALSE(Walkable({7.5f, 0, -6}));
  // Outside the floor the gate cuts nothing, and the spot it left has to be walkable again.
  gate->transform()->SetPosition({20, 1, 20});
  world().Tick(0.02f);
  EXPECT_TRUE(Walkable({7.5f, 0, -6}));

  // A walker heading through the gap when the gate slides in goes round by the west end.
  NavMeshAgent* agent = MakeAgent(world(), {7.5f, 0, -4});
  const Vector3 goal{7.5f, 0, 2};
  ASSERT_TRUE(agent->SetDestination(goal));
  // Ten ticks are 0.2 seconds, at most 0.7 units of the 4 to the gap, so the agent is under way
  // but not yet in it when the gate moves.
  for (int i = 0; i < 10; ++i) world().Tick(0.02f);
  gate->transform()->SetPosition({7.5f, 1, 0});
  const Footprint gap{5, 10, -0.5f, 0.5f};
  bool wentWest = false;
  for (int i = 0; i < 1000 && FlatDistance(agent->transform()->position(), goal) > 0.1f; ++i) {
    world().Tick(0.02f);
    const Vector3 p = agent->transform()->position();
    ASSERT_FALSE(gap.Contains(p, 0.2f)) << "frame " << i << " at " << p.ToString();
    // Stays true once set; by the end the walker is back on the east side.
    wentWest |= p.x < -5;
  }
  EXPECT_LT(FlatDistance(agent->transform()->position(), goal), 0.1f);
  EXPECT_TRUE(wentWest);

  // Turned a quarter about the vertical it closes along z; turned by 30 degrees, its own footprint.
  gate->transform()->SetPosition({-7.5f, 1, -6});
  gate->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
  world().Tick(0.02f);
  // Turned by 90 degrees the 5 unit side runs along z, from -8.5 to -3.5, so z -8 is closed. At x
  // -9.1 the point is clear of the narrow side and its margin.
  EXPECT_FALSE(Walkable({-7.5f, 0, -8}));
  EXPECT_TRUE(Walkable({-9.1f, 0, -6}));
  gate->size = {8, 2, 0.2f};
  gate->transform()->SetRotation(Quaternion::Euler(0, 30, 0));
  world().Tick(0.02f);
  const Vector3 along = gate->transform()->TransformDirection(Vector3::right());
  // 3.5 units along the bar is still inside its half length of 4, and it is tried in both
  // directions.
  EXPECT_FALSE(Walkable(Vector3(-7.5f, 0, -6) + along * 3.5f));
  EXPECT_FALSE(Walkable(Vector3(-7.5f, 0, -6) - along * 3.5f));
  // The box around the turned bar reaches about 3.5 units along x, but the bar itself passes about
  // 1.75 units from this point.
  EXPECT_TRUE(Walkable({-7.5f + 3.5f, 0, -6})) << "inside the world-aligned box, clear of the turned one";
}

// A 96 x 96 floor is many tiles; a band across all of it takes several steps to carve.
TEST_F(NavTest, TheTileCacheRebuildsAFewTilesAStepUntilDone) {
  GameObject* root = world().CreateGameObject("Plain");
  auto* surface = root->AddComponent<NavMeshSurface>();
  MakeBox(world(), root->transform(), "Floor", {0, -0.5f, 0}, {96, 1, 96});
  ASSERT_TRUE(surface->BuildNavMesh());
  EXPECT_GE(surface->navMeshData()->tileCount(), 100);
  const Vector3 from{0, 0, -10}, to{0, 0, 10};
  const float open = PathLength(from, to);
  EXPECT_NEAR(open, 20, 0.01f);

  // Longer than the floor is wide, so no gap remains at either end to walk round.
  MakeObstacle(world(), {0, 1, 0}, {100, 2, 1});
  // Counts the sample points along the band that are no longer walkable, which measures how far
  // the carve has come.
  auto closedPoints = [] {
    int n = 0;
    for (float x = -46; x <= 46; x += 2) n += Walkable({x, 0, 0}) ? 0 : 1;
    return n;
  };
  // From -46 to 46 in steps of 2 makes 92 / 2 + 1 = 47 points.
  const int all = 47;
  std::vector<int> closedAfter;
  // Ends as soon as the whole band is closed; the cap of 40 stops a rebuild that never finishes.
  for (int step = 0; step < 40 && (closedAfter.empty() || closedAfter.back() < all); ++step) {
    world().Tick(0.02f);
    closedAfter.push_back(closedPoints());
  }
  ASSERT_FALSE(closedAfter.empty());
  EXPECT_GT(closedAfter.front(), 0) << "some tiles in the first step";
  EXPECT_LT(closedAfter.front(), all) << "not all of them";
  EXPECT_EQ(closedAfter.back(), all);
  EXPECT_GE(closedAfter.size(), 3u);
  // A tile that has been carved must not open again while the others are waiting for their turn.
  for (size_t i = 1; i < closedAfter.size(); ++i) EXPECT_GE(closedAfter[i], closedAfter[i - 1]);
  NavMeshPathStatus status;
  const float blocked = PathLength(from, to, &status);
  EXPECT_TRUE(blocked < 0 || status == NavMeshPathStatus::PathPartial) << blocked;
  // Nothing left to do: a step changes nothing.
  world().Tick(0.02f);
  EXPECT_EQ(closedPoints(), all);
}

TEST_F(NavTest, ObstaclesOfNoSizeOrNoNumbersOrOffTheMeshAreHarmless) {
  Arena arena(world());
  ASSERT_TRUE(arena.surface->BuildNavMesh());
  const float nan = std::nanf("");
  LogCapture log;
  // The obstacles cover different kinds of trouble: a position that is no number, coordinates far
  // too large for tile indices, a place without a mesh, and a size of zero.
  NavMeshObstacle* broken = MakeObstacle(world(), {nan, 0, 0}, {1, 1, 1});
  NavMeshObstacle* huge = MakeObstacle(world(), {1e30f, 0, 0}, {1e30f, 1, 1e30f});
  NavMeshObstacle* far = MakeObstacle(world(), {500, 0, 500}, {4, 2, 4});
  NavMeshObstacle* flat = MakeObstacle(world(), {-7.5f, 1, -6}, {0, 0, 0});
  for (int i = 0; i < 5; ++i) world().Tick(0.02f);
  EXPECT_TRUE(Walkable({-2, 0, -6}));
  EXPECT_FALSE(Walkable({-7.5f, 0, -6})) << "no size still keeps an agent's radius off it";
  // Now the position is valid and the size is not, so the two are tried apart.
  broken->transform()->SetPosition({0, 0, 0});
  broken->size = {nan, 1, 1};
  huge->transform()->SetPosition({0, 0, 1e30f});
  far->SetEnabled(false);
  flat->SetEnabled(false);
  for (int i = 0; i < 5; ++i) world().Tick(0.02f);
  // With the flat obstacle disabled its hole closes again, so the odd ones beside it did not hold
  // up the updates.
  EXPECT_TRUE(Walkable({-7.5f, 0, -6}));
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

}  // namespace

namespace {

// A bake of the same geometry under the same settings gives the mesh baked before; any change
// to what it reads bakes anew, and a kept mesh walks as a fresh one does.
TEST_F(NavTest, BakingWhatWasBakedBeforeTakesTheKeptMeshAndAnyChangeBakesAnew) {
  Arena arena(world());
  ASSERT_TRUE(arena.surface->BuildNavMesh());
  const auto first = arena.surface->navMeshData();
  const Vector3 from{-3, 0, -4}, to{-3, 0, 4};
  const float round = PathLength(from, to);
  // Hugging the wall's corner takes at least 9.06 units while the straight line is 8, so 9 shows
  // that the wall is in the mesh.
  EXPECT_GT(round, 9.0f) << "round the wall";

  ASSERT_TRUE(arena.surface->BuildNavMesh());
  // Compares identity, not content: the second bake has to hand back the very same data.
  EXPECT_EQ(arena.surface->navMeshData(), first);
  EXPECT_EQ(NavMesh::dataInstanceCount(), 1);
  EXPECT_NEAR(PathLength(from, to), round, 1e-4f);

  GameObject* wall = arena.root->Find("Wall")->gameObject();
  struct Case {
    // The undo has to restore exactly the earlier values, because the check after it expects the
    // first mesh again.
    const char* what;
    std::function<void()> change, undo;
  };
  const Case cases[] = {
      {"the wall moved by a millimetre", [&] { wall->transform()->SetPosition({0, 1, 0.001f}); },
       [&] { wall->transform()->SetPosition({0, 1, 0}); }},
      {"the wall gone", [&] { wall->SetActive(false); }, [&] { wall->SetActive(true); }},
      {"a wider agent", [&] { arena.surface->agentRadius = 0.8f; }, [&] { arena.surface->agentRadius = 0.5f; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    ASSERT_TRUE(arena.surface->BuildNavMesh());
    // Even a millimetre, too little to matter for walking, counts as different input.
    EXPECT_NE(arena.surface->navMeshData(), first);
    c.undo();
    ASSERT_TRUE(arena.surface->BuildNavMesh());
    EXPECT_EQ(arena.surface->navMeshData(), first) << "kept while the other bakes came and went";
  }
  // Without the wall the way is straight: the kept mesh of the wall's absence says the same.
  wall->SetActive(false);
  ASSERT_TRUE(arena.surface->BuildNavMesh());
  // From z -4 to 4 in a straight line is 8. This bake repeats the row with the wall inactive, so
  // it also checks that a kept mesh answers path queries properly.
  EXPECT_NEAR(PathLength(from, to), 8.0f, 0.05f);
}

}  // namespace
