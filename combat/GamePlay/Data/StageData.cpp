#include "combat/GamePlay/Data/StageData.h"

#include "engine/core/Log.h"

namespace Data {

bool StageData::HasBoss() const {
  for (const SpotData& spot : spotList)
    for (const WaveData& wave : spot.waveList)
      if (wave.HasBoss()) return true;
  return false;
}

std::shared_ptr<StageData> StageData::CreateDummy(int battleFieldID) {
  auto stage = std::make_shared<StageData>();
  stage->id = 0;
  stage->key = "Dummy";
  stage->battleFieldID = battleFieldID;
  SpotData spot;
  spot.battleFieldLinkedSpotID = 0;
  spot.endCondition.type = SpotData::EndCondition::Type::KillAll;
  spot.isKeySpot = false;
  auto addWave = [&spot](int count, float autoEndTime) {
    WaveData wave;
    WaveEnemyData enemy;
    enemy.enemyID = 1011;
    enemy.count = count;
    wave.enemyDataList.push_back(enemy);
    wave.autoEndTime = autoEndTime;
    wave.autoEndType = WaveEndType::NextWave;
    spot.waveList.push_back(std::move(wave));
  };
  addWave(2, 5.0f);
  addWave(3, 5.0f);
  addWave(1, -1.0f);
  stage->spotList.push_back(std::move(spot));
  return stage;
}

std::shared_ptr<StageData> StageData::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<StageData>();
  const Engine::JSONNode row = RecordText::Nested(json);
  data->id = row["id"].AsInt();
  data->key = row["key"].Value();
  data->battleFieldID = row["battleFieldID"].AsInt();
  const Engine::JSONNode spots = row["spotList"];
  if (spots.Value().empty()) return data;
  Engine::Log::Info(spots.ToString());
  const Engine::JSONNode list = RecordText::Nested(spots);
  if (!list.IsArray()) {
    Engine::Log::Warning("StageData " + std::to_string(data->id) + ": spotList is not a JSON array");
    return data;
  }
  for (const Engine::JSONNode& element : list.Children()) data->spotList.push_back(*SpotData::DecodeFromJson(element));
  return data;
}

std::shared_ptr<StageData> StageData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "StageData"));
}

Engine::JSONNode StageData::EncodeToJsonNode(const StageData& targetData) {
  Engine::JSONNode out = Engine::JSONNode::Object();
  out.Add("id", Engine::JSONNode(targetData.id));
  out.Add("key", Engine::JSONNode(targetData.key));
  out.Add("battleFieldID", Engine::JSONNode(targetData.battleFieldID));
  Engine::JSONNode spots = Engine::JSONNode::Array();
  for (const SpotData& spot : targetData.spotList) spots.Add(SpotData::EncodeToJsonNode(spot));
  out.Add("spotList", spots);
  return out;
}

std::string StageData::EncodeToJson(const StageData& targetData) { return EncodeToJsonNode(targetData).ToString(); }

}  // namespace Data
