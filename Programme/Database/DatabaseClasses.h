#pragma once

namespace Game {

// Registers the table registry classes with the class registry ("Game.Database",
// "Game.RuntimeDB_Project"), so they can be made by name. Idempotent.
void RegisterDatabaseClasses();

}  // namespace Game
