/*
 * Runs a dedicated camera while the player's character walks to the first end point of the
 * battlefield. The start handler asks the static walk function to begin the walk, and only if that
 * reports success does it copy the lock camera's pose to the kill camera and activate it. The
 * arrival callback handed to the walk deactivates it again. Both handlers are registered by name,
 * so they can also be called as messages.
 */
#include "Programme/GamePlay/Scripts/CameraController/NewKillCamController.h"

#include "Programme/GamePlay/Scripts/CameraController/OrbitCameraController.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/GamePlaySystem_Project.h"
#include "combat/GamePlay/Scripts/Battlefield/BattleField.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/core/Transform.h"
#include "engine/render/VirtualCamera.h"

namespace Ravik::GamePlay {

NewKillCamController::WalkFunction NewKillCamController::walk;

namespace {
// After this reset runs, OnKillCamStart takes its not-walking branch until a walk function is
// installed again.
const bool kResetRegistered = [] {
  Engine::Singletons::Register([] { NewKillCamController::walk = {}; });
  return true;
}();
}  // namespace

void NewKillCamController::OnKillCamStart() {
  GamePlaySystem_Project* sys = GamePlaySystem_Project::GetProjectInstance();
  BattleField* bf = sys ? sys->battleField() : nullptr;
  Engine::Transform* end = bf && !bf->endPointList.empty() ? bf->endPointList.front().get() : nullptr;
  bool walking = false;
  if (end && sys->character && walk) {
    // The walk may finish after this component is gone, so the callback holds a Ref and tests it
    // instead of capturing a bare this.
    const Engine::Ref<NewKillCamController> self(this);
    walking = walk(sys->character.get(), end, [self] {
      if (self) self->OnKillCamEnd();
    });
  }
  // Nothing would ever switch the camera off again.
  if (!walking) {
    Engine::Log::Warning("[NewKillCamController] no victory walk started (no end point or no finisher control); "
                         "the kill cam stays off");
    return;
  }
  if (!killCamVirtualCamera) return;
  // sys needs no null check here: walking is true only if an end point was found, and that is
  // reached through sys.
  if (OrbitCameraController* orbit = sys->CameraController())
    if (orbit->lockVCam) {
      // The pose is set before activation, so the camera goes live where the lock camera stands.
      // Without a lock camera it keeps the pose it already has.
      const Engine::Transform* lock = orbit->lockVCam->transform();
      killCamVirtualCamera->transform()->SetPositionAndRotation(lock->position(), lock->rotation());
      killCamVirtualCamera->ForceCameraPosition(lock->position(), lock->rotation());
    }
  killCamVirtualCamera->gameObject()->SetActive(true);
}

void NewKillCamController::OnKillCamEnd() {
  if (killCamVirtualCamera) killCamVirtualCamera->gameObject()->SetActive(false);
}

void RegisterKillCamClasses() {
  using Engine::ClassRegistry;
  ClassRegistry::Register<NewKillCamController>("Ravik.GamePlay.NewKillCamController");
  ClassRegistry::RegisterMethod<NewKillCamController>(
      "OnKillCamStart", [](NewKillCamController& k, std::span<const Engine::MessageArg>) { k.OnKillCamStart(); });
  ClassRegistry::RegisterMethod<NewKillCamController>(
      "OnKillCamEnd", [](NewKillCamController& k, std::span<const Engine::MessageArg>) { k.OnKillCamEnd(); });
}

}  // namespace Ravik::GamePlay
