/*
 * Loads and unloads scenes by address and checks what the world holds before and after each step.
 * A request only returns a handle; the work is done while the test advances frames, so the number
 * of Frames between a call and its check matters. The fixture writes a small content folder and
 * points Assets at it, and the SceneProbe components in those files append to g_events, which
 * shows the order in which objects wake and die.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/assets/SceneLoader.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/World.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Korvane::Testing::TempDir;
using Korvane::Testing::WorldTest;

namespace {

// Shared by all probes and outlives a single test, so SetUp clears it.
std::vector<std::string> g_events;

class SceneProbe : public Component {
 public:
  using Extends = Engine::Extends<SceneProbe, Component>;
  // Filled from the JSON "fields" before Awake runs; otherwise the first event would read ".Awake"
  // instead of "ground.Awake".
  std::string label;
  void Awake() override { g_events.push_back(label + ".Awake"); }
  void OnDestroy() override { g_events.push_back(label + ".OnDestroy"); }
  template <class V>
  void VisitFields(V& v) {
    // The base class gets the visitor too, so overriding the visit does not drop Component's own
    // fields.
    Component::VisitFields(v);
    v("label", label);
  }
};

void Write(const std::filesystem::path& root, const std::string& rel, const std::string& text) {
  auto path = root / rel;
  std::filesystem::create_directories(path.parent_path());
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // next call reads or writes anything.
  std::ofstream(path) << text;
}

class SceneLoadTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // This string must match the "type" in the scene and template JSON, which is how the loader
    // finds the class.
    ClassRegistry::Register<SceneProbe>("Korvane.Tests.SceneProbe");
    g_events.clear();
    Write(dir_.path(), "catalog.json", R"({"assets": {
      "Scenes/Field": {"file": "scenes/Field.json", "type": "scene"},
      "Scenes/Landmark": {"file": "scenes/Landmark.json", "type": "scene"},
      "Templates/Rock": {"file": "templates/Rock.json", "type": "template"},
      "Text/Note": {"file": "note.txt", "type": "text"}
    }})");
    // Two roots but two probes as well: the second one comes from the Rock template nested under
    // Spawn, so loading this scene also loads another asset.
    Write(dir_.path(), "scenes/Field.json", R"({"name": "Field", "roots": [
      {"name": "Ground", "components": [{"type": "Korvane.Tests.SceneProbe", "fields": {"label": "ground"}}]},
      {"name": "Spawn", "children": [{"template": "Templates/Rock"}]}
    ]})");
    Write(dir_.path(), "scenes/Landmark.json", R"([{"name": "Tower"}])");
    Write(dir_.path(), "templates/Rock.json",
          R"({"name": "Rock", "components": [{"type": "Korvane.Tests.SceneProbe", "fields": {"label": "rock"}}]})");
    Write(dir_.path(), "note.txt", "not a scene");
    Assets::SetContentRoot(dir_.path());
  }
  TempDir dir_;
};

TEST_F(SceneLoadTest, AdditiveLoadThenUnloadByHandle) {
  Scene* main = world().activeScene();
  AssetHandle h = SceneLoader::LoadSceneAsync("Scenes/Field");
  // The request alone changes nothing in the world; the scene appears during the next frame.
  EXPECT_EQ(world().sceneCount(), 1);
  EXPECT_FALSE(h.IsDone());
  Frames(1);
  ASSERT_EQ(h.Status(), AsyncOperationStatus::Succeeded) << h.OperationException();
  Scene* field = SceneLoader::SceneOf(h);
  ASSERT_TRUE(field);
  EXPECT_EQ(field->name(), "Field");
  EXPECT_EQ(world().sceneCount(), 2);
  EXPECT_EQ(world().activeScene(), main);  // additive: the active scene stays
  // Rock hangs below Spawn, so it does not count as a root.
  ASSERT_EQ(field->rootCount(), 2);
  GameObject* ground = field->GetRootGameObjects()[0];
  EXPECT_EQ(ground->name(), "Ground");
  EXPECT_EQ(ground->scene(), field);
  EXPECT_EQ(g_events, (std::vector<std::string>{"ground.Awake", "rock.Awake"}));
  EXPECT_EQ(Assets::ReferenceCount("Scenes/Field"), 1);

  // New objects go to the active scene, so "Made" lands in Field and must die with it although no
  // file lists it.
  EXPECT_TRUE(SceneLoader::SetActiveScene(field));
  GameObject* made = world().CreateGameObject("Made");
  EXPECT_EQ(made->scene(), field);
  // A Ref turns false once its object is destroyed, where the raw pointers would dangle.
  Ref<GameObject> groundRef(ground), madeRef(made);

  AssetHandle u = SceneLoader::UnloadSceneAsync(h);
  EXPECT_FALSE(u.IsDone());
  // The active scene falls back at once, before the unload itself has finished.
  EXPECT_EQ(world().activeScene(), main);
  Frames(1);  // objects go at the end of this frame
  EXPECT_FALSE(groundRef);
  EXPECT_FALSE(madeRef);
  EXPECT_EQ(world().sceneCount(), 1);
  Frames(1);
  EXPECT_EQ(u.Status(), AsyncOperationStatus::Succeeded) << u.OperationException();
  // Unloading by handle also gives up the load's reference: the handle turns invalid and the count
  // drops from 1 to 0.
  EXPECT_FALSE(h.IsValid());
  EXPECT_EQ(Assets::ReferenceCount("Scenes/Field"), 0);
  EXPECT_EQ(g_events.back(), "rock.OnDestroy");
  EXPECT_EQ(Assets::ReleaseUnreferenced(), 2);  // the scene and its nested template
}

TEST_F(SceneLoadTest, SingleLoadReplacesTheOtherScenesAndTheLastSceneStays) {
  GameObject* old = world().CreateGameObject("Old");
  Ref<GameObject> oldRef(old);
  // Passing false replaces the open scenes; the default, used for Field above, adds to them.
  AssetHandle h = SceneLoader::LoadSceneAsync("Scenes/Landmark", false);
  Frames(1);
  Scene* landmark = SceneLoader::SceneOf(h);
  ASSERT_TRUE(landmark);
  EXPECT_EQ(landmark->name(), "Landmark");  // a bare list of roots takes the address's last part
  EXPECT_EQ(world().activeScene(), landmark);
  Frames(1);
  EXPECT_FALSE(oldRef);
  EXPECT_EQ(world().sceneCount(), 1);

  // Landmark is now the only scene, so the unload is refused and its handle still leads to it.
  AssetHandle u = SceneLoader::UnloadSceneAsync(h);
  Frames(1);
  EXPECT_EQ(u.Status(), AsyncOperationStatus::Failed);
  EXPECT_FALSE(u.OperationException().empty());
  EXPECT_EQ(SceneLoader::SceneOf(h), landmark);
}

TEST_F(SceneLoadTest, FailuresAndPriority) {
  // One address is missing from the catalog, the other exists but has type "text"; neither may
  // leave a scene behind.
  for (const char* address : {"Scenes/Nowhere", "Text/Note"}) {
    AssetHandle h = SceneLoader::LoadSceneAsync(address);
    Frames(1);
    EXPECT_EQ(h.Status(), AsyncOperationStatus::Failed) << address;
    EXPECT_EQ(world().sceneCount(), 1);
    h.Release();
  }
  // A template loads as a one-object scene; among loads due together the higher priority goes first.
  AssetHandle low = SceneLoader::LoadSceneAsync("Templates/Rock", true, 1);
  // Requested second, but 200 beats 1, so it takes index 1 and the template index 2; index 0 is
  // the scene the world started with.
  AssetHandle high = SceneLoader::LoadSceneAsync("Scenes/Landmark", true, 200);
  Frames(1);
  ASSERT_EQ(world().sceneCount(), 3);
  EXPECT_EQ(world().GetSceneAt(1), SceneLoader::SceneOf(high));
  EXPECT_EQ(world().GetSceneAt(2), SceneLoader::SceneOf(low));

  AssetHandle byScene = SceneLoader::UnloadSceneAsync(SceneLoader::SceneOf(low));
  Frames(2);
  EXPECT_EQ(byScene.Status(), AsyncOperationStatus::Succeeded);
  EXPECT_TRUE(low.IsValid());  // unloading by scene leaves the load handle to its owner
  EXPECT_EQ(SceneLoader::SceneOf(low), nullptr);
  // A null scene still yields a handle, which reports the failure a frame later.
  AssetHandle none = SceneLoader::UnloadSceneAsync(nullptr);
  Frames(1);
  EXPECT_EQ(none.Status(), AsyncOperationStatus::Failed);
}

}  // namespace
