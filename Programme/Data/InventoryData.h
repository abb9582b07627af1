#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Programme/Core/Scripts/GameEnum.h"
#include "Programme/Core/Scripts/ItemData.h"
#include "engine/core/Routine.h"
#include "engine/json/JSONNode.h"

namespace Data {

class CharacterServerData;
class EquipmentServerData;
using CharacterServerDataPtr = std::shared_ptr<CharacterServerData>;
using EquipmentServerDataPtr = std::shared_ptr<EquipmentServerData>;

class InventoryData;
using InventoryDataPtr = std::shared_ptr<InventoryData>;

// Everything the player owns, filed by item type and then by item id, with the items gained
// since the last pop-up of obtained items and the index of owned equipment by rarity, type
// and sub id with the pieces that can be awakened now.
class InventoryData {
 public:
  using ItemType = Game::GameEnum::ItemType;
  using EquipmentType = Game::GameEnum::EquipmentType;

  // The field rule of an item list read with the owned kinds as their record classes
  // (DecodeItemList); written as plain items.
  struct OwnedItems {
    void Read(const Engine::JSONNode& value, std::vector<ItemDataPtr>& field) const { field = DecodeItemList(value); }
  };
  using EquipmentIndex =
      std::map<int, std::map<EquipmentType, std::map<int, std::map<std::string, EquipmentServerDataPtr>>>>;

  // The pop-up of obtained items.
  static constexpr int kGetItemResultViewId = 40;

  std::map<ItemType, std::map<std::string, ItemDataPtr>> inventoryDict;
  std::vector<ItemDataPtr> addedItemInFrame;
  bool cleanupAddedItemInFrameFlag = false;
  // Rarity -> equipment type -> sub id -> id. Inner levels stay once made.
  EquipmentIndex equipmentDictOnRarityTypesSubId;
  std::vector<std::string> AwakableEquipIDList;

  InventoryData();
  ~InventoryData();
  InventoryData(const InventoryData&) = delete;
  InventoryData& operator=(const InventoryData&) = delete;

  // The login payload's "inventory" object: item type -> item id -> item. Null (with a
  // warning) for malformed text.
  static InventoryDataPtr DecodeFromJson(std::string_view jsonStr);
  static InventoryDataPtr DecodeFromJson(const std::string& jsonStr) {
    return DecodeFromJson(std::string_view(jsonStr));
  }
  static InventoryDataPtr DecodeFromJson(const char* jsonStr) {
    return DecodeFromJson(std::string_view(jsonStr ? jsonStr : ""));
  }
  static InventoryDataPtr DecodeFromJson(const Engine::JSONNode& json);
  // The object the reader reads back.
  static Engine::JSONNode EncodeToJson(const InventoryData& targetData);

  // An array of items; equipment and characters become their record classes.
  static std::vector<ItemDataPtr> DecodeItemList(const Engine::JSONNode& json);
  // The item as the record class of its type (a fresh object in every case).
  static ItemDataPtr ToRecordClass(const ItemData& itemData);
  // The item's JSON by its record class.
  static Engine::JSONNode EncodeRecord(const ItemData* itemData);

  // New dictionaries of the records held (shared with the inventory).
  std::map<std::string, CharacterServerDataPtr> CharacterDict() const;
  std::map<std::string, EquipmentServerDataPtr> EquipmentDict() const;

  ItemDataPtr GetInventoryItem(std::string_view id) const;
  // An event item never owned reads as a new item of quantity 0 that is not held.
  ItemDataPtr GetInventoryItem(ItemType itemType, int subID) const;
  ItemDataPtr GetStaminaRecoverItem() const { return GetInventoryItem(ItemType::StaminaRecover, 0); }
  // Replaces the held entry of the item's type and id; false when there is none.
  bool UpdateItem(const ItemDataPtr& itemData);
  // Credits a gain and returns the record now held for it (the limit-break entry for a
  // duplicate character); null when refused.
  ItemDataPtr AddItem(const ItemDataPtr& itemData, bool cleanUp = false);
  void RemoveItem(std::string_view id);
  // A unique item is removed; a stack shrinks by the quantity (it may go below 0 and stays).
  void ConsumeItem(const ItemDataPtr& consumeItemData);
  // Queues the pop-up of obtained items (Stone left out) when asked and there are any, then
  // empties the list.
  void ShowLastAddedItem(bool popUp, std::function<void()> onClose = {});
  // Empties the added-items list one frame later.
  Engine::Routine CleanupAddedItem();
  // One line per type ("ItemType: " and its name), one per item (id, ": ", JSON).
  void Print() const;

  // Held limit-break items cover every required item (false when none are held at all).
  bool HoldsLimitBreakItems(const std::vector<ItemDataPtr>& requireItemList) const;

  // ---- Equipment index and awakening candidates

  // Rebuilds index and list from this inventory's equipment.
  void RefreshEquipmentDict();
  void AddEquipmentDict(const EquipmentServerDataPtr& eqData);
  // changeMode 0: removed, 1: updated in place, 2: awakened (Rarity already the new one).
  void ChangeEquipmentDict(const EquipmentServerDataPtr& eqData, int changeMode);
  bool CheckEquipmentAwakable(const EquipmentServerData& eqData);
  // Re-judges every piece whose rule counts the group the piece belongs to.
  void CheckAffectedEquipmentAwakable(const EquipmentServerData& eqData);
  void CheckAffectedEquipmentAwakableAfterAwake(const EquipmentServerData& eqData);
  void SetUpAwakableEquipmentList();

 private:
  struct IndexPlace {
    int rarity = 0;
    EquipmentType type = EquipmentType::UNDEFINED;
    int subID = 0;
  };

  bool IsAwakable(int rarity, EquipmentType type, int subID) const;
  int CountGroup(int rarity, EquipmentType type) const;
  int CountCopies(int rarity, EquipmentType type, int subID) const;
  void Judge(const std::string& id, bool awakable);
  void RejudgeGroup(int rarity, EquipmentType type);
  void RejudgeCopies(int rarity, EquipmentType type, int subID);
  void AffectedAt(int rarity, EquipmentType type, int subID);
  bool RemoveFromIndex(const std::string& id, const IndexPlace& place);

  // Where each indexed id is filed, so that an id is indexed once.
  std::map<std::string, IndexPlace> indexedAt_;
  // Lets a pending clean-up routine see that the inventory is gone.
  std::shared_ptr<char> lifetime_;
};

}  // namespace Data
