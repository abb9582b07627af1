/*
 * Runs the camera events against the battle's orbit camera controller: an event finds the
 * controller, passes its fields on, and leaves the camera alone when there is none. Offset and
 * field-of-view events leave the undoing to the controller, while the damping event keeps its own
 * record of earlier values in statics shared by its instances. Its run must record a camera's
 * damping before overwriting it, since the reset tweens back to that record. The orbit event takes
 * the controller from its owner's system instead of the shared instance.
 */
#include "Programme/GamePlay/Scripts/ActionEvents/ActionEvent_Camera.h"

#include <algorithm>
#include <string>

#include "Programme/GamePlay/Scripts/CameraController/OrbitCameraController.h"
#include "combat/GamePlay/Scripts/Camera/CameraSystem.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/core/Transform.h"
#include "engine/render/VirtualCamera.h"

namespace Ravik::GamePlay {

namespace {

// Gives null when the system or its camera system is missing, or when the controller in use is of
// another type, so callers need a single null test.
OrbitCameraController* ControllerOf(GamePlaySystem* system) {
  CameraSystem* cameras = system ? system->cameraSystem() : nullptr;
  return cameras ? dynamic_cast<OrbitCameraController*>(cameras->cameraController.get()) : nullptr;
}

}  // namespace

OrbitCameraController* FindOrbitCameraController(Engine::Ref<OrbitCameraController>& cache) {
  // A failed lookup leaves the cache empty, so an event fired before the controller exists tries
  // again on its next call.
  if (!cache) cache = ControllerOf(GamePlaySystem::GetInstance());
  return cache.get();
}

// ------------------------------------------------------------------ lock camera offset and field of view

void ActionEvent_ChangeCameraBodyOffSet::RunActionCore() {
  if (OrbitCameraController* c = FindOrbitCameraController(controller_)) c->AddCameraOffSet(offSet);
}

void ActionEvent_ChangeCameraBodyOffSet::ResetAction() {
  if (restoreOnReset) ResetOffSet();
}

void ActionEvent_ChangeCameraBodyOffSet::ResetOffSet() {
  // No amount is passed, so what gets undone is decided by the controller and not by this event's
  // offSet.
  if (OrbitCameraController* c = FindOrbitCameraController(controller_)) c->ResetCameraOffSet();
}

void ActionEvent_ChangeCameraExtraFOV::RunActionCore() {
  OrbitCameraController* c = FindOrbitCameraController(controller_);
  if (!c) return;
  c->AddExtraFOV(extraFov);
  Engine::Log::DiagInfo("Extra FOV: " + std::to_string(extraFov));
}

void ActionEvent_ChangeCameraExtraFOV::ResetAction() {
  if (!restoreOnReset) return;
  if (OrbitCameraController* c = FindOrbitCameraController(controller_)) c->ResetExtraFOV();
}

void ActionEvent_ChangeCameraFOV::RunActionCore() {
  if (OrbitCameraController* c = FindOrbitCameraController(controller_)) c->ChangeActiveCamFOV(toFOV, time, easeType);
}

void ActionEvent_ChangeCameraFOV::ResetAction() {
  if (!restoreOnReset) return;
  // The way back uses the same time and easing as the change itself.
  if (OrbitCameraController* c = FindOrbitCameraController(controller_)) c->RestoreFOV(time, easeType);
}

void ActionEvent_RestoreCameraFOV::RunActionCore() {
  if (OrbitCameraController* c = FindOrbitCameraController(controller_)) c->RestoreFOV(time, easeType);
}

// ------------------------------------------------------------------ damping

Engine::Ref<ActionEvent_ChangeCameraDamping> ActionEvent_ChangeCameraDamping::operatingInstance;
Engine::Tween ActionEvent_ChangeCameraDamping::returnSequence;
std::vector<std::pair<Engine::Ref<Engine::VirtualCamera>, Engine::Vector3>> ActionEvent_ChangeCameraDamping::oDamping;

Engine::Vector3* ActionEvent_ChangeCameraDamping::FindDamping(const Engine::VirtualCamera* body) {
  for (auto& [camera, d] : oDamping)
    if (camera.get() == body) return &d;
  return nullptr;
}

void ActionEvent_ChangeCameraDamping::RunActionCore() {
  // Running the same event twice skips this branch, so an event never resets itself before
  // applying its damping again.
  if (ActionEvent_ChangeCameraDamping* other = operatingInstance.get(); other && other != this) {
    Engine::Log::Error("operating : " + other->gameObject()->name());
    other->ResetAction();
  }
  operatingInstance = this;
  OrbitCameraController* c = FindOrbitCameraController(controller_);
  Engine::VirtualCamera* body = c ? c->GetCurrentRunningCamera() : nullptr;
  if (!body) return;
  // Recorded once per camera, so an override is not mistaken for the original. With damping 1,
  // then overrides 5 and 3, the record stays 1 and a reset heads for 1.
  if (!FindDamping(body)) {
    // Drops records whose camera is gone before adding one, which keeps the shared list from
    // filling up with dead entries.
    std::erase_if(oDamping, [](const auto& e) { return !e.first; });
    oDamping.emplace_back(Engine::Ref<Engine::VirtualCamera>(body), body->followDamping);
  }
  body->followDamping = damping;
}

void ActionEvent_ChangeCameraDamping::ResetAction() {
  // Cleared before the early returns, so no event counts as in force even if the camera cannot be
  // found.
  operatingInstance = nullptr;
  OrbitCameraController* c = FindOrbitCameraController(controller_);
  Engine::VirtualCamera* body = c ? c->GetCurrentRunningCamera() : nullptr;
  if (!body) return;
  const Engine::Vector3* first = FindDamping(body);
  // No override was recorded for this camera, for example because the running camera changed since
  // the run; its present damping becomes the record and nothing is tweened.
  if (!first) {
    oDamping.emplace_back(Engine::Ref<Engine::VirtualCamera>(body), body->followDamping);
    return;
  }
  // One tween is shared by all instances, so an earlier return is stopped before the new one takes
  // its place.
  returnSequence.Kill();
  Engine::Ref<Engine::VirtualCamera> camera(body);
  // The lambdas hold a Ref and test it at each call, because the camera may be destroyed while the
  // tween is still running.
  returnSequence = Engine::Tween::To([camera] { return camera ? camera->followDamping : Engine::Vector3(); },
                                     [camera](Engine::Vector3 d) {
                                       if (camera) camera->followDamping = d;
                                     },
                                     *first, 1.0f)
                       .SetEase(Engine::Ease::Linear)
                       .SetTarget(body);
}

// ------------------------------------------------------------------ orbit and follow

void ActionEvent_OrbitCameraToCatchTarget::RunActionCore() {
  CharacterBase* owner = character.get();
  // Needs an owner of the player party that is aiming at something; the target is dereferenced
  // below.
  if (!owner || owner->entityParty != EntityParty::Player || !owner->aimingTarget) return;
  if (!controller_) controller_ = ControllerOf(owner->gpSystem.get());
  if (!controller_) return;
  controller_->OrbitFreeCamToCatchTarget(owner->aimingTarget->transform(), maxOrbitAngle, orbitTime,
                                         GetAcceptanceAngle(), easeType);
}

void RegisterCameraActionEventClasses() {
  using Engine::ClassRegistry;
  using Engine::MessageArg;
  // A function-local static is initialised once, so calling this function again does not add a
  // second callback. The callback empties the damping statics, which belong to the class and would
  // otherwise outlive the events and cameras they refer to.
  static const bool resets = [] {
    Engine::Singletons::Register([] {
      ActionEvent_ChangeCameraDamping::operatingInstance = nullptr;
      ActionEvent_ChangeCameraDamping::returnSequence.reset();
      ActionEvent_ChangeCameraDamping::oDamping.clear();
    });
    return true;
  }();
  (void)resets;
  const std::string ns = "Ravik.GamePlay.ActionEvent.";
  ClassRegistry::Register<ActionEvent_ChangeCameraBodyOffSet>(ns + "ActionEvent_ChangeCameraBodyOffSet");
  // Makes the reset callable by name; message arguments are ignored, and so is restoreOnReset,
  // which only ResetAction checks.
  ClassRegistry::RegisterMethod<ActionEvent_ChangeCameraBodyOffSet>(
      "ResetOffSet", [](ActionEvent_ChangeCameraBodyOffSet& e, std::span<const MessageArg>) { e.ResetOffSet(); });
  ClassRegistry::Register<ActionEvent_ChangeCameraDamping>(ns + "ActionEvent_ChangeCameraDamping");
  ClassRegistry::Register<ActionEvent_ChangeCameraExtraFOV>(ns + "ActionEvent_ChangeCameraExtraFOV");
  ClassRegistry::Register<ActionEvent_ChangeCameraFOV>(ns + "ActionEvent_ChangeCameraFOV");
  ClassRegistry::Register<ActionEvent_RestoreCameraFOV>(ns + "ActionEvent_RestoreCameraFOV");
  ClassRegistry::Register<ActionEvent_OrbitCameraToCatchTarget>(ns + "ActionEvent_OrbitCameraToCatchTarget");
}

}  // namespace Ravik::GamePlay
