/*
 * Logs the two data errors the table builders can meet, a failed load and a repeated key. Neither
 * function touches a table or stops a build.
 */
#include "combat/Core/Scripts/Database/TableBuilding.h"

#include "engine/core/Log.h"

namespace Game::TableBuilding {

void ReportLoadFailure(std::string_view address, const std::string& why) {
  Engine::Log::Error("Table asset \"" + std::string(address) + "\" could not be loaded" +
                     (why.empty() ? std::string() : " (" + why + ")") + "; its table is empty");
}

// The key arrives formatted by KeyText: text in quotes, numbers bare, as in "id 7 is repeated".
void ReportRepeatedKey(std::string_view address, std::string_view keyName, std::string_view key) {
  Engine::Log::Error("Table \"" + std::string(address) + "\": " + std::string(keyName) + " " + std::string(key) +
                     " is repeated; the first row is kept");
}

}  // namespace Game::TableBuilding
