#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Ravik::GamePlay {

class CharacterBase;
class EntityBase;

// A transform inside a character that keeps pointing at the character's aiming target.
class AimLookAtPointBase : public Engine::Component {
 public:
  bool isActivated = true;
  Engine::Ref<CharacterBase> character;

  virtual void Setup(CharacterBase* owner);
  // Turns the point's forward axis at the target.
  virtual void OnUpdate(EntityBase* aimingTarget);

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("isActivated", isActivated);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }
};

}  // namespace Ravik::GamePlay
