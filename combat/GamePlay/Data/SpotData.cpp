#include "combat/GamePlay/Data/SpotData.h"

#include <algorithm>

#include "GeneralModule/Scripts/JsonExtension.h"

namespace Data {

std::shared_ptr<SpotData::EndCondition> SpotData::EndCondition::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<EndCondition>();
  const Engine::JSONNode row = RecordText::Nested(json);
  int type = row["type"].AsInt();
  if (type >= -1 && type <= 1) {
    data->type = static_cast<Type>(type);
    data->parameterList = RavikCommon::JsonExtension::ToStringList(row["param"]);
  }
  return data;
}

std::shared_ptr<SpotData::EndCondition> SpotData::EndCondition::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "SpotData.EndCondition"));
}

Engine::JSONNode SpotData::EndCondition::EncodeToJsonNode(const EndCondition& targetData) {
  Engine::JSONNode out = Engine::JSONNode::Object();
  out.Add("type", Engine::JSONNode(std::to_string(static_cast<int>(targetData.type))));
  if (!targetData.parameterList.empty()) {
    Engine::JSONNode params = Engine::JSONNode::Array();
    for (const std::string& p : targetData.parameterList) params.Add(Engine::JSONNode(p));
    out.Add("param", params);
  }
  return out;
}

std::string SpotData::EndCondition::EncodeToJson(const EndCondition& targetData) {
  return EncodeToJsonNode(targetData).ToString();
}

std::vector<int> SpotData::GetAllEnemyIDList() const {
  std::vector<int> ids;
  for (const WaveData& wave : waveList)
    for (const WaveEnemyData& enemy : wave.enemyDataList)
      if (std::find(ids.begin(), ids.end(), enemy.enemyID) == ids.end()) ids.push_back(enemy.enemyID);
  return ids;
}

std::shared_ptr<SpotData> SpotData::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<SpotData>();
  const Engine::JSONNode row = RecordText::Nested(json);
  data->battleFieldLinkedSpotID = row["battleFieldLinkedSpotID"].AsInt();
  data->endCondition = *EndCondition::DecodeFromJson(row["endCondition"]);
  for (const Engine::JSONNode& element : row["waveList"].Children())
    data->waveList.push_back(*WaveData::DecodeFromJson(element));
  data->isKeySpot = row["isKeySpot"].AsBool();
  return data;
}

std::shared_ptr<SpotData> SpotData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "SpotData"));
}

Engine::JSONNode SpotData::EncodeToJsonNode(const SpotData& targetData) {
  Engine::JSONNode out = Engine::JSONNode::Object();
  out.Add("battleFieldLinkedSpotID", Engine::JSONNode(std::to_string(targetData.battleFieldLinkedSpotID)));
  out.Add("endCondition", EndCondition::EncodeToJsonNode(targetData.endCondition));
  Engine::JSONNode waves = Engine::JSONNode::Array();
  for (const WaveData& wave : targetData.waveList) waves.Add(WaveData::EncodeToJsonNode(wave));
  out.Add("waveList", waves);
  out.Add("isKeySpot", Engine::JSONNode(targetData.isKeySpot));
  return out;
}

std::string SpotData::EncodeToJson(const SpotData& targetData) { return EncodeToJsonNode(targetData).ToString(); }

}  // namespace Data
