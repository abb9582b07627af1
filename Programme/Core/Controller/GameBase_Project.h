#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "GeneralModule/Scripts/Core/GameBase.h"
#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"

namespace Game {

class BackgroundController;
class FocusMask;
class GridCover;
class KorvaneLoadingCover;
class VenetianBlind;

// The game's scene root: the overlays (loading, request, purchase, progress), every screen cover
// with the loading cover's safe fade-out, the black wipe, the UI camera and the battle's render
// texture.
class GameBase_Project : public GameBase {
 public:
  using Extends = Engine::Extends<GameBase_Project, GameBase>;
  using Action = std::function<void()>;

  static constexpr float CoverFadeTime = 0.25f;
  static constexpr const char* GameMenuProfileName = "GameMenu";

  Engine::Ref<Engine::Camera> UICamera;
  Engine::Ref<Engine::RawImage> rawImage;
  Engine::Ref<BackgroundController> bgController;
  Engine::Ref<Engine::GameObject> loadingRoot, ApiLoadingRoot, purchaseLoadingRoot;
  Engine::Ref<Engine::Image> cover;
  Engine::Ref<Engine::RectTransform> coverLayer;
  Engine::Ref<VenetianBlind> venetianBlind;
  Engine::Ref<GridCover> gridCover;
  Engine::Ref<KorvaneLoadingCover> korvaneLoadingCover;
  Engine::Ref<Engine::GameObject> progressBlock;
  Engine::Ref<FocusMask> focusMask;
  Engine::Ref<Engine::ParticleSystem> onTapEffect;
  float minLoadingCoverDisplayTime = 0.55f;
  int settleFramesBeforeFadeOut = 2;
  template <class V>
  void VisitFields(V& v) {
    GameBase::VisitFields(v);
    v("UICamera", UICamera);
    v("rawImage", rawImage);
    v("bgController", bgController);
    v("loadingRoot", loadingRoot);
    v("ApiLoadingRoot", ApiLoadingRoot);
    v("purchaseLoadingRoot", purchaseLoadingRoot);
    v("cover", cover);
    v("coverLayer", coverLayer);
    v("venetianBlind", venetianBlind);
    v("gridCover", gridCover);
    v("korvaneLoadingCover", korvaneLoadingCover);
    v("progressBlock", progressBlock);
    v("focusMask", focusMask);
    v("onTapEffect", onTapEffect);
    v("minLoadingCoverDisplayTime", minLoadingCoverDisplayTime);
    v("settleFramesBeforeFadeOut", settleFramesBeforeFadeOut);
  }

  std::shared_ptr<Engine::RenderTexture> renderTexture;

  static GameBase_Project* Instance();

  void ShowLoading() override;
  void CloseLoading() override;
  static void ShowApiLoading();
  static void CloseApiLoading();
  // The overlay is up (also tracked without a scene root).
  static bool IsApiLoadingShown();
  void ShowPurchaseCover();
  void ClosePurchaseCover();
  void ShowProgressBlock();
  void CloseProgressBlock();
  // `pos` in device pixels.
  void ShowTapEffect(Engine::Vector2 pos);

  // The loading cover. A fade-out waits until the cover has been shown minLoadingCoverDisplayTime
  // (unscaled) and then settleFramesBeforeFadeOut end-of-frames; requests made while one is under
  // way join it, and a fade-in drops the callbacks still waiting.
  void FadeInLoadingCover(Action onFadedIn = {}, float waitTime = 0);
  void FadeinLandmarkCover(Action onFadedIn = {}, float waitTime = 0);
  void FadeOutLoadingCover(Action onFadedOut = {}, float waitTime = 0);
  void FadeOutLandingCover(Action onFadedOut = {}, float waitTime = 0);
  void FadeInOutLoadingCover(float waitTime, Action onFadedIn = {}, Action onFadedOut = {});
  void FadeInOutCover(float waitTime, Action onFadedIn = {}, Action onFadedOut = {});
  // The venetian blind.
  void FadeInCover(Action onFadedIn = {}, float waitTime = 0);
  void FadeOutCover(Action onFadedOut = {}, float waitTime = 0);
  // The black cover wipes in from the right and recedes to the left, on unscaled time.
  Engine::Sequence FadeInBlackCover(Action onFadedIn = {}, float waitTime = 0);
  Engine::Tweener FadeOutBlackCover(Action onFadedOut = {});
  Engine::Sequence FadeInOutBlackCover(float waitTime, Action onFadedIn = {}, Action onFadedOut = {});

  // Waiting for a fade-out (requested and not yet run).
  std::size_t PendingFadeOutCallbacks() const { return fadeOutCallbacks_.size(); }
  bool LoadingCoverIsFading() const { return loadingCoverIsFading_; }

  // The battle's target, made once and kept until released.
  std::shared_ptr<Engine::RenderTexture> CreateRuntimeRenderTexture();
  void ReleaseRenderTexture();
  // Dynamic resolution for tall screens: both factors of the buffers.
  void DownScaleRenderScale(float maxHeight);
  void RestoreRenderScale();
  static float RenderScale();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 protected:
  bool ReceivesUpdates() const override { return true; }

 private:
  using Invoker = std::function<void(Action)>;
  void MarkLoadingCoverShown();
  void RequestSafeFadeOut(Invoker fadeOutInvoker, Action onFadedOut, float waitTime);
  Engine::Routine SafeFadeOut(Invoker fadeOutInvoker, float waitTime);
  void InvokeAggregatedFadeOutCallbacks();

  float loadingCoverShownStartTime_ = 0;
  Engine::RoutineId loadingCoverFadeOutRoutine_;
  std::vector<Action> fadeOutCallbacks_;
  bool loadingCoverIsFading_ = false;
  // After a fade-out ran, until the next fade-in: a request then waits for that fade-in.
  bool fadedOut_ = false;
  // A walk of the waiting callbacks runs; a fade-in during it marks where the next fade-out's begin.
  bool walking_ = false;
  std::size_t walkEnd_ = static_cast<std::size_t>(-1);
  Engine::Event<Engine::Vector2>::Token tapToken_ = 0, tapUIToken_ = 0;
};

void RegisterGameCoreClasses();

}  // namespace Game
