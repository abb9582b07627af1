#include "Programme/Data/MissionScoreRewardData.h"

#include "Programme/Data/InventoryData.h"
#include "Programme/Data/RecordJson.h"

namespace Data {

using Engine::JSONNode;

MissionScoreRewardDataPtr MissionScoreRewardData::DecodeFromJson(const JSONNode& json) {
  auto reward = std::make_shared<MissionScoreRewardData>();
  reward->score = json["score"].AsInt();
  reward->itemList = InventoryData::DecodeItemList(json["item"]);
  return reward;
}

MissionScoreRewardDataPtr MissionScoreRewardData::DecodeFromJson(std::string_view jsonStr) {
  JSONNode json;
  if (!RecordJson::ParseText(jsonStr, "MissionScoreRewardData", json)) return nullptr;
  return DecodeFromJson(json);
}

JSONNode MissionScoreRewardData::EncodeToJson(const MissionScoreRewardData* targetData) {
  JSONNode json = JSONNode::Object();
  if (!targetData) return json;
  json["score"] = targetData->score;
  json["item"] = ItemData::EncodeToJson_List(targetData->itemList);
  return json;
}

}  // namespace Data
