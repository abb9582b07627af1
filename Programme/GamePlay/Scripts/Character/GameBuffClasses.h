#pragma once

namespace Ravik::GamePlay::BuffSystem {

// Registers the game's buff conditions and actions under their class names in the buff
// registries' namespaces.
void RegisterGameBuffClasses();

}  // namespace Ravik::GamePlay::BuffSystem
