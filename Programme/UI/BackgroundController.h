#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetHandle.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/render/VirtualCamera.h"
#include "engine/render/Volume.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"

namespace Game {

class BackgroundController;

// The component each background scene carries: binds the scene to the address being loaded
// and hooks the scene's camera into the menus' camera stack.
class AdditionalSceneAdapter : public Engine::Component {
 public:
  using Extends = Engine::Extends<AdditionalSceneAdapter, Engine::Component>;
  Engine::Ref<Engine::Camera> sceneCamera;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("sceneCamera", sceneCamera);
  }
  virtual void Setup(BackgroundController* bgController);
  virtual void PreDismiss(BackgroundController* bgController);
  void Start() override;

 protected:
  // Takes part in the loop for its start (registration).
  bool ReceivesUpdates() const override { return true; }
  // Overlay camera, first on the controller's main camera stack.
  void StackCamera(BackgroundController* bgController);
  void UnstackCamera(BackgroundController* bgController);
};

// The landing scene's adapter.
class LandingViewSceneAdapter : public AdditionalSceneAdapter {
 public:
  using Extends = Engine::Extends<LandingViewSceneAdapter, AdditionalSceneAdapter>;
  Engine::Event<> OnSetup;
  void Setup(BackgroundController* bgController) override;
  void PreDismiss(BackgroundController* bgController) override;
};

// The landmark scenes' adapter: depth of field for the capture cover, and the rig's distance
// by the screen's aspect ratio.
class TitleViewSceneAdapter : public AdditionalSceneAdapter {
 public:
  using Extends = Engine::Extends<TitleViewSceneAdapter, AdditionalSceneAdapter>;
  // The scene's volume; its profile carries the depth-of-field override.
  Engine::Ref<Engine::Volume> volumeProfile;
  Engine::Ref<Engine::VirtualCamera> virtualCamera;
  float aspectRatioThreshold = 828.0f / 1792.0f;
  float distanceAtAspectRatioThreshold = 30;
  float distanceAt1080x1920 = 30;
  template <class V>
  void VisitFields(V& v) {
    AdditionalSceneAdapter::VisitFields(v);
    v("volumeProfile", volumeProfile);
    v("virtualCamera", virtualCamera);
    v("aspectRatioThreshold", aspectRatioThreshold);
    v("distanceAtAspectRatioThreshold", distanceAtAspectRatioThreshold);
    v("distanceAt1080x1920", distanceAt1080x1920);
  }

  Engine::DepthOfField* DOF();
  void EnableDOF();
  void DisableDOF();
  void SetCameraRatio();
  // The rig's distance for a width-to-height ratio.
  float DistanceFor(float ratio) const;
  void Setup(BackgroundController* bgController) override;
  void PreDismiss(BackgroundController* bgController) override;

 private:
  std::shared_ptr<Engine::DepthOfField> _dof;
};

// Loads and unloads the menus' background scenes additively, one load at a time, stacks their
// cameras under the main camera, and covers the landmark scene with a blurred still.
class BackgroundController : public Engine::Component {
 public:
  using Extends = Engine::Extends<BackgroundController, Engine::Component>;
  using LoadCallback = std::function<void(AdditionalSceneAdapter*)>;
  // A scene whose adapter does not register within this many real seconds is given up.
  static constexpr float AdapterWaitLimit = 5.0f;

  Engine::Ref<Engine::Camera> mainCamera;
  Engine::Ref<Engine::GameObject> contentRoot;
  Engine::Ref<Engine::RawImage> sceneCover;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("mainCamera", mainCamera);
    v("contentRoot", contentRoot);
    v("sceneCover", sceneCover);
  }

  std::shared_ptr<Engine::Texture2D> coverTex;
  std::map<std::string, Engine::Ref<AdditionalSceneAdapter>> loadedSceneAdapter;
  std::map<std::string, Engine::AssetHandle> loadedSceneHandleDict;
  Engine::Ref<TitleViewSceneAdapter> titleAdapter;
  static Engine::Ref<BackgroundController> instance;
  Engine::RoutineId LoadBackgroundSceneRoutine;
  std::string loadingSceneName;

  // What the scene root and the flow provide: the remembered landmark name ("Landmark_0"
  // until set) and the UI camera (none until set).
  static std::function<std::string()> LandmarkNameSource;
  static std::function<Engine::Camera*()> UICameraSource;

  void LoadAdditionalScene(const std::string& address, LoadCallback cb);
  void UnloadAdditionalScene(const std::string& address, std::function<void()> cb);
  void AddAdapter(AdditionalSceneAdapter* adapter);
  void Show();
  void Dismiss();
  void ShowCover();
  void DismissCover();
  bool IsLoading() const { return loading_; }

  void Awake() override;
  void OnDestroy() override;

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  Engine::Routine LoadRoutine(std::string address, LoadCallback cb);
  Engine::Routine CoverRoutine();
  Engine::Routine CaptureRoutine();
  void FinishUnload(const std::string& address, std::function<void()> cb);
  void FadeCover(float alpha, std::function<void()> done);
  static Engine::Camera* UICamera();

  // True from a load's start until its callers are called (a load may end inside its start).
  bool loading_ = false;
  // Callers that asked for the scene under way, called when it ends.
  std::vector<LoadCallback> waiting_;
  // An unload asked for while the scene was still loading.
  bool unloadPending_ = false;
  std::vector<std::function<void()>> unloadCallbacks_;
  Engine::Tweener coverFade_;
  Engine::RoutineId coverRoutine_;
};

}  // namespace Game
