/*
 * Sends growth, equip and sale requests and brings the inventory and gold in line with each
 * answer. A typical OnSuccess decodes the changed record, settles the material cost, replaces the
 * owned record, applies the gold total and calls back. The cost comes from what the constructor
 * kept, from the settings or from the answer, depending on the request. Changes that hang on the
 * record are skipped when it reads as null, while gold and the callback still go ahead, so
 * callbacks must accept null. The shared state is RuntimeData's inventory and user data, reached
 * through the GrowthRequest helpers and GameController.
 */
#include "Programme/API/Character/GrowthRequests.h"

#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/Scripts/JsonExtension.h"
#include "Programme/API/AnswerReading.h"
#include "Programme/Core/Controller/GameController.h"
#include "Programme/Core/Scripts/GameCommon.h"
#include "Programme/Data/CharacterSettingData.h"
#include "Programme/Data/EquipmentSettingData.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/Data/UserData.h"
#include "combat/Core/Scripts/RuntimeData.h"

namespace API {

using Game::GameController;
using RavikCommon::EditorDebug;
using RavikCommon::JsonValueList;

namespace {

// Builds one JSON object with the item ids as keys and the counts as values, such as {"a": 2, "b":
// 5}.
Engine::JSONNode MaterialJson(const MaterialDict& items) {
  Engine::JSONNode json = Engine::JSONNode::Object();
  for (const auto& [id, count] : items) json[id] = count;
  return json;
}

RavikCommon::JsonValue StringList(const std::vector<std::string>& ids) {
  JsonValueList list;
  for (const auto& id : ids) list.emplace_back(id);
  return list;
}

// The design step at `index`, or none (warned) off the list.
template <class Steps>
const typename Steps::value_type* StepAt(const Steps& steps, int index, const char* what) {
  // The sign is tested before the cast, because a negative index turned into size_t would become a
  // huge number. With three steps, 0 to 2 are valid and 3 gives null.
  if (index < 0 || static_cast<size_t>(index) >= steps.size()) {
    EditorDebug::LogWarning(std::string(what) + ": step " + std::to_string(index) + " is not in the settings; nothing deducted");
    return nullptr;
  }
  return &steps[static_cast<size_t>(index)];
}

// The pointer is borrowed from RuntimeData and can be null, so callers test it before use.
Data::InventoryData* Inventory() { return Game::RuntimeData::GetInstance().inventory.get(); }

}  // namespace

Data::CharacterServerDataPtr GrowthRequest::ReadCharacter(const Engine::JSONNode& node) {
  // An empty object prints as "{}", two characters, and so counts as no record; the limit of three
  // lets through the shortest JSON with some content.
  if (!node.Exists() || node.IsNull() || node.ToString().size() < 3) return nullptr;
  return Data::CharacterServerData::DecodeFromJson(node);
}

Data::EquipmentServerDataPtr GrowthRequest::ReadEquipment(const Engine::JSONNode& node) {
  if (!node.Exists() || node.IsNull() || node.ToString().size() < 3) return nullptr;
  return Data::EquipmentServerData::DecodeFromJson(node);
}

// Accepts null, so callers can pass on what ReadCharacter or ReadEquipment returned without a test
// of their own.
void GrowthRequest::Replace(const Data::ItemDataPtr& record) {
  if (auto* inventory = Inventory(); inventory && record) inventory->UpdateItem(record);
}

void GrowthRequest::Deduct(const MaterialDict& materials) {
  auto* inventory = Inventory();
  if (!inventory) return;
  for (const auto& [id, count] : materials)
    if (auto owned = inventory->GetInventoryItem(id)) owned->quantity -= count;
}

// Sums the quantities by id before deducting: entries of 2 and 3 for one id become a single
// deduction of 5. Null entries are skipped.
void GrowthRequest::Deduct(const std::vector<Data::ItemDataPtr>& items) {
  MaterialDict materials;
  for (const auto& item : items)
    if (item) materials[item->id] += item->quantity;
  Deduct(materials);
}

// "gold" is a total here: with 500 stored and 450 in the answer, UpdateUserGold gets -50.
void GrowthRequest::ApplyGold(const Engine::JSONNode& data) {
  auto user = Game::RuntimeData::UserData();
  if (user) ApplyTotal(data, "gold", user->gold, GameController::UpdateUserGold);
}

API_LevelUpCharacter::API_LevelUpCharacter(std::string characterID, MaterialDict itemDict, CharacterCallback onComplete)
    : itemCostDict_(std::move(itemDict)), onComplete_(std::move(onComplete)) {
  AddParam("id", std::move(characterID));
  // Built from the member, since itemDict has already been moved from at this point.
  AddParam("item", MaterialJson(itemCostDict_));
}

void API_LevelUpCharacter::OnSuccess(const Engine::JSONNode& data) {
  auto character = ReadCharacter(data["character"]);
  // Materials are deducted only along with a readable record, so an answer without one leaves the
  // inventory as it was.
  if (character) {
    Deduct(itemCostDict_);
    Replace(character);
  }
  // Outside the test above, because the gold total does not depend on the record.
  ApplyGold(data);
  if (onComplete_) onComplete_(character);
}

API_LevelUpCharacter_Project::API_LevelUpCharacter_Project(std::string characterID, int targetLevel,
                                                           CharacterCallback onComplete)
    : onComplete_(std::move(onComplete)) {
  AddParam("id", std::move(characterID));
  AddParam("targetLevel", targetLevel);
}

// No materials are deducted here; a null record passes through Replace without effect and reaches
// the callback as null.
void API_LevelUpCharacter_Project::OnSuccess(const Engine::JSONNode& data) {
  auto character = ReadCharacter(data["character"]);
  Replace(character);
  ApplyGold(data);
  if (onComplete_) onComplete_(character);
}

API_LevelUpEquipment::API_LevelUpEquipment(std::string equipmentID, MaterialDict itemDict, EquipmentCallback onComplete)
    : itemCostDict_(std::move(itemDict)), onComplete_(std::move(onComplete)) {
  AddParam("id", std::move(equipmentID));
  AddParam("item", MaterialJson(itemCostDict_));
}

void API_LevelUpEquipment::OnSuccess(const Engine::JSONNode& data) {
  auto equipment = ReadEquipment(data["eq"]);
  if (equipment) {
    Deduct(itemCostDict_);
    Replace(equipment);
  }
  ApplyGold(data);
  if (onComplete_) onComplete_(equipment);
}

API_LevelUpEquipment_Project::API_LevelUpEquipment_Project(std::string equipmentID, int targetLevel,
                                                           EquipmentCallback onComplete)
    : onComplete_(std::move(onComplete)) {
  AddParam("id", std::move(equipmentID));
  AddParam("targetLevel", targetLevel);
}

// The answer supplies the amount and the returned equipment names the material, so the constructor
// has no cost to keep.
void API_LevelUpEquipment_Project::OnSuccess(const Engine::JSONNode& data) {
  auto equipment = ReadEquipment(data["eq"]);
  if (equipment) {
    auto* inventory = Inventory();
    const std::string material = equipment->LevelUpMaterial();
    // One lookup covers three cases: no inventory, no material name and a material that is not
    // owned all give null and skip the deduction.
    if (auto owned = inventory && !material.empty() ? inventory->GetInventoryItem(material) : nullptr) {
      owned->quantity -= data["MatRemoveAmount"].AsInt();
      inventory->UpdateItem(owned);
    }
    Replace(equipment);
  }
  ApplyGold(data);
  if (onComplete_) onComplete_(equipment);
}

API_GradeUpCharacter::API_GradeUpCharacter(std::string characterID, int currentGrade, CharacterCallback onComplete)
    : currentGrade_(currentGrade), onComplete_(std::move(onComplete)) {
  AddParam("id", std::move(characterID));
  AddParam("grade", currentGrade);
}

void API_GradeUpCharacter::OnSuccess(const Engine::JSONNode& data) {
  auto character = ReadCharacter(data["character"]);
  if (character) {
    // The returned record leads to the settings, but the step is chosen by the grade given at
    // construction. The record may already carry the new grade, which would select a different
    // step. With a currentGrade_ of 2 the cost is that of gradeUpInfo[2], the third entry.
    if (auto setting = character->GetSettingData())
      if (auto* step = StepAt(setting->gradeUpInfo, currentGrade_, "API_GradeUpCharacter")) Deduct(step->requireItemList);
    Replace(character);
  }
  ApplyGold(data);
  if (onComplete_) onComplete_(character);
}

API_GradeUpEquipment::API_GradeUpEquipment(std::string equipmentID, int currentGrade, EquipmentCallback onComplete)
    : currentGrade_(currentGrade), onComplete_(std::move(onComplete)) {
  AddParam("id", std::move(equipmentID));
  AddParam("grade", currentGrade);
}

void API_GradeUpEquipment::OnSuccess(const Engine::JSONNode& data) {
  auto equipment = ReadEquipment(data["eq"]);
  if (equipment) {
    // Same lookup as for characters; without settings or a matching step nothing is deducted, yet
    // the record is still replaced.
    if (auto setting = equipment->GetSettingData())
      if (auto* step = StepAt(setting->gradeUpInfo, currentGrade_, "API_GradeUpEquipment")) Deduct(step->requireItemList);
    Replace(equipment);
  }
  ApplyGold(data);
  if (onComplete_) onComplete_(equipment);
}

API_LimitBreakCharacter::API_LimitBreakCharacter(std::string characterID, int currentBreakLevel,
                                                 CharacterCallback onComplete)
    : currentBreakLevel_(currentBreakLevel), onComplete_(std::move(onComplete)) {
  AddParam("id", std::move(characterID));
  AddParam("break", currentBreakLevel);
}

void API_LimitBreakCharacter::OnSuccess(const Engine::JSONNode& data) {
  auto character = ReadCharacter(data["character"]);
  if (character) {
    // Break levels have their own step list, breakLevelInfo, indexed from zero by the level that
    // was sent.
    if (auto setting = character->GetSettingData())
      if (auto* step = StepAt(setting->breakLevelInfo, currentBreakLevel_, "API_LimitBreakCharacter"))
        Deduct(step->requireItemList);
    Replace(character);
  }
  ApplyGold(data);
  if (onComplete_) onComplete_(character);
}

API_LimitBreakEquipment::API_LimitBreakEquipment(std::string equipmentID, std::string consumeEquipmentID,
                                                 EquipmentCallback onComplete)
    : consumeEquipmentID_(consumeEquipmentID), onComplete_(std::move(onComplete)) {
  AddParam("id", std::move(equipmentID));
  AddParam("consumeID", std::move(consumeEquipmentID));
}

void API_LimitBreakEquipment::OnSuccess(const Engine::JSONNode& data) {
  auto equipment = ReadEquipment(data["eq"]);
  Replace(equipment);
  // Does not depend on the returned record: the consumed equipment leaves the inventory on success
  // even when "eq" reads as none.
  if (auto* inventory = Inventory()) inventory->RemoveItem(consumeEquipmentID_);
  ApplyGold(data);
  if (onComplete_) onComplete_(equipment);
}

API_AwakeEquipment::API_AwakeEquipment(std::string equipmentID,
                                       std::optional<std::vector<std::string>> consumeEquipmentIDList,
                                       EquipmentCallback onComplete)
    : onComplete_(std::move(onComplete)) {
  AddParam("id", std::move(equipmentID));
  // No list and an empty list differ: without one the parameter is left out of the request, while
  // an empty one is sent as an empty array. In both cases consumed_ stays empty.
  if (consumeEquipmentIDList) {
    consumed_ = *consumeEquipmentIDList;
    AddParam("consumeEquipmentIDList", StringList(consumed_));
  }
}

void API_AwakeEquipment::OnSuccess(const Engine::JSONNode& data) {
  auto equipment = ReadEquipment(data["eq"]);
  if (equipment) {
    // Returned material is credited only together with a readable equipment record and only when
    // the answer holds an object for it.
    if (data["returnMatData"].IsObject()) GameController::AddItem(Data::ItemData::DecodeFromJson(data["returnMatData"]));
    Replace(equipment);
  }
  // As with a limit break, the removal does not wait for a readable record.
  if (auto* inventory = Inventory())
    for (const auto& id : consumed_) inventory->RemoveItem(id);
  ApplyGold(data);
  if (onComplete_) onComplete_(equipment);
}

API_SellEquipment::API_SellEquipment(std::optional<std::vector<std::string>> equipmentIDList,
                                     std::function<void()> onComplete)
    : onComplete_(std::move(onComplete)) {
  if (equipmentIDList) {
    sold_ = *equipmentIDList;
    AddParam("equipmentIDList", StringList(sold_));
  }
}

// Sold pieces leave the inventory first, then the ash and the returned items are credited.
// ShowLastAddedItem comes after the last AddItem, so that all of them have been added by then.
void API_SellEquipment::OnSuccess(const Engine::JSONNode& data) {
  if (auto* inventory = Inventory())
    for (const auto& id : sold_) inventory->RemoveItem(id);
  if (data["ashData"].IsObject()) GameController::AddItem(Data::ItemData::DecodeFromJson(data["ashData"]));
  // The decoded list goes through GroupItemList before the items are credited one by one.
  for (const auto& item : Game::GameCommon::GroupItemList(Data::ItemData::DecodeFromJson_List(data["returnItem"])))
    GameController::AddItem(item);
  GameController::ShowLastAddedItem(true);
  if (onComplete_) onComplete_();
}

API_EquipEquipment_Project::API_EquipEquipment_Project(
    std::optional<std::vector<std::string>> equipmentIDList,
    std::function<void(std::vector<Data::EquipmentServerDataPtr>)> onComplete)
    : onComplete_(std::move(onComplete)) {
  if (equipmentIDList) AddParam("equipmentIDList", StringList(*equipmentIDList));
}

// Rebuilds the user's equipped list from the answer's order, one entry for each element.
void API_EquipEquipment_Project::OnSuccess(const Engine::JSONNode& data) {
  std::vector<std::string> equipped;
  std::vector<Data::EquipmentServerDataPtr> records;
  for (const Engine::JSONNode& element : data["equipmentList"].AsArray().Children()) {
    auto equipment = ReadEquipment(element);
    if (equipment && !equipment->id.empty()) {
      Replace(equipment);
      equipped.push_back(equipment->id);
      records.push_back(equipment);
    } else {
      // An unreadable element still takes a place, so later ids keep their position: a record "a",
      // an empty object and a record "b" give "a", "", "b", while records holds just two entries.
      equipped.emplace_back();
    }
  }
  // Replaces the whole list, so ids equipped before and not in this answer are dropped.
  Game::RuntimeData::UserData()->currEquippings = std::move(equipped);
  if (onComplete_) onComplete_(std::move(records));
}

API_EquipEquipment::API_EquipEquipment(
    std::string characterID, std::optional<std::vector<std::string>> equipmentIDList,
    std::optional<std::vector<int>> emptyTypeList,
    std::function<void(Data::CharacterServerDataPtr, std::vector<Data::EquipmentServerDataPtr>)> onComplete)
    : characterID_(characterID), onComplete_(std::move(onComplete)) {
  AddParam("characterID", std::move(characterID));
  if (equipmentIDList) AddParam("equipmentIDList", StringList(*equipmentIDList));
  // Like the id list, this is left out of the request when the caller passes none.
  if (emptyTypeList) {
    JsonValueList types;
    for (int t : *emptyTypeList) types.emplace_back(t);
    AddParam("emptyTypeList", types);
  }
}

// Unlike the _Project version, unreadable elements are skipped without a placeholder and
// currEquippings is not changed.
void API_EquipEquipment::OnSuccess(const Engine::JSONNode& data) {
  std::vector<Data::EquipmentServerDataPtr> records;
  for (const Engine::JSONNode& element : data["equipmentList"].AsArray().Children())
    if (auto equipment = ReadEquipment(element)) {
      Replace(equipment);
      records.push_back(equipment);
    }
  Data::CharacterServerDataPtr chosen;
  for (const Engine::JSONNode& element : data["characterList"].AsArray().Children())
    if (auto character = ReadCharacter(element)) {
      // Each readable character is replaced, not just the requested one; the id comparison only
      // decides which record the callback gets.
      Replace(character);
      if (character->id == characterID_) chosen = character;
    }
  // chosen is still null when characterID_ did not appear in "characterList".
  if (onComplete_) onComplete_(chosen, std::move(records));
}

}  // namespace API
