#pragma once
#include <vector>

#include "combat/GamePlay/Scripts/Character/CharacterMapping.h"
#include "combat/GamePlay/Scripts/Utils/Debug/BattleInspectors.h"
#include "engine/render/ParticleSystem.h"

namespace Ravik::GamePlay {

// The game's bone map: the general points plus where a finishing player stands (with its
// facing), the finisher numbers this character plays as a victim, and where its block and parry
// effects appear.
class CharacterMappingProject : public GeneralCharacterMapping {
 public:
  using Extends = Engine::Extends<CharacterMappingProject, GeneralCharacterMapping>;
  static constexpr const char* AutoParryPositionName = "ParryPosition(Auto)";

  Engine::Ref<Engine::Transform> finishAttackPos;
  std::vector<int> finishAttackNo;
  Engine::Ref<Engine::Transform> ParryPosition;

  // Moves `target` to the head or a hand (nothing for a missing target or bone).
  void MoveToHead(Engine::Transform* target) const { MoveTo(target, head); }
  void MoveToHandR(Engine::Transform* target) const { MoveTo(target, hand_R); }
  void MoveToHandL(Engine::Transform* target) const { MoveTo(target, hand_L); }

  // The general fill, then the finisher and parry points.
  void EditorReset() override;
  // When an instance is made: the finisher and parry points left empty are found by their
  // common names; a parry point still missing is made under the body.
  void FillProjectPoints();

  void Awake() override { FillProjectPoints(); }

  template <class V>
  void VisitFields(V& v) {
    GeneralCharacterMapping::VisitFields(v);
    v("finishAttackPos", finishAttackPos);
    v("finishAttackNo", finishAttackNo);
    v("ParryPosition", ParryPosition);
  }

 private:
  static void MoveTo(Engine::Transform* target, const Engine::Ref<Engine::Transform>& bone) {
    if (target && bone) target->SetPosition(bone->position());
  }
};

// A list of particle systems kept together on an effect object; nothing reads it.
class EffectContainer : public Engine::Component {
 public:
  using Extends = Engine::Extends<EffectContainer, Engine::Component>;
  std::vector<Engine::Ref<Engine::ParticleSystem>> psList;

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("psList", psList);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }
};

#ifndef KORVANE_SHIPPING
// The game's character inspector: the framework's, under the game's name.
class CharacterRuntimeInspector_Project : public CharacterRuntimeInspector {
 public:
  using Extends = Engine::Extends<CharacterRuntimeInspector_Project, CharacterRuntimeInspector>;
};
#endif

}  // namespace Ravik::GamePlay
