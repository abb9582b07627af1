#pragma once

namespace Ravik::GamePlay {

// Registers the battle's periphery by name: positioning, scene zone events and footsteps, the
// effect centre, the pie fill mesh and renderer bounds, and (development builds only) the
// debug inspectors. Idempotent.
void RegisterBattlePeripheryClasses();

}  // namespace Ravik::GamePlay
