#include "Programme/Data/ForeverPassRecordData.h"

#include "Programme/Data/AccountSource.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/Data/RecordJson.h"

namespace Data {

using Engine::JSONNode;

std::vector<ItemDataPtr> ForeverPassRecordData::DailyRewardItemList() const {
  auto setting = AccountSource::Get().Setting();
  if (!setting) return {};
  auto found = setting->foreverPassItemDict.find(id_);
  return found == setting->foreverPassItemDict.end() ? std::vector<ItemDataPtr>() : found->second;
}

ForeverPassRecordDataPtr ForeverPassRecordData::DecodeFromJson(const JSONNode& json) {
  auto record = std::make_shared<ForeverPassRecordData>();
  record->claimedDay = json["claimedDay"].AsInt();
  record->startTime = json["startTime"].AsInt();
  record->startDate = json["startDate"].Value();
  return record;
}

ForeverPassRecordDataPtr ForeverPassRecordData::DecodeFromJson(std::string_view jsonStr) {
  if (jsonStr.empty()) return nullptr;
  JSONNode json;
  if (!RecordJson::ParseText(jsonStr, "ForeverPassRecordData", json)) return nullptr;
  return DecodeFromJson(json);
}

JSONNode ForeverPassRecordData::EncodeToJson(const ForeverPassRecordData* targetData) {
  JSONNode json = JSONNode::Object();
  if (!targetData) return json;
  json["claimedDay"] = targetData->claimedDay;
  json["startTime"] = targetData->startTime;
  json["startDate"] = targetData->startDate;
  return json;
}

}  // namespace Data
