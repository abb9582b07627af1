#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Programme/Core/Scripts/ItemData.h"
#include "engine/json/JSONNode.h"

namespace Data {

class ForeverPassRecordData;
using ForeverPassRecordDataPtr = std::shared_ptr<ForeverPassRecordData>;

// An owned forever pass: a daily reward without end.
class ForeverPassRecordData {
 public:
  int claimedDay = 0;
  int startTime = 0;
  std::string startDate;

  template <class V>
  void VisitFields(V& v) {
    v("claimedDay", claimedDay);
    v("startTime", startTime);
    v("startDate", startDate);
  }

  // The pass id, from the key it is filed under.
  const std::string& ID() const { return id_; }
  void SetID(std::string value) { id_ = std::move(value); }

  // The settings' daily reward of this pass; empty when there is none.
  std::vector<ItemDataPtr> DailyRewardItemList() const;

  static ForeverPassRecordDataPtr DecodeFromJson(const Engine::JSONNode& json);
  // Null for an empty or malformed text.
  static ForeverPassRecordDataPtr DecodeFromJson(std::string_view jsonStr);
  static ForeverPassRecordDataPtr DecodeFromJson(const std::string& jsonStr) {
    return DecodeFromJson(std::string_view(jsonStr));
  }
  static ForeverPassRecordDataPtr DecodeFromJson(const char* jsonStr) {
    return DecodeFromJson(std::string_view(jsonStr ? jsonStr : ""));
  }
  // {"claimedDay", "startTime", "startDate"}.
  static Engine::JSONNode EncodeToJson(const ForeverPassRecordData* targetData);
  static Engine::JSONNode EncodeToJson(const ForeverPassRecordDataPtr& targetData) {
    return EncodeToJson(targetData.get());
  }

 private:
  std::string id_;
};

}  // namespace Data
