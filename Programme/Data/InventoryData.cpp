/*
 * Keeps the player's items in a map by type and then by item id, and converts them between JSON,
 * plain items and the record classes. Lookups hand out the stored pointers, so callers share the
 * entries with the inventory. AddItem also lists each gain in addedItemInFrame, which
 * ShowLastAddedItem can show as a pop-up and then clears. A routine started by AddItem empties
 * that list on the next frame, so a pop-up has to be requested before it runs.
 */
#include "Programme/Data/InventoryData.h"

#include <algorithm>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "Programme/Core/Scripts/GameEnumExtension.h"
#include "Programme/Core/Scripts/IntRange.h"
#include "Programme/Data/AccountSource.h"
#include "Programme/Data/CharacterServerData.h"
#include "Programme/Data/EquipmentServerData.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/Data/ItemData_Container.h"
#include "Programme/Data/RecordJson.h"
#include "engine/core/EnumNames.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/json/NumberText.h"

namespace Data {

using Engine::JSONNode;
using Game::GameEnumExtension;
using RavikCommon::EditorDebug;

// The char carries no data; CleanupAddedItem holds a weak pointer to it to tell whether this
// inventory still exists.
InventoryData::InventoryData() : lifetime_(std::make_shared<char>()) {}
InventoryData::~InventoryData() = default;

// CharacterDict and EquipmentDict find entries by dynamic cast, so an item of those types stored
// as a plain ItemData would be missing from them.
ItemDataPtr InventoryData::ToRecordClass(const ItemData& itemData) {
  switch (itemData.ItemType()) {
    case ItemType::Equipment: return EquipmentServerData::CastFromItemData(&itemData);
    case ItemType::Character: return CharacterServerData::CastFromItemData(&itemData);
    case ItemType::ItemContainer_Unique: return ItemData_Container::CastFromItemData(&itemData);
    default: return ItemData::Clone(&itemData);
  }
}

// Goes by the object's actual class, not its item type. A null pointer fails both casts and
// reaches the plain encoder.
JSONNode InventoryData::EncodeRecord(const ItemData* itemData) {
  if (auto* equipment = dynamic_cast<const EquipmentServerData*>(itemData)) {
    return EquipmentServerData::EncodeToJson(equipment);
  }
  if (auto* character = dynamic_cast<const CharacterServerData*>(itemData)) {
    return CharacterServerData::EncodeToJson(character);
  }
  return ItemData::EncodeToJson(itemData);
}

std::vector<ItemDataPtr> InventoryData::DecodeItemList(const JSONNode& json) {
  std::vector<ItemDataPtr> list = ItemData::DecodeFromJson_List(json);
  // Items are replaced through the reference, so the list keeps its order and length, null entries
  // included.
  for (ItemDataPtr& item : list) {
    if (!item) continue;
    if (item->ItemType() == ItemType::Equipment) {
      item = EquipmentServerData::CastFromItemData(item);
    } else if (item->ItemType() == ItemType::Character) {
      item = CharacterServerData::CastFromItemData(item);
    }
  }
  return list;
}

InventoryDataPtr InventoryData::DecodeFromJson(std::string_view jsonStr) {
  JSONNode json;
  if (!RecordJson::ParseText(jsonStr, "InventoryData", json)) return nullptr;
  return DecodeFromJson(json);
}

InventoryDataPtr InventoryData::DecodeFromJson(const JSONNode& json) {
  auto inventory = std::make_shared<InventoryData>();
  // A missing inventory gives an empty one silently, and a value of another kind gives an empty
  // one with a warning. Neither gives null, unlike malformed text.
  if (!json.IsObject()) {
    if (json.Exists()) EditorDebug::LogWarning("InventoryData: the inventory is not an object: " + json.ToString());
    return inventory;
  }
  for (const auto& [typeKey, entries] : json) {
    int typeNumber = 0;
    // The outer keys are enum numbers as text, as EncodeToJson writes them. A key that is no
    // number loses only its own group.
    if (!Engine::ParseInt32(typeKey, typeNumber)) {
      EditorDebug::LogWarning("InventoryData: skipped the entries of item type \"" + typeKey + "\"");
      continue;
    }
    const auto type = static_cast<ItemType>(typeNumber);
    // This creates the map of the type even when none of its entries is kept.
    auto& dict = inventory->inventoryDict[type];
    for (const auto& [itemID, entry] : entries) {
      const bool ownedRecord = type == ItemType::Equipment || type == ItemType::Character;
      // A blank entry has no children and prints in under three characters, as {} does with two.
      // It is skipped so that it does not become an owned piece without data.
      if (ownedRecord && entry.Count() == 0 && entry.ToString().size() < 3) {
        EditorDebug::LogWarning("InventoryData: skipped the empty entry " + itemID);
        continue;
      }
      ItemDataPtr record;
      if (type == ItemType::Equipment) {
        record = EquipmentServerData::DecodeFromJson(entry);
      } else if (type == ItemType::Character) {
        record = CharacterServerData::DecodeFromJson(entry);
      } else {
        record = ItemData::DecodeFromJson(entry);
      }
      if (record) dict[itemID] = record;
    }
  }
  return inventory;
}

JSONNode InventoryData::EncodeToJson(const InventoryData& targetData) {
  JSONNode json = JSONNode::Object();
  for (const auto& [type, dict] : targetData.inventoryDict) {
    JSONNode entries = JSONNode::Object();
    for (const auto& [itemID, item] : dict) entries[itemID] = EncodeRecord(item.get());
    // Attached only once filled, so the result does not depend on whether the assignment copies or
    // shares the node.
    json[std::to_string(static_cast<int>(type))] = entries;
  }
  return json;
}

// Builds a new map on each call. Its pointers are the stored ones, so changing a character reaches
// the inventory, while adding or erasing keys in the result does not.
std::map<std::string, CharacterServerDataPtr> InventoryData::CharacterDict() const {
  std::map<std::string, CharacterServerDataPtr> dict;
  auto type = inventoryDict.find(ItemType::Character);
  if (type == inventoryDict.end()) return dict;
  for (const auto& [itemID, item] : type->second) {
    if (auto character = std::dynamic_pointer_cast<CharacterServerData>(item)) dict[itemID] = character;
  }
  return dict;
}

std::map<std::string, EquipmentServerDataPtr> InventoryData::EquipmentDict() const {
  std::map<std::string, EquipmentServerDataPtr> dict;
  auto type = inventoryDict.find(ItemType::Equipment);
  if (type == inventoryDict.end()) return dict;
  for (const auto& [itemID, item] : type->second) {
    // An entry that is not of the record class is left out rather than returned as null.
    if (auto equipment = std::dynamic_pointer_cast<EquipmentServerData>(item)) dict[itemID] = equipment;
  }
  return dict;
}

ItemDataPtr InventoryData::GetInventoryItem(std::string_view id) const {
  ItemType type = ItemType::NONE;
  int subID = -1;
  ItemData::DecodeItemID(id, type, subID);
  if (auto dict = inventoryDict.find(type); dict != inventoryDict.end()) {
    if (auto entry = dict->second.find(std::string(id)); entry != dict->second.end()) return entry->second;
  }
  // With no entry under the id as given, the id built from its type and sub id is tried, which can
  // also yield the event-item placeholder.
  return GetInventoryItem(type, subID);
}

ItemDataPtr InventoryData::GetInventoryItem(ItemType itemType, int subID) const {
  const std::string id = ItemData::GetStackableItemID(itemType, subID);
  if (auto dict = inventoryDict.find(itemType); dict != inventoryDict.end()) {
    if (auto entry = dict->second.find(id); entry != dict->second.end()) return entry->second;
  }
  // An event item that is not held comes back with quantity 0. This object is not stored, so
  // changing it leaves the inventory as it was.
  if (itemType == ItemType::EventItem) return std::make_shared<ItemData>(itemType, subID, 0, 1);
  return nullptr;
}

// Replaces an entry that is already held and never adds one; false means nothing changed.
bool InventoryData::UpdateItem(const ItemDataPtr& itemData) {
  if (!itemData) return false;
  auto dict = inventoryDict.find(itemData->ItemType());
  if (dict == inventoryDict.end()) return false;
  auto entry = dict->second.find(itemData->id);
  if (entry == dict->second.end()) return false;
  // A plain item of a type with a record class is converted, so the entry keeps its class.
  const ItemType type = itemData->ItemType();
  const bool hasRecordClass =
      type == ItemType::Equipment || type == ItemType::Character || type == ItemType::ItemContainer_Unique;
  const bool isRecord = dynamic_cast<const EquipmentServerData*>(itemData.get()) ||
                        dynamic_cast<const CharacterServerData*>(itemData.get()) ||
                        dynamic_cast<const ItemData_Container*>(itemData.get());
  // Without a conversion the caller's own object is stored, so its later changes show in the
  // inventory. AddItem stores a copy instead.
  entry->second = hasRecordClass && !isRecord ? ToRecordClass(*itemData) : itemData;
  return true;
}

// Returns the entry as now held, not the gain. With 10 of a stack held, adding 5 returns the item
// at 15, while addedItemInFrame gets a separate one of 5.
ItemDataPtr InventoryData::AddItem(const ItemDataPtr& itemData, bool cleanUp) {
  if (!itemData) {
    EditorDebug::LogWarning("InventoryData.AddItem: no item");
    return nullptr;
  }
  const ItemType type = itemData->ItemType();
  std::string id = itemData->id;
  if (id.empty()) {
    // A stackable item's id follows from its type and sub id. Other items need their own id to be
    // told apart, so without one they are refused.
    if (!GameEnumExtension::IsStackableItem(type)) {
      Engine::Log::Warning("Invalid UnStackableItem is adding to Inventory!: " +
                           ItemData::EncodeToJson(itemData).ToString());
      return nullptr;
    }
    id = ItemData::GetStackableItemID(type, itemData->subID);
  }
  auto& dict = inventoryDict[type];
  auto held = dict.find(id);
  // For these types an item whose id is already held replaces the entry instead of adding to its
  // quantity.
  const bool unique = type == ItemType::Equipment || type == ItemType::ItemContainer_Unique;
  ItemDataPtr stored;
  ItemDataPtr reported;
  if (held != dict.end() && type == ItemType::Character) {
    // A character already owned comes as limit-break items instead.
    auto setting = AccountSource::Get().Setting();
    // The amount is the settings' rate, not the quantity given: at a rate of 20, an owned
    // character becomes 20 items of the same sub id. Without settings it is 0.
    auto limitBreak = std::make_shared<ItemData>(ItemType::CharacterLimitBreak, itemData->subID,
                                                 setting ? setting->characterLimitBreakItemConvertRate : 0, 1);
    // The second call cannot come back here, since its type is no longer Character. It does the
    // listing, and requests the cleanup whatever `cleanUp` the caller passed.
    return AddItem(limitBreak, true);
  }
  if (held == dict.end() || unique) {
    // Stored as an object of its own, never the caller's.
    ItemData copy = *itemData;
    // Set before the conversion, so the stored record and its map key agree even when the item
    // came without an id.
    copy.id = id;
    stored = ToRecordClass(copy);
    dict[id] = stored;
    // A stack's entry grows with later gains; the list keeps the amount of this one.
    const bool plain = type != ItemType::Character && !unique;
    reported = plain ? ItemData::Clone(stored) : stored;
  } else {
    // Changed in place, so pointers handed out by earlier lookups see the new amount.
    held->second->quantity = Game::IntRange::Add(held->second->quantity, itemData->quantity, "InventoryData.AddItem " + id);
    stored = held->second;
    // Cloned so that setting the resolved id does not touch the caller's item.
    reported = ItemData::Clone(itemData);
    reported->id = id;
  }
  addedItemInFrame.push_back(reported);
  // The flag allows one pending routine at a time: ten gains in a frame start a single cleanup.
  if (cleanUp && !cleanupAddedItemInFrameFlag) {
    if (Engine::World* world = Engine::World::Current()) {
      cleanupAddedItemInFrameFlag = true;
      world->StartRoutine(CleanupAddedItem());
    } else {
      EditorDebug::LogWarning("InventoryData.AddItem: no world to clean the added items up; they stay listed");
    }
  }
  return stored;
}

void InventoryData::RemoveItem(std::string_view id) {
  ItemType type = ItemType::NONE;
  int subID = -1;
  ItemData::DecodeItemID(id, type, subID);
  // Erases by the exact id, without the fallback of GetInventoryItem; an id that is not held
  // changes nothing.
  if (auto dict = inventoryDict.find(type); dict != inventoryDict.end()) dict->second.erase(std::string(id));
}

void InventoryData::ConsumeItem(const ItemDataPtr& consumeItemData) {
  if (!consumeItemData) return;
  ItemDataPtr held = GetInventoryItem(consumeItemData->id);
  if (!held) return;
  // An unstackable item goes as a whole, whatever quantity was asked for. A stack of 10 less 3
  // stays at 7, and its entry remains in the map however low it gets.
  if (!GameEnumExtension::IsStackableItem(held->ItemType())) {
    RemoveItem(consumeItemData->id);
    return;
  }
  held->quantity = Game::IntRange::Subtract(held->quantity, consumeItemData->quantity, "InventoryData.ConsumeItem " + held->id);
  // A held entry was already changed in place above. A placeholder event item is not in the map,
  // so UpdateItem returns false and it is not added.
  UpdateItem(held);
}

void InventoryData::ShowLastAddedItem(bool popUp, std::function<void()> onClose) {
  if (!addedItemInFrame.empty() && popUp) {
    std::vector<ItemDataPtr> items;
    for (const ItemDataPtr& item : addedItemInFrame) {
      if (item && item->ItemType() != ItemType::Stone) items.push_back(item);
    }
    AccountSource::Get().AddStackingPopUp(kGetItemResultViewId, std::move(items), std::move(onClose), true);
  }
  // Runs even when `popUp` is false, so a caller can drop the gains unshown.
  addedItemInFrame.clear();
}

Engine::Routine InventoryData::CleanupAddedItem() {
  // Kept in the coroutine's own frame, so testing it after the wait does not touch an inventory
  // destroyed meanwhile.
  std::weak_ptr<char> alive = lifetime_;
  co_await Engine::NextFrame{};
  if (alive.expired()) co_return;
  // Lets the next AddItem start a routine again; left set, later gains would stay listed.
  cleanupAddedItemInFrameFlag = false;
  addedItemInFrame.clear();
}

void InventoryData::Print() const {
  for (const auto& [type, dict] : inventoryDict) {
    Engine::Log::Info("ItemType: " + GameEnumExtension::NameOf(type));
    // Uses EncodeRecord, so the log shows each item as EncodeToJson would write it.
    for (const auto& [itemID, item] : dict) Engine::Log::Info(itemID + ": " + EncodeRecord(item.get()).ToString());
  }
}

bool InventoryData::HoldsLimitBreakItems(const std::vector<ItemDataPtr>& requireItemList) const {
  auto dict = inventoryDict.find(ItemType::CharacterLimitBreak);
  // Without a limit-break entry the answer is false even for an empty requirement list; with one,
  // an empty list passes.
  if (dict == inventoryDict.end() || dict->second.empty()) return false;
  return std::all_of(requireItemList.begin(), requireItemList.end(), [&](const ItemDataPtr& required) {
    // A null requirement counts as met. Otherwise a need of 20 passes with 20 held and fails with
    // 19.
    if (!required) return true;
    auto held = dict->second.find(required->id);
    return held != dict->second.end() && held->second && held->second->quantity >= required->quantity;
  });
}

}  // namespace Data
