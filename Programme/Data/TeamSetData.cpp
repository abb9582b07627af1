/*
 * Converts team sets to and from JSON by way of VisitFields. The slot id is not visited, so a team
 * that is encoded and decoded again has none until SetSlotID is called. A null team becomes an
 * empty object.
 */
#include "Programme/Data/TeamSetData.h"

#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/Scripts/JsonExtension.h"
#include "Programme/Data/RecordJson.h"
#include "combat/GamePlay/Data/RecordFields.h"

using Engine::JSONNode;

TeamSetDataPtr TeamSetData::DecodeFromJson(const JSONNode& json) {
  auto team = std::make_shared<TeamSetData>();
  Data::RecordFields::Read(*team, json);
  return team;
}

TeamSetDataPtr TeamSetData::DecodeFromJson(std::string_view jsonStr) {
  JSONNode json;
  if (!Data::RecordJson::ParseText(jsonStr, "TeamSetData", json)) return nullptr;
  return DecodeFromJson(json);
}

JSONNode TeamSetData::EncodeToJson(const TeamSetData* targetData) {
  return targetData ? Data::RecordFields::Write(*targetData) : JSONNode::Object();
}
