#pragma once
#include <memory>
#include <string>
#include <vector>

#include "combat/GamePlay/Scripts/VFX/GamePlayVFXCenter.h"
#include "engine/core/Component.h"
#include "engine/math/Vector.h"

namespace Ravik::GamePlay {

class CharacterBase;
class GamePlaySystem;

// One MP soul: bursts out to a random point near where it was spawned, hangs there for
// startDelay, then homes in on its target.
class MPSoul : public Engine::Component {
 public:
  using Extends = Engine::Extends<MPSoul, Engine::Component>;
  float startDelay = 1;
  float moveSpeed = 5;
  float firstStepRange = 1;
  float delayTimer = 0;
  Engine::Vector3 firstStepPosition;

  void Setup();
  // One frame toward newPosition; true once the soul has arrived (closer than 0.1).
  bool UpdatePosition(Engine::Vector3 newPosition);

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("startDelay", startDelay);
    v("moveSpeed", moveSpeed);
    v("firstStepRange", firstStepRange);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// Spawns the MP souls of a character and flies them to the controlled character. They are
// presentation only: their arrival credits nothing.
class MPSoulManager : public Engine::Component {
 public:
  using Extends = Engine::Extends<MPSoulManager, Engine::Component>;
  Engine::Ref<GamePlaySystem> gpSystem;
  VFXEntityInfo mpSoulPrefab;     // the small soul (its object or path)
  VFXEntityInfo mpSoulBigPrefab;  // the big soul; a missing one spawns a small one
  std::vector<Engine::Ref<MPSoul>> mpSoulList;

  CharacterBase* mainCharacter() const;
  void Setup(GamePlaySystem* system);
  void CreateMpSoul(CharacterBase* cb);
  void Update() override;

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("gpSystem", gpSystem);
    v("mpSoulPrefab", mpSoulPrefab);
    v("mpSoulBigPrefab", mpSoulBigPrefab);
  }

 private:
  VFXPrefab small_, big_;
  bool resolved_ = false;
};

// The coin drop: it creates no coins (the battle view shows a wave's coins as text).
class MoneyDropManager : public Engine::Component {
 public:
  using Extends = Engine::Extends<MoneyDropManager, Engine::Component>;
  Engine::Ref<GamePlaySystem> gpSystem;

  void Setup(GamePlaySystem* system);
  void CreateMoneyParabola(CharacterBase*) {}
  void CreateMoneyParabola(CharacterBase*, int, float, float, float, float = 0) {}

 protected:
  bool ReceivesUpdates() const override { return false; }
};

void RegisterPresentationClasses();

}  // namespace Ravik::GamePlay
