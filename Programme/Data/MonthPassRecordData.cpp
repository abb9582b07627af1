#include "Programme/Data/MonthPassRecordData.h"

#include "Programme/Core/Scripts/Common_Project.h"
#include "Programme/Data/AccountSource.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/Data/RecordJson.h"

namespace Data {

using Engine::JSONNode;

bool MonthPassRecordData::IsMonthPassAvailable() const {
  if (claimedDay > kMaxClaimDays) return false;
  return Game::Common::timestamp() < endTime;
}

bool MonthPassRecordData::IsExpired() const { return Game::Common::timestamp() >= endTime; }

std::vector<ItemDataPtr> MonthPassRecordData::DailyRewardItemList() const {
  auto setting = AccountSource::Get().Setting();
  if (!setting) return {};
  auto found = setting->monthPassItemDict.find(id_);
  return found == setting->monthPassItemDict.end() ? std::vector<ItemDataPtr>() : found->second;
}

MonthPassRecordDataPtr MonthPassRecordData::DecodeFromJson(const JSONNode& json) {
  auto record = std::make_shared<MonthPassRecordData>();
  record->claimedDay = json["claimedDay"].AsInt();
  record->startTime = json["startTime"].AsInt();
  record->startDate = json["startDate"].Value();
  record->endTime = json["endTime"].AsInt();
  record->endDate = json["endDate"].Value();
  return record;
}

MonthPassRecordDataPtr MonthPassRecordData::DecodeFromJson(std::string_view jsonStr) {
  if (jsonStr.empty()) return nullptr;
  JSONNode json;
  if (!RecordJson::ParseText(jsonStr, "MonthPassRecordData", json)) return nullptr;
  return DecodeFromJson(json);
}

JSONNode MonthPassRecordData::EncodeToJson(const MonthPassRecordData* targetData) {
  JSONNode json = JSONNode::Object();
  if (!targetData) return json;
  json["claimedDay"] = targetData->claimedDay;
  json["startTime"] = targetData->startTime;
  json["startDate"] = targetData->startDate;
  json["endTime"] = targetData->endTime;
  json["endDate"] = targetData->endDate;
  return json;
}

}  // namespace Data
