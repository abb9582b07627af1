/*
 * Converts gift-box entries to and from JSON through VisitFields, where the item list follows the
 * inventory's OwnedItems rule.
 */
#include "Programme/Data/GiftData.h"

#include "Programme/Data/InventoryData.h"
#include "Programme/Data/RecordJson.h"
#include "combat/GamePlay/Data/RecordFields.h"

namespace Data {

using Engine::JSONNode;

GiftDataPtr GiftData::DecodeFromJson(const JSONNode& json) {
  auto gift = std::make_shared<GiftData>();
  RecordFields::Read(*gift, json);
  return gift;
}

GiftDataPtr GiftData::DecodeFromJson(std::string_view jsonStr) {
  JSONNode json;
  if (!RecordJson::ParseText(jsonStr, "GiftData", json)) return nullptr;
  return DecodeFromJson(json);
}

// A null gift is written as an empty object, so callers need no check of their own.
JSONNode GiftData::EncodeToJson(const GiftData* targetData) {
  return targetData ? RecordFields::Write(*targetData) : JSONNode::Object();
}

}  // namespace Data
