/*
 * Keeps the system passed to Setup; a later call replaces the earlier one.
 */
#include "combat/GamePlay/Scripts/Core/GamePlayEventHandlerBase.h"

#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"

namespace Ravik::GamePlay {

void GamePlayEventHandlerBase::Setup(GamePlaySystem* system) { gpSystem = system; }

}  // namespace Ravik::GamePlay
