/*
 * Converts a mission's score reward to and from JSON, using the same field list for both
 * directions.
 */
#include "Programme/Data/MissionScoreRewardData.h"

#include "Programme/Data/InventoryData.h"
#include "Programme/Data/RecordJson.h"
#include "combat/GamePlay/Data/RecordFields.h"

namespace Data {

using Engine::JSONNode;

MissionScoreRewardDataPtr MissionScoreRewardData::DecodeFromJson(const JSONNode& json) {
  auto reward = std::make_shared<MissionScoreRewardData>();
  // The items go through InventoryData's OwnedItems rule here, whereas pass level rewards use the
  // plain item list; keep that difference when changing either type.
  RecordFields::Read(*reward, json);
  return reward;
}

MissionScoreRewardDataPtr MissionScoreRewardData::DecodeFromJson(std::string_view jsonStr) {
  JSONNode json;
  if (!RecordJson::ParseText(jsonStr, "MissionScoreRewardData", json)) return nullptr;
  return DecodeFromJson(json);
}

JSONNode MissionScoreRewardData::EncodeToJson(const MissionScoreRewardData* targetData) {
  // A null reward is written as an empty object.
  return targetData ? RecordFields::Write(*targetData) : JSONNode::Object();
}

}  // namespace Data
