/*
 * Converts gacha pool entries to and from JSON; both directions go through the header's
 * VisitFields, so a field listed there is read and written under the same key.
 */
#include "Programme/Data/GachaPoolEntryData.h"
#include "combat/GamePlay/Data/RecordFields.h"

namespace Data {

GachaPoolEntryDataPtr GachaPoolEntryData::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<GachaPoolEntryData>();
  RecordFields::Read(*data, json);
  return data;
}

GachaPoolEntryDataPtr GachaPoolEntryData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "GachaPoolEntryData"));
}

Engine::JSONNode GachaPoolEntryData::EncodeToJson(const GachaPoolEntryData& targetData) { return RecordFields::Write(targetData); }

}  // namespace Data
