#pragma once
#include "engine/core/Component.h"

namespace Ravik::GamePlay {

// A projectile a character fired; it ends on request.
class ProjectileBase : public Engine::Component {
 public:
  virtual void End() { ended = true; }
  bool ended = false;

 protected:
  bool ReceivesUpdates() const override { return false; }
};

}  // namespace Ravik::GamePlay
