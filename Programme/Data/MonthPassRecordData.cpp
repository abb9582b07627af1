/*
 * Decides whether a month pass still runs, looks up its daily reward in the account's settings and
 * converts the record to and from JSON.
 */
#include "Programme/Data/MonthPassRecordData.h"

#include "Programme/Core/Scripts/Common_Project.h"
#include "Programme/Data/AccountSource.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/Data/RecordJson.h"
#include "combat/GamePlay/Data/RecordFields.h"

namespace Data {

using Engine::JSONNode;

bool MonthPassRecordData::IsMonthPassAvailable() const {
  if (claimedDay > kMaxClaimDays) return false;
  return Game::Common::timestamp() < endTime;
}

// The end time itself already counts as expired, matching the strict comparison in
// IsMonthPassAvailable. Claimed days are ignored here, so a pass can be unavailable without being
// expired.
bool MonthPassRecordData::IsExpired() const { return Game::Common::timestamp() >= endTime; }

std::vector<ItemDataPtr> MonthPassRecordData::DailyRewardItemList() const {
  auto setting = AccountSource::Get().Setting();
  if (!setting) return {};
  // The lookup needs the id from SetID, since decoding does not fill it. The caller gets its own
  // list, but the items in it are shared with the settings.
  auto found = setting->monthPassItemDict.find(id_);
  return found == setting->monthPassItemDict.end() ? std::vector<ItemDataPtr>() : found->second;
}

MonthPassRecordDataPtr MonthPassRecordData::DecodeFromJson(const JSONNode& json) {
  auto record = std::make_shared<MonthPassRecordData>();
  RecordFields::Read(*record, json);
  return record;
}

MonthPassRecordDataPtr MonthPassRecordData::DecodeFromJson(std::string_view jsonStr) {
  if (jsonStr.empty()) return nullptr;
  JSONNode json;
  if (!RecordJson::ParseText(jsonStr, "MonthPassRecordData", json)) return nullptr;
  return DecodeFromJson(json);
}

JSONNode MonthPassRecordData::EncodeToJson(const MonthPassRecordData* targetData) {
  return targetData ? RecordFields::Write(*targetData) : JSONNode::Object();
}

}  // namespace Data
