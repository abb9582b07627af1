/*
 * Puts a battle's scene camera and overlay camera on another camera's stack, takes them off again
 * and keeps the overlay's field of view equal to the scene camera's. SetupBaseCamera and
 * ResetBaseCamera form a pair for one base camera, while Enable and Disable switch the two cameras
 * and leave the stack alone. The scene root camera comes from one shared source function, which is
 * called afresh on every SceneRootCamera call.
 */
#include "combat/GamePlay/Scripts/Camera/CameraSystem.h"

#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "engine/core/Singletons.h"

namespace Ravik::GamePlay {

namespace {
// A function-local static, so the source exists at its first use whatever order the static
// initialisers run in.
CameraSystem::CameraSource& SceneRootSource() {
  static CameraSystem::CameraSource source;
  return source;
}
const bool g_registered = [] {
  Engine::Singletons::Register([] { SceneRootSource() = nullptr; });
  return true;
}();

void MakeOverlay(Engine::Camera* camera, float depth) {
  camera->depth = depth;
  camera->renderType = Engine::CameraRenderType::Overlay;
  camera->cameraStack().Clear();
}
}  // namespace

CameraSystem* GamePlayCameraControllerBase::CamSystem() const { return gpSystem ? gpSystem->cameraSystem() : nullptr; }

void GamePlayCameraControllerBase::Setup(GamePlaySystem* system) { gpSystem = system; }

GamePlaySystem* CameraSystem::System() const { return system_.get(); }

void CameraSystem::SetSystem(GamePlaySystem* system) { system_ = system; }

void CameraSystem::Setup(GamePlaySystem* system) {
  system_ = system;
  if (cameraController) cameraController->Setup(system);
}

void CameraSystem::SetupBaseCamera(Engine::Camera* baseCamera) {
  if (!baseCamera) return;
  Engine::CameraStack& stack = baseCamera->cameraStack();
  Engine::Camera* first = stack[0];
  // Leaves two depths free below the camera that was first: if that has depth 5, the battle camera
  // gets 3 and the overlay 4. With no first camera they get -2 and -1.
  const float depth = first ? first->depth - 2 : -2.0f;
  Engine::Camera* battleBase = gamePlayBaseCamera.get();
  Engine::Camera* overlay = gamePlayUICamera.get();
  if (battleBase) {
    MakeOverlay(battleBase, depth);
    stack.Insert(0, battleBase);
  }
  if (overlay) {
    MakeOverlay(overlay, depth + 1);
    // Behind the battle camera when there is one, otherwise at the very front.
    stack.Insert(battleBase ? 1 : 0, overlay);
  }
  if (battleBase) baseCamera->clearFlags = battleBase->clearFlags;
}

void CameraSystem::ResetBaseCamera(Engine::Camera* baseCamera) {
  if (!baseCamera) return;
  // A fixed value: the flags the base camera had before SetupBaseCamera are not kept anywhere.
  baseCamera->clearFlags = Engine::CameraClearFlags::SolidColor;
  if (gamePlayBaseCamera) baseCamera->cameraStack().Remove(gamePlayBaseCamera.get());
  if (gamePlayUICamera) baseCamera->cameraStack().Remove(gamePlayUICamera.get());
}

void CameraSystem::Enable() {
  if (gamePlayBaseCamera) gamePlayBaseCamera->SetEnabled(true);
  if (gamePlayUICamera) gamePlayUICamera->SetEnabled(true);
}

void CameraSystem::Disable() {
  if (gamePlayBaseCamera) gamePlayBaseCamera->SetEnabled(false);
  if (gamePlayUICamera) gamePlayUICamera->SetEnabled(false);
}

void CameraSystem::LateUpdate() {
  if (gamePlayBaseCamera && gamePlayUICamera && gamePlayUICamera->fieldOfView != gamePlayBaseCamera->fieldOfView)
    gamePlayUICamera->fieldOfView = gamePlayBaseCamera->fieldOfView;
}

void CameraSystem::InstallSceneRootCamera(CameraSource source) { SceneRootSource() = std::move(source); }

Engine::Camera* CameraSystem::SceneRootCamera() {
  const CameraSource& source = SceneRootSource();
  return source ? source() : nullptr;
}

}  // namespace Ravik::GamePlay
