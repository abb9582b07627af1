/*
 * Turns a party into its mask bit and tests that bit against a mask.
 */
#include "combat/GamePlay/Scripts/Entity/GamePlayEnum.h"

namespace Ravik::GamePlay {

EntityPartyMask EnumExtension::ToMask(EntityParty party) {
  // Listing the parties guards the shift: Enemy (2) gives 1 << 2 = 4, while an unknown 40 never
  // reaches it.
  switch (party) {
    case EntityParty::Player:
    case EntityParty::Ally:
    case EntityParty::Enemy:
    case EntityParty::Neutral:
    case EntityParty::SceneObject:
      return static_cast<EntityPartyMask>(1 << static_cast<std::int32_t>(party));
  }
  return EntityPartyMask::Nothing;
}

bool EnumExtension::IsAvailable(EntityPartyMask mask, EntityParty party) {
  return (mask & ToMask(party)) != EntityPartyMask::Nothing;
}

}  // namespace Ravik::GamePlay
