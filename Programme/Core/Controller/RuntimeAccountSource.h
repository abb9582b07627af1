#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Programme/Data/AccountSource.h"
#include "Programme/Data/CharacterTheaterDialogueData.h"
#include "Programme/Data/GachaData.h"
#include "Programme/Data/ProductDataBase.h"
#include "Programme/Data/TheaterData.h"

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

  // The colour configuration's text colours by rarity.
  std::vector<Engine::Color> TextRarityColor() const override;
  void EquipInventoryChanged() const override;
  // Queued as the obtained-items pop-up, with onComplete run when it closes.
  void AddStackingPopUp(int viewId, std::vector<Data::ItemDataPtr> items, std::function<void()> onComplete,
                        bool waitAFrame) const override;
};

// Theaters' stage rows from the game's registry and clear records from the user record.
class RuntimeTheaterSource : public Data::TheaterSource {
 public:
  std::shared_ptr<Data::StageData> FindStage(int stageID) const override;
  bool HasClearRecord(std::string_view theaterID) const override;
};

// Banner draw counts from the user record.
class RuntimeGachaRecordSource : public Data::GachaRecordSource {
 public:
  int GachaCount(std::string_view typeStr, std::string_view gachaID) const override;
};

// Offer purchase counts from the user record.
class RuntimePurchaseRecordSource : public Data::PurchaseRecordSource {
 public:
  int BundlePurchaseCount(std::string_view bundleID) const override;
  int ExchangePurchaseCount(std::string_view exchangeID) const override;
  int IAPPurchaseCount(std::string_view productID) const override;
};

// Dialogues play while a battle system exists, in the narrative pop-up (view 205) of the
// pop-up layer.
class RuntimeDialogueHost : public Data::DialogueHost {
 public:
  bool HasBattle() const override;
  void ShowNarrative(std::vector<Data::NarrativeLine> lines, bool pauseGame,
                     std::function<void()> onComplete) const override;
};

// Makes the runtime sources above and a RuntimeAccountSource the records' sources. Start-up
// calls it once.
void InstallRuntimeAccountSource();

}  // namespace Game
