#pragma once

namespace Game {

// Holder for the game's own extension helpers; it has none yet.
class ProjectExtension {};

}  // namespace Game
