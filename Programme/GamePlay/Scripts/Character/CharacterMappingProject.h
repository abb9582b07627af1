#pragma once
#include <vector>

#include "combat/GamePlay/Scripts/Character/CharacterMapping.h"

namespace Ravik::GamePlay {

// The game's bone map: where a finishing player stands (and faces), the finisher numbers this
// character supports as a victim, and where block and parry effects appear.
class CharacterMappingProject : public GeneralCharacterMapping {
 public:
  Engine::Ref<Engine::Transform> finishAttackPos;
  std::vector<int> finishAttackNo;
  Engine::Ref<Engine::Transform> ParryPosition;

  template <class V>
  void VisitFields(V& v) {
    GeneralCharacterMapping::VisitFields(v);
    v("finishAttackPos", finishAttackPos);
    v("finishAttackNo", finishAttackNo);
    v("ParryPosition", ParryPosition);
  }
};

}  // namespace Ravik::GamePlay
