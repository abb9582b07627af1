/*
 * Decodes store products, resolves their passes to item lists and totals their gems. While a
 * record is read, the extraInfo text is kept and also parsed for the pass and stage ids. A pass id
 * later selects a list in the signed-in settings, and a copy of it becomes itemList. TotalGem sums
 * whatever itemList holds at that moment, so for a pass the answer can change once a lookup has
 * run.
 */
#include "Programme/Data/IAPProductData.h"

#include <map>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "Programme/Core/Scripts/GameEnum.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/AccountSource.h"
#include "Programme/Data/GameSettingData.h"
#include "combat/GamePlay/Data/RecordFields.h"

namespace Data {

namespace {

using PassItemDict = std::map<std::string, std::vector<ItemDataPtr>>;

// `dict` picks the month or the forever table. An entry with an empty list still returns a vector,
// which the callers treat as found.
std::optional<std::vector<ItemDataPtr>> PassItems(const std::string& passID, PassItemDict GameSettingData::*dict) {
  if (passID.empty()) return std::nullopt;
  const auto setting = AccountSource::Get().Setting();
  if (!setting) return std::nullopt;
  const PassItemDict& items = (*setting).*dict;
  auto it = items.find(passID);
  if (it == items.end()) return std::nullopt;
  std::vector<ItemDataPtr> copy;
  copy.reserve(it->second.size());
  // The items themselves are cloned, not just their pointers, so changing a returned quantity
  // cannot alter the shared settings.
  for (const auto& item : it->second)
    if (item) copy.push_back(ItemData::Clone(item));
  return copy;
}

}  // namespace

std::string IAPProductData::GetProductName() const { return Game::Translate::T("IAPProductName/" + id); }

std::optional<std::vector<ItemDataPtr>> IAPProductData::MonthPassItemList() {
  auto items = PassItems(monthPassID, &GameSettingData::monthPassItemDict);
  // This copies pointers: itemList and the returned list share the same cloned items.
  if (items) itemList = *items;
  return items;
}

std::optional<std::vector<ItemDataPtr>> IAPProductData::ForeverPassItemList() {
  auto items = PassItems(foreverPassID, &GameSettingData::foreverPassItemDict);
  if (items) itemList = *items;
  return items;
}

int IAPProductData::PurchaseCount() const { return PurchaseRecordSource::Get().IAPPurchaseCount(id); }

int IAPProductData::TotalGem() const {
  int total = 0;
  // Gem items of 60 and 300 give 360.
  for (const auto& item : itemList)
    if (item && item->ItemType() == Game::GameEnum::ItemType::Gem) total += item->quantity;
  return total;
}

void IAPProductData::ExtraInfo::Read(const Engine::JSONNode& value, std::string& field) const {
  // Stored before parsing, so a text that fails to parse is still written back as it came. The
  // warning names record->id, which is why VisitFields lists "id" before "extraInfo".
  field = value.Value();
  Engine::JSONNode extra;
  if (!Engine::JSONNode::TryParse(field, extra) || !extra.IsObject()) {
    RavikCommon::EditorDebug::LogWarning("IAPProductData " + record->id + ": extraInfo is not a JSON object");
    return;
  }
  // An absent key leaves its id untouched, which on a new record means empty.
  if (extra.HasKey("monthPass")) record->monthPassID = extra["monthPass"].Value();
  if (extra.HasKey("foreverPass")) record->foreverPassID = extra["foreverPass"].Value();
  if (extra.HasKey("clearStage")) record->clearStageID = extra["clearStage"].Value();
}

// Only the text is written; a change to monthPassID alone does not reach the JSON.
Engine::JSONNode IAPProductData::ExtraInfo::Write(const std::string& field) const {
  return Engine::JSONNode(field.empty() ? std::string("{}") : field);
}

IAPProductDataPtr IAPProductData::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<IAPProductData>();
  RecordFields::Read(*data, json);
  return data;
}

IAPProductDataPtr IAPProductData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "IAPProductData"));
}

Engine::JSONNode IAPProductData::EncodeToJson(const IAPProductData& targetData) { return RecordFields::Write(targetData); }

}  // namespace Data
