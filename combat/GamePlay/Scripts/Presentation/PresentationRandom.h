#pragma once
#include "engine/math/Random.h"

namespace Ravik::GamePlay {

// The generator of what only the player sees (the drift of damage numbers, the burst of MP
// souls). Its draws never move the shared generator the battle's rules draw from, so showing a
// number changes no fight. Back to its first state with the process-wide singletons.
Engine::RandomSource& PresentationRandom();

}  // namespace Ravik::GamePlay
