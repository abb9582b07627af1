/*
 * Converts forever pass records to and from JSON and finds a pass's daily reward in the game
 * settings.
 */
#include "Programme/Data/ForeverPassRecordData.h"

#include "Programme/Data/AccountSource.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/Data/RecordJson.h"
#include "combat/GamePlay/Data/RecordFields.h"

namespace Data {

using Engine::JSONNode;

std::vector<ItemDataPtr> ForeverPassRecordData::DailyRewardItemList() const {
  auto setting = AccountSource::Get().Setting();
  if (!setting) return {};
  // The id is not among the visited fields, so a decoded record needs SetID before this lookup can
  // find its pass.
  auto found = setting->foreverPassItemDict.find(id_);
  // The caller gets its own list, so adding or removing entries leaves the settings' list
  // unchanged.
  return found == setting->foreverPassItemDict.end() ? std::vector<ItemDataPtr>() : found->second;
}

ForeverPassRecordDataPtr ForeverPassRecordData::DecodeFromJson(const JSONNode& json) {
  auto record = std::make_shared<ForeverPassRecordData>();
  RecordFields::Read(*record, json);
  return record;
}

ForeverPassRecordDataPtr ForeverPassRecordData::DecodeFromJson(std::string_view jsonStr) {
  // Empty text gives null here without reaching the parser.
  if (jsonStr.empty()) return nullptr;
  JSONNode json;
  if (!RecordJson::ParseText(jsonStr, "ForeverPassRecordData", json)) return nullptr;
  return DecodeFromJson(json);
}

JSONNode ForeverPassRecordData::EncodeToJson(const ForeverPassRecordData* targetData) {
  return targetData ? RecordFields::Write(*targetData) : JSONNode::Object();
}

}  // namespace Data
