/*
 * Converts task progress records to and from JSON, with VisitFields naming the keys for both
 * directions. The text decoder parses first and builds a record only on success; encoding a null
 * pointer gives an empty object.
 */
#include "Programme/Data/TaskRecordData.h"

#include "Programme/Data/RecordJson.h"
#include "combat/GamePlay/Data/RecordFields.h"

namespace Data {

using Engine::JSONNode;

TaskRecordDataPtr TaskRecordData::DecodeFromJson(const JSONNode& json) {
  auto record = std::make_shared<TaskRecordData>();
  RecordFields::Read(*record, json);
  return record;
}

TaskRecordDataPtr TaskRecordData::DecodeFromJson(std::string_view jsonStr) {
  JSONNode json;
  if (!RecordJson::ParseText(jsonStr, "TaskRecordData", json)) return nullptr;
  return DecodeFromJson(json);
}

JSONNode TaskRecordData::EncodeToJson(const TaskRecordData* targetData) {
  return targetData ? RecordFields::Write(*targetData) : JSONNode::Object();
}

}  // namespace Data
