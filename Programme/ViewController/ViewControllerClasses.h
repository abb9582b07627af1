#pragma once

namespace Game {

// Registers the menu screens by their template names.
void RegisterViewControllerClasses();

}  // namespace Game
