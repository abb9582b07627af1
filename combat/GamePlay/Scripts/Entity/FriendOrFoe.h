#pragma once
#include <vector>

#include "combat/GamePlay/Scripts/Entity/GamePlayEnum.h"

namespace Ravik::GamePlay::FriendOrFoe {

// Parties a character of party `own` attacks and aims at. A new list on every call.
std::vector<EntityParty> TargetParties(EntityParty own, bool withFriendlyFire);
// Parties a character of party `own` counts as its own side. A new list on every call.
std::vector<EntityParty> AllyParties(EntityParty own);

}  // namespace Ravik::GamePlay::FriendOrFoe
