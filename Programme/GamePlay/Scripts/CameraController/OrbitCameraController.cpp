/*
 * Drives the battle cameras from the current player character, which Character() reads from the
 * gameplay system on each use. Setup aims both virtual cameras at that character and subscribes to
 * player changes; lock and unlock calls then only swap what the lock camera looks at. Field of
 * view and aim damping are animated by one tween each, which is killed before the next starts.
 * Orbit calls only store a plan, and Update turns it into a heading value each frame. The camera
 * system at the end connects the battle cameras to the scene's base camera and disconnects them
 * again.
 */
#include "Programme/GamePlay/Scripts/CameraController/OrbitCameraController.h"

#include <algorithm>
#include <cmath>

#include "Programme/GamePlay/Scripts/GamePlaySystem/BattleFlowHost.h"
#include "combat/GamePlay/Scripts/Character/Animation/AimLookAtPointBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterMapping.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"

namespace Ravik::GamePlay {

using Engine::VirtualCamera;

namespace {
constexpr float kRad2DegF = 57.29578f;
}

CharacterBase* OrbitCameraController::Character() const { return gpSystem ? gpSystem->character.get() : nullptr; }

// The lock camera wins if both are active. Null means neither is active, and the field-of-view
// methods built on this then do nothing.
VirtualCamera* OrbitCameraController::GetCurrentRunningCamera() const {
  if (lockVCam && lockVCam->gameObject()->activeInHierarchy()) return lockVCam.get();
  if (freeVCam && freeVCam->gameObject()->activeInHierarchy()) return freeVCam.get();
  return nullptr;
}

VirtualCamera* OrbitCameraController::LockCamComposer() const {
  return lockVCam && lockVCam->aim == VirtualCamera::AimType::Composer ? lockVCam.get() : nullptr;
}

VirtualCamera* OrbitCameraController::FreeCamOrbitTransposer() const {
  return freeVCam && freeVCam->body == VirtualCamera::BodyType::OrbitalTransposer ? freeVCam.get() : nullptr;
}

void OrbitCameraController::SwitchCam(ActiveCameraType) {
  // Ends a running field-of-view tween so that it does not go on animating a lens across the
  // switch.
  fovTween.Kill();
  // Either type runs the lock camera: the free camera only orbits behind it.
  if (lockVCam) lockVCam->gameObject()->SetActive(true);
  if (freeVCam) freeVCam->gameObject()->SetActive(false);
}

void OrbitCameraController::Start() {
  // These values are the baseline to which extraFOV is added later, so a lens changed before Start
  // would have its changed value taken as the default.
  if (lockVCam) lockVCamDefaultFOV = lockVCam->lens.fieldOfView;
  if (freeVCam) freeVCamDefaultFOV = freeVCam->lens.fieldOfView;
}

void OrbitCameraController::FollowCharacter(CharacterBase* c) {
  if (!c) return;
  if (lockVCam) {
    // The follow point is the character's aim point if it has one, otherwise the character itself.
    // The look-at is reset to the character, so an existing target lock has to be applied again
    // afterwards, as OnPlayerChanged does.
    AimLookAtPointBase* point = c->AimLookAtPoint();
    lockVCam->follow = point ? point->transform() : c->transform();
    lockVCam->lookAt = c->transform();
  }
  if (freeVCam) {
    freeVCam->follow = c->transform();
    Engine::Transform* root = c->rig ? c->rig->cameraLookAtRoot.get() : nullptr;
    freeVCam->lookAt = root ? root : c->transform();
  }
}

void OrbitCameraController::Setup(GamePlaySystem* system) {
  GamePlayCameraControllerBase::Setup(system);
  FollowCharacter(Character());
  SwitchCam(ActiveCameraType::Lock);
  // Setup may run more than once. The old subscription must go before its token is overwritten, or
  // the former system would keep calling this controller with no way to unsubscribe. A null system
  // leaves the controller unsubscribed.
  if (subscribedSystem_) subscribedSystem_->OnPlayerChanged.Unsubscribe(playerChangedToken_);
  subscribedSystem_ = system;
  if (!system) return;
  const Engine::Ref<OrbitCameraController> self(this);
  playerChangedToken_ = system->OnPlayerChanged.Subscribe([self](CharacterBase* cc) {
    if (self) self->OnPlayerChanged(cc);
  });
}

void OrbitCameraController::OnDestroy() {
  if (subscribedSystem_) subscribedSystem_->OnPlayerChanged.Unsubscribe(playerChangedToken_);
  subscribedSystem_.reset();
  fovTween.Kill();
  dampingTween.Kill();
}

void OrbitCameraController::OnPlayerChanged(CharacterBase* cc) {
  // The character is read again through Character() and the event argument is not used.
  // FollowCharacter comes first because it points the lock camera at the character; the lock
  // branch then replaces that with the target.
  CharacterBase* c = Character();
  FollowCharacter(c);
  if (c && c->aimingTarget)
    OnLockAimTarget(c->aimingTarget.get());
  else
    OnUnlockAimTarget();
}

// ------------------------------------------------------------------ aim lock

void OrbitCameraController::OnLockAimTarget(EntityBase* aimTarget) {
  DOChangeDamping(0.2f, 0.5f);
  if (lockVCam && aimTarget) {
    Engine::Transform* look = aimTarget->transform();
    // A character with a general mapping is looked at through its mapped body transform. Other
    // entities, and characters lacking a rig, mapping or body, are looked at through their own
    // transform.
    if (auto* c = dynamic_cast<CharacterBase*>(aimTarget))
      if (c->rig)
        if (auto* mapping = dynamic_cast<GeneralCharacterMapping*>(c->rig->mapping.get()); mapping && mapping->body)
          look = mapping->body.get();
    lockVCam->lookAt = look;
  }
  CharacterBase* c = Character();
  if (c && c->isAimingLockOn) SwitchCam(ActiveCameraType::Lock);
}

void OrbitCameraController::OnLockAimTarget(Engine::Transform* aimTargetT) {
  // This overload leaves the damping alone and switches cameras whether or not the character is in
  // lock-on mode. The transform is assigned without a check, so null clears the look-at.
  if (lockVCam) lockVCam->lookAt = aimTargetT;
  SwitchCam(ActiveCameraType::Lock);
}

void OrbitCameraController::OnUnlockAimTarget() {
  CharacterBase* c = Character();
  if (lockVCam && c) lockVCam->lookAt = c->transform();
  ChangeDamping(10);
  if (c && c->isAimingLockOn) SwitchCam(ActiveCameraType::Lock);
}

void OrbitCameraController::OnForceUnlockAimTarget() {
  // Differs from OnUnlockAimTarget in two ways: the damping stays as it is, and the switch does
  // not depend on isAimingLockOn.
  CharacterBase* c = Character();
  if (lockVCam && c) lockVCam->lookAt = c->transform();
  SwitchCam(ActiveCameraType::Lock);
}

void OrbitCameraController::ForceCameraToOrigin() {
  CharacterBase* c = Character();
  VirtualCamera* cam = FreeCamOrbitTransposer();
  if (!cam || !c || !cam->follow) return;
  // The offset is turned by the character's rotation, which puts the camera back in its place
  // relative to the way the character faces. With the follow point at (0, 1, 0), an offset of (0,
  // 2, -5) and an unrotated character, the camera lands at (0, 3, -5).
  const Engine::Vector3 position = cam->follow->position() + c->transform()->rotation() * cam->followOffset;
  const Engine::Vector3 look = cam->lookAt ? VirtualCamera::PointOf(cam->lookAt.get()) - position
                                           : c->transform()->position() - position;
  // A look vector of almost zero length has no direction to build a rotation from, so the camera's
  // present rotation is kept.
  const Engine::Quaternion rotation =
      look.sqrMagnitude() > 1e-10f ? Engine::Quaternion::LookRotation(look) : cam->transform()->rotation();
  cam->ForceCameraPosition(position, rotation);
}

void OrbitCameraController::MoveCameraToCurrentActiveTransform(VirtualCamera* affectedCam) {
  // Snaps the given camera to the pose the gameplay base camera has now, so that it takes over
  // from the same view.
  CameraSystem* cs = CamSystem();
  Engine::Camera* base = cs ? cs->gamePlayBaseCamera.get() : nullptr;
  if (!affectedCam || !base) return;
  affectedCam->ForceCameraPosition(base->transform()->position(), base->transform()->rotation());
}

// ------------------------------------------------------------------ damping

void OrbitCameraController::ChangeDamping(float damping) {
  VirtualCamera* cam = LockCamComposer();
  if (!cam) return;
  cam->horizontalDamping = damping;
  cam->verticalDamping = damping;
}

void OrbitCameraController::DOChangeDamping(float damping, float time) {
  // Killed before the composer check, so an earlier tween ends even when no new one can start, and
  // two tweens never write the damping together.
  dampingTween.Kill();
  VirtualCamera* cam = LockCamComposer();
  if (!cam) return;
  // The camera can disappear while the tween runs, so both lambdas test the Ref. The start value
  // comes from the horizontal damping alone, and both axes are written with the same value from
  // the first step on.
  const Engine::Ref<VirtualCamera> ref(cam);
  dampingTween = Engine::Tween::To(
                     [ref] { return ref ? ref->horizontalDamping : 0.0f; },
                     [ref](float v) {
                       if (!ref) return;
                       ref->horizontalDamping = v;
                       ref->verticalDamping = v;
                     },
                     damping, time)
                     .SetEase(Engine::Ease::EaseInOutCubic)
                     .SetTarget(cam);
}

// ------------------------------------------------------------------ field of view

void OrbitCameraController::ChangeFOV(float targetFOV, float time, Engine::Ease ease, VirtualCamera* targetCam) {
  fovTween.Kill();
  if (!targetCam) return;
  // Callers pass the target without the extra amount, because it is added here: a target of 40
  // with an extraFOV of 5 ends at 45. A time of zero or less sets the lens at once, with no tween.
  const float goal = extraFOV + targetFOV;
  if (time <= 0) {
    targetCam->lens.fieldOfView = goal;
    return;
  }
  const Engine::Ref<VirtualCamera> ref(targetCam);
  fovTween = Engine::Tween::To([ref] { return ref ? ref->lens.fieldOfView : 0.0f; },
                               [ref](float v) {
                                 if (ref) ref->lens.fieldOfView = v;
                               },
                               goal, time)
                 .SetEase(ease)
                 .SetTarget(targetCam);
}

void OrbitCameraController::ChangeActiveCamFOV(float targetFOV, float time, Engine::Ease ease) {
  VirtualCamera* running = GetCurrentRunningCamera();
  if (!running) return;
  // Only the running camera is eased. The idle one is put straight to its default plus extraFOV,
  // so that it is already at rest when it is switched on.
  if (running == freeVCam.get()) {
    if (lockVCam) lockVCam->lens.fieldOfView = lockVCamDefaultFOV + extraFOV;
  } else if (freeVCam) {
    freeVCam->lens.fieldOfView = freeVCamDefaultFOV + extraFOV;
  }
  ChangeFOV(targetFOV, time, ease, running);
}

void OrbitCameraController::RestoreFOV(float time, Engine::Ease ease) {
  VirtualCamera* running = GetCurrentRunningCamera();
  if (!running) return;
  // Passes the bare default, since ChangeFOV adds extraFOV. With a default of 60 and an extra of 5
  // the lens returns to 65.
  ChangeActiveCamFOV(running == freeVCam.get() ? freeVCamDefaultFOV : lockVCamDefaultFOV, time, ease);
}

void OrbitCameraController::AddExtraFOV(float extra) {
  // Amounts add up, so two calls with 5 give 10, and a negative amount takes some back.
  // ResetExtraFOV only clears the sum; the lens follows at the next field-of-view change.
  extraFOV += extra;
  RestoreFOV(0.5f, Engine::Ease::EaseOutCubic);
}

// ------------------------------------------------------------------ follow offset

void OrbitCameraController::AddCameraOffSet(Engine::Vector3 newOffSet) {
  if (!lockVCam) return;
  // The offset is captured only before the first addition, since a later capture would include
  // earlier additions. From (0, 2, -5), adding (0, 1, 0) twice gives (0, 4, -5), and
  // ResetCameraOffSet still returns to (0, 2, -5).
  if (!lockVCamDefaultFoffsetCaptured) {
    lockVCamDefaultFoffset = lockVCam->followOffset;
    lockVCamDefaultFoffsetCaptured = true;
  }
  lockVCam->followOffset = lockVCam->followOffset + newOffSet;
}

void OrbitCameraController::ResetCameraOffSet() {
  if (!lockVCam || !lockVCamDefaultFoffsetCaptured) return;
  lockVCam->followOffset = lockVCamDefaultFoffset;
}

// ------------------------------------------------------------------ orbit

void OrbitCameraController::ClearOrbit() {
  // A time of -1 means no time limit, because Update counts down only positive times. The easing
  // is left alone, which lets the catch methods set it before they start an orbit through a call
  // that clears first.
  lastingOrbitAngle.reset();
  lastingOrbitAngle_Total.reset();
  lastingOrbitTime = -1;
  lastingOrbitTime_Total = 0;
  lastOrbitAngle = 0;
}

void OrbitCameraController::OrbitFreeCam(float angle) {
  // The heading value is assigned, not accumulated; Update passes the step for the current frame.
  if (VirtualCamera* cam = FreeCamOrbitTransposer()) cam->headingAxisValue = angle;
}

void OrbitCameraController::EnableFreeCamLastingOrbit(float anglePerSecond) {
  // No time or total is set, so the turn goes on until it is disabled or another orbit replaces
  // it.
  ClearOrbit();
  lastingOrbitAngle = anglePerSecond;
}

void OrbitCameraController::EnableFreeCamLastingOrbit_TotalAngleInTime(float totalAngle, float lasting) {
  ClearOrbit();
  // Written as a negated comparison so that NaN is caught along with zero and negative times; the
  // divisions here and in Update need a positive duration.
  if (!(lasting > 0)) lasting = 0.5f;
  // For 90 degrees in 0.5 seconds this stores 180 per second. While a total is set, Update works
  // from the eased total, and this value only marks the orbit as active.
  lastingOrbitAngle = totalAngle / lasting;
  lastingOrbitTime = lastingOrbitTime_Total = lasting;
  lastingOrbitAngle_Total = totalAngle;
}

void OrbitCameraController::DisableFreeCamLastingOrbit() { ClearOrbit(); }

void OrbitCameraController::OrbitFreeCamToCatchTargetAtCenter(Engine::Transform* target, float time,
                                                               Engine::Ease easeType) {
  CharacterBase* c = Character();
  if (!freeVCam || !c || !target) return;
  float sign = 1;
  const float angle = GetOrbitTargetAngle_WithSign(freeVCam->transform(), c->transform(), target, sign);
  easing = easeType;
  EnableFreeCamLastingOrbit_TotalAngleInTime(angle, time);
}

void OrbitCameraController::OrbitFreeCamToCatchTarget(Engine::Transform* target, float orbitAngle, float time,
                                                      float acceptanceAngle, Engine::Ease easeType) {
  CharacterBase* c = Character();
  if (!freeVCam || !c || !target) return;
  float s = 1;
  float a = GetOrbitTargetAngle_WithSign(freeVCam->transform(), c->transform(), target, s);
  // a carries the sign, so a * s is the plain size of the angle. A target already within the
  // acceptance angle needs no turn.
  if (a * s <= acceptanceAngle) return;
  // Turns only far enough to bring the target 2 degrees inside the acceptance angle. With a = -50,
  // s = -1 and an acceptance of 20, a becomes -32, which leaves the target 18 degrees off centre.
  a -= (acceptanceAngle - 2.0f) * s;
  const float r = a * s;
  // Tiny corrections are dropped: 22 degrees with an acceptance of 20 leaves a turn of 4, which is
  // below the minimum of 5.
  if (r <= MinAvailableOrbitAngle) return;
  easing = easeType;
  // orbitAngle is the largest turn and time is its duration. Shorter turns get a proportional
  // share, which keeps the average speed equal: 32 degrees with a limit of 90 in 1 second takes
  // about 0.36 seconds. With a limit of 30 the same turn is cut to 30 and takes the full second.
  if (r >= orbitAngle)
    EnableFreeCamLastingOrbit_TotalAngleInTime(s * orbitAngle, time);
  else
    EnableFreeCamLastingOrbit_TotalAngleInTime(a, orbitAngle > 0 ? time * r / orbitAngle : time);
}

float OrbitCameraController::GetOrbitTargetAngle_WithSign(const Engine::Transform* camera,
                                                         const Engine::Transform* center,
                                                         const Engine::Transform* target, float& sign) {
  sign = 1;
  if (!camera || !center || !target) return 0;
  const Engine::Vector3 o = center->position();
  // Projects a point onto the ground plane relative to the centre, so y of the result holds world
  // z. A point almost straight above or below the centre becomes zero, because it has no usable
  // direction.
  auto flat = [&o](Engine::Vector3 p) {
    const float x = p.x - o.x, z = p.z - o.z;
    return std::sqrt(x * x + z * z) <= 0.00001f ? Engine::Vector2(0, 0) : Engine::Vector2(x, z);
  };
  const Engine::Vector2 t = flat(target->position());
  const Engine::Vector2 c = flat(camera->position());
  const float tl = t.magnitude(), cl = c.magnitude();
  // t turned by +90 degrees about up: (t.z, -t.x).
  if (tl > 0 && cl > 0 && (t.y * c.x - t.x * c.y) / (tl * cl) < 0) sign = -1;
  // Leaves before the division when either direction is zero. The sign is then still 1.
  if (tl * cl < 1e-15f) return 0;
  // The minus turns the centre-to-camera direction into the view direction through the centre.
  // With the centre at the origin, the camera at z = -5 and the target at x = 3, the cosine is 0
  // and the result +90; at x = -3 it is -90. The clamp keeps rounding from pushing acos out of its
  // domain, which would give NaN.
  const float cosine = std::clamp(-(t.x * c.x + t.y * c.y) / (tl * cl), -1.0f, 1.0f);
  return std::acos(cosine) * kRad2DegF * sign;
}

float OrbitCameraController::GetEasingAngleT(float totalAngle, float currentT, Engine::Ease easeType) {
  return Engine::EaseValue(easeType, 0, totalAngle, currentT);
}

void OrbitCameraController::Update() {
  const float dt = Engine::Time::deltaTime();
  // Only timed orbits enter this countdown. Clearing on expiry also keeps the progress calculation
  // below from seeing a negative remaining time.
  if (lastingOrbitTime > 0) {
    lastingOrbitTime -= dt;
    if (lastingOrbitTime <= 0) {
      ClearOrbit();
      return;
    }
  }
  if (!lastingOrbitAngle) return;
  if (lastingOrbitAngle_Total) {
    // Progress runs from 0 to 1: with 0.3 of 0.5 seconds left, t is 0.4. The easing gives the
    // angle reached so far, and subtracting lastOrbitAngle leaves this frame's step. A linear ease
    // over 90 degrees would have reached 36 at that point.
    const float t = 1.0f - lastingOrbitTime / lastingOrbitTime_Total;
    const float a = GetEasingAngleT(*lastingOrbitAngle_Total, t, easing);
    OrbitFreeCam(a - lastOrbitAngle);
    lastOrbitAngle = a;
    return;
  }
  OrbitFreeCam(*lastingOrbitAngle * dt);
}

// ------------------------------------------------------------------ CameraSystem_Project

void CameraSystem_Project::SetupBaseCamera(Engine::Camera* baseCamera) {
  if (!baseCamera) return;
  Engine::CameraStack& stack = baseCamera->cameraStack();
  // Read before the insertion, which would otherwise make the overlay itself the first entry. The
  // overlay goes one depth below the current first camera, for example 2 below a 3, or gets -1
  // when there is none.
  Engine::Camera* first = stack[0];
  const float depth = first ? first->depth - 1 : -1.0f;
  // The battle view goes into this texture instead of straight to the screen. ResetBaseCamera
  // releases it, so the two calls belong together.
  if (gamePlayBaseCamera) gamePlayBaseCamera->targetTexture = BattleFlowHost::Get().CreateRuntimeRenderTexture();
  if (Engine::Camera* overlay = gamePlayUICamera.get()) {
    overlay->depth = depth;
    overlay->renderType = Engine::CameraRenderType::Overlay;
    overlay->cameraStack().Clear();
    stack.Insert(0, overlay);
  }
  if (gamePlayBaseCamera) baseCamera->clearFlags = gamePlayBaseCamera->clearFlags;
}

void CameraSystem_Project::ResetBaseCamera(Engine::Camera* baseCamera) {
  if (!baseCamera) return;
  // The flags that SetupBaseCamera replaced are not saved, so this sets solid colour whatever the
  // base camera used before.
  baseCamera->clearFlags = Engine::CameraClearFlags::SolidColor;
  BattleFlowHost::Get().ReleaseRenderTexture();
  if (gamePlayUICamera) baseCamera->cameraStack().Remove(gamePlayUICamera.get());
}

}  // namespace Ravik::GamePlay
