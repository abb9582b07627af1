/*
 * Reads and writes tasks through VisitFields, with ExtraInfo handling the one key that may be text
 * or an object. Decoding leaves taskID unset, and a null task is encoded as an empty object.
 */
#include "Programme/Data/TaskData.h"

#include "Programme/Data/InventoryData.h"
#include "Programme/Data/RecordJson.h"
#include "combat/GamePlay/Data/RecordFields.h"

namespace Data {

using Engine::JSONNode;

void TaskData::ExtraInfo::Read(const JSONNode& value, std::string& field) const {
  field = value.Value();
  // Text that merely holds an object does not set the theater, which then keeps its earlier value.
  if (value.IsObject() && value.HasKey("theater")) *theater = value["theater"].Value();
}

JSONNode TaskData::ExtraInfo::Write(const std::string& field) const {
  JSONNode object;
  if (JSONNode::TryParse(field, object) && object.IsObject()) return object;
  return JSONNode(field);
}

TaskDataPtr TaskData::DecodeFromJson(const JSONNode& json) {
  auto task = std::make_shared<TaskData>();
  RecordFields::Read(*task, json);
  return task;
}

TaskDataPtr TaskData::DecodeFromJson(std::string_view jsonStr) {
  JSONNode json;
  if (!RecordJson::ParseText(jsonStr, "TaskData", json)) return nullptr;
  return DecodeFromJson(json);
}

JSONNode TaskData::EncodeToJson(const TaskData* targetData) {
  return targetData ? RecordFields::Write(*targetData) : JSONNode::Object();
}

}  // namespace Data
