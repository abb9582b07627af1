#include "Programme/Core/Controller/RuntimeAccountSource.h"

#include "Programme/Core/Controller/GameController.h"
#include "Programme/Data/CharacterData.h"
#include "Programme/Data/CharacterResourceData.h"
#include "Programme/Data/CharacterSettingData.h"
#include "Programme/Data/EquipmentSettingData.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/Data/TeamSetData.h"
#include "Programme/Data/TeamSkillTreeData.h"
#include "Programme/Data/UserData.h"
#include "Programme/Database/RuntimeDB_Project.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffTableTextSource.h"
#include "combat/Core/Scripts/RuntimeData.h"

namespace Game {

namespace {

// The running records, or null while there are none.
RuntimeData* Records() { return RuntimeData::InstanceExist() ? &RuntimeData::GetInstance() : nullptr; }

const Data::UserData* User() {
  RuntimeData* records = Records();
  return records ? records->_userData.get() : nullptr;
}

template <class Row>
std::shared_ptr<Row> FindRow(const Database::ById<Row>& table, int id) {
  const std::shared_ptr<Row>* row = table.Find(id);
  return row ? *row : nullptr;
}

}  // namespace

std::shared_ptr<const Data::GameSettingData> RuntimeAccountSource::Setting() const {
  RuntimeData* records = Records();
  return records ? records->setting : nullptr;
}

std::shared_ptr<Data::CharacterSettingData> RuntimeAccountSource::GetCharacterSetting(int characterID) const {
  RuntimeData* records = Records();
  return records ? records->characterSetting.GetValueOrDefault(characterID) : nullptr;
}

std::shared_ptr<Data::EquipmentSettingData> RuntimeAccountSource::GetEquipmentSetting(int equipmentID) const {
  RuntimeData* records = Records();
  return records ? records->equipmentSetting.GetValueOrDefault(equipmentID) : nullptr;
}

Data::InventoryData* RuntimeAccountSource::Inventory() const {
  RuntimeData* records = Records();
  return records ? records->inventory.get() : nullptr;
}

int RuntimeAccountSource::Rank() const {
  const Data::UserData* user = User();
  return user ? user->rank : 0;
}

int RuntimeAccountSource::Gold() const {
  const Data::UserData* user = User();
  return user ? user->gold : 0;
}

std::vector<std::string> RuntimeAccountSource::CurrEquippings() const {
  const Data::UserData* user = User();
  return user ? user->currEquippings : std::vector<std::string>();
}

std::shared_ptr<const TeamSetData> RuntimeAccountSource::GetTeamSet(std::string_view slotID) const {
  const Data::UserData* user = User();
  if (!user) return nullptr;
  auto found = user->teamSetDict.find(std::string(slotID));
  return found == user->teamSetDict.end() ? nullptr : found->second;
}

std::shared_ptr<Data::CharacterData> RuntimeAccountSource::GetCharacterData(int characterID) const {
  auto db = RuntimeData::GetDatabase<RuntimeDB_Project>();
  return db ? db->GetCharacterData(characterID) : nullptr;
}

std::shared_ptr<Data::TeamSkillTreeData> RuntimeAccountSource::GetTeamSkillTreeData(int nodeID) const {
  auto db = RuntimeData::GetDatabase<RuntimeDB_Project>();
  return db ? FindRow(db->TeamSkillTreeDataDict(), nodeID) : nullptr;
}

std::shared_ptr<Data::CharacterResourceData> RuntimeAccountSource::GetCharacterResourceData(int characterID) const {
  auto db = RuntimeData::GetDatabase<RuntimeDB_Project>();
  return db ? FindRow(db->CharacterResourceDataDict(), characterID) : nullptr;
}

void RuntimeAccountSource::EquipInventoryChanged() const { GameController::EquipInventoryChanged(); }

void RuntimeAccountSource::AddStackingPopUp(int viewId, std::vector<Data::ItemDataPtr> items,
                                            std::function<void()> onComplete, bool waitAFrame) const {
  GetItemResultPopUpParam param;
  param.items = std::move(items);
  param.OnComplete = std::move(onComplete);
  GameController::AddStackingPopUp(viewId, std::move(param), waitAFrame);
}

void InstallRuntimeAccountSource() {
  Data::AccountSource::Set(std::make_shared<RuntimeAccountSource>());
  // Buff descriptions read the registry's buff table.
  Ravik::GamePlay::BuffSystem::InstallBuffTextSource();
}

}  // namespace Game
