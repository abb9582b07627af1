#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace Game {

// Reports the player's first drag of the move lesson: once the tracked transform is more than
// 0.5 units from where it was at set-up, the tutorial event "StartDrag" is sent and the tracker
// removes itself.
class TutorialStartMoveTracker : public Engine::Component {
 public:
  using Extends = Engine::Extends<TutorialStartMoveTracker, Engine::Component>;
  static constexpr float MoveDistance = 0.5f;

  void Setup(Engine::Transform* trans);
  void Update() override;

 private:
  Engine::Ref<Engine::Transform> trans_;
  Engine::Vector3 startPosition_;
};

}  // namespace Game
