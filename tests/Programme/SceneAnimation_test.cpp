#include <gtest/gtest.h>

#include <string>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "Programme/Core/SceneSetup/SceneAnimation.h"
#include "Programme/UI/BackgroundController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "tests/Programme/ScreenFixture.h"

using namespace Game;

namespace {

class SceneAnimationTest : public Korvane::Testing::ScreenTest {
 protected:
  static Engine::GameObject* Below(Engine::Transform* t, const std::string& name) {
    if (t->gameObject()->name() == name) return t->gameObject();
    for (int i = 0; i < t->childCount(); ++i)
      if (Engine::GameObject* found = Below(t->GetChild(i), name)) return found;
    return nullptr;
  }
  Engine::GameObject* Find(const std::string& name) {
    for (int i = 0; i < world().sceneCount(); ++i)
      for (Engine::GameObject* root : world().GetSceneAt(i)->GetRootGameObjects())
        if (Engine::GameObject* found = Below(root->transform(), name)) return found;
    return nullptr;
  }
  // A drift object in the active scene, set up before its first frame.
  SceneAnimation_TranslationLoop* Drift(const std::string& name, Engine::Vector3 translation, Engine::Vector3 loopMax,
                                        Engine::Vector3 cloneTranslation, bool reverse) {
    Engine::GameObject* go = world().CreateGameObject(name);
    go->SetActive(false);
    auto* d = go->AddComponent<SceneAnimation_TranslationLoop>();
    d->translation = translation;
    d->LoopMax = loopMax;
    d->cloneTranslation = cloneTranslation;
    d->reverse = reverse;
    go->SetActive(true);
    return d;
  }
};

// The shipped harbor landmark: its lamp turns, its clouds drift with a companion copy, its sea
// scrolls, all from the one manager the scene got, and one speed freezes them all.
TEST_F(SceneAnimationTest, TheHarborsDecorationsMoveUnderOneManager) {
  Engine::Camera::RenderOrder();
  auto* ui = world().CreateGameObject("UICamera")->AddComponent<Engine::Camera>();
  BackgroundController::UICameraSource = [ui]() -> Engine::Camera* { return ui; };
  auto* bg = RavikCommon::ResourcesController::Create("UI/BackgroundRoot")->GetComponent<BackgroundController>();
  ASSERT_TRUE(bg);
  bool loaded = false;
  bg->LoadAdditionalScene("Landmark_Harbor", [&](AdditionalSceneAdapter*) { loaded = true; });
  for (int i = 0; i < 120 && !loaded; ++i) Frames(1);
  ASSERT_TRUE(loaded);
  BackgroundController::UICameraSource = nullptr;

  Engine::GameObject* lamp = Find("Lamp");
  Engine::GameObject* clouds = Find("Clouds");
  Engine::GameObject* twin = Find("Clouds(Clone)");
  Engine::GameObject* sea = Find("Sea");
  ASSERT_TRUE(lamp && clouds && twin && sea);
  auto* manager = lamp->GetComponent<SceneAnimation_Rotation>()->sceneAnimationManager.get();
  ASSERT_TRUE(manager);
  EXPECT_EQ(clouds->GetComponent<SceneAnimation>()->sceneAnimationManager.get(), manager);
  EXPECT_EQ(sea->GetComponent<SceneAnimation>()->sceneAnimationManager.get(), manager);
  EXPECT_EQ(manager->gameObject()->scene(), lamp->scene());
  EXPECT_EQ(manager->onSceneAnimationUpdate.Count(), 4u);  // lamp, sea, clouds and their twin

  // The twin stands cloneTranslation away and both start from the source's place.
  const Engine::Vector3 start = clouds->GetComponent<SceneAnimation_TranslationLoop>()->oPosPosition;
  EXPECT_NEAR(twin->transform()->localPosition().x - clouds->transform()->localPosition().x, -60, 1e-4);
  EXPECT_NEAR(twin->GetComponent<SceneAnimation_TranslationLoop>()->oPosPosition.x, start.x, 1e-4);

  const float lampStart = lamp->transform()->localEulerAngles().y;
  const float cloudStart = clouds->transform()->localPosition().x;
  auto* material = sea->GetComponent<Engine::Renderer>()->material().get();
  const Engine::Vector2 offsetStart = material->mainTextureOffset();
  Frames(10);
  // Per frame for the turn and the drift (1.5 degrees, 0.02 units), per second for the sea.
  EXPECT_NEAR(lamp->transform()->localEulerAngles().y - lampStart, 15.0f, 1e-3);
  EXPECT_NEAR(clouds->transform()->localPosition().x - cloudStart, 0.2f, 1e-4);
  EXPECT_NEAR(material->mainTextureOffset().x - offsetStart.x, 0.05f * 10 / 60, 1e-5);
  EXPECT_NEAR(material->mainTextureOffset().y - offsetStart.y, 0.02f * 10 / 60, 1e-5);

  manager->simulationSpeed = 0;
  const Engine::Vector3 frozen = clouds->transform()->localPosition();
  Frames(10);
  EXPECT_EQ(clouds->transform()->localPosition(), frozen);
  EXPECT_NEAR(lamp->transform()->localEulerAngles().y - lampStart, 15.0f, 1e-3);
}

// Each drift wraps on the frame it passes its bound, not before; reversed, it travels the other
// way and wraps below its bound.
TEST_F(SceneAnimationTest, ADriftWrapsToWhereItsCopyStartedOnceItPassesItsBound) {
  struct Row {
    const char* name;
    bool reverse;
    float step;  // x moved a frame
  };
  for (Row r : {Row{"forward", false, 1}, Row{"reverse", true, -1}}) {
    SCOPED_TRACE(r.name);
    auto* d = Drift(std::string("Drift_") + r.name, {1, 0, 0}, {10, 0, 0}, {-10, 0, 0}, r.reverse);
    Frames(1);  // start: the copy is made; then the first step
    Engine::GameObject* copy = Find(std::string("Drift_") + r.name + "(Clone)");
    ASSERT_TRUE(copy);
    EXPECT_NEAR(copy->transform()->localPosition().x, (r.reverse ? 10 : -10) + r.step, 1e-4);
    // 10 steps reach the bound exactly (not past it); the 11th passes it and wraps.
    Frames(9);
    EXPECT_NEAR(d->transform()->localPosition().x, 10 * r.step, 1e-4);
    Frames(1);
    EXPECT_NEAR(d->transform()->localPosition().x, -10 * r.step, 1e-4) << "wraps to the copy's start";
  }
}

TEST_F(SceneAnimationTest, ACopyMakesNoCopyAndDisabledMotionsStandStill) {
  // An object already named as a copy neither copies itself nor resets its start.
  auto* clone = Drift("Mist(Clone)", {0, 1, 0}, {0, 5, 0}, {0, -5, 0}, false);
  clone->oPosPosition = {3, 3, 3};
  Frames(1);
  EXPECT_FALSE(Find("Mist(Clone)(Clone)"));
  EXPECT_EQ(clone->oPosPosition, Engine::Vector3(3, 3, 3));

  // Disabled: stops at once; enabled again: goes on from where it stands.
  auto* spin = world().CreateGameObject("Spin")->AddComponent<SceneAnimation_Rotation>();
  spin->z = 2;
  Frames(3);
  EXPECT_NEAR(spin->transform()->localEulerAngles().z, 6, 1e-3);
  spin->SetEnabled(false);
  Frames(3);
  EXPECT_NEAR(spin->transform()->localEulerAngles().z, 6, 1e-3);
  spin->SetEnabled(true);
  Frames(2);
  EXPECT_NEAR(spin->transform()->localEulerAngles().z, 10, 1e-3);
  EXPECT_EQ(world().FindObjectsOfType<SceneAnimationManager>().size(), 1u) << "one manager for the scene";

  // A scroll on an object without a material does nothing.
  auto* bare = world().CreateGameObject("Bare")->AddComponent<SceneAnimation_TextureTiling>();
  bare->tilingSpeed = {1, 1};
  Frames(2);
  EXPECT_FALSE(bare->material);
}

}  // namespace
