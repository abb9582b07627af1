#include "Programme/Data/TeamSetData.h"

#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/Scripts/JsonExtension.h"
#include "Programme/Data/RecordJson.h"

using Engine::JSONNode;

TeamSetDataPtr TeamSetData::DecodeFromJson(const JSONNode& json) {
  auto team = std::make_shared<TeamSetData>();
  const JSONNode member = json["member"];
  if (member.IsObject()) {
    for (const auto& [position, id] : member) team->memberDict[position] = id.Value();
  }
  if (json.HasKey("skillTree")) team->skillTreeIDList = RavikCommon::JsonExtension::ToIntList(json["skillTree"]);
  return team;
}

TeamSetDataPtr TeamSetData::DecodeFromJson(std::string_view jsonStr) {
  JSONNode json;
  if (!Data::RecordJson::ParseText(jsonStr, "TeamSetData", json)) return nullptr;
  return DecodeFromJson(json);
}

JSONNode TeamSetData::EncodeToJson(const TeamSetData* targetData) {
  JSONNode json = JSONNode::Object();
  if (!targetData) return json;
  JSONNode member = JSONNode::Object();
  for (const auto& [position, id] : targetData->memberDict) member[position] = id;
  json["member"] = member;
  JSONNode skillTree = JSONNode::Array();
  for (int nodeID : targetData->skillTreeIDList) skillTree.Add(nodeID);
  json["skillTree"] = skillTree;
  return json;
}
