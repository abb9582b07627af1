#pragma once

namespace Game {

// The game's widgets, covers, background scenes and overlays (idempotent).
void RegisterProgrammeUIClasses();

}  // namespace Game
