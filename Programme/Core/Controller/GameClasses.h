#pragma once

namespace Game {

// Registers every class that templates, tables and data may name, from the engine up to the
// game. Start-up calls it once; calling it again does nothing new.
void RegisterAllClasses();

}  // namespace Game
