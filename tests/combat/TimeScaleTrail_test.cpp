/*
 * Steps a test world in fixed ticks and checks pause and slow motion, and the trail of frozen mesh
 * copies a moving character leaves behind. The trail tests start a trail by time or by distance,
 * tick, then search the world for the copies by name instead of asking the trail. What ties the
 * two halves together is the time scale: the trail's remaining time, its copies' life and scaled
 * callbacks stand still while it is zero. Expected frame numbers follow from the tick length, so
 * changing that shifts them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "GeneralModule/Scripts/CoroutineReceiver.h"
#include "combat/GamePlay/Scripts/Core/TimeScaleController.h"
#include "combat/GamePlay/Scripts/Core/BattleCoreClasses.h"
#include "combat/GamePlay/Scripts/Utils/CharacterTrail.h"
#include "engine/core/Layers.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/templates/Fields.h"
#include "engine/templates/ObjectTemplate.h"
#include "engine/templates/Templates.h"
#include "tests/support/TestWorld.h"

using namespace Ravik::GamePlay;
using namespace Engine;
using Korvane::Testing::WorldTest;

namespace {

// 0.04 s a tick. It does not divide the 0.1 s gap evenly, so a countdown crosses zero clearly on
// the third tick (0.06, 0.02, -0.02) instead of landing on it.
constexpr float kFrame25 = 1.0f / 25.0f;

class TimeScaleTest : public WorldTest {};

TEST_F(TimeScaleTest, PauseBlocksPlainScaleChangesAndResumeRestoresOne) {
  TimeScaleController::SetTimeScale(0.5f, false);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);

  TimeScaleController::PauseGame();
  EXPECT_TRUE(TimeScaleController::IsGamePaused);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
  // The second argument forces the change. Without it a paused game ignores the call; with it the
  // scale moves, yet the game still counts as paused.
  TimeScaleController::SetTimeScale(0.3f, false);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
  TimeScaleController::SetTimeScale(0.3f, true);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.3f);
  EXPECT_TRUE(TimeScaleController::IsGamePaused);

  // The slow motion from before the pause is not restored.
  TimeScaleController::ResumeGame();
  EXPECT_FALSE(TimeScaleController::IsGamePaused);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  TimeScaleController::SetTimeScale(0.3f, false);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.3f);
}

// A character with two skinned meshes (two sub-meshes and one) and a trail on its root.
class TrailTest : public WorldTest {
 protected:
  GameObject* character = nullptr;
  CharacterTrail* trail = nullptr;
  MaterialPtr mat = std::make_shared<Material>("Afterimage");
  // Instance ids NewCopies has already counted, kept for the length of one test.
  std::set<int> seen;

  void SetUp() override {
    WorldTest::SetUp();
    character = world().CreateGameObject("Hero");
    AddSkinnedMesh("Body", 2);
    AddSkinnedMesh("Cape", 1);
    trail = character->AddComponent<CharacterTrail>();
    trail->mat = mat;
  }

  // Builds the mesh as a child of the character. The sub-mesh count matters later, as a copy is
  // expected to carry one material slot per sub-mesh. The renderer is returned so a test can take
  // its mesh away or move it to another parent.
  SkinnedMeshRenderer* AddSkinnedMesh(const char* name, int subMeshes) {
    GameObject* go = world().CreateGameObject(name, character->transform());
    auto* smr = go->AddComponent<SkinnedMeshRenderer>();
    auto mesh = std::make_shared<Mesh>(name);
    mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    mesh->SetSubMeshCount(subMeshes);
    smr->SetSharedMesh(mesh);
    return smr;
  }

  // Matches the owner's name plus "_Trail", so renaming the character in SetUp would make this
  // find nothing.
  std::vector<GameObject*> Copies() {
    std::vector<GameObject*> out;
    for (MeshRenderer* r : world().FindObjectsOfType<MeshRenderer>(true))
      if (r->gameObject()->name() == "Hero_Trail") out.push_back(r->gameObject());
    return out;
  }
  // Copies that appeared since the last call.
  int NewCopies() {
    int n = 0;
    // The insert yields true, added as 1, only for an id not seen before. A copy made and
    // destroyed between two calls is never counted, so call this often enough when exact numbers
    // matter.
    for (GameObject* c : Copies()) n += seen.insert(c->GetInstanceID()).second;
    return n;
  }
};

TEST_F(TrailTest, ByTimeMakesASetOnTheFirstFrameThenEveryGapForTheActiveTime) {
  trail->Play_ByTime(1.0f, 0.1f, 0.2f);
  std::vector<int> setFrames;
  // 35 ticks are 1.4 s, past the 1.0 s of play plus the 0.2 s life of the last copies, so the
  // trail must be off and the world empty of copies afterwards.
  for (int frame = 1; frame <= 35; ++frame) {
    world().Tick(kFrame25);
    const int n = NewCopies();
    if (n > 0) {
      EXPECT_EQ(n, 2) << "one copy per skinned mesh, frame " << frame;
      setFrames.push_back(frame);
    }
  }
  // The countdown restarts at 0.1 once it reaches zero: every third frame at 25 fps.
  EXPECT_EQ(setFrames, (std::vector<int>{1, 4, 7, 10, 13, 16, 19, 22, 25}));
  EXPECT_FALSE(trail->isActivated);
  EXPECT_TRUE(Copies().empty());
}

TEST_F(TrailTest, CopiesFreezeThePoseAtTheSpawnPointAndLiveTheirLifeTime) {
  GameObject* spawn = world().CreateGameObject("Spawn", character->transform());
  spawn->transform()->SetLocalPosition({0, 1, 2});
  // Moved and turned so the spawn point differs from the character in both position and rotation:
  // its local (0, 1, 2) ends up near (7, 1, 0).
  character->transform()->SetPositionAndRotation({5, 0, 0}, Quaternion::Euler({0, 90, 0}));
  trail->positionToSpawn = spawn->transform();
  trail->customLayer = "Water";
  // An active time of one tick with a 1 s gap gives exactly one set.
  trail->Play_ByTime(0.04f, 1.0f, 0.2f);

  world().Tick(kFrame25);
  std::vector<GameObject*> copies = Copies();
  ASSERT_EQ(copies.size(), 2u);
  std::vector<int> slots;
  for (GameObject* c : copies) {
    EXPECT_EQ(c->layer(), LayerMask::NameToLayer("Water"));
    EXPECT_NEAR(Vector3::Distance(c->transform()->position(), spawn->transform()->position()), 0.0f, 1e-5f);
    EXPECT_NEAR(Quaternion::Angle(c->transform()->rotation(), spawn->transform()->rotation()), 0.0f, 1e-3f);
    // Without a parent the copy stays where it was made when the character moves on.
    EXPECT_FALSE(c->transform()->parent());
    auto* filter = c->GetComponent<MeshFilter>();
    ASSERT_TRUE(filter && filter->sharedMesh());
    EXPECT_EQ(filter->sharedMesh()->vertexCount(), 3);
    auto* renderer = c->GetComponent<MeshRenderer>();
    slots.push_back(renderer->materialCount());
    for (const MaterialPtr& m : renderer->sharedMaterials()) EXPECT_EQ(m, mat);
  }
  // Compared as a multiset because the search order of the copies is not relied on.
  EXPECT_EQ(std::multiset<int>(slots.begin(), slots.end()), (std::multiset<int>{1, 2}));

  // A copy outlives the play and goes after its own life (0.2 s of game time).
  for (int i = 0; i < 4; ++i) world().Tick(kFrame25);
  // Four ticks after the set its copies are 0.16 s old, and two more make 0.24 s. The fifth tick,
  // at 0.2 s, is not checked, since rounding could tip it either way.
  EXPECT_FALSE(trail->isActivated);
  EXPECT_EQ(Copies().size(), 2u);
  for (int i = 0; i < 2; ++i) world().Tick(kFrame25);
  EXPECT_TRUE(Copies().empty());
}

TEST_F(TrailTest, UnknownLayersMissingMeshesAndMissingSpawnPointAreTolerated) {
  AddSkinnedMesh("Empty", 1)->SetSharedMesh(nullptr);
  trail->customLayer = "NoSuchLayer";
  trail->Play_ByTime(0.04f, 1.0f, 0.2f);
  world().Tick(kFrame25);
  std::vector<GameObject*> copies = Copies();
  ASSERT_EQ(copies.size(), 2u);  // the mesh without geometry makes none
  for (GameObject* c : copies) {
    EXPECT_EQ(c->layer(), 0);
    EXPECT_EQ(c->transform()->position(), character->transform()->position());
  }

  // Without skinned meshes there is nothing to copy, also on later sets.
  GameObject* bare = world().CreateGameObject("Bare");
  auto* bareTrail = bare->AddComponent<CharacterTrail>();
  bareTrail->Play_ByTime(1.0f, 0.1f, 0.2f);
  world().Tick(kFrame25);
  // Added after the first set. The next set falls due on the fourth tick, inside this loop, and
  // must not pick the new mesh up.
  AddSkinnedMesh("Late", 1)->gameObject()->transform()->SetParent(bare->transform());
  for (int i = 0; i < 5; ++i) world().Tick(kFrame25);
  for (MeshRenderer* r : world().FindObjectsOfType<MeshRenderer>(true)) EXPECT_NE(r->gameObject()->name(), "Bare_Trail");
}

TEST_F(TrailTest, ByDistanceCountsMovementAndDropsTheExcess) {
  trail->Play_ByDistance(2.0f, 0.5f, 0.2f);
  // Unlike play by time, play by distance makes no set on its first frame.
  for (int i = 0; i < 5; ++i) world().Tick(kFrame25);
  EXPECT_EQ(NewCopies(), 0) << "standing still";

  character->transform()->SetPosition({1.2f, 0, 0});
  world().Tick(kFrame25);
  EXPECT_EQ(NewCopies(), 2) << "one set for 1.2 in one frame";

  // The 0.7 over the distance was dropped: 0.3 more is not enough, 0.6 is.
  character->transform()->SetPosition({1.5f, 0, 0});
  world().Tick(kFrame25);
  EXPECT_EQ(NewCopies(), 0);
  // The turn is deliberate: the straight line from the last set is only about 0.42, under the 0.5
  // needed, while the path walked is 0.3 + 0.3 = 0.6. Movement is summed frame by frame.
  character->transform()->SetPosition({1.5f, 0, 0.3f});
  world().Tick(kFrame25);
  EXPECT_EQ(NewCopies(), 2);
  EXPECT_TRUE(trail->isActivated);
}

TEST_F(TrailTest, NegativeActiveTimePlaysUntilStoppedAndAutoStartUsesTheConfiguredMode) {
  trail->Play_ByTime(-1.0f, 0.1f, 0.2f);
  for (int i = 0; i < 250; ++i) world().Tick(kFrame25);
  EXPECT_TRUE(trail->isActivated);
  // Also marks the present copies as seen, so the count below covers just the next three ticks,
  // which hold exactly one set.
  EXPECT_GT(NewCopies(), 0);
  world().Tick(kFrame25);
  world().Tick(kFrame25);
  world().Tick(kFrame25);
  EXPECT_EQ(NewCopies(), 2) << "still making sets after ten seconds";

  GameObject* other = world().CreateGameObject("Other");
  auto* autoTrail = other->AddComponent<CharacterTrail>();
  autoTrail->autoStart = true;
  autoTrail->playMode = CharacterTrail::PlayMode::ByDistance;
  autoTrail->trailCreateDistance = 2.0f;
  // Auto start waits for the first tick, which lets the fields be set after AddComponent.
  EXPECT_FALSE(autoTrail->isActivated);
  world().Tick(kFrame25);
  EXPECT_TRUE(autoTrail->isActivated);
  EXPECT_EQ(autoTrail->playMode, CharacterTrail::PlayMode::ByDistance);
  EXPECT_FLOAT_EQ(autoTrail->trailCreateDistanceSqr, 4.0f);
  // The first tick already uses up play time: 2.0 - 0.04 = 1.96.
  EXPECT_FLOAT_EQ(autoTrail->currentLifeTime, 2.0f - kFrame25);
}

TEST_F(TrailTest, PausingThroughTheTimeScaleStopsScaledWork) {
  trail->Play_ByTime(1.0f, 0.1f, 0.2f);
  int scaledFired = 0, realFired = 0;
  RavikCommon::CoroutineReceiver::Register([&] { ++scaledFired; }, 0.5f, false);
  RavikCommon::CoroutineReceiver::Register([&] { ++realFired; }, 0.5f, true);
  world().Tick(kFrame25);
  ASSERT_EQ(NewCopies(), 2);
  const float lifeLeft = trail->currentLifeTime;

  TimeScaleController::PauseGame();
  // Two seconds of real time, enough for the 0.5 s unscaled callback to fire, and once only. The
  // scaled one keeps the 0.46 s it had left.
  for (int i = 0; i < 50; ++i) world().Tick(kFrame25);
  EXPECT_EQ(NewCopies(), 0);
  EXPECT_EQ(Copies().size(), 2u) << "copies wait on game time";
  EXPECT_FLOAT_EQ(trail->currentLifeTime, lifeLeft);
  EXPECT_TRUE(trail->isActivated);
  EXPECT_EQ(scaledFired, 0);
  EXPECT_EQ(realFired, 1);

  TimeScaleController::ResumeGame();
  // 1.6 s covers the 0.96 s of play left, the 0.2 s life of the last copies and the scaled
  // callback's remainder.
  for (int i = 0; i < 40; ++i) world().Tick(kFrame25);
  EXPECT_FALSE(trail->isActivated);
  EXPECT_TRUE(Copies().empty());
  EXPECT_EQ(scaledFired, 1);
}

TEST_F(TrailTest, CopiesGoWithTheCharacter) {
  trail->Play_ByTime(1.0f, 0.1f, 0.2f);
  world().Tick(kFrame25);
  ASSERT_EQ(Copies().size(), 2u);
  world().Destroy(character);
  // Only 0.04 s pass, far less than the copies' 0.2 s life, and they are not children of the
  // character, so their removal has to come from the trail going away.
  world().Tick(kFrame25);
  EXPECT_TRUE(Copies().empty());
}

// The trail's material is part of its authored fields: a trail from a template draws its copies
// with it, and a trail without one writes and reads back none.
TEST_F(TrailTest, TemplatesCarryTheMaterial) {
  // Comes before the parse, as the template names its component by a type string.
  Ravik::GamePlay::RegisterBattleCoreClasses();
  auto made = ObjectTemplate::Parse(R"({"name": "Ghost", "components": [{"type": "Ravik.GamePlay.CharacterTrail",
      "fields": {"mat": {"name": "Afterimage", "shader": "Ravik/Afterimage", "renderQueue": 3000}}}]})",
                                    "Templates/Ghost");
  ASSERT_NE(made, nullptr);
  GameObject* ghost = Templates::Instantiate(made);
  auto* fromTemplate = ghost->GetComponent<CharacterTrail>();
  ASSERT_NE(fromTemplate, nullptr);
  ASSERT_NE(fromTemplate->mat, nullptr);
  EXPECT_EQ(fromTemplate->mat->name, "Afterimage");
  EXPECT_EQ(fromTemplate->mat->shader(), "Ravik/Afterimage");
  EXPECT_EQ(fromTemplate->mat->renderQueue, 3000);

  JSONNode fields = Fields::ComponentToJson(*fromTemplate);
  EXPECT_EQ(fields["mat"]["shader"].Value(), "Ravik/Afterimage");
  trail->mat = nullptr;
  fields = Fields::ComponentToJson(*trail);
  EXPECT_TRUE(fields["mat"].IsNull());
  // The null material is applied, not skipped: reading these fields back clears the material the
  // template had set.
  ASSERT_TRUE(Fields::ComponentFromJson(*fromTemplate, fields));
  EXPECT_EQ(fromTemplate->mat, nullptr);
}

}  // namespace
