#pragma once

namespace Ravik::GamePlay {

// The game's action events on the orbit camera, the battle view and the battle tutorial.
void RegisterGamePresentationActionEventClasses();

}  // namespace Ravik::GamePlay
