#include "combat/GamePlay/Scripts/Battlefield/BattleField.h"

#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "engine/core/World.h"

namespace Ravik::GamePlay {

void BattleField::Setup(GamePlaySystem* gpSystem, std::shared_ptr<const Data::StageData>) { system = gpSystem; }

void BattleField::Kill() {
  if (gameObject() && !gameObject()->IsDestroyPending()) Engine::Destroy(gameObject());
}

}  // namespace Ravik::GamePlay
