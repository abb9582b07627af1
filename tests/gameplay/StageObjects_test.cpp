/*
 * Checks the objects that furnish a battle stage: rebounding blocks, buff areas, decorations, drop
 * chests, gates, way points and end portals. Tests that need a character or a battlefield first
 * call ReadyRun with a list of stage ids, then find objects by name under the current field. They
 * drive the objects by calling trigger and event methods directly or by warping the player, and
 * let time pass with Frames or Seconds before reading the result. Lists and the wall's scroll
 * tween are held per class rather than per object, so they outlast a single object and some tests
 * reset or compare them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "Programme/GamePlay/Scripts/BattleObjectControl/StageEndPortal.h"
#include "Programme/GamePlay/Scripts/BattleObjectControl/StageObjects.h"
#include "Programme/GamePlay/Scripts/OpaqueDither/OpaqueDither.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffEntry.h"
#include "combat/GamePlay/Scripts/Battlefield/BattleField.h"
#include "combat/GamePlay/Scripts/Battlefield/BattleSpot.h"
#include "combat/GamePlay/Scripts/Core/GamePlayCommon.h"
#include "combat/GamePlay/Scripts/Utils/ObjectPool/ObjectInstancePool.h"
#include "combat/GamePlay/Scripts/Utils/ObjectPool/RuntimeObjectPoolItem.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "tests/gameplay/GamePlayFixture.h"

using namespace GamePlayTesting;

namespace {

// The name may be a path: "Spot1/ChestDrop" reaches a child of a child. A missing object gives
// null, so callers assert on the result before using it.
Engine::GameObject* Child(Engine::Component* root, std::string_view name) {
  Engine::Transform* t = root->transform()->Find(name);
  return t ? t->gameObject() : nullptr;
}

// Null stands both for a missing object and for an object without the component, so one assert on
// the pointer covers both.
template <class T>
T* On(Engine::Component* root, std::string_view name) {
  Engine::GameObject* go = Child(root, name);
  return go ? go->GetComponent<T>() : nullptr;
}

// Returns -1 when there is no path and also when the path is only partial. A partial path stops
// short of the goal, and its length would otherwise look like a shorter way.
float PathLength(Engine::Vector3 from, Engine::Vector3 to) {
  Engine::NavMeshPath path;
  if (!Engine::NavMesh::CalculatePath(from, to, Engine::NavMesh::AllAreas, path) ||
      path.status != Engine::NavMeshPathStatus::PathComplete)
    return -1;
  float length = 0;
  // Starts at the second corner because each step measures back to the one before. A path with
  // fewer than two corners gives 0, which the caller's ASSERT_GT(open, 0) refuses.
  for (size_t i = 1; i < path.corners.size(); ++i) length += Engine::Vector3::Distance(path.corners[i - 1], path.corners[i]);
  return length;
}

// A 4 by 2 footprint of height 2 needs five pairs of vertices, four corners plus the repeated
// seam, hence 10. Four walls of two triangles give 24 indices. With the uniform wrap, U grows by
// side length: sides 4, 2, 4, 2 divided by 2 add 2, 1, 2, 1, giving 0, 2, 3, 5, 6. Without it each
// wall adds 1.
TEST(AreaBlockMesh, FourWallsAroundTheOriginWithTheirTextureWrap) {
  struct Case {
    bool uniform;
    std::vector<float> topU;
  };
  for (const Case& c : {Case{true, {0, 2, 3, 5, 6}}, Case{false, {0, 1, 2, 3, 4}}}) {
    Engine::MeshPtr mesh = Ravik::GamePlay::GamePlayCommon::GenerateAreaBlockMesh(4, 2, 2, c.uniform);
    ASSERT_EQ(mesh->vertexCount(), 10);
    ASSERT_EQ(mesh->triangles().size(), 24u);
    // Vertices come in pairs, bottom at the even index and top at the odd one, so column i is 2i
    // and 2i + 1.
    for (int i = 0; i < 5; ++i) {
      EXPECT_FLOAT_EQ(mesh->uv()[2 * i + 1].x, c.topU[i]) << "top vertex " << 2 * i + 1;
      EXPECT_FLOAT_EQ(mesh->uv()[2 * i + 1].y, 1);
      EXPECT_FLOAT_EQ(mesh->uv()[2 * i].y, 0);
    }
    // Centred on x and z, standing from 0 to the height; the seam repeats the first pair.
    EXPECT_EQ(mesh->vertices()[0], Engine::Vector3(-2, 0, -1));
    // Index 5 is the top of column 2, the corner diagonally opposite column 0, so this one value
    // checks both footprint axes and the height.
    EXPECT_EQ(mesh->vertices()[5], Engine::Vector3(2, 2, 1));
    EXPECT_EQ(mesh->vertices()[8], mesh->vertices()[0]);
    EXPECT_EQ(mesh->normals().size(), 10u);
  }
}

class StageObjectTest : public GamePlayTest {
 protected:
  // Valid only after ReadyRun has put a character on stage, and looked up anew on each call.
  CharacterBase* Player() { return project_->character.get(); }
  Engine::Collider* ColliderOf(CharacterBase* c) { return c->gameObject()->GetComponent<Engine::Collider>(); }
};

// Each row gives the character an extra force, lets it enter the block and reads the force back.
// The expected magnitudes fit three tenths of the incoming speed with a floor of 1: speed 10
// becomes 3, while speed 2 becomes 1 and not 0.6.
TEST_F(StageObjectTest, AReboundGoesBackOrMirrorsOffAWallAndSlowFlightsPass) {
  ASSERT_TRUE(ReadyRun({101}));
  CharacterBase* c = Player();
  // A wall on layer 4, its face 2.5 units along +x of the character.
  const Engine::Vector3 at = c->transform()->position();
  Engine::GameObject* wall = world().CreateGameObject("Wall");
  wall->SetLayer(4);
  wall->transform()->SetPosition(at + Engine::Vector3(3, 1, 0));
  // The 20 units along z leave room for the slanted flight: with force (6, 0, 8) the line from the
  // character meets the face at x = 2.5 after about 3.3 units of z, well inside the half width of
  // 10.
  wall->AddComponent<Engine::BoxCollider>()->SetSize({1, 4, 20});
  Engine::GameObject* go = world().CreateGameObject("Rebound");
  auto* block = go->AddComponent<ReboundingBlock>();
  Engine::Vector3 firedPoint, firedDirection;
  int fired = 0;
  // The event carries the contact point first and the direction second. Both arguments are
  // dereferenced unchecked, so an event with other types would break here.
  block->onReboundEvent.AddListener([&](std::span<const Engine::MessageArg> args) {
    ++fired;
    firedPoint = *Engine::ArgAs<Engine::Vector3>(args[0]);
    firedDirection = *Engine::ArgAs<Engine::Vector3>(args[1]);
  });

  struct Case {
    const char* name;
    bool blown;
    Engine::Vector3 force;  // per second
    int layers;
    bool rebounds;
    Engine::Vector3 direction;
    float magnitude;
  };
  // The mask 1 << 4 matches the wall's layer, and 0 leaves the block nothing to probe for. In the
  // mirrored row the direction (0.6, 0, 0.8) meets the normal (-1, 0, 0), so only x changes sign.
  // In the row after it the flight leads away from the wall, and the whole direction is reversed.
  const Case cases[] = {
      {"straight back without a probe", true, {10, 0, 0}, 0, true, {-1, 0, 0}, 3},
      {"mirrored by the wall", true, {6, 0, 8}, 1 << 4, true, {-0.6f, 0, 0.8f}, 3},
      {"a probe that finds no wall goes straight back", true, {-6, 0, 8}, 1 << 4, true, {0.6f, 0, -0.8f}, 3},
      {"never below the minimum", true, {2, 0, 0}, 0, true, {-1, 0, 0}, 1},
      {"speed 1 passes", true, {1, 0, 0}, 0, false, {}, 0},
      {"not blown off passes", false, {10, 0, 0}, 0, false, {}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Clears the interrupt left by the row before. Without this the last row, which must not be
    // blown off, would still count as blown off and rebound.
    c->RemoveInterrupt("BlowOff");
    Frames(1);
    if (k.blown) c->AddInterrupt("BlowOff", {1.0f, 0.5f, Engine::Vector3(1, 0, 0)});
    // No frame runs between this call and the trigger, so the force has not begun to ease out and
    // the rows that pass can be compared exactly.
    c->ApplyExtraForce(k.force, k.force.magnitude(), 0.5f, Engine::Ease::Linear);
    block->physicsCheckLayer = k.layers;
    fired = 0;
    // Called by hand instead of flying the character into the block, so the block needs no
    // collider and the entry happens exactly once per row.
    block->OnTriggerEnter(ColliderOf(c));
    EXPECT_EQ(fired, k.rebounds ? 1 : 0);
    if (!k.rebounds) {
      EXPECT_EQ(c->ExtraForce(), k.force) << "untouched";
      continue;
    }
    const Engine::Vector3 f = c->ExtraForce();
    EXPECT_NEAR(f.magnitude(), k.magnitude, 1e-4f);
    EXPECT_NEAR(f.normalized().x, k.direction.x, 1e-4f);
    EXPECT_NEAR(f.normalized().z, k.direction.z, 1e-4f);
    EXPECT_EQ(firedPoint, c->CenterRoot()->position());
    // Picks out the one row whose probe hits the wall, where the event reports the wall's normal.
    // In the other rebounding rows it reports the reversed force at full length, (-10, 0, 0) for
    // the first, and not a unit vector.
    if (k.force.x > 0 && k.layers)
      EXPECT_NEAR(firedDirection.x, -1, 1e-4f) << "the wall's normal";
    else
      EXPECT_EQ(firedDirection, -k.force);
  }
}

// The same area is entered first with the wrong party and then twice with the right one, so the
// filter has to be read at each entry and a repeated entry has to add a stack.
TEST_F(StageObjectTest, ABuffAreaFiltersByPartyAndBuffsOnEveryEntry) {
  ASSERT_TRUE(ReadyRun({101}));
  CharacterBase* c = Player();
  Engine::GameObject* go = world().CreateGameObject("Area");
  auto* area = go->AddComponent<BuffArea>();
  area->buffKey = "Focus";
  area->targetParty = EntityParty::Enemy;
  area->OnTriggerEnter(ColliderOf(c));
  EXPECT_FALSE(c->BuffControl()->GetBuffEntry("Focus"));
  area->targetParty = EntityParty::Player;
  // Opened after the refused entry, so the two lines expected below belong to the two accepted
  // ones.
  Engine::LogCapture log;
  area->OnTriggerEnter(ColliderOf(c));
  area->OnTriggerEnter(ColliderOf(c));
  auto* entry = c->BuffControl()->GetBuffEntry("Focus");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->stackCount, 2) << "stacked by the second entry";
  EXPECT_EQ(LinesWith(log, "Character Buffed! : Focus"), 2);
  // An entry without a collider must simply return; there is nothing further to expect from it.
  area->OnTriggerEnter(nullptr);
}

TEST_F(StageObjectTest, DecorationsListThemselvesAndDismissThroughTheirEvent) {
  // The list is shared by the whole class and may still hold entries from earlier tests, which
  // would upset the counts below.
  StageDecoration::GetActiveStageDecorationList().clear();
  Engine::GameObject* a = world().CreateGameObject("A");
  auto* da = a->AddComponent<StageDecoration>();
  world().CreateGameObject("B")->AddComponent<StageDecoration>();
  // The decorations are counted only after a frame has passed, once they have had the chance to
  // enter the list.
  Frames(1);
  EXPECT_EQ(StageDecoration::GetActiveStageDecorationList().size(), 2u);
  int dismissed = 0;
  da->onDismissEvent.AddListener([&] { ++dismissed; });
  da->Dismiss();
  EXPECT_EQ(dismissed, 1);
  Engine::Destroy(a);
  // Destruction takes effect as the frame runs, so the list is read only afterwards. Dismissing on
  // its own is checked just for raising the event.
  Frames(1);
  EXPECT_EQ(StageDecoration::GetActiveStageDecorationList().size(), 1u);
}

// The timeline adds up to 3.65 seconds: on the ground by 2.05, still waiting at 2.95 because the
// delay of 1 second has not run out, and collected by 3.65.
TEST_F(StageObjectTest, AChestDropsWaitsAndFliesToWhereThePlayerStoodIntoThePool) {
  ASSERT_TRUE(ReadyRun({101}));
  ObjectPool::ObjectInstancePool* pool = ObjectPool::ObjectInstancePool::GetInstance();
  Engine::GameObject* source = world().CreateGameObject("Chest");
  source->AddComponent<DropChest>();
  source->AddComponent<ObjectPool::RuntimeObjectPoolItem>();
  source->SetActive(false);
  // The template is switched off and takes no part itself. The chest under test is the one the
  // pool hands out, and it must come back there at the end.
  Engine::GameObject* go = pool->GetItem(ObjectPool::PoolTemplate(source));
  ASSERT_TRUE(go);
  auto* chest = go->GetComponent<DropChest>();
  chest->groundHeight = 0.5f;
  chest->collectDelay = 1;
  // Copied before anything moves, because it serves both to place the chest and as the spot where
  // the chest has to arrive.
  const Engine::Vector3 player = Player()->CenterRoot()->position();
  const Engine::Vector3 start = player + Engine::Vector3(3, 4, 0);
  chest->Setup(start);
  EXPECT_EQ(go->transform()->position(), start);
  Seconds(2.05f);
  EXPECT_NEAR(go->transform()->position().y, 0.5f, 1e-3f) << "on the ground";
  Seconds(0.9f);
  EXPECT_NEAR(go->transform()->position().x, start.x, 1e-3f) << "still waiting";
  // Moves the player 5 units away while the chest waits. A chest that followed the live position
  // would end at player.x - 5, so the last check can tell the two apart.
  Player()->WarpTo(player + Engine::Vector3(-5, 0, 0));
  Seconds(0.7f);
  EXPECT_FALSE(go->activeSelf()) << "back in the pool";
  EXPECT_NEAR(go->transform()->position().x, player.x, 1e-3f) << "where the player stood at set-up";
}

// A stage's event list sets a chest up at the point record its event carries (a rebound's), at
// an authored object's position, or, with neither, where the chest stands.
TEST_F(StageObjectTest, AnEventListDropsAChestAtItsPointItsObjectOrWhereItStands) {
  ASSERT_TRUE(ReadyRun({101}));
  Engine::GameObject* marker = world().CreateGameObject("Marker");
  marker->transform()->SetPosition({4, 3, 2});
  struct Case {
    const char* what;
    std::vector<Engine::MessageArg> authored;
    bool withPoint;
    Engine::Vector3 expect;
  };
  const Engine::Vector3 point{-2, 5, 1}, direction{0, 0, 1}, stands{7, 6, 5};
  const Case cases[] = {
      {"a rebound's point", {}, true, point},
      {"an authored object", {Engine::MessageArg(Engine::Ref<Engine::Object>(marker))}, true, {4, 3, 2}},
      {"neither", {}, false, stands},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine::GameObject* go = world().CreateGameObject("Chest");
    // The standing position differs from both the point and the marker on every axis, so a
    // fallback taken by mistake shows up in the position check.
    go->transform()->SetPosition(stands);
    auto* chest = go->AddComponent<DropChest>();
    Engine::EventList list;
    // The listener is bound by the method's name, with the authored arguments stored beside it. An
    // empty argument list leaves the place to the event's point or to the chest itself.
    list.Add(chest, "Setup", c.authored);
    if (c.withPoint)
      list.Invoke(&point, &direction);
    else
      list.Invoke();
    // Read before any frame runs, since the chest starts to fall from this place as soon as time
    // passes.
    EXPECT_EQ(go->transform()->position(), c.expect);
    Seconds(0.5f);
    EXPECT_LT(go->transform()->position().y, c.expect.y) << "falling";
  }
}

// The shipped Courtyard: its first spot's start closes the arena gate (wall built, way back
// carved) and its end opens it and drops the reward chest from above the spot to the ground.
TEST_F(StageObjectTest, TheCourtyardSpotClosesItsGateAndDropsItsChest) {
  ASSERT_TRUE(ReadyRun({101}));
  BattleField* field = project_->battleField();
  ASSERT_TRUE(field);
  auto* gate = On<AreaBlock>(field, "ArenaGate");
  auto* spot = On<BattleSpot>(field, "Spot1");
  auto* chest = On<DropChest>(field, "RewardChest");
  Engine::GameObject* drop = Child(field, "Spot1/ChestDrop");
  ASSERT_TRUE(gate && spot && chest && drop);
  // With exactly one obstacle, checking the front of the list below covers the whole list.
  ASSERT_EQ(gate->navMeshObstacleList.size(), 1u);
  EXPECT_FALSE(gate->gameObject()->activeSelf()) << "open until the fight";
  spot->OnSpotBattleStart.Invoke();
  EXPECT_TRUE(gate->gameObject()->activeSelf());
  EXPECT_TRUE(gate->meshRenderer);
  EXPECT_TRUE(gate->navMeshObstacleList.front()->enabled());
  EXPECT_TRUE(AreaBlock::offsetTweener) << "its wall scrolls";
  spot->OnSpotBattleEnd.Invoke();
  EXPECT_FALSE(gate->gameObject()->activeSelf());
  EXPECT_FALSE(gate->navMeshObstacleList.front()->enabled());
  EXPECT_FALSE(AreaBlock::offsetTweener);
  EXPECT_EQ(chest->transform()->position(), drop->transform()->position());
  Seconds(2.05f);
  // The chest is a child of the field, so its ground height is compared with the local height and
  // does not depend on where the run placed the field.
  EXPECT_NEAR(chest->transform()->localPosition().y, chest->groundHeight, 1e-3f) << "on the ground";
}

// ---- the sample battlefield: way points, the end portal, the area block

class RampartTest : public StageObjectTest {
 protected:
  BattleField* Field() { return project_->battleField(); }
  StageEndPortal* Portal() { return On<StageEndPortal>(Field(), "EndPortal"); }
  StageWayPoint* WayPoint(int n) { return On<StageWayPoint>(Field(), "WayPoint" + std::to_string(n)); }
  AreaBlock* Block() {
    Engine::GameObject* go = Child(Field(), "AreaBlock");
    return go ? go->GetComponent<AreaBlock>() : nullptr;
  }
};

// The run holds two stages, so entering the portal moves the index from 0 to 1 and loads the field
// of stage 101. The order matters: way point 1, way point 2, portal, and then the next field.
TEST_F(RampartTest, WayPointsInOrderThenThePortalClearsTheStageWithItsPicks) {
  ASSERT_TRUE(ReadyRun({110, 101}));
  Frames(2);
  StageEndPortal* portal = Portal();
  ASSERT_TRUE(portal && WayPoint(1) && WayPoint(2) && Block());
  EXPECT_TRUE(portal->isHidingEndSpot);
  EXPECT_FALSE(portal->gameObject()->activeSelf()) << "way points come first";
  EXPECT_TRUE(WayPoint(1)->isCurrentWayPoint);
  EXPECT_TRUE(WayPoint(1)->gameObject()->activeSelf());
  EXPECT_FALSE(WayPoint(2)->gameObject()->activeSelf());
  EXPECT_FALSE(Block()->gameObject()->activeSelf()) << "hidden until activated";
  // The occluding scenery found the battle: the probe and the arch follow the player's character.
  auto* probe = On<OpaqueDitherRaycaster>(Field(), "DitherProbe");
  auto* arch = On<AutoOpaqueDither>(Field(), "Archway");
  ASSERT_TRUE(probe && arch && On<OpaqueDitherObject>(Field(), "Colonnade"));
  EXPECT_EQ(probe->target.get(), Player()->transform());
  EXPECT_TRUE(probe->cam);
  EXPECT_EQ(arch->target.get(), Player()->transform());
  // The scenery's dither components are listed while enabled in an active object, and only then.
  auto* colonnade = On<OpaqueDitherObject>(Field(), "Colonnade");
  // Gives two counts as text, the arch first and the colonnade second. "11" means each is listed
  // once, and a double entry would show as "21" or "12".
  auto listed = [&] {
    const auto& autos = EnabledDithers::autoDithers();
    const auto& objects = EnabledDithers::objects();
    return std::to_string(std::count(autos.begin(), autos.end(), arch)) +
           std::to_string(std::count(objects.begin(), objects.end(), colonnade));
  };
  EXPECT_EQ(listed(), "11");
  // The two are switched off in different ways, one through its object and one through its
  // component, because either has to take it off the list.
  arch->gameObject()->SetActive(false);
  colonnade->SetEnabled(false);
  EXPECT_EQ(listed(), "00");
  arch->gameObject()->SetActive(true);
  colonnade->SetEnabled(true);
  EXPECT_EQ(listed(), "11");

  // Only the current way point accepts the player.
  WayPoint(2)->PlayerEnter(Player());
  EXPECT_FALSE(WayPoint(2)->gameObject()->activeSelf());
  EXPECT_TRUE(WayPoint(1)->isCurrentWayPoint);

  // The first is reached through its own trigger; its end event raises the area block.
  Player()->WarpTo(WayPoint(1)->transform()->position());
  // Gives the trigger time to notice the warped character; unlike the other entries in this test,
  // this one is not called by hand.
  Seconds(0.2f);
  EXPECT_FALSE(WayPoint(1)->isCurrentWayPoint);
  EXPECT_TRUE(WayPoint(2)->isCurrentWayPoint);
  EXPECT_TRUE(WayPoint(2)->gameObject()->activeSelf());
  EXPECT_TRUE(Block()->gameObject()->activeSelf());
  WayPoint(1)->PlayerEnter(Player());
  EXPECT_TRUE(WayPoint(2)->isCurrentWayPoint) << "a way point is reached once";

  WayPoint(2)->PlayerEnter(Player());
  EXPECT_TRUE(portal->gameObject()->activeSelf()) << "the last way point shows the portal";
  EXPECT_EQ(project_->currentStageIndex, 0) << "the player must still enter it";
  EXPECT_EQ(host_->Count("ShowRollRuntimeAbility"), 0);

  // The capture opens before the portal is entered, so the bake's log line cannot be missed by the
  // wait below.
  Engine::LogCapture log;
  portal->PlayerEnter(Player());
  EXPECT_EQ(project_->currentStageIndex, 1);
  EXPECT_EQ(host_->Count("ShowRollRuntimeAbility"), 1) << "abilityPickCount 1";
  ASSERT_TRUE(FramesUntil([&] { return BakeDone(log); }, 240)) << "the next battlefield";
  EXPECT_NE(Field()->gameObject()->name().find("Courtyard"), std::string::npos);
  // The Rampart's scenery left with its battlefield: what is listed is the Courtyard's, all of it.
  auto onField = [&](auto* c) { return c->transform()->IsChildOf(Field()->transform()); };
  const auto& autos = EnabledDithers::autoDithers();
  const auto& objects = EnabledDithers::objects();
  // Membership and equal counts together show that the lists hold the new field's components and
  // no leftovers. An empty list would pass all_of, which is why the last check asks for at least
  // one object.
  EXPECT_TRUE(std::all_of(autos.begin(), autos.end(), onField));
  EXPECT_TRUE(std::all_of(objects.begin(), objects.end(), onField));
  EXPECT_EQ(autos.size(), Field()->gameObject()->GetComponentsInChildren<AutoOpaqueDither>().size());
  EXPECT_EQ(objects.size(), Field()->gameObject()->GetComponentsInChildren<OpaqueDitherObject>().size());
  EXPECT_FALSE(objects.empty()) << "the Courtyard's colonnade";
}

TEST_F(RampartTest, NoPicksWithACountOfZeroAndTheLastStageEndsInVictory) {
  for (int picks : {0, 2}) {
    SCOPED_TRACE(picks);
    ASSERT_TRUE(ReadyRun({110, 101}));
    Frames(2);
    Portal()->abilityPickCount = picks;
    // The host's count keeps growing over both rounds, so each round compares the difference and
    // not the total.
    const int before = host_->Count("ShowRollRuntimeAbility");
    project_->OnPortalReached(Portal(), Player());
    EXPECT_EQ(host_->Count("ShowRollRuntimeAbility") - before, picks);
    EXPECT_EQ(project_->currentStageIndex, 1);
    // Ends the run so the next ReadyRun begins from a fresh one.
    project_->Kill();
    Frames(2);
  }
  // With a single stage there is no next field to load, so reaching the portal has to report the
  // win.
  ASSERT_TRUE(ReadyRun({110}));
  Frames(2);
  project_->OnPortalReached(Portal(), Player());
  EXPECT_EQ(reports_.Count("Win"), 1);
}

TEST_F(RampartTest, AWayPointOutsideTheGamesRunStillAdvances) {
  // A portal set up by hand on a plain battle system: no camera turn, no navigation request.
  Engine::GameObject* root = world().CreateGameObject("Ends");
  auto* end = world().CreateGameObject("End", root->transform())->AddComponent<StageEndPortal>();
  auto* w1 = world().CreateGameObject("W1", root->transform())->AddComponent<StageWayPoint>();
  auto* w2 = world().CreateGameObject("W2", root->transform())->AddComponent<StageWayPoint>();
  // With zero delays each way point advances inside the PlayerEnter call, so this test runs no
  // frames at all.
  end->portalDelay = w1->portalDelay = w2->portalDelay = 0;
  end->wayPointList = {Engine::Ref<StageWayPoint>(w1), Engine::Ref<StageWayPoint>(w2)};
  int entered = 0;
  // The callback takes the place of the run's own handling and counts entries. Showing the portal
  // after the last way point must leave the count at 0.
  end->Setup(nullptr, [&](BattlePortal*, CharacterBase*) { ++entered; });
  int started = 0;
  w2->OnWayPointStart.AddListener([&] { ++started; });
  w1->PlayerEnter(nullptr);
  EXPECT_TRUE(w2->isCurrentWayPoint);
  EXPECT_EQ(started, 1);
  w2->PlayerEnter(nullptr);
  EXPECT_TRUE(end->gameObject()->activeSelf());
  EXPECT_EQ(entered, 0);
  end->PlayerEnter(nullptr);
  EXPECT_EQ(entered, 1);
  // Without way points the portal is shown and entered at once.
  auto* bare = world().CreateGameObject("Bare", root->transform())->AddComponent<StageEndPortal>();
  bare->portalDelay = 0;
  bare->Setup(nullptr, [&](BattlePortal*, CharacterBase*) { ++entered; });
  EXPECT_TRUE(bare->gameObject()->activeSelf());
  bare->PlayerEnter(nullptr);
  // The counter is shared by both portals, so 2 means one entry for each.
  EXPECT_EQ(entered, 2);
}

TEST_F(RampartTest, TheAreaBlockBuildsItsMeshOnceAndItsObstaclesRerouteAnAgent) {
  ASSERT_TRUE(ReadyRun({110}));
  Frames(2);
  AreaBlock* block = Block();
  ASSERT_TRUE(block);
  // Through the left lane, where the block stands across it (the field stands where the run put it).
  const Engine::Vector3 from = Field()->transform()->TransformPoint({-8, 0, 2});
  const Engine::Vector3 to = Field()->transform()->TransformPoint({-8, 0, 11});
  const float open = PathLength(from, to);
  ASSERT_GT(open, 0);
  EXPECT_LT(open, 10.5f) << "straight up the left lane";

  block->Activate();
  ASSERT_TRUE(block->meshRenderer);
  Engine::MeshPtr mesh = block->gameObject()->GetComponent<Engine::MeshFilter>()->sharedMesh();
  ASSERT_TRUE(mesh);
  // A second activation has to reuse the mesh and the renderer, or repeated gates would pile up
  // components on the object.
  block->Activate();
  EXPECT_EQ(block->gameObject()->GetComponent<Engine::MeshFilter>()->sharedMesh(), mesh) << "built once";
  EXPECT_EQ(block->gameObject()->GetComponents<Engine::MeshRenderer>().size(), 1u);
  Frames(1);  // the navigation's next step carves the obstacles
  const float closed = PathLength(from, to);
  EXPECT_TRUE(closed < 0 || closed > open + 10) << "around the lane wall, or no way at all: " << closed;

  // An agent sent up the lane now walks round the other way.
  CharacterBase* c = Player();
  c->WarpTo(from);
  Frames(1);
  Engine::NavMeshAgent* agent = c->rig->navMeshAgent.get();
  ASSERT_TRUE(agent);
  Engine::NavMeshPath path;
  ASSERT_TRUE(Engine::NavMesh::CalculatePath(agent->transform()->position(), to, Engine::NavMesh::AllAreas, path));
  bool crossesRight = false;
  // The lane lies at local x = -8, so a corner with x above 0 proves that the path leaves it for
  // the other side.
  for (const auto& p : path.corners) crossesRight |= Field()->transform()->InverseTransformPoint(p).x > 0;
  EXPECT_TRUE(crossesRight || path.status != Engine::NavMeshPathStatus::PathComplete);

  block->Deactivae();
  Frames(1);
  // The length must return to its first value, which shows that the obstacles left no hole behind
  // in the navigation mesh.
  EXPECT_NEAR(PathLength(from, to), open, 0.01f) << "open again";

  // Scrolling: both speeds 0 stop the class-wide scroll and start none.
  block->Activate();
  block->meshRenderer->SetSharedMaterial(std::make_shared<Engine::Material>());
  block->StartOffsetAnimation();
  EXPECT_TRUE(AreaBlock::offsetTweener.IsActive());
  block->offsetXPerSecond = block->offsetYPerSecond = 0;
  block->StartOffsetAnimation();
  EXPECT_FALSE(AreaBlock::offsetTweener.IsActive());
}

}  // namespace
