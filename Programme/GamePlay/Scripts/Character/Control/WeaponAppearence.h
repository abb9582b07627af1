#pragma once
#include "combat/GamePlay/Scripts/Character/AccumulateStatus/AccumulateStatusBase.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace Ravik::GamePlay {

class CharacterBase;
class SkillControl;

// On a weapon under a character: shows its effect object (a glow) while the character's
// default skill has the MP it needs. It listens to the character's "MP" gauge from its start and
// connects the skill on the first change.
class WeaponAppearence : public Engine::Component, public IAccumulateStatusEventListener {
 public:
  using Extends = Engine::Extends<WeaponAppearence, Engine::Component>;
  Engine::Ref<Engine::GameObject> skillFXObject;
  Engine::Ref<CharacterBase> character;
  Engine::Ref<SkillControl> connectedSkillControl;

  void Start() override;
  void OnDestroy() override;
  void ConnectSkillwithID(int newskillID);
  void OnValueUpdate(float value, float max) override;
  void OnTrigger(int) override {}
  void OnSkillAvailable();
  void OnSkillUnavailable();

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("skillFXObject", skillFXObject);
  }

 protected:
  bool ReceivesUpdates() const override { return true; }
};

}  // namespace Ravik::GamePlay
