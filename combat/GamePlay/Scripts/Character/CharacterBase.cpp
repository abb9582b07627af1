#include "combat/GamePlay/Scripts/Character/CharacterBase.h"

#include "combat/GamePlay/Scripts/Entity/FriendOrFoe.h"

namespace Ravik::GamePlay {

std::vector<EntityParty> CharacterBase::GetTargetIFF(bool withFriendlyFire) {
  return FriendOrFoe::TargetParties(entityParty, withFriendlyFire);
}

std::vector<EntityParty> CharacterBase::GetAllyIFF() { return FriendOrFoe::AllyParties(entityParty); }

}  // namespace Ravik::GamePlay
