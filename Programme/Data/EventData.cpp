/*
 * Converts event records to and from JSON through VisitFields, and the folder's colour text to a
 * colour.
 */
#include "Programme/Data/EventData.h"

#include "Programme/Core/Scripts/Common_Project.h"
#include "Programme/Data/RecordJson.h"
#include "combat/GamePlay/Data/RecordFields.h"

namespace Data {

using Engine::JSONNode;

// The text is converted on each call, so a changed folderTextColor shows at once.
Engine::Color EventData::FolderTextColor() const { return Game::Common::HexToColor(folderTextColor); }

EventDataPtr EventData::DecodeFromJson(const JSONNode& json) {
  auto event = std::make_shared<EventData>();
  RecordFields::Read(*event, json);
  return event;
}

EventDataPtr EventData::DecodeFromJson(std::string_view jsonStr) {
  JSONNode json;
  if (!RecordJson::ParseText(jsonStr, "EventData", json)) return nullptr;
  return DecodeFromJson(json);
}

JSONNode EventData::EncodeToJson(const EventData* targetData) {
  // A null record becomes an empty object, so callers still get an object.
  return targetData ? RecordFields::Write(*targetData) : JSONNode::Object();
}

}  // namespace Data
