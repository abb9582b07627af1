/*
 * Converts bundle rows from and to JSON through the class's field list, and uses the row's id to
 * look up the translated name and the number of purchases.
 */
#include "Programme/Data/BundleData.h"

#include "Programme/Core/Scripts/Translate.h"
#include "combat/GamePlay/Data/RecordFields.h"

namespace Data {

std::string BundleData::GetBundleName() const { return Game::Translate::T("BundleName/" + id); }

// The count is asked from the purchase records on each call and is not kept in the row.
int BundleData::PurchaseCount() const { return PurchaseRecordSource::Get().BundlePurchaseCount(id); }

BundleDataPtr BundleData::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<BundleData>();
  RecordFields::Read(*data, json);
  return data;
}

BundleDataPtr BundleData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "BundleData"));
}

Engine::JSONNode BundleData::EncodeToJson(const BundleData& targetData) { return RecordFields::Write(targetData); }

}  // namespace Data
