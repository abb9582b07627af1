#pragma once

namespace Ravik::GamePlay {

// Registers the game's battle classes (run flow, damage rule, spots, portal, handler, cameras)
// and the engine's virtual cameras. Safe to call more than once.
void RegisterGamePlayProjectClasses();

// The game's answers to the battle layer's hooks (run by the registration above): a character is
// finished from its bone map's finisher point, the hit strengths of the presentation events are
// the game's, and the kill cam's victory walk is the finisher control's run to the stage end.
void InstallGamePlayProjectHooks();

}  // namespace Ravik::GamePlay
