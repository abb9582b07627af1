#include "combat/GamePlay/Scripts/Character/CharacterBase.h"

#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "combat/GamePlay/Scripts/Entity/FriendOrFoe.h"
#include "engine/core/Transform.h"

namespace Ravik::GamePlay {

std::vector<EntityParty> CharacterBase::GetTargetIFF(bool withFriendlyFire) {
  return FriendOrFoe::TargetParties(entityParty, withFriendlyFire);
}

std::vector<EntityParty> CharacterBase::GetAllyIFF() { return FriendOrFoe::AllyParties(entityParty); }

void CharacterBase::Setup(int id, std::shared_ptr<Data::CharacterDataBase> data, CharacterSetup* characterRig,
                          GamePlaySystem* system) {
  instanceID = id;
  characterData = std::move(data);
  rig = characterRig;
  gpSystem = system;
}

bool CharacterBase::IsDead() const { return characterData && characterData->IsDead(); }

void CharacterBase::WarpTo(const Engine::Vector3& position) { transform()->SetPosition(position); }

void CharacterBase::LateUpdate() {
  if (disposableLateUpdateActionList.empty()) return;
  // Actions queued while these run wait for the next step.
  std::vector<std::function<void()>> actions;
  actions.swap(disposableLateUpdateActionList);
  for (auto& action : actions)
    if (action) action();
}

}  // namespace Ravik::GamePlay
