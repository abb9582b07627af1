#include "Programme/Data/EventData.h"

#include "Programme/Core/Scripts/Common_Project.h"
#include "Programme/Data/RecordJson.h"

namespace Data {

using Engine::JSONNode;

Engine::Color EventData::FolderTextColor() const { return Game::Common::HexToColor(folderTextColor); }

EventDataPtr EventData::DecodeFromJson(const JSONNode& json) {
  auto event = std::make_shared<EventData>();
  event->id = json["id"].Value();
  event->eventIndex = json["eventIndex"].AsInt();
  event->nameKey = json["nameKey"].Value();
  event->eventItemSubID = json["eventItemSubID"].AsInt();
  event->eventIconPath = json["eventIconPath"].Value();
  event->theaterPath = json["theaterPath"].Value();
  event->folderSpritePath = json["folderSpritePath"].Value();
  event->folderTextColor = json["folderTextColor"].Value();
  event->firstDate = json["firstDate"].Value();
  event->lastDate = json["lastDate"].Value();
  event->startTime = json["startTime"].AsLong();
  event->endTime = json["endTime"].AsLong();
  return event;
}

EventDataPtr EventData::DecodeFromJson(std::string_view jsonStr) {
  JSONNode json;
  if (!RecordJson::ParseText(jsonStr, "EventData", json)) return nullptr;
  return DecodeFromJson(json);
}

JSONNode EventData::EncodeToJson(const EventData* targetData) {
  JSONNode json = JSONNode::Object();
  if (!targetData) return json;
  json["id"] = targetData->id;
  json["eventIndex"] = targetData->eventIndex;
  json["nameKey"] = targetData->nameKey;
  json["eventItemSubID"] = targetData->eventItemSubID;
  json["eventIconPath"] = targetData->eventIconPath;
  json["theaterPath"] = targetData->theaterPath;
  json["folderSpritePath"] = targetData->folderSpritePath;
  json["folderTextColor"] = targetData->folderTextColor;
  json["firstDate"] = targetData->firstDate;
  json["lastDate"] = targetData->lastDate;
  json["startTime"] = targetData->startTime;
  json["endTime"] = targetData->endTime;
  return json;
}

}  // namespace Data
