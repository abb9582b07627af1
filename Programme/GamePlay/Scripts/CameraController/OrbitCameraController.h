#pragma once
#include <optional>

#include "combat/GamePlay/Scripts/Camera/CameraSystem.h"
#include "engine/core/Event.h"
#include "engine/render/VirtualCamera.h"
#include "engine/tween/Easing.h"
#include "engine/tween/Tween.h"

namespace Ravik::GamePlay {

class CharacterBase;

// The game's battle camera: a lock camera that follows the player and looks at the player or its
// locked target, and a free camera orbiting the player whose heading turns by a speed or eases
// through an angle in a time. Field of view (defaults plus an extra amount), the lock camera's
// follow offset and aim damping are changed here too.
class OrbitCameraController : public GamePlayCameraControllerBase {
 public:
  using Extends = Engine::Extends<OrbitCameraController, GamePlayCameraControllerBase>;
  enum class ActiveCameraType { Lock = 0, Free = 1 };
  static constexpr float MinAvailableOrbitAngle = 5.0f;

  Engine::Ref<Engine::VirtualCamera> lockVCam;
  Engine::Ref<Engine::VirtualCamera> freeVCam;
  float lockVCamDefaultFOV = 0;
  float freeVCamDefaultFOV = 0;
  Engine::Vector3 lockVCamDefaultFoffset;
  bool lockVCamDefaultFoffsetCaptured = false;
  Engine::Tween fovTween;
  std::optional<float> lastingOrbitAngle;
  float lastingOrbitTime = 0;
  std::optional<float> lastingOrbitAngle_Total;
  float lastingOrbitTime_Total = 0;
  float lastOrbitAngle = 0;
  Engine::Ease easing = Engine::Ease::EaseOutQuart;
  float extraFOV = 0;
  Engine::Tween dampingTween;

  CharacterBase* Character() const;
  Engine::VirtualCamera* GetCurrentRunningCamera() const;
  // The lock camera when its aim is a composer (the damping operations need it), else null.
  Engine::VirtualCamera* LockCamComposer() const;
  // The free camera when its body is an orbital one (the orbit operations need it), else null.
  Engine::VirtualCamera* FreeCamOrbitTransposer() const;
  void SwitchCam(ActiveCameraType camType);

  void Setup(GamePlaySystem* system) override;
  void OnPlayerChanged(CharacterBase* cc);
  void OnLockAimTarget(EntityBase* aimTarget) override;
  void OnLockAimTarget(Engine::Transform* aimTargetT);
  void OnUnlockAimTarget() override;
  void OnForceUnlockAimTarget();
  void ForceCameraToOrigin() override;
  void MoveCameraToCurrentActiveTransform(Engine::VirtualCamera* affectedCam);

  void ChangeDamping(float damping);
  void DOChangeDamping(float damping, float time);

  void ChangeFOV(float targetFOV, float time, Engine::Ease ease, Engine::VirtualCamera* targetCam);
  void ChangeActiveCamFOV(float targetFOV, float time, Engine::Ease ease);
  void RestoreFOV(float time, Engine::Ease ease);
  void AddExtraFOV(float extra);
  void ResetExtraFOV() { extraFOV = 0; }

  void AddCameraOffSet(Engine::Vector3 newOffSet);
  void ResetCameraOffSet();

  void OrbitFreeCam(float angle);
  void EnableFreeCamLastingOrbit(float anglePerSecond);
  void EnableFreeCamLastingOrbit_TotalAngleInTime(float totalAngle, float lasting);
  void DisableFreeCamLastingOrbit();
  void OrbitFreeCamToCatchTargetAtCenter(Engine::Transform* target, float time, Engine::Ease easeType);
  void OrbitFreeCamToCatchTarget(Engine::Transform* target, float orbitAngle, float time, float acceptanceAngle,
                                 Engine::Ease easeType);

  // The angle on the ground plane between the camera's view through the centre and the direction
  // from the centre to the target; sign -1 when the target lies to the camera's left.
  static float GetOrbitTargetAngle_WithSign(const Engine::Transform* camera, const Engine::Transform* center,
                                            const Engine::Transform* target, float& sign);
  static float GetEasingAngleT(float totalAngle, float currentT, Engine::Ease easeType);

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  template <class V>
  void VisitFields(V& v) {
    GamePlayCameraControllerBase::VisitFields(v);
    v("lockVCam", lockVCam);
    v("freeVCam", freeVCam);
  }

 protected:
  bool ReceivesUpdates() const override { return true; }

 private:
  void FollowCharacter(CharacterBase* c);
  void ClearOrbit();
  Engine::Event<CharacterBase*>::Token playerChangedToken_ = 0;
  Engine::Ref<GamePlaySystem> subscribedSystem_;
};

// The game's camera system: the battle UI camera goes first on the scene's base camera's stack
// as an overlay, and the battle renders into the runtime render texture.
class CameraSystem_Project : public CameraSystem {
 public:
  using Extends = Engine::Extends<CameraSystem_Project, CameraSystem>;
  void SetupBaseCamera(Engine::Camera* baseCamera) override;
  void ResetBaseCamera(Engine::Camera* baseCamera) override;
};

}  // namespace Ravik::GamePlay
