/*
 * Computes the score a pass level needs and converts one level reward to and from JSON.
 */
#include "Programme/Data/MissionPassLevelRewardData.h"

#include <algorithm>
#include <limits>

#include "Programme/Data/RecordJson.h"
#include "combat/GamePlay/Data/RecordFields.h"

namespace Data {

using Engine::JSONNode;

int MissionPassLevelRewardData::GetRequiredScore(int levelScore) const {
  const long long required = static_cast<long long>(levelScore) * lv;
  // The product is formed in 64 bits and then clamped: 50000 x 50000 is 2500000000, which comes
  // back as 2147483647 instead of wrapping.
  return static_cast<int>(std::clamp<long long>(required, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

MissionPassLevelRewardDataPtr MissionPassLevelRewardData::DecodeFromJson(const JSONNode& json) {
  auto reward = std::make_shared<MissionPassLevelRewardData>();
  RecordFields::Read(*reward, json);
  // The id is still empty here; whoever files the reward under a key must call SetId, as
  // MissionPassData's reward field does.
  return reward;
}

MissionPassLevelRewardDataPtr MissionPassLevelRewardData::DecodeFromJson(std::string_view jsonStr) {
  JSONNode json;
  if (!RecordJson::ParseText(jsonStr, "MissionPassLevelRewardData", json)) return nullptr;
  return DecodeFromJson(json);
}

JSONNode MissionPassLevelRewardData::EncodeToJson(const MissionPassLevelRewardData* targetData) {
  return targetData ? RecordFields::Write(*targetData) : JSONNode::Object();
}

}  // namespace Data
