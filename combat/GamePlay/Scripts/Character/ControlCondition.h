#pragma once

namespace Ravik::GamePlay {

// What a character may do now. A rig authors the default; each interrupt carries its own copy.
struct ControlCondition {
  bool disableControl = false;           // no input or AI; running skills are force-stopped
  bool disableMovement = false;          // no displacement at all
  bool disableMoveRotationLerp = false;  // moving does not turn toward the move direction
  bool disableLookAtTarget = false;      // the gradual turn toward the aiming target does nothing
  bool forceMoveLookAtTarget = false;    // moving turns toward the aiming target; a dash does not turn

  ControlCondition Clone() const { return *this; }
  bool operator==(const ControlCondition&) const = default;

  template <class V>
  void VisitFields(V& v) {
    v("disableControl", disableControl);
    v("disableMovement", disableMovement);
    v("disableMoveRotationLerp", disableMoveRotationLerp);
    v("disableLookAtTarget", disableLookAtTarget);
    v("forceMoveLookAtTarget", forceMoveLookAtTarget);
  }
};

}  // namespace Ravik::GamePlay
