#include "combat/GamePlay/Scripts/Core/BattleCoreClasses.h"

#include "combat/GamePlay/Scripts/Battlefield/BattleField.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "combat/GamePlay/Scripts/Core/BattleSystem.h"
#include "combat/GamePlay/Scripts/Core/GamePlayEventHandlerBase.h"
#include "combat/GamePlay/Scripts/Core/GamePlayOption.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystemSetup.h"
#include "combat/GamePlay/Scripts/Entity/EntityBase.h"
#include "combat/GamePlay/Scripts/Utils/CharacterColliderTriggerEngineEvent.h"
#include "combat/GamePlay/Scripts/Utils/CharacterTrail.h"
#include "combat/GamePlay/Scripts/Utils/CompoundCollider/CompoundColliderTrigger.h"
#include "engine/core/ClassRegistry.h"

namespace Ravik::GamePlay {

void RegisterBattleCoreClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  using Engine::ClassRegistry;
  using Engine::Component;
  ClassRegistry::Register<EntityBase, Component>("Ravik.GamePlay.EntityBase");
  ClassRegistry::Register<GamePlaySystem, Component>("Ravik.GamePlay.GamePlaySystem");
  ClassRegistry::Register<GamePlaySystemSetup, Component>("Ravik.GamePlay.GamePlaySystemSetup");
  ClassRegistry::Register<GamePlayOption, Component>("Ravik.GamePlay.GamePlayOption");
  ClassRegistry::Register<GamePlayEventHandlerBase, Component>("Ravik.GamePlay.GamePlayEventHandlerBase");
  ClassRegistry::Register<BattleSystem>("Ravik.GamePlay.BattleSystem");
  ClassRegistry::Register<BattleField, Component>("Ravik.GamePlay.BattleField");
  ClassRegistry::Register<CharacterBase, EntityBase, Component>("Ravik.GamePlay.CharacterBase");
  ClassRegistry::Register<CharacterSetup, Component>("Ravik.GamePlay.CharacterSetup");
  ClassRegistry::Register<CharacterTrail, Component>("Ravik.GamePlay.CharacterTrail");
  ClassRegistry::Register<CharacterColliderTriggerEngineEvent, Component>(
      "Ravik.GamePlay.CharacterColliderTriggerEngineEvent");
  ClassRegistry::Register<CompoundCollider::CompoundColliderTrigger, Component>(
      "Ravik.GamePlay.CompoundCollider.CompoundColliderTrigger");
  ClassRegistry::Register<CompoundCollider::CompoundColliderTriggerChild, Component>(
      "Ravik.GamePlay.CompoundCollider.CompoundColliderTriggerChild");
}

}  // namespace Ravik::GamePlay
