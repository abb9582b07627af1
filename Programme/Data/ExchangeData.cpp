/*
 * Converts exchange records to and from JSON, and looks up their display name and purchase count
 * outside the record.
 */
#include "Programme/Data/ExchangeData.h"

#include "Programme/Core/Scripts/GameCommon.h"
#include "combat/GamePlay/Data/RecordFields.h"

namespace Data {

std::string ExchangeData::GetExchangeName() const {
  const ItemDataPtr item = GetItem();
  // The name is looked up by the item's type and sub id together.
  return item ? Game::GameCommon::GetItemText(item->ItemType(), item->subID) : std::string();
}

// The count is asked for by exchange id on each call and is not stored here.
int ExchangeData::PurchaseCount() const { return PurchaseRecordSource::Get().ExchangePurchaseCount(id); }

ExchangeDataPtr ExchangeData::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<ExchangeData>();
  RecordFields::Read(*data, json);
  return data;
}

ExchangeDataPtr ExchangeData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "ExchangeData"));
}

Engine::JSONNode ExchangeData::EncodeToJson(const ExchangeData& targetData) { return RecordFields::Write(targetData); }

}  // namespace Data
