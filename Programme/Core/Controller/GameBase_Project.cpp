/*
 * Drives the overlays, covers, runtime picture and render scale of the game's scene root. Most
 * covers are optional: without one, its callback still runs, so a flow waiting on it goes on.
 * Fade-outs of the loading cover pass through RequestSafeFadeOut, which queues the callbacks,
 * SafeFadeOut, which waits, and InvokeAggregatedFadeOutCallbacks, which runs the queue once the
 * cover is gone; a fade-in resets that state through MarkLoadingCoverShown. The request-overlay
 * flag and the render scale live outside the object, so static calls work before a scene root
 * exists. Awake installs hooks for other systems, Start sets the covers' first state and the tap
 * listeners, and OnDestroy takes the listeners back.
 */
#include "Programme/Core/Controller/GameBase_Project.h"

#include <cmath>
#include <exception>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "Programme/Core/Controller/AutoShowPause.h"
#include "Programme/Core/Controller/GameBattleFlowHost.h"
#include "Programme/Core/Controller/GameFlow.h"
#include "Programme/UI/BackgroundController.h"
#include "Programme/UI/FocusMask.h"
#include "Programme/UI/ScreenCovers.h"
#include "combat/GamePlay/Scripts/Camera/CameraSystem.h"
#include "combat/Input/InputController.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Screen.h"
#include "engine/ui/UIAnimation.h"

