#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Ravik::GamePlay {

class GamePlaySystemSetup;

// The battle's central component; one instance while a battle runs.
class GamePlaySystem : public Engine::Component {
 public:
  // The rig that created this system.
  Engine::Ref<GamePlaySystemSetup> rig;

  // The current battle system, or null.
  static GamePlaySystem* GetInstance() { return instance.get(); }

  // Creation registers the system as the current instance.
  void Awake() override;

 protected:
  static Engine::Ref<GamePlaySystem> instance;
};

}  // namespace Ravik::GamePlay
