#pragma once
#include <string>
#include <vector>

#include "Programme/Data/EquipmentServerData.h"
#include "engine/core/Event.h"

namespace Game {

// The equipment detail pop-up's reports (view 30): the equip button, an upgrade, a piece used up.
struct EquipmentDetailEvents {
  static Engine::Event<std::string>& OnEquipmentChangeOwn();
  static Engine::Event<Data::EquipmentServerDataPtr>& OnEquipmentUpgrade();
  static Engine::Event<std::string>& OnEquipmentRemove();
};

// The equipment level-up screen's reports, heard by the character equipment panel.
struct EquipmentLevelUpEvents {
  static Engine::Event<std::string>& OnEquipmentChangeOwn();
  static Engine::Event<Data::EquipmentServerDataPtr>& OnEquipmentUpgrade();
  static Engine::Event<std::string>& OnEquipmentRemove();
};

// Raised after each awakening with the awakened record and the ids it used up.
struct EquipmentAwakeEvents {
  static Engine::Event<Data::EquipmentServerDataPtr, std::vector<std::string>>& OnEquipmentAwake();
};

}  // namespace Game
