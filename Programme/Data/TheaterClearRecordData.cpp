/*
 * Converts theater battle records to and from JSON through VisitFields. Malformed text yields
 * null, and a null record is written as an empty object.
 */
#include "Programme/Data/TheaterClearRecordData.h"

#include <string>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/Scripts/JsonExtension.h"
#include "Programme/Data/RecordJson.h"
#include "combat/GamePlay/Data/RecordFields.h"

namespace Data {

using Engine::JSONNode;

TheaterClearRecordDataPtr TheaterClearRecordData::DecodeFromJson(const JSONNode& json) {
  auto record = std::make_shared<TheaterClearRecordData>();
  // completedCount is 1 from construction and KeepWhenAbsent leaves it so when the key is missing;
  // an explicit 0 replaces it.
  RecordFields::Read(*record, json);
  return record;
}

TheaterClearRecordDataPtr TheaterClearRecordData::DecodeFromJson(std::string_view jsonStr) {
  JSONNode json;
  if (!RecordJson::ParseText(jsonStr, "TheaterClearRecordData", json)) return nullptr;
  return DecodeFromJson(json);
}

JSONNode TheaterClearRecordData::EncodeToJson(const TheaterClearRecordData* targetData) {
  return targetData ? RecordFields::Write(*targetData) : JSONNode::Object();
}

}  // namespace Data
