#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Programme/Core/Scripts/ItemData.h"
#include "engine/json/JSONNode.h"

namespace Data {

class MonthPassRecordData;
using MonthPassRecordDataPtr = std::shared_ptr<MonthPassRecordData>;

// An owned month pass: a daily reward for a limited time. The server counts the paid days.
class MonthPassRecordData {
 public:
  static constexpr int kMaxClaimDays = 30;

  int claimedDay = 0;  // days already paid out
  int startTime = 0;
  std::string startDate;
  int endTime = 0;
  std::string endDate;

  template <class V>
  void VisitFields(V& v) {
    v("claimedDay", claimedDay);
    v("startTime", startTime);
    v("startDate", startDate);
    v("endTime", endTime);
    v("endDate", endDate);
  }

  // The pass id, from the key it is filed under.
  const std::string& ID() const { return id_; }
  void SetID(std::string value) { id_ = std::move(value); }

  // Not past its paid days and not yet at its end time.
  bool IsMonthPassAvailable() const;
  bool IsExpired() const;
  // The settings' daily reward of this pass; empty when there is none.
  std::vector<ItemDataPtr> DailyRewardItemList() const;

  static MonthPassRecordDataPtr DecodeFromJson(const Engine::JSONNode& json);
  // Null for an empty or malformed text.
  static MonthPassRecordDataPtr DecodeFromJson(std::string_view jsonStr);
  static MonthPassRecordDataPtr DecodeFromJson(const std::string& jsonStr) { return DecodeFromJson(std::string_view(jsonStr)); }
  static MonthPassRecordDataPtr DecodeFromJson(const char* jsonStr) {
    return DecodeFromJson(std::string_view(jsonStr ? jsonStr : ""));
  }
  // {"claimedDay", "startTime", "startDate", "endTime", "endDate"}.
  static Engine::JSONNode EncodeToJson(const MonthPassRecordData* targetData);
  static Engine::JSONNode EncodeToJson(const MonthPassRecordDataPtr& targetData) { return EncodeToJson(targetData.get()); }

 private:
  std::string id_;
};

}  // namespace Data
