/*
 * Builds, parses, copies and serialises item records. Ids of stackable items and currencies are
 * composed from type and sub id, and DecodeItemID takes them apart again. JSON reading and writing
 * go through Data::RecordFields, while rarity is handled separately because it is not one of the
 * visited fields.
 */
#include "Programme/Core/Scripts/ItemData.h"

#include <charconv>

#include "Programme/Core/Scripts/GameCommon.h"
#include "Programme/Core/Scripts/GameEnumExtension.h"
#include "combat/GamePlay/Data/RecordFields.h"

namespace Data {

namespace {

// A decimal int; 0 for anything else.
int ParseInt(std::string_view s) {
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be consumed: "12a" stops at the letter and gives 0, as do an empty text
  // and a number too large for int.
  if (ec != std::errc() || p != s.data() + s.size()) return 0;
  return v;
}

}  // namespace

// For a type that is neither stackable nor a currency the id stays empty, and info is empty for
// all types.
ItemData::ItemData(ItemTypeEnum type, int sub, int qty, int rar)
    : id(GetStackableItemID(type, sub)), itemType(static_cast<int>(type)), subID(sub), quantity(qty), rarity(rar) {}

std::string ItemData::GetTranslatedTextWithAmount() const {
  return Game::GameCommon::GetItemIconText(ItemType(), subID) + Game::GameCommon::GetItemText(ItemType(), subID) +
         " x" + std::to_string(quantity);
}

std::string ItemData::GetStackableItemID(ItemTypeEnum type, int sub) {
  if (!Game::GameEnumExtension::IsStackableItem(type) && !Game::GameEnumExtension::IsCurrency(type)) return {};
  return std::to_string(static_cast<int>(type)) + "_" + std::to_string(sub);
}

void ItemData::DecodeItemID(std::string_view itemID, ItemTypeEnum& type, int& sub) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t sep = itemID.find('_', start);
    std::string_view piece = itemID.substr(start, sep == std::string_view::npos ? std::string_view::npos : sep - start);
    // Dropping empty pieces means "_5__2" still decodes as type 5, sub id 2.
    if (!piece.empty()) parts.push_back(piece);
    if (sep == std::string_view::npos) break;
    start = sep + 1;
  }
  if (parts.size() != 2) {
    type = ItemTypeEnum::NONE;
    sub = -1;
    return;
  }
  type = static_cast<ItemTypeEnum>(ParseInt(parts[0]));
  // The type is kept even when the sub id is not: "10_77" gives Equipment and -1.
  sub = Game::GameEnumExtension::IsStackableItem(type) || Game::GameEnumExtension::IsCurrency(type)
            ? ParseInt(parts[1])
            : -1;
}

void ItemData::ReadItemKeys(ItemData& item, const Engine::JSONNode& json) { Data::RecordFields::Read(item, json); }

// Rarity is not copied here; Clone sets it itself.
void ItemData::CopyItemKeys(const ItemData& from, ItemData& to) {
  to.id = from.id;
  to.itemType = from.itemType;
  to.subID = from.subID;
  to.quantity = from.quantity;
  to.info = from.info;
}

ItemDataPtr ItemData::DecodeFromJson(const Engine::JSONNode& json) {
  auto item = std::make_shared<ItemData>();
  ReadItemKeys(*item, json);
  const Engine::JSONNode info = json["info"];
  // Without an info object holding the key, rarity falls back to 1.
  item->rarity = info.IsObject() && info.HasKey("rarity") ? info["rarity"].AsInt() : 1;
  return item;
}

ItemDataPtr ItemData::DecodeFromJson(std::string_view jsonStr) {
  // Even "{}" is too short and gives null, so callers must check the result.
  if (jsonStr.size() < 3) return nullptr;
  return DecodeFromJson(Engine::JSONNode::Parse(jsonStr));
}

Engine::JSONNode ItemData::EncodeToJson(const ItemData* targetData) {
  return targetData ? Data::RecordFields::Write(*targetData) : Engine::JSONNode::Object();
}

std::vector<ItemDataPtr> ItemData::DecodeFromJson_List(const Engine::JSONNode& json) {
  std::vector<ItemDataPtr> list;
  list.reserve(static_cast<size_t>(json.Count()));
  for (const Engine::JSONNode element : json.Children()) list.push_back(DecodeFromJson(element));
  return list;
}

Engine::JSONNode ItemData::EncodeToJson_List(const std::vector<ItemDataPtr>& itemList) {
  Engine::JSONNode array = Engine::JSONNode::Array();
  // A null entry becomes an empty object, so the array keeps the list's length and positions.
  for (const auto& item : itemList) array.Add(EncodeToJson(item));
  return array;
}

ItemDataPtr ItemData::Clone(const ItemData* origin) {
  if (!origin) return nullptr;
  // The copy is a plain ItemData even when origin is of a derived class, whose extra fields are
  // left behind.
  auto copy = std::make_shared<ItemData>();
  CopyItemKeys(*origin, *copy);
  copy->rarity = origin->rarity;
  return copy;
}

}  // namespace Data
