/*
 * Loads and unloads additional background scenes, one load at a time, and covers the title scene
 * with a still picture of itself. LoadAdditionalScene starts LoadRoutine, which waits for the
 * scene and then for an adapter inside it to register through AddAdapter before the callers hear
 * back. An address stays in loadedSceneAdapter from the request on, with a null value until its
 * adapter arrives. An unload requested during that load is put off until the load ends. The
 * landing and title adapters add their camera to the main camera's stack in Setup and remove it in
 * PreDismiss.
 */
#include "Programme/UI/BackgroundController.h"

#include <algorithm>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "engine/assets/SceneLoader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Screen.h"
#include "engine/render/ScreenCapture.h"

namespace Game {

using RavikCommon::EditorDebug;

Engine::Ref<BackgroundController> BackgroundController::instance;
// Both sources are optional: without this one the cover looks for "Landmark_0", and without
// UICameraSource no UI camera is switched off for the capture.
std::function<std::string()> BackgroundController::LandmarkNameSource;
std::function<Engine::Camera*()> BackgroundController::UICameraSource;

// ---- adapters ----

void AdditionalSceneAdapter::Start() {
  if (BackgroundController* c = BackgroundController::instance.get()) Setup(c);
}

void AdditionalSceneAdapter::Setup(BackgroundController* bgController) {
  if (bgController) bgController->AddAdapter(this);
}

void AdditionalSceneAdapter::PreDismiss(BackgroundController*) { EditorDebug::Log("PreDismiss"); }

void AdditionalSceneAdapter::StackCamera(BackgroundController* c) {
  if (!sceneCamera) return;
  sceneCamera->renderType = Engine::CameraRenderType::Overlay;
  // Index 0 puts the scene's camera ahead of those already stacked.
  if (c && c->mainCamera) c->mainCamera->cameraStack().Insert(0, sceneCamera.get());
}

void AdditionalSceneAdapter::UnstackCamera(BackgroundController* c) {
  if (sceneCamera && c && c->mainCamera) c->mainCamera->cameraStack().Remove(sceneCamera.get());
}

void LandingViewSceneAdapter::Setup(BackgroundController* c) {
  if (c) c->AddAdapter(this);
  StackCamera(c);
  // Invoked last, so listeners run after the adapter has been registered and its camera stacked.
  OnSetup.Invoke();
}

void LandingViewSceneAdapter::PreDismiss(BackgroundController* c) {
  AdditionalSceneAdapter::PreDismiss(c);
  UnstackCamera(c);
}

Engine::DepthOfField* TitleViewSceneAdapter::DOF() {
  // Kept once found; until then each call looks again.
  if (!_dof && volumeProfile && volumeProfile->profile()) _dof = volumeProfile->profile()->depthOfField;
  return _dof.get();
}

void TitleViewSceneAdapter::EnableDOF() {
  if (Engine::DepthOfField* d = DOF()) d->active = true;
}

void TitleViewSceneAdapter::DisableDOF() {
  if (Engine::DepthOfField* d = DOF()) d->active = false;
}

// Blends the camera distance by aspect ratio, width over height, starting at 0.5625. With a
// threshold of 0.75 and distances 10 and 14, r = 0.65625 gives t = 0.5 and a distance of 12.
// Ratios beyond either end get that end's distance.
float TitleViewSceneAdapter::DistanceFor(float r) const {
  constexpr float kReference = 1080.0f / 1920.0f;
  float t = 0;
  // Equal ratios would divide by zero; t then stays 0 and the reference distance applies.
  if (aspectRatioThreshold != kReference) t = std::clamp((r - kReference) / (aspectRatioThreshold - kReference), 0.0f, 1.0f);
  return distanceAt1080x1920 + t * (distanceAtAspectRatioThreshold - distanceAt1080x1920);
}

void TitleViewSceneAdapter::SetCameraRatio() {
  if (!virtualCamera || Engine::Screen::height() <= 0) return;
  float r = static_cast<float>(Engine::Screen::width()) / static_cast<float>(Engine::Screen::height());
  if (Engine::VirtualCamera::FramingBody* body = virtualCamera->framingBody()) body->cameraDistance = DistanceFor(r);
}

void TitleViewSceneAdapter::Setup(BackgroundController* c) {
  if (c) c->AddAdapter(this);
  StackCamera(c);
  // Depth of field stays off in normal view; CoverRoutine turns it on just for the captured frame.
  DisableDOF();
  SetCameraRatio();
}

void TitleViewSceneAdapter::PreDismiss(BackgroundController* c) {
  AdditionalSceneAdapter::PreDismiss(c);
  UnstackCamera(c);
}

// ---- controller ----

void BackgroundController::Awake() {
  // The newest controller wins, and the previous one's whole object is destroyed.
  if (instance && instance.get() != this) Engine::Destroy(instance->gameObject());
  instance = this;
  if (sceneCover) sceneCover->gameObject()->SetActive(false);
}

void BackgroundController::OnDestroy() {
  coverFade_.Kill();
  // The old controller's OnDestroy may run after a new one has taken over, so it clears the
  // pointer only if it is still its own.
  if (instance.get() == this) instance = nullptr;
}

Engine::Camera* BackgroundController::UICamera() { return UICameraSource ? UICameraSource() : nullptr; }

// Starts a load, joins the one under way for the same address, or refuses. A refused caller gets
// null at once, even when the scene is already loaded.
void BackgroundController::LoadAdditionalScene(const std::string& address, LoadCallback cb) {
  if (auto it = loadedSceneAdapter.find(address); it != loadedSceneAdapter.end()) {
    if (!it->second) {
      Engine::Log::Error("Additional scene is loading: " + address);
      // Called when the load under way ends.
      if (cb && loadingSceneName == address) waiting_.push_back(std::move(cb));
      return;
    }
    Engine::Log::Error("Additional scene is loaded already: " + address);
    if (cb) cb(nullptr);
    return;
  }
  if (loading_) {
    Engine::Log::Error("Background Controller is loading other additional scene now");
    if (cb) cb(nullptr);
    return;
  }
  // This entry and loadingSceneName must be set before the routine starts, because AddAdapter uses
  // them to file the adapter.
  loadedSceneAdapter[address] = nullptr;
  loadingSceneName = address;
  loading_ = true;
  Engine::RoutineId id = StartCoroutine(LoadRoutine(address, std::move(cb)));
  // The routine may already have ended inside StartCoroutine. finish has then cleared loading_,
  // and the test keeps the id of a finished routine from being stored.
  if (loading_) LoadBackgroundSceneRoutine = id;
}

// The address is taken by value because the routine outlives the caller's string while it is
// suspended.
Engine::Routine BackgroundController::LoadRoutine(std::string address, LoadCallback cb) {
  waiting_.clear();
  unloadPending_ = false;
  if (cb) waiting_.push_back(std::move(cb));
  Engine::AssetHandle handle = Engine::SceneLoader::LoadSceneAsync(address, true, 100);
  while (handle.IsValid() && !handle.IsDone()) co_await Engine::NextFrame{};
  // Resets the load state and swaps the waiting list out before calling anyone, so a callback can
  // start another load without disturbing this loop.
  auto finish = [this](AdditionalSceneAdapter* adapter) {
    LoadBackgroundSceneRoutine = {};
    loading_ = false;
    loadingSceneName.clear();
    std::vector<LoadCallback> callers;
    callers.swap(waiting_);
    for (auto& c : callers) c(adapter);
  };
  if (!handle.IsValid() || handle.Status() != Engine::AsyncOperationStatus::Succeeded) {
    Engine::AssetHandle h = handle;
    h.Release();
    // Dropping the entry lets a later request try the address again.
    loadedSceneAdapter.erase(address);
    // Read before finish, since a callback may start a new load, and that resets unloadPending_.
    bool unload = unloadPending_;
    finish(nullptr);
    if (unload) FinishUnload(address, {});
    co_return;
  }
  loadedSceneHandleDict[address] = handle;
  // Unscaled time keeps the limit running even when game time is slowed or stopped.
  double giveUpAt = Engine::Time::unscaledTimeAsDouble() + AdapterWaitLimit;
  while (!loadedSceneAdapter[address]) {
    if (Engine::Time::unscaledTimeAsDouble() >= giveUpAt) {
      // The scene stays loaded (and can be unloaded); nobody gets an adapter.
      Engine::Log::Error("Additional scene has no adapter: " + address);
      bool unload = unloadPending_;
      finish(nullptr);
      if (unload) UnloadAdditionalScene(address, {});
      co_return;
    }
    co_await Engine::NextFrame{};
  }
  AdditionalSceneAdapter* adapter = loadedSceneAdapter[address].get();
  if (unloadPending_) {
    // Unloaded as soon as it is there: the callers get nothing.
    finish(nullptr);
    // finish has emptied loadingSceneName, so this call gets past the still-loading branch and
    // really unloads. The callbacks that were put off run from FinishUnload.
    UnloadAdditionalScene(address, {});
    co_return;
  }
  finish(adapter);
}

void BackgroundController::AddAdapter(AdditionalSceneAdapter* adapter) {
  // An adapter does not say which address it belongs to, so it is filed under the scene now
  // loading. This works only because loads do not overlap.
  if (loadingSceneName.empty()) {
    Engine::Log::Error("Additional Scene Adapter is detected. But no scene is loading.");
    return;
  }
  auto it = loadedSceneAdapter.find(loadingSceneName);
  if (it == loadedSceneAdapter.end()) {
    Engine::Log::Error("Additional Scene Adapter is detected. But scene name is not init in dictionary.");
    return;
  }
  it->second = adapter;
}

void BackgroundController::UnloadAdditionalScene(const std::string& address, std::function<void()> cb) {
  auto it = loadedSceneAdapter.find(address);
  if (it == loadedSceneAdapter.end()) {
    EditorDebug::Log("Additional scene is not loaded: " + address);
    if (cb) cb();
    return;
  }
  if (!it->second && loadingSceneName == address) {
    // Still loading: unloaded once the load ends, then called back.
    unloadPending_ = true;
    unloadCallbacks_.push_back(std::move(cb));
    return;
  }
  // Must run while the scene still exists, so that the adapter can take its camera off the stack.
  if (it->second) it->second->PreDismiss(this);
  auto h = loadedSceneHandleDict.find(address);
  if (h == loadedSceneHandleDict.end()) {
    EditorDebug::Log("Unloading scene: " + address + " but no handle found.");
    if (cb) cb();
    return;
  }
  EditorDebug::Log("Unloading scene Start: " + address);
  Engine::AssetHandle op = Engine::SceneLoader::UnloadSceneAsync(h->second, true);
  // The entries are erased only when the unload has finished; until then the address counts as
  // taken and a new load of it does not start.
  auto done = [this, address, cb = std::move(cb)]() mutable {
    EditorDebug::Log("Unloading scene Finish: " + address);
    loadedSceneAdapter.erase(address);
    loadedSceneHandleDict.erase(address);
    FinishUnload(address, std::move(cb));
  };
  if (!op.IsValid() || op.IsDone()) {
    done();
    return;
  }
  Engine::Ref<BackgroundController> self(this);
  op.OnCompleted([self, done = std::move(done)](Engine::AssetHandle&) mutable {
    // The controller may be destroyed before the unload completes, and done uses its members.
    if (self) done();
  });
}

void BackgroundController::FinishUnload(const std::string&, std::function<void()> cb) {
  if (cb) cb();
  // Callbacks put off during a load wait while any load is running. They are swapped out before
  // being called, so an unload requested by one of them joins a fresh list.
  if (unloadCallbacks_.empty() || loading_) return;
  std::vector<std::function<void()>> pending;
  pending.swap(unloadCallbacks_);
  unloadPending_ = false;
  for (auto& c : pending)
    if (c) c();
}

void BackgroundController::Show() {
  if (contentRoot) contentRoot->SetActive(true);
  for (auto& [address, adapter] : loadedSceneAdapter)
    if (adapter && adapter->sceneCamera) adapter->sceneCamera->SetEnabled(true);
}

void BackgroundController::Dismiss() {
  if (contentRoot) contentRoot->SetActive(false);
  // DismissCover switches the title camera back on, so it must come before the loop that turns the
  // scene cameras off.
  DismissCover();
  for (auto& [address, adapter] : loadedSceneAdapter)
    if (adapter && adapter->sceneCamera) adapter->sceneCamera->SetEnabled(false);
}

void BackgroundController::FadeCover(float alpha, std::function<void()> done) {
  // Stops the earlier fade so that two tweens do not drive the same colour. Without a cover the
  // function ends here and done is not called.
  coverFade_.Kill();
  if (!sceneCover) return;
  Engine::RawImage* cover = sceneCover.get();
  coverFade_ = Engine::Tween::ToAlpha([cover] { return cover->color(); }, [cover](Engine::Color c) { cover->SetColor(c); },
                                      alpha, 0.2f)
                   .SetTarget(cover);
  if (done) coverFade_.OnComplete(std::move(done));
}

void BackgroundController::ShowCover() {
  coverFade_.Kill();
  if (coverRoutine_) StopCoroutine(coverRoutine_);
  coverRoutine_ = StartCoroutine(CoverRoutine());
}

// Looks up to ten times for a title adapter under the landmark's address, waiting a frame whenever
// the entry exists without one. It then captures the screen with depth of field on and the UI
// camera off, and shows the result on the cover.
Engine::Routine BackgroundController::CoverRoutine() {
  std::string landmark = LandmarkNameSource ? LandmarkNameSource() : std::string("Landmark_0");
  for (int look = 0; look < 10; ++look) {
    auto it = loadedSceneAdapter.find(landmark);
    if (it == loadedSceneAdapter.end()) continue;
    auto* title = dynamic_cast<TitleViewSceneAdapter*>(it->second.get());
    if (!title) {
      co_await Engine::NextFrame{};
      continue;
    }
    titleAdapter = title;
    title->EnableDOF();
    if (Engine::Camera* ui = UICamera()) ui->SetEnabled(false);
    // The frame has to be drawn with these settings before its pixels are read.
    co_await Engine::EndOfFrame{};
    if (!coverTex)
      coverTex = std::make_shared<Engine::Texture2D>(Engine::Screen::width(), Engine::Screen::height(),
                                                     Engine::TextureFormat::RGB24, false);
    coverTex->name = "BackgroundController/Cover";
    Engine::ScreenCapture::ReadScreenPixels(coverTex);
    // The scene may have gone during the wait, so titleAdapter is tested again from here on.
    if (titleAdapter) titleAdapter->DisableDOF();
    if (Engine::Camera* ui = UICamera()) ui->SetEnabled(true);
    if (!sceneCover) co_return;
    sceneCover->texture = coverTex->name;
    sceneCover->gameObject()->SetActive(true);
    Engine::Color c = sceneCover->color();
    // With the title scene still there, the still is tinted half grey, the live camera goes off
    // and the cover fades to full. Otherwise it turns black and fades to 0.8. Keeping c.a lets the
    // fade start from the present alpha.
    if (titleAdapter) {
      sceneCover->SetColor({0.5f, 0.5f, 0.5f, c.a});
      if (titleAdapter->sceneCamera) titleAdapter->sceneCamera->SetEnabled(false);
      FadeCover(1, {});
    } else {
      sceneCover->SetColor({0, 0, 0, c.a});
      FadeCover(0.8f, {});
    }
    co_return;
  }
}

void BackgroundController::DismissCover() {
  coverFade_.Kill();
  if (sceneCover) {
    Engine::Ref<Engine::RawImage> cover = sceneCover;
    // The object is deactivated only after the fade, or the cover would vanish at once.
    FadeCover(0, [cover] {
      if (cover) cover->gameObject()->SetActive(false);
    });
  }
  // The camera comes back as the fade starts, so the live scene shows through the thinning cover.
  if (titleAdapter && titleAdapter->sceneCamera) titleAdapter->sceneCamera->SetEnabled(true);
}

}  // namespace Game
