#pragma once

namespace Ravik::GamePlay {

// Registers the game's battle classes (run flow, damage rule, spots, portal, handler, cameras)
// and the engine's virtual cameras. Safe to call more than once.
void RegisterGamePlayProjectClasses();

}  // namespace Ravik::GamePlay
