/*
 * Answers the data layer's questions by forwarding them to the running RuntimeData, the game's
 * database, the colour configuration and the game controller. The sources cache nothing and look
 * the records up again on each call, so a user record replaced at sign-in takes effect at once.
 * Without a user record the answers are neutral: null, zero, empty or false.
 * InstallRuntimeAccountSource puts the sources in place, and the data classes reach them through
 * their own interfaces without depending on the session.
 */
#include "Programme/Core/Controller/RuntimeAccountSource.h"

#include "Programme/UI/GameConfigAssets.h"

#include "Programme/Core/Controller/GameController.h"
#include "Programme/Core/Controller/PopUpPresenter.h"
#include "Programme/Core/Scripts/GameCommon.h"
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
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"

namespace Game {

namespace {

// The running records, or null while there are none.
RuntimeData* Records() { return RuntimeData::InstanceExist() ? &RuntimeData::GetInstance() : nullptr; }

// The user record: the local one until sign-in. None while there are no records.
const Data::UserData* User() {
  // The pointer is borrowed from the record RuntimeData holds. Use it within the call and do not
  // keep it, since sign-in can put another record in its place.
  RuntimeData* records = Records();
  return records ? records->userData().get() : nullptr;
}

// Looks up with find, not the index operator, so asking about an unknown id adds no entry. With
// {"a": 3}, "a" gives 3 and "b" gives 0.
template <class Map>
int CountOf(const Map& counts, std::string_view id) {
  auto found = counts.find(std::string(id));
  return found == counts.end() ? 0 : found->second;
}

// Find gives a pointer to the table's own shared pointer, or null for an unknown id. Returning a
// copy gives the caller a share in the row.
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

// The inventory stays owned by RuntimeData, so the caller must not delete it or hold it beyond the
// life of those records.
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

// The caller gets its own copy of the list; changing it does not change what is equipped.
std::vector<std::string> RuntimeAccountSource::CurrEquippings() const {
  const Data::UserData* user = User();
  return user ? user->currEquippings : std::vector<std::string>();
}

std::shared_ptr<const TeamSetData> RuntimeAccountSource::GetTeamSet(std::string_view slotID) const {
  const Data::UserData* user = User();
  if (!user) return nullptr;
  // An unknown slot gives null, just as a missing user record does, so callers cannot tell the two
  // apart.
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

// The parameter is a GetItemResultPopUpParam whatever viewId says, so the id must name a view that
// reads that record. showItemSeperate keeps its default, which merges entries by kind.
void RuntimeAccountSource::AddStackingPopUp(int viewId, std::vector<Data::ItemDataPtr> items,
                                            std::function<void()> onComplete, bool waitAFrame) const {
  GetItemResultPopUpParam param;
  param.items = std::move(items);
  param.OnComplete = std::move(onComplete);
  GameController::AddStackingPopUp(viewId, std::move(param), waitAFrame);
}

std::shared_ptr<Data::StageData> RuntimeTheaterSource::FindStage(int stageID) const {
  const std::shared_ptr<Data::StageData>* row = RuntimeData::GetDatabase()->StageDataDict().Find(stageID);
  return row ? *row : nullptr;
}

bool RuntimeTheaterSource::HasClearRecord(std::string_view theaterID) const {
  const Data::UserData* user = User();
  // Only the presence of the key counts, not the value stored under it.
  return user && user->theaterClearRecordDict.count(std::string(theaterID)) > 0;
}

int RuntimeGachaRecordSource::GachaCount(std::string_view typeStr, std::string_view gachaID) const {
  const Data::UserData* user = User();
  if (!user) return 0;
  // Two steps: the type picks a table, then the banner picks the count. If type "x" holds {"p":
  // 10}, then x/p gives 10, while x/q and y/p both give 0.
  auto type = user->gachaRecordDict.find(std::string(typeStr));
  return type == user->gachaRecordDict.end() ? 0 : CountOf(type->second, gachaID);
}

// Bundles, exchanges and store products are counted in separate tables, so the same id in two of
// them does not mix.
int RuntimePurchaseRecordSource::BundlePurchaseCount(std::string_view bundleID) const {
  const Data::UserData* user = User();
  return user ? CountOf(user->bundlePurchaseRecordDict, bundleID) : 0;
}

int RuntimePurchaseRecordSource::ExchangePurchaseCount(std::string_view exchangeID) const {
  const Data::UserData* user = User();
  return user ? CountOf(user->exchangePurchaseRecordDict, exchangeID) : 0;
}

int RuntimePurchaseRecordSource::IAPPurchaseCount(std::string_view productID) const {
  const Data::UserData* user = User();
  return user ? CountOf(user->IAPPurchaseRecordDict, productID) : 0;
}

bool RuntimeDialogueHost::HasBattle() const { return Ravik::GamePlay::GamePlaySystem::GetInstance() != nullptr; }

void RuntimeDialogueHost::ShowNarrative(std::vector<Data::NarrativeLine> lines, bool pauseGame,
                                        std::function<void()> onComplete) const {
  NarrativePopUpParam param;
  param.lines = std::move(lines);
  param.pauseGame = pauseGame;
  param.OnComplete = std::move(onComplete);
  // Goes straight to the presenter, not through the controller's queue, so onClosed is empty and
  // the caller's completion travels in the parameter. With the default presenter that completion
  // runs before this returns.
  IPopUpPresenter::Get().Show(kNarrativeViewId, std::move(param), {}, true);
}

void InstallRuntimeAccountSource() {
  // The sources hold no data of their own, so a repeated call would only swap them for equal ones.
  Data::AccountSource::Set(std::make_shared<RuntimeAccountSource>());
  Data::TheaterSource::Set(std::make_shared<RuntimeTheaterSource>());
  Data::GachaRecordSource::Set(std::make_shared<RuntimeGachaRecordSource>());
  Data::PurchaseRecordSource::Set(std::make_shared<RuntimePurchaseRecordSource>());
  Data::DialogueHost::Set(std::make_shared<RuntimeDialogueHost>());
  // Buff descriptions read the registry's buff table.
  Ravik::GamePlay::BuffSystem::InstallBuffTextSource();
  // Item names of equipment and characters read their setting records.
  GameCommon::InstallSettingNameKeys();
}

// Works without a session, because the colours come from the configuration and not from the user's
// records.
std::vector<Engine::Color> RuntimeAccountSource::TextRarityColor() const { return ColorConfig::Get().textRarityColor; }

}  // namespace Game
