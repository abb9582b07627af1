#pragma once

namespace Ravik::GamePlay {

// The game's action events on the orbit camera.
void RegisterGamePresentationActionEventClasses();

}  // namespace Ravik::GamePlay
