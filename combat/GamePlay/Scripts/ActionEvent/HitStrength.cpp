/*
 * Gives the three static rule pointers their one definition, null from program start.
 */
#include "combat/GamePlay/Scripts/ActionEvent/HitStrength.h"

namespace Ravik::GamePlay {

HitStrength::Rule HitStrength::strength = nullptr;
HitStrength::Rule HitStrength::stagger = nullptr;
HitStrength::Rule HitStrength::blow = nullptr;

}  // namespace Ravik::GamePlay
