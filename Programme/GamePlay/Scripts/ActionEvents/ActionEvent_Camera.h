/*
 * Declares event components that change the battle camera when run and, for some, put it back when
 * reset. Their tunable values are listed in VisitFields after the base's own, while the cached
 * controller is left out because it is looked up at run time. Offset and field-of-view resets obey
 * restoreOnReset. Damping state is static, since several events may compete for the same camera.
 */
#pragma once
#include <utility>
#include <vector>

#include "combat/GamePlay/Scripts/ActionEvent/ActionEventBase.h"
#include "engine/math/Vector.h"
#include "engine/tween/Easing.h"
#include "engine/tween/Tween.h"

namespace Engine {
class VirtualCamera;
}  // namespace Engine

namespace Ravik::GamePlay {

class OrbitCameraController;

// The running battle's orbit camera controller, looked up on each call until one is found and then
// kept by the caller.
OrbitCameraController* FindOrbitCameraController(Engine::Ref<OrbitCameraController>& cache);

// Adds offSet to the controller's camera offset on each run; ResetOffSet can also be called
// directly to clear it without regard to restoreOnReset.
class ActionEvent_ChangeCameraBodyOffSet : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_ChangeCameraBodyOffSet, ActionEventBase>;
  Engine::Vector3 offSet{1, 1, 1};
  bool restoreOnReset = true;

  void RunActionCore() override;
  void ResetAction() override;
  void ResetOffSet();

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("offSet", offSet);
    v("restoreOnReset", restoreOnReset);
  }

 private:
  // Empty until the first successful lookup, then reused by run and reset alike.
  Engine::Ref<OrbitCameraController> controller_;
};

// Overrides the running camera's follow damping, one event at a time: a new one resets the one
// in force first. The reset tweens the damping back, over 1 s, to the first damping ever seen on
// that camera.
class ActionEvent_ChangeCameraDamping : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_ChangeCameraDamping, ActionEventBase>;
  Engine::Vector3 damping;
  float time = 1;
  bool restoreOnReset = true;

  // The event whose damping is in force, or empty after a reset; a different event that runs next
  // resets this one first.
  static Engine::Ref<ActionEvent_ChangeCameraDamping> operatingInstance;
  static Engine::Tween returnSequence;
  // Pairs a camera with the damping to return to. The records are kept after a reset, so later
  // overrides of that camera return to the same value.
  static std::vector<std::pair<Engine::Ref<Engine::VirtualCamera>, Engine::Vector3>> oDamping;

  void RunActionCore() override;
  void ResetAction() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("damping", damping);
    v("time", time);
    v("restoreOnReset", restoreOnReset);
  }

 private:
  // Returns null for a camera without a record. The pointer leads into oDamping, so adding or
  // erasing records can invalidate it.
  static Engine::Vector3* FindDamping(const Engine::VirtualCamera* body);
  Engine::Ref<OrbitCameraController> controller_;
};

// Adds extraFov through the controller, apart from the active camera's own field of view, which
// ActionEvent_ChangeCameraFOV changes.
class ActionEvent_ChangeCameraExtraFOV : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_ChangeCameraExtraFOV, ActionEventBase>;
  float extraFov = 60;
  bool restoreOnReset = true;

  void RunActionCore() override;
  void ResetAction() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("extraFov", extraFov);
    v("restoreOnReset", restoreOnReset);
  }

 private:
  Engine::Ref<OrbitCameraController> controller_;
};

// Moves the active camera's field of view to toFOV using time and easeType; the reset hands the
// same two values to the restore.
class ActionEvent_ChangeCameraFOV : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_ChangeCameraFOV, ActionEventBase>;
  float toFOV = 60;
  float time = 1;
  Engine::Ease easeType = Engine::Ease::EaseOutCubic;
  bool restoreOnReset = true;

  void RunActionCore() override;
  void ResetAction() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("toFOV", toFOV);
    v("time", time);
    v("easeType", easeType);
    v("restoreOnReset", restoreOnReset);
  }

 private:
  Engine::Ref<OrbitCameraController> controller_;
};

// Restores the field of view as an event of its own, for a change that was made with
// restoreOnReset off or that should end before its reset.
class ActionEvent_RestoreCameraFOV : public ActionEventBase {
 public:
  using Extends = Engine::Extends<ActionEvent_RestoreCameraFOV, ActionEventBase>;
  float time = 1;
  Engine::Ease easeType = Engine::Ease::EaseOutCubic;

  void RunActionCore() override;

  template <class V>
  void VisitFields(V& v) {
    ActionEventBase::VisitFields(v);
    v("time", time);
    v("easeType", easeType);
  }

 private:
  Engine::Ref<OrbitCameraController> controller_;
};

// Orbits the free camera toward the player's aim target.
class ActionEvent_OrbitCameraToCatchTarget : public OwnedActionEvent {
 public:
  using Extends = Engine::Extends<ActionEvent_OrbitCameraToCatchTarget, OwnedActionEvent>;
  static constexpr float DefaultOrbitCameraAcceptanceAngle = 35;
  float maxOrbitAngle = 90;
  float orbitTime = 0.3f;
  // Negative means not set, so zero is a valid override: -1 gives 35, 0 gives 0 and 20 gives 20.
  float orbitCameraAcceptanceAngleOverride = -1;
  Engine::Ease easeType = Engine::Ease::EaseInOutQuart;

  float GetAcceptanceAngle() const {
    return orbitCameraAcceptanceAngleOverride >= 0 ? orbitCameraAcceptanceAngleOverride : DefaultOrbitCameraAcceptanceAngle;
  }
  void RunActionCore() override;

  template <class V>
  void VisitFields(V& v) {
    OwnedActionEvent::VisitFields(v);
    v("maxOrbitAngle", maxOrbitAngle);
    v("orbitTime", orbitTime);
    v("orbitCameraAcceptanceAngleOverride", orbitCameraAcceptanceAngleOverride);
    v("easeType", easeType);
  }

 private:
  // Filled from the owner's battle system and not through FindOrbitCameraController.
  Engine::Ref<OrbitCameraController> controller_;
};

// Registers the event classes by name and the callback that clears the shared damping state.
void RegisterCameraActionEventClasses();

}  // namespace Ravik::GamePlay
