#pragma once
#include <vector>

#include "combat/GamePlay/Scripts/Entity/EntityBase.h"

namespace Ravik::GamePlay {

// The component of every fighting character (player characters, enemies, supporters).
class CharacterBase : public EntityBase {
 public:
  // Parties this character attacks and aims at; a new list on every call.
  virtual std::vector<EntityParty> GetTargetIFF(bool withFriendlyFire);
  // Parties this character counts as its own side; a new list on every call.
  virtual std::vector<EntityParty> GetAllyIFF();

  template <class V>
  void VisitFields(V& v) {
    EntityBase::VisitFields(v);
  }
};

}  // namespace Ravik::GamePlay
