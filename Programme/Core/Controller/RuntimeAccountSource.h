#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Programme/Data/AccountSource.h"

namespace Game {

// The records' view of the signed-in session: RuntimeData's settings, inventory and user
// record, the game's table registry, and the game controller's equipment event and pop-up
// queue. Asked while no RuntimeData exists, it answers as signed out and makes none.
class RuntimeAccountSource : public Data::AccountSource {
 public:
  std::shared_ptr<const Data::GameSettingData> Setting() const override;
  std::shared_ptr<Data::CharacterSettingData> GetCharacterSetting(int characterID) const override;
  std::shared_ptr<Data::EquipmentSettingData> GetEquipmentSetting(int equipmentID) const override;
  Data::InventoryData* Inventory() const override;

  int Rank() const override;
  int Gold() const override;
  std::vector<std::string> CurrEquippings() const override;
  std::shared_ptr<const TeamSetData> GetTeamSet(std::string_view slotID) const override;

  // From the registry, which must be the game's (start-up names "Game.RuntimeDB_Project").
  std::shared_ptr<Data::CharacterData> GetCharacterData(int characterID) const override;
  std::shared_ptr<Data::TeamSkillTreeData> GetTeamSkillTreeData(int nodeID) const override;
  std::shared_ptr<Data::CharacterResourceData> GetCharacterResourceData(int characterID) const override;

  void EquipInventoryChanged() const override;
  // Queued as the obtained-items pop-up, with onComplete run when it closes.
  void AddStackingPopUp(int viewId, std::vector<Data::ItemDataPtr> items, std::function<void()> onComplete,
                        bool waitAFrame) const override;
};

// Makes a RuntimeAccountSource the records' source. Start-up calls it once.
void InstallRuntimeAccountSource();

}  // namespace Game
