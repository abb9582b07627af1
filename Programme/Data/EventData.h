#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/json/JSONNode.h"
#include "engine/math/Color.h"

namespace Data {

class EventData;
using EventDataPtr = std::shared_ptr<EventData>;

// A limited-time live event with its own theaters, currency and catalogue folder.
class EventData {
 public:
  std::string id;
  int eventIndex = 0;
  std::string nameKey;
  int eventItemSubID = 0;  // sub id of the event's currency (item type EventItem)
  std::string eventIconPath;
  std::string theaterPath;
  std::string folderSpritePath;
  std::string folderTextColor;  // hexadecimal colour text
  std::string firstDate;
  std::string lastDate;
  std::int64_t startTime = 0;
  std::int64_t endTime = 0;

  template <class V>
  void VisitFields(V& v) {
    v("id", id);
    v("eventIndex", eventIndex);
    v("nameKey", nameKey);
    v("eventItemSubID", eventItemSubID);
    v("eventIconPath", eventIconPath);
    v("theaterPath", theaterPath);
    v("folderSpritePath", folderSpritePath);
    v("folderTextColor", folderTextColor);
    v("firstDate", firstDate);
    v("lastDate", lastDate);
    v("startTime", startTime);
    v("endTime", endTime);
  }

  Engine::Color FolderTextColor() const;

  static EventDataPtr DecodeFromJson(const Engine::JSONNode& json);
  // Null (with a warning) for malformed text.
  static EventDataPtr DecodeFromJson(std::string_view jsonStr);
  static EventDataPtr DecodeFromJson(const std::string& jsonStr) { return DecodeFromJson(std::string_view(jsonStr)); }
  static EventDataPtr DecodeFromJson(const char* jsonStr) { return DecodeFromJson(std::string_view(jsonStr ? jsonStr : "")); }
  static Engine::JSONNode EncodeToJson(const EventData* targetData);
  static Engine::JSONNode EncodeToJson(const EventDataPtr& targetData) { return EncodeToJson(targetData.get()); }
};

}  // namespace Data
