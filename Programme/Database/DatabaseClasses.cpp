/*
 * Registers the table registry classes by name; the static's initializer runs on the first call
 * only, so repeated calls register nothing twice.
 */
#include "Programme/Database/DatabaseClasses.h"

#include "Programme/Database/RuntimeDB_Project.h"
#include "engine/core/ClassRegistry.h"

namespace Game {

void RegisterDatabaseClasses() {
  static const bool registered = [] {
    Engine::ClassRegistry::Register<Database>("Game.Database");
    Engine::ClassRegistry::Register<RuntimeDB_Project>("Game.RuntimeDB_Project");
    return true;
  }();
  (void)registered;
}

}  // namespace Game
