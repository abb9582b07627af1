/*
 * Drives the background controller frame by frame: scenes are loaded, refused, given up and
 * unloaded, and the landmark scene is photographed for the cover. The fixture builds a UI camera
 * and the controller's prefab, and feeds the controller through two static source functions that
 * the tests can steer. Load and Unload start a request and then run frames until its callback has
 * come, so tests using them read as if loading were synchronous. Tests about overlapping requests
 * call the controller directly and keep several Answers side by side. The base fixture owns the
 * world, so its SetUp runs first and its TearDown last.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "Programme/UI/BackgroundController.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/ScreenCapture.h"
#include "tests/Programme/ScreenFixture.h"

using namespace Game;

namespace {

class BackgroundScenesTest : public Korvane::Testing::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    auto* ui = world().CreateGameObject("UICamera");
    uiCamera_ = ui->AddComponent<Engine::Camera>();
    // The Drawn() expectations that end with UICamera rely on this depth.
    uiCamera_->depth = 10;
    // Both sources are static and capture this, so they would outlive the test if TearDown did not
    // clear them. They are in place before the prefab is created, so the controller can use them
    // from its first moment.
    BackgroundController::UICameraSource = [this]() -> Engine::Camera* { return uiCamera_.get(); };
    // The field is read at the time of the call, so a test switches landmarks by assigning
    // landmark_.
    BackgroundController::LandmarkNameSource = [this] { return landmark_; };
    auto* go = RavikCommon::ResourcesController::Create("UI/BackgroundRoot");
    // A fatal failure in SetUp makes gtest skip the test body, so the tests use bg_ without
    // checking it.
    ASSERT_TRUE(go);
    bg_ = go->GetComponent<BackgroundController>();
    ASSERT_TRUE(bg_);
    ASSERT_EQ(BackgroundController::instance.get(), bg_);
  }
  void TearDown() override {
    // Cleared before the world goes down, so nothing run during or after the base TearDown can
    // call into a dead fixture.
    BackgroundController::UICameraSource = nullptr;
    BackgroundController::LandmarkNameSource = nullptr;
    ScreenTest::TearDown();
  }
  // The called flag tells an answer of null from no answer yet, which the adapter pointer alone
  // cannot do.
  struct Answer {
    bool called = false;
    AdditionalSceneAdapter* adapter = nullptr;
  };
  // The callback writes through a reference, so the Answer has to outlive the request it is passed
  // to.
  BackgroundController::LoadCallback Into(Answer& a) {
    return [&a](AdditionalSceneAdapter* adapter) {
      a.called = true;
      a.adapter = adapter;
    };
  }
  // done is a reference that a callback changes during Frames, so it is read afresh before each
  // frame. The frame limit makes a lost callback end as a failed check in the caller instead of a
  // hang. If done is already true, no frame runs.
  void RunUntil(const bool& done, int frames = 120) {
    for (int i = 0; i < frames && !done; ++i) Frames(1);
  }
  // Null can mean a refused or failed load; a callback that did not come within the frame limit
  // also fails the check here.
  AdditionalSceneAdapter* Load(const std::string& address) {
    Answer a;
    bg_->LoadAdditionalScene(address, Into(a));
    RunUntil(a.called);
    EXPECT_TRUE(a.called) << address;
    return a.adapter;
  }
  void Unload(const std::string& address) {
    bool done = false;
    bg_->UnloadAdditionalScene(address, [&] { done = true; });
    RunUntil(done);
    EXPECT_TRUE(done) << address;
  }
  // Lists object names in render order, one entry per camera, so two loaded scenes show up as
  // SceneCamera twice.
  std::vector<std::string> Drawn() {
    std::vector<std::string> out;
    for (Engine::Camera* c : Engine::Camera::RenderOrder()) out.push_back(c->gameObject()->name());
    return out;
  }

  Engine::Ref<Engine::Camera> uiCamera_;
  std::string landmark_ = "Landmark_Harbor";
  BackgroundController* bg_ = nullptr;
};

TEST_F(BackgroundScenesTest, ScenesBindTheirAdaptersAndStackTheirCameras) {
  auto* landing = dynamic_cast<LandingViewSceneAdapter*>(Load("LandingViewScene"));
  // The cast yields null for a wrong adapter type as well as for a failed load, so this one check
  // covers both.
  ASSERT_TRUE(landing);
  EXPECT_FALSE(bg_->IsLoading());
  EXPECT_EQ(landing->sceneCamera->renderType, Engine::CameraRenderType::Overlay);
  auto* harbor = dynamic_cast<TitleViewSceneAdapter*>(Load("Landmark_Harbor"));
  ASSERT_TRUE(harbor);
  // Each new scene's camera goes first on the main camera's stack.
  EXPECT_EQ(bg_->mainCamera->cameraStack().IndexOf(harbor->sceneCamera.get()), 0);
  // Landing was loaded first and stood at index 0 until the harbor scene pushed it down.
  EXPECT_EQ(bg_->mainCamera->cameraStack().IndexOf(landing->sceneCamera.get()), 1);
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"MainCamera", "SceneCamera", "SceneCamera", "UICamera"}));
  // The landmark starts without depth of field, its rig at the distance for 1080 x 1920.
  ASSERT_TRUE(harbor->DOF());
  EXPECT_FALSE(harbor->DOF()->active);
  EXPECT_FLOAT_EQ(harbor->virtualCamera->framing.cameraDistance, 30);
  Frames(1);
  // Measured after a frame, so this checks that the rig really moved to the distance and not just
  // that the field holds 30.
  Engine::Vector3 toTarget = harbor->virtualCamera->follow->position() - harbor->virtualCamera->transform()->position();
  EXPECT_NEAR(toTarget.magnitude(), 30, 1e-3);

  struct Row {
    float threshold, ratio, distance;
  };
  // A ratio at or below the threshold 0.462 expects 36, and 1080 / 1920 = 0.5625 or wider expects
  // 30; 0.3 and 0.8 show that the distance does not run past either end. The last row puts the
  // threshold at 0.5625 too, so the span between the ends is empty, and 30 is expected even for
  // 0.3.
  for (Row r : {Row{0.46205357f, 0.46205357f, 36}, Row{0.46205357f, 0.5625f, 30}, Row{0.46205357f, 0.3f, 36},
                Row{0.46205357f, 0.8f, 30}, Row{0.5625f, 0.3f, 30}}) {
    harbor->aspectRatioThreshold = r.threshold;
    EXPECT_NEAR(harbor->DistanceFor(r.ratio), r.distance, 1e-3) << r.threshold << " " << r.ratio;
  }
  Engine::Screen::SetSize(828, 1792);
  // 828 / 1792 = 0.46205357, exactly this threshold, hence 36 below. It has to be set again
  // because the last table row left 0.5625 behind.
  harbor->aspectRatioThreshold = 0.46205357f;
  harbor->SetCameraRatio();
  EXPECT_NEAR(harbor->virtualCamera->framing.cameraDistance, 36, 1e-2);

  // Show and dismiss switch every scene camera.
  bg_->Dismiss();
  EXPECT_FALSE(bg_->contentRoot->activeSelf());
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"MainCamera", "UICamera"}));
  bg_->Show();
  // The main camera, the two scene cameras and the UI camera.
  EXPECT_EQ(Drawn().size(), 4u);

  // Unloading takes the camera off the stack, then the entries, then calls back.
  Unload("LandingViewScene");
  EXPECT_EQ(bg_->loadedSceneAdapter.count("LandingViewScene"), 0u);
  EXPECT_EQ(bg_->loadedSceneHandleDict.count("LandingViewScene"), 0u);
  EXPECT_EQ(bg_->mainCamera->cameraStack().Count(), 1);
  // Again it is just called back, as is a name never loaded.
  Unload("LandingViewScene");
  // The check is inside Unload, which fails if the callback does not come.
  Unload("Landmark_0");
}

// The first three requests are made without a frame between them, so the first load is still
// pending when the others arrive. Asking for the same address joins the pending load, while
// another address is turned away.
TEST_F(BackgroundScenesTest, RefusalsAndFailures) {
  Engine::LogCapture log;
  Answer first, second, other;
  bg_->LoadAdditionalScene("Landmark_Harbor", Into(first));
  bg_->LoadAdditionalScene("Landmark_Harbor", Into(second));
  bg_->LoadAdditionalScene("LandingViewScene", Into(other));
  EXPECT_TRUE(log.Contains("Additional scene is loading: Landmark_Harbor"));
  EXPECT_TRUE(log.Contains("Background Controller is loading other additional scene now"));
  // No frame has run since the request, so a refusal has to call back from within the call itself.
  EXPECT_TRUE(other.called);
  EXPECT_FALSE(other.adapter);
  EXPECT_FALSE(second.called);
  RunUntil(first.called);
  // One load, and the second asker is called back when it ends.
  EXPECT_TRUE(first.adapter);
  EXPECT_TRUE(second.called);
  EXPECT_EQ(second.adapter, first.adapter);
  Answer again;
  bg_->LoadAdditionalScene("Landmark_Harbor", Into(again));
  EXPECT_TRUE(log.Contains("Additional scene is loaded already: Landmark_Harbor"));
  // A scene that is already loaded is answered at once, and with null instead of its adapter.
  EXPECT_TRUE(again.called);
  EXPECT_FALSE(again.adapter);

  // A failed load leaves the controller idle, without an entry.
  Answer missing;
  bg_->LoadAdditionalScene("Samples/NoSuchScene", Into(missing));
  RunUntil(missing.called);
  EXPECT_TRUE(missing.called);
  EXPECT_FALSE(missing.adapter);
  EXPECT_FALSE(bg_->IsLoading());
  EXPECT_EQ(bg_->loadedSceneAdapter.count("Samples/NoSuchScene"), 0u);
  // Loading another scene right after the failure shows that the controller is not stuck on the
  // missing one.
  EXPECT_TRUE(Load("LandingViewScene"));

  // An adapter with nothing loading is not bound.
  auto* stray = world().CreateGameObject("Stray")->AddComponent<LandingViewSceneAdapter>();
  // Load above ran until its callback, so nothing is pending now that could claim the stray
  // adapter.
  Frames(1);
  EXPECT_TRUE(log.Contains("Additional Scene Adapter is detected. But no scene is loading."));
  for (auto& [address, adapter] : bg_->loadedSceneAdapter) EXPECT_NE(adapter.get(), stray);
}

// The counts take 60 frames as a second: 60 + 235 = 295 frames pass without an answer, and 305
// bring one, which brackets the five seconds at 300.
TEST_F(BackgroundScenesTest, SceneWithoutAdapterIsGivenUpAfterFiveSeconds) {
  Engine::LogCapture log;
  Answer bare, refused;
  bg_->LoadAdditionalScene("Samples/SceneWithoutAdapter", Into(bare));
  Frames(60);
  EXPECT_TRUE(bg_->IsLoading());
  bg_->LoadAdditionalScene("LandingViewScene", Into(refused));
  EXPECT_TRUE(refused.called);
  EXPECT_FALSE(refused.adapter);
  // A wait counted in scaled time would stand still from here on, and the give-up below would not
  // come.
  Engine::Time::SetTimeScale(0);  // real time
  Frames(4 * 60 - 5);
  EXPECT_FALSE(bare.called);
  Frames(10);
  EXPECT_TRUE(bare.called);
  EXPECT_FALSE(bare.adapter);
  EXPECT_FALSE(bg_->IsLoading());
  EXPECT_TRUE(log.Contains("Samples/SceneWithoutAdapter"));
  // The scene stays loaded until it is unloaded.
  EXPECT_EQ(bg_->loadedSceneHandleDict.count("Samples/SceneWithoutAdapter"), 1u);
  // Giving up on the adapter leaves the scene handle behind, so unloading has to work for a scene
  // that has no adapter.
  Unload("Samples/SceneWithoutAdapter");
  EXPECT_EQ(bg_->loadedSceneAdapter.count("Samples/SceneWithoutAdapter"), 0u);
  EXPECT_TRUE(Load("LandingViewScene"));
}

TEST_F(BackgroundScenesTest, UnloadOfAPendingLoadWaitsForIt) {
  Answer load;
  bool unloaded = false;
  bg_->LoadAdditionalScene("Landmark_Harbor", Into(load));
  bg_->UnloadAdditionalScene("Landmark_Harbor", [&] { unloaded = true; });
  // The unload came in the same frame as the load, so it has a pending load to wait for and cannot
  // call back yet.
  EXPECT_FALSE(unloaded);
  RunUntil(unloaded);
  EXPECT_TRUE(unloaded);
  EXPECT_TRUE(load.called);
  // The loader is still answered, but with null, as its scene is on the way out.
  EXPECT_FALSE(load.adapter);
  EXPECT_TRUE(bg_->loadedSceneAdapter.empty());
  EXPECT_TRUE(bg_->loadedSceneHandleDict.empty());
  EXPECT_FALSE(bg_->IsLoading());
  EXPECT_EQ(bg_->mainCamera->cameraStack().Count(), 0);
  // The same address loads again, so the cancelled load left nothing that would count as loaded or
  // loading.
  EXPECT_TRUE(Load("Landmark_Harbor"));
}

TEST_F(BackgroundScenesTest, CaptureCoverTakesTheBlurredSceneWithoutTheInterface) {
  // No entry under the landmark name: no cover, within the frame.
  landmark_ = "Landmark_0";
  // Later counts are compared with this value, so captures made by earlier tests do not matter.
  int captures = Engine::ScreenCapture::CaptureCount();
  bg_->ShowCover();
  Frames(2);
  EXPECT_EQ(Engine::ScreenCapture::CaptureCount(), captures);
  EXPECT_FALSE(bg_->sceneCover->gameObject()->activeSelf());

  // Asked for right after the load started: it waits for the adapter.
  landmark_ = "Landmark_Harbor";
  Answer load;
  bg_->LoadAdditionalScene("Landmark_Harbor", Into(load));
  bg_->ShowCover();
  RunUntil(load.called);
  Frames(2);
  auto* harbor = dynamic_cast<TitleViewSceneAdapter*>(load.adapter);
  ASSERT_TRUE(harbor);
  const Engine::ScreenCaptureRecord* shot = Engine::ScreenCapture::LastCapture();
  ASSERT_TRUE(shot);
  EXPECT_EQ(Engine::ScreenCapture::CaptureCount(), captures + 1);
  // The record keeps the state at the moment of the shot: blur on and no UICamera. The checks
  // further down see both put back.
  EXPECT_TRUE(shot->depthOfField);
  EXPECT_EQ(shot->cameras, (std::vector<std::string>{"MainCamera", "SceneCamera"}));
  // The target is held weakly, so this also needs the controller to be keeping the texture alive.
  EXPECT_EQ(shot->target.lock(), bg_->coverTex);
  EXPECT_EQ(bg_->coverTex->width, 1080);
  EXPECT_EQ(bg_->coverTex->format(), Engine::TextureFormat::RGB24);
  // After the shot: depth of field off, the interface back, the landmark's camera off.
  EXPECT_FALSE(harbor->DOF()->active);
  EXPECT_TRUE(uiCamera_->enabled());
  EXPECT_FALSE(harbor->sceneCamera->enabled());
  EXPECT_TRUE(bg_->sceneCover->gameObject()->activeSelf());
  EXPECT_EQ(bg_->sceneCover->texture, bg_->coverTex->name);
  // Long enough for the cover's fade to finish; it ends opaque and darkened to half brightness.
  Wait(0.25f);
  EXPECT_NEAR(bg_->sceneCover->color().a, 1, 1e-4);
  EXPECT_NEAR(bg_->sceneCover->color().r, 0.5f, 1e-4);
  // The same texture serves the next capture.
  auto tex = bg_->coverTex;
  bg_->ShowCover();
  Frames(2);
  // tex keeps the first texture alive, so a new one could not take over its address and pass for
  // it.
  EXPECT_EQ(bg_->coverTex, tex);

  bg_->DismissCover();
  // The landmark's camera is back before any frame runs, so there is a scene behind the cover
  // while it fades; the cover object goes off after the fade.
  EXPECT_TRUE(harbor->sceneCamera->enabled());
  Wait(0.25f);
  EXPECT_FALSE(bg_->sceneCover->gameObject()->activeSelf());
  // Dismissing the whole background with the cover up leaves every scene camera off.
  bg_->ShowCover();
  Frames(2);
  bg_->Dismiss();
  // Taking the cover down normally switches this camera back on, as checked above; here that must
  // not happen, neither at once nor through the fade.
  EXPECT_FALSE(harbor->sceneCamera->enabled());
  Wait(0.25f);
  EXPECT_FALSE(bg_->sceneCover->gameObject()->activeSelf());
}

TEST_F(BackgroundScenesTest, NewestControllerWins) {
  auto* second = RavikCommon::ResourcesController::Create("UI/BackgroundRoot");
  // A Ref turns false once its object is destroyed. bg_ itself dangles after the next frame and
  // must not be used from there on.
  Engine::Ref<BackgroundController> old(bg_);
  // The static instance changes over at creation, while the old controller is gone only after a
  // frame.
  EXPECT_EQ(BackgroundController::instance.get(), second->GetComponent<BackgroundController>());
  Frames(1);
  EXPECT_FALSE(old);
}

}  // namespace
