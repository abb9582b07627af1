#include "combat/GamePlay/Scripts/Entity/FriendOrFoe.h"

namespace Ravik::GamePlay::FriendOrFoe {

// Only the player side aims at scene objects. A player with friendly fire adds its allies but
// never itself; an ally or an enemy with friendly fire adds its own party.
std::vector<EntityParty> TargetParties(EntityParty own, bool withFriendlyFire) {
  std::vector<EntityParty> parties;
  switch (own) {
    case EntityParty::Player:
      parties = {EntityParty::Enemy, EntityParty::SceneObject};
      if (withFriendlyFire) parties.push_back(EntityParty::Ally);
      break;
    case EntityParty::Ally:
      parties = {EntityParty::Enemy};
      if (withFriendlyFire) parties.insert(parties.end(), {EntityParty::Player, EntityParty::Ally});
      break;
    case EntityParty::Enemy:
      parties = {EntityParty::Player, EntityParty::Ally};
      if (withFriendlyFire) parties.push_back(EntityParty::Enemy);
      break;
    default:  // Neutral, SceneObject and values outside the enumeration fight nobody
      break;
  }
  return parties;
}

std::vector<EntityParty> AllyParties(EntityParty own) {
  switch (own) {
    case EntityParty::Player:
      return {EntityParty::Player, EntityParty::Ally};
    case EntityParty::Ally:
      return {EntityParty::Ally, EntityParty::Player};
    case EntityParty::Enemy:
      return {EntityParty::Enemy};
    default:
      return {};
  }
}

}  // namespace Ravik::GamePlay::FriendOrFoe
