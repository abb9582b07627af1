#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Data {
class StageData;
}

namespace Ravik::GamePlay {

class EntityBase;
class GamePlaySystem;

// The root of one stage's combat area, made from the battlefield's template or already in the
// scene. What the battle system calls of it.
class BattleField : public Engine::Component {
 public:
  Engine::Ref<GamePlaySystem> system;

  // Starts the set-up for the stage (stage may be null).
  virtual void Setup(GamePlaySystem* gpSystem, std::shared_ptr<const Data::StageData> stageData);
  // Starts the spots that wait for the battlefield's load; called by the ready step.
  virtual void RunOnLoadBattleSpots() {}
  // A death in the battle; the spots count it.
  virtual void OnDieReport(EntityBase* victim) {}
  // Forgets the registered spots (the battlefield is reused for another stage).
  virtual void InternalReset() {}
  // Destroys the battlefield's object.
  virtual void Kill();
};

}  // namespace Ravik::GamePlay
