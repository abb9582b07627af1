#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"

namespace Ravik::GamePlay {

// A Ref: a destroyed system reads as no instance.
Engine::Ref<GamePlaySystem> GamePlaySystem::instance;

void GamePlaySystem::Awake() { instance = Engine::Ref<GamePlaySystem>(this); }

}  // namespace Ravik::GamePlay
