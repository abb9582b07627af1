#pragma once
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace Engine {
class Transform;
class VirtualCamera;
}

namespace Ravik::GamePlay {

class CharacterBase;

// The stage-end kill cam: a dedicated virtual camera placed where the orbit camera's lock
// camera stands, live while the player's character walks to the battlefield's first end point.
class NewKillCamController : public Engine::Component {
 public:
  using Extends = Engine::Extends<NewKillCamController, Engine::Component>;
  // Starts the victory walk of `walker` to `target`, calling onArrived at its end; false when no
  // walk starts. The game installs the finisher control's MoveToTargetPosition with its classes.
  using WalkFunction =
      std::function<bool(CharacterBase* walker, Engine::Transform* target, std::function<void()> onArrived)>;
  static WalkFunction walk;

  Engine::Ref<Engine::VirtualCamera> killCamVirtualCamera;

  // Entry point of the stage-end wiring: walk to the first end point, then switch the camera on.
  void OnKillCamStart();
  void OnKillCamEnd();

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("killCamVirtualCamera", killCamVirtualCamera);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }
};

void RegisterKillCamClasses();

}  // namespace Ravik::GamePlay
