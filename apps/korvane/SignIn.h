#pragma once
#include <string>

namespace Engine {
class World;
}

namespace Korvane::App {

// Signs this device in on the game server and follows the sign-in road to where it leads
// (the tutorial battle or the home menus). With an empty `serverUrl` a server is started in
// this process on a free loopback port, keeping its accounts in the data folder next to the
// device's identity. Prints one line of what happened, never an id or a token. 0 on success,
// 1 when the server cannot be reached or answers with an error.
int SignInDevice(Engine::World& world, const std::string& serverUrl);

}  // namespace Korvane::App
