#pragma once
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Camera.h"

namespace Ravik::GamePlay {

class CameraSystem;
class EntityBase;
class GamePlaySystem;

// Base of the battle's camera controller; the battle layer's orbit camera gives it behaviour.
class GamePlayCameraControllerBase : public Engine::Component {
 public:
  using Extends = Engine::Extends<GamePlayCameraControllerBase, Engine::Component>;
  Engine::Ref<GamePlaySystem> gpSystem;

  // The battle system's camera system.
  CameraSystem* CamSystem() const;

  virtual void Setup(GamePlaySystem* system);
  virtual void OnLockAimTarget(EntityBase* aimTarget) {}
  virtual void OnUnlockAimTarget() {}
  virtual void ForceCameraToOrigin() {}

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// The battle's two cameras (the 3D scene and the battle overlays) and the camera controller.
// For the time of a battle both cameras sit on the scene root's base camera's stack.
class CameraSystem : public Engine::Component {
 public:
  using Extends = Engine::Extends<CameraSystem, Engine::Component>;
  using CameraSource = std::function<Engine::Camera*()>;

  Engine::Ref<Engine::Camera> gamePlayBaseCamera;
  Engine::Ref<Engine::Camera> gamePlayUICamera;
  Engine::Ref<GamePlayCameraControllerBase> cameraController;

  GamePlaySystem* System() const;
  void SetSystem(GamePlaySystem* system);

  // System, then the controller's set-up.
  void Setup(GamePlaySystem* system);
  // Puts both battle cameras at the front of the base camera's stack; nothing without one.
  virtual void SetupBaseCamera(Engine::Camera* baseCamera);
  // The base camera clears to a solid colour again and both battle cameras leave its stack.
  virtual void ResetBaseCamera(Engine::Camera* baseCamera);
  virtual void Enable();
  virtual void Disable();
  // The overlay camera keeps the base camera's field of view.
  void LateUpdate() override;

  // The scene root's base camera, which the battle cameras leave at tear-down. The game core
  // installs its source; without one there is none.
  static void InstallSceneRootCamera(CameraSource source);
  static Engine::Camera* SceneRootCamera();

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("gamePlayBaseCamera", gamePlayBaseCamera);
    v("gamePlayUICamera", gamePlayUICamera);
    v("cameraController", cameraController);
  }

 private:
  Engine::Ref<GamePlaySystem> system_;
};

}  // namespace Ravik::GamePlay
