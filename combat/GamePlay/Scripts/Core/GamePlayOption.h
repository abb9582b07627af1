#pragma once
#include "engine/core/Component.h"
#include "engine/tween/Easing.h"

namespace Ravik::GamePlay {

// Battle tuning values on the battle rig's object.
class GamePlayOption : public Engine::Component {
 public:
  using Extends = Engine::Extends<GamePlayOption, Engine::Component>;
  float aimingInSightAngle = 30.0f;     // degrees, in-sight test of aim targeting
  float leaveGroundYThreshold = 0.5f;   // height at which a moving character has left the ground
  Engine::Ease dashEasing = Engine::Ease::EaseOutQuad;     // force curve of a dash
  Engine::Ease blowOffEasing = Engine::Ease::EaseOutQuad;  // movement of a blow-off

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("aimingInSightAngle", aimingInSightAngle);
    v("leaveGroundYThreshold", leaveGroundYThreshold);
    v("dashEasing", dashEasing);
    v("blowOffEasing", blowOffEasing);
  }
};

}  // namespace Ravik::GamePlay