namespace Game {

namespace {
// Kept apart from the component, so these values do not depend on a scene root being alive.
struct State {
  bool apiLoadingShown = false;
  float renderScale = 1.0f;
};
State& S() {
  static State s = [] {
    // The reset goes through S() itself, so it must not run until this initializer has returned:
    // entering a local static's initialization again from within it is undefined.
    Engine::Singletons::Register([] { S() = State{}; });
    return State{};
  }();
  return s;
}

void Show(const Engine::Ref<Engine::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}
template <class C>
void ShowObject(const Engine::Ref<C>& c, bool on) {
  if (c) c->gameObject()->SetActive(on);
}
void Run(const std::function<void()>& f) {
  if (f) f();
}
// Means that no fade-in has happened during the current walk. Zero could not serve, being a
// possible queue size.
constexpr std::size_t kNoBoundary = static_cast<std::size_t>(-1);
}  // namespace

// Null also when the live GameBase is of another class.
GameBase_Project* GameBase_Project::Instance() { return dynamic_cast<GameBase_Project*>(GameBase::Instance()); }

void GameBase_Project::ShowLoading() { Show(loadingRoot, true); }
void GameBase_Project::CloseLoading() { Show(loadingRoot, false); }

void GameBase_Project::ShowApiLoading() {
  // Remembered even without a scene root; Start applies the flag to ApiLoadingRoot later.
  S().apiLoadingShown = true;
  if (auto* self = Instance()) Show(self->ApiLoadingRoot, true);
}

void GameBase_Project::CloseApiLoading() {
  S().apiLoadingShown = false;
  if (auto* self = Instance()) Show(self->ApiLoadingRoot, false);
}

bool GameBase_Project::IsApiLoadingShown() { return S().apiLoadingShown; }

void GameBase_Project::ShowPurchaseCover() {
  // The other two overlays make way and do not come back with ClosePurchaseCover. CloseApiLoading
  // also clears the remembered flag, so a scene root starting later keeps that overlay hidden.
  CloseLoading();
  CloseApiLoading();
  Show(purchaseLoadingRoot, true);
}
void GameBase_Project::ClosePurchaseCover() { Show(purchaseLoadingRoot, false); }
void GameBase_Project::ShowProgressBlock() { Show(progressBlock, true); }
void GameBase_Project::CloseProgressBlock() { Show(progressBlock, false); }

void GameBase_Project::ShowTapEffect(Engine::Vector2 pos) {
  if (!onTapEffect) return;
  const Engine::Vector2 ratio = GetDeviceScreenRatio();
  // Scales the tap from input to effect coordinates per axis: with a ratio of (0.5, 0.5), a tap at
  // (800, 400) lands at (400, 200).
  onTapEffect->transform()->SetLocalPosition({pos.x * ratio.x, pos.y * ratio.y, 0});
  onTapEffect->Play();
}

// ---- loading cover

void GameBase_Project::MarkLoadingCoverShown() {
  // Restarts the minimum display time that SafeFadeOut waits for, and stops a fade-out still in
  // its waits, so that an earlier request cannot uncover the new loading.
  loadingCoverShownStartTime_ = Engine::Time::unscaledTime();
  loadingCoverIsFading_ = false;
  fadedOut_ = false;
  if (loadingCoverFadeOutRoutine_) StopCoroutine(loadingCoverFadeOutRoutine_);
  loadingCoverFadeOutRoutine_ = {};
  // The callbacks already waiting are kept for the next fade-out; during a walk, those asked
  // for from here on belong to that next fade-out.
  if (walking_ && walkEnd_ == kNoBoundary) walkEnd_ = fadeOutCallbacks_.size();
}

void GameBase_Project::FadeInLoadingCover(Action onFadedIn, float waitTime) {
  // Comes before the cover check, so the fade-out state is reset even without a cover. In that
  // case the callback runs at once and waitTime is not waited.
  MarkLoadingCoverShown();
  if (!korvaneLoadingCover) {
    Run(onFadedIn);
    return;
  }
  korvaneLoadingCover->gameObject()->SetActive(true);
  korvaneLoadingCover->FadeIn(std::move(onFadedIn), waitTime);
}

void GameBase_Project::FadeinLandmarkCover(Action onFadedIn, float waitTime) {
  if (!korvaneLoadingCover) {
    Run(onFadedIn);
    return;
  }
  korvaneLoadingCover->gameObject()->SetActive(true);
  korvaneLoadingCover->LandmarkFadeIn(std::move(onFadedIn), waitTime);
}

void GameBase_Project::FadeOutLoadingCover(Action onFadedOut, float waitTime) {
  // The cover is shown from the request on, through all the waits before its fade.
  if (korvaneLoadingCover) korvaneLoadingCover->gameObject()->SetActive(true);
  Engine::Ref<GameBase_Project> self(this);
  RequestSafeFadeOut(
      [self](Action done) {
        if (!self) return;
        // The delay is 0 because SafeFadeOut has already waited waitTime. If the scene root is
        // gone by now, done is not called and the queued callbacks do not run.
        if (self->korvaneLoadingCover) self->korvaneLoadingCover->FadeOut(std::move(done), 0);
        else Run(done);
      },
      std::move(onFadedOut), waitTime);
}

void GameBase_Project::FadeOutLandingCover(Action onFadedOut, float waitTime) {
  if (korvaneLoadingCover) korvaneLoadingCover->gameObject()->SetActive(true);
  Engine::Ref<GameBase_Project> self(this);
  // Shares the queue and state of FadeOutLoadingCover. If that one's fade-out is already under
  // way, this call only adds its callback, and the landmark variant is not played.
  RequestSafeFadeOut(
      [self](Action done) {
        if (!self) return;
        if (self->korvaneLoadingCover) self->korvaneLoadingCover->LandmarkFadeOut(std::move(done), 0);
        else Run(done);
      },
      std::move(onFadedOut), waitTime);
}

void GameBase_Project::RequestSafeFadeOut(Invoker fadeOutInvoker, Action onFadedOut, float waitTime) {
  // Queued before the join test, so a joining request still gets its callback; its own invoker and
  // waitTime are dropped.
  if (onFadedOut) fadeOutCallbacks_.push_back(std::move(onFadedOut));
  // Joins a fade-out under way (also its walk); after a finished one, runs another.
  if (loadingCoverIsFading_ && !fadedOut_) return;
  fadedOut_ = false;
  loadingCoverFadeOutRoutine_ = StartCoroutine(SafeFadeOut(std::move(fadeOutInvoker), waitTime));
}

Engine::Routine GameBase_Project::SafeFadeOut(Invoker fadeOutInvoker, float waitTime) {
  loadingCoverIsFading_ = true;
  while (Engine::Time::unscaledTime() - loadingCoverShownStartTime_ < minLoadingCoverDisplayTime)
    co_await Engine::NextFrame{};
  if (waitTime > 0) {
    const float from = Engine::Time::unscaledTime();
    while (Engine::Time::unscaledTime() - from < waitTime) co_await Engine::NextFrame{};
  }
  for (int i = 0; i < std::max(0, settleFramesBeforeFadeOut); ++i) co_await Engine::EndOfFrame{};
  // Cleared before the invoker, which without a cover runs the callbacks right here. One of them
  // may fade in again, and MarkLoadingCoverShown would otherwise stop the very routine it is
  // called from.
  loadingCoverFadeOutRoutine_ = {};
  Engine::Ref<GameBase_Project> self(this);
  fadeOutInvoker([self] {
    if (self) self->InvokeAggregatedFadeOutCallbacks();
  });
}

void GameBase_Project::InvokeAggregatedFadeOutCallbacks() {
  walking_ = true;
  walkEnd_ = kNoBoundary;
  std::size_t i = 0;
  // The bound is read anew on each pass because callbacks may add to the queue. Without a fade-in,
  // additions run in this same walk. With three queued, if the second fades in and then requests a
  // fade-out with callback X, walkEnd_ becomes 3: the third still runs, entries 0 to 2 are erased,
  // and X waits for the next fade-out.
  for (; i < (walkEnd_ == kNoBoundary ? fadeOutCallbacks_.size() : walkEnd_); ++i) {
    // A copy, since a callback that queues another may reallocate the vector while it is running.
    Action cb = fadeOutCallbacks_[i];
    if (!cb) continue;
    // One failing callback must not keep the rest from running, nor leave walking_ set and the
    // queue unerased.
    try {
      cb();
    } catch (const std::exception& e) {
      Engine::Log::Error(std::string("Loading cover fade-out callback failed: ") + e.what());
    } catch (...) {
      Engine::Log::Error("Loading cover fade-out callback failed");
    }
  }
  const bool fadeInMidWalk = walkEnd_ != kNoBoundary;
  fadeOutCallbacks_.erase(fadeOutCallbacks_.begin(), fadeOutCallbacks_.begin() + static_cast<std::ptrdiff_t>(i));
  walking_ = false;
  walkEnd_ = kNoBoundary;
  // After a fade-in during the walk, the state already belongs to the next fade-out. Marking it
  // finished would make a later request start a second routine instead of joining.
  if (!fadeInMidWalk) fadedOut_ = true;
}

void GameBase_Project::FadeInOutLoadingCover(float waitTime, Action onFadedIn, Action onFadedOut) {
  if (!korvaneLoadingCover) {
    Run(onFadedIn);
    Run(onFadedOut);
    return;
  }
  korvaneLoadingCover->gameObject()->SetActive(true);
  // Goes straight to the cover: the minimum display time and the callback queue play no part here.
  korvaneLoadingCover->FadeInOut(waitTime, std::move(onFadedIn), std::move(onFadedOut));
}

void GameBase_Project::FadeInOutCover(float waitTime, Action onFadedIn, Action onFadedOut) {
  FadeInOutLoadingCover(waitTime, std::move(onFadedIn), std::move(onFadedOut));
}

void GameBase_Project::FadeInCover(Action onFadedIn, float waitTime) {
  if (!venetianBlind) {
    Run(onFadedIn);
    return;
  }
  venetianBlind->gameObject()->SetActive(true);
  venetianBlind->Setup();
  venetianBlind->FadeIn(std::move(onFadedIn), waitTime);
}

void GameBase_Project::FadeOutCover(Action onFadedOut, float waitTime) {
  if (!venetianBlind) {
    Run(onFadedOut);
    return;
  }
  venetianBlind->gameObject()->SetActive(true);
  venetianBlind->FadeOut(std::move(onFadedOut), waitTime);
}

// ---- black cover

Engine::Sequence GameBase_Project::FadeInBlackCover(Action onFadedIn, float waitTime) {
  Engine::Image* image = cover.get();
  if (image) image->gameObject()->SetActive(true);
  auto seq = Engine::Sequence::Create().SetUpdate(true).SetTarget(this);
  seq.AppendCallback([image] {
    if (!image) return;
    image->SetFillAmount(0);
    image->SetFillMethod(Engine::FillMethod::Horizontal);
    image->SetFillOrigin(1);  // right
  });
  // The interval stands in for the wipe, so onFadedIn comes after CoverFadeTime plus waitTime with
  // or without an image.
  if (image) seq.Append(Engine::UITween::FillAmount(image, 1, CoverFadeTime));
  else seq.AppendInterval(CoverFadeTime);
  seq.AppendInterval(waitTime);
  seq.AppendCallback([cb = std::move(onFadedIn)] { Run(cb); });
  return seq;
}

Engine::Tweener GameBase_Project::FadeOutBlackCover(Action onFadedOut) {
  Engine::Ref<Engine::Image> image = cover;
  if (!image) {
    return Engine::Tween::Value(1, 0, CoverFadeTime, [](float) {})
        .SetUpdate(true)
        .OnComplete([cb = std::move(onFadedOut)] { Run(cb); });
  }
  return Engine::UITween::FillAmount(image.get(), 0, CoverFadeTime)
      .SetUpdate(true)
      .OnStart([image] {
        // The cover filled from the right and now shrinks towards the left, so the wipe keeps its
        // direction. Switching the origin while the image is full changes nothing on screen.
        if (image) image->SetFillOrigin(0);  // left
      })
      .OnComplete([image, cb = std::move(onFadedOut)] {
        if (image) image->gameObject()->SetActive(false);
        Run(cb);
      });
}

Engine::Sequence GameBase_Project::FadeInOutBlackCover(float waitTime, Action onFadedIn, Action onFadedOut) {
  auto seq = Engine::Sequence::Create().SetUpdate(true).SetTarget(this);
  // Half the wait goes before onFadedIn and half after it: with waitTime 1, the callback runs 0.5
  // s after the cover is full and the wipe out starts 0.5 s later. The returned sequence ends as
  // that wipe starts, so onFadedOut comes after its end.
  seq.Append(FadeInBlackCover(std::move(onFadedIn), waitTime / 2));
  seq.AppendInterval(waitTime / 2);
  // The wipe out is made when its turn comes, so that it starts from the filled cover.
  Engine::Ref<GameBase_Project> self(this);
  seq.AppendCallback([self, cb = std::move(onFadedOut)]() mutable {
    if (self) self->FadeOutBlackCover(std::move(cb));
  });
  return seq;
}

// ---- render texture and scale

std::shared_ptr<Engine::RenderTexture> GameBase_Project::CreateRuntimeRenderTexture() {
  // An existing texture keeps the size it was made with, even if the screen has changed since;
  // ReleaseRenderTexture must come first to get a new size.
  if (renderTexture) return renderTexture;
  renderTexture = std::make_shared<Engine::RenderTexture>(Engine::Screen::width(), Engine::Screen::height(), 32,
                                                          Engine::RenderTextureFormat::DefaultHDR);
  renderTexture->name = "GameBase_RuntimeRenderTexture";
  renderTexture->useMipMap = false;
  renderTexture->Create();
  if (rawImage) {
    rawImage->gameObject()->SetActive(true);
    rawImage->texture = renderTexture->name;
  }
  return renderTexture;
}

void GameBase_Project::ReleaseRenderTexture() {
  // Releases the texture for other holders of the shared pointer too, not just for this object.
  if (renderTexture) renderTexture->Release();
  renderTexture.reset();
  if (rawImage) {
    rawImage->texture.clear();
    rawImage->gameObject()->SetActive(false);
  }
}

void GameBase_Project::DownScaleRenderScale(float maxHeight) {
  const float height = static_cast<float>(Engine::Screen::height());
  RavikCommon::EditorDebug::Log("Screen.height: " + std::to_string(Engine::Screen::height()) + " > " +
                                std::to_string(maxHeight));
  // Never scales up: a limit of 1080 on a 1440-high screen gives 0.75, while on a 1080-high screen
  // it returns here. An earlier scale then stays until RestoreRenderScale.
  if (!(maxHeight < height)) return;
  const float scale = maxHeight / height;
  RavikCommon::EditorDebug::Log("Should scale to: " + std::to_string(scale));
  if (scale < 1) {
    RavikCommon::EditorDebug::Log("Yes, Downscale: " + std::to_string(scale));
    S().renderScale = scale;
  }
}

void GameBase_Project::RestoreRenderScale() { S().renderScale = 1.0f; }

float GameBase_Project::RenderScale() { return S().renderScale; }

// ---- life cycle

void GameBase_Project::Awake() {
  GameBase::Awake();
  GameBattleFlowHost::Install();
  BackgroundController::LandmarkNameSource = [] { return GameFlow::LandmarkScene(); };
  Engine::Ref<GameBase_Project> self(this);
  BackgroundController::UICameraSource = [self]() -> Engine::Camera* { return self ? self->UICamera.get() : nullptr; };
  // The camera a battle sets up on, so that its tear-down gives it back (and hides the battle's picture).
  Ravik::GamePlay::CameraSystem::InstallSceneRootCamera(
      [self]() -> Engine::Camera* { return self ? self->baseCamera.get() : nullptr; });
}

void GameBase_Project::Start() {
  DisableTouchBlock();
  // A controller set on the component wins over the global one.
  if (!bgController) bgController = BackgroundController::instance;
  CloseLoading();
  // The request overlay keeps what was asked before the scene root started.
  Show(ApiLoadingRoot, S().apiLoadingShown);
  ShowObject(cover, false);
  ShowObject(venetianBlind, false);
  ShowObject(gridCover, false);
  // The cover has to outlive the scene change it hides.
  if (korvaneLoadingCover && Engine::World::Current())
    Engine::World::Current()->DontDestroyOnLoad(korvaneLoadingCover->gameObject());
  if (focusMask) {
    FocusMask::instance = focusMask;
    focusMask->Disable();
  }
  if (auto* input = Ravik::InputSystem::InputController::GetInstance()) {
    Engine::Ref<GameBase_Project> self(this);
    // The tokens are kept because OnDestroy needs them to remove these two listeners.
    tapToken_ = input->AddListener_OnStart([self](Engine::Vector2 p) {
      if (self) self->ShowTapEffect(p);
    });
    tapUIToken_ = input->AddListener_OnStartUI([self](Engine::Vector2 p) {
      if (self) self->ShowTapEffect(p);
    });
  }
}

void GameBase_Project::OnDestroy() {
  if (auto* input = Ravik::InputSystem::InputController::GetInstance()) {
    input->RemoveListener_OnStart(tapToken_);
    input->RemoveListener_OnStartUI(tapUIToken_);
  }
  // The hooks are shared, so a root that is no longer the current one must leave them to its
  // successor.
  if (Instance() == this) {
    GameBattleFlowHost::Uninstall();
    BackgroundController::LandmarkNameSource = nullptr;
    BackgroundController::UICameraSource = nullptr;
  }
  GameBase::OnDestroy();
}

void RegisterGameCoreClasses() {
  // A repeated call does nothing; GameBase_Project stands for both classes in this test.
  if (Engine::ClassRegistry::Find<GameBase_Project>()) return;
  Engine::ClassRegistry::Register<GameBase_Project>("Game.GameBase_Project");
  Engine::ClassRegistry::Register<AutoShowPause>("Game.AutoShowPause");
}

}  // namespace Game
