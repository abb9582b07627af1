#pragma once

namespace Ravik::GamePlay {

// Registers the battle core's classes made by name (templates, the rig's overrides).
// Idempotent.
void RegisterBattleCoreClasses();

}  // namespace Ravik::GamePlay
