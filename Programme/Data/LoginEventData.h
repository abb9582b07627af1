#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Programme/Core/Scripts/ItemData.h"
#include "engine/json/JSONNode.h"

namespace Data {

class LoginEventData;
using LoginEventDataPtr = std::shared_ptr<LoginEventData>;

// A campaign that rewards signing in during its period, with the rewards of each login day.
class LoginEventData {
 public:
  // A longer event is taken as malformed: its days are not padded out to a full run.
  static constexpr int kMaxDays = 1000;

  std::string id;
  std::string firstDate;
  std::string lastDate;
  int startTime = 0;
  int endTime = 0;
  // The rewards of each login day: entry k is day (lowest day number of the event + k).
  std::vector<std::vector<ItemDataPtr>> itemList;

  // "items": the rewards by day number ("1", "2", ...), read into a list from the first day
  // given, a missing day an empty list (no padding past kMaxDays); written from day 1.
  struct Days {
    const std::string* id;
    void Read(const Engine::JSONNode& value, std::vector<std::vector<ItemDataPtr>>& field) const;
    Engine::JSONNode Write(const std::vector<std::vector<ItemDataPtr>>& field) const;
  };

  template <class V>
  void VisitFields(V& v) {
    v("id", id);
    v("firstDate", firstDate);
    v("lastDate", lastDate);
    v("startTime", startTime);
    v("endTime", endTime);
    v("items", itemList, Days{&id});
  }

  // The localized name, term "LoginEvent/Name_" + id.
  std::string GetTranslatedName() const;

  // "items" is an object keyed by day number ("1", "2", ...). A day missing between the lowest
  // and the highest gets an empty reward list; names that are not day numbers are skipped.
  static LoginEventDataPtr DecodeFromJson(const Engine::JSONNode& json);
  // Null (with a warning) for malformed text.
  static LoginEventDataPtr DecodeFromJson(std::string_view jsonStr);
  static LoginEventDataPtr DecodeFromJson(const std::string& jsonStr) { return DecodeFromJson(std::string_view(jsonStr)); }
  static LoginEventDataPtr DecodeFromJson(const char* jsonStr) {
    return DecodeFromJson(std::string_view(jsonStr ? jsonStr : ""));
  }
  // The form the reader reads: "items" keyed by day number, counted from "1".
  static Engine::JSONNode EncodeToJson(const LoginEventData* targetData);
  static Engine::JSONNode EncodeToJson(const LoginEventDataPtr& targetData) { return EncodeToJson(targetData.get()); }
};

}  // namespace Data
